#include "MessagePump.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace lumeno::render
{
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    auto* mm = juce::MessageManager::getInstance();
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return condition();

        mm->runDispatchLoopUntil (2);
    }

    return true;
}

bool drainMessageQueue (int timeoutMilliseconds)
{
    // The queue is first in, first out: once a marker posted now has run, so has everything
    // posted before it. Messages that those post land behind the marker, hence the rounds.
    constexpr int rounds = 3;

    for (int round = 0; round < rounds; ++round)
    {
        auto reached = std::make_shared<std::atomic<bool>> (false);

        if (! juce::MessageManager::callAsync ([reached] { *reached = true; }))
            return false;

        if (! pumpMessagesUntil ([&reached] { return reached->load(); }, timeoutMilliseconds))
            return false;
    }

    return true;
}
} // namespace lumeno::render
