#include "support/MessageLoop.h"

#include "MessagePump.h"

#include <juce_events/juce_events.h>

namespace lumeno::test
{
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    return lumeno::render::pumpMessagesUntil (condition, timeoutMilliseconds);
}

void pumpMessagesFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace lumeno::test
