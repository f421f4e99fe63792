/*
 * Checks that work posted through the kelp helpers runs later, on the message thread, and is
 * dropped when its target is destroyed first. Each test posts a lambda, may destroy the target,
 * and then pumps the message loop itself. Tests that expect a call pump until it is seen; tests
 * that expect none pump for a fixed time.
 */
#include "graph/AsyncSafe.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace lumeno::test;

struct Target
{
    int calls = 0;
    JUCE_DECLARE_WEAK_REFERENCEABLE (Target)
};

TEST (AsyncSafe, RunsLaterOnTheMessageThreadNotDuringTheCall)
{
    Target target;
    kelp::callAsyncSafe (&target, [] (Target* t) { ++t->calls; });
    EXPECT_EQ (target.calls, 0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return target.calls == 1; }));
}

TEST (AsyncSafe, WorkForADestroyedObjectIsDropped)
{
    auto target = std::make_unique<Target>();
    bool ran = false;

    // Joining the poster before the reset fixes the order: the work is posted while the target
    // lives, and the target is gone before the loop is pumped.
    std::thread poster ([&] { kelp::callAsyncSafe (target.get(), [&ran] (Target*) { ran = true; }); });
    poster.join();
    target.reset();

    pumpMessagesFor (100);
    EXPECT_FALSE (ran);
}

TEST (AsyncSafe, DelayedWorkRunsOnceAfterTheDelay)
{
    Target target;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    double ranAt = 0.0;
    bool onMessageThread = false;

    kelp::callDelayedSafe (100, &target, [&] (Target* t)
    {
        ++t->calls;
        ranAt = juce::Time::getMillisecondCounterHiRes();
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    });

    ASSERT_TRUE (pumpMessagesUntil ([&] { return target.calls > 0; }, 2000));
    // Pumping on after the first call would expose a timer that repeats.
    pumpMessagesFor (200);
    EXPECT_EQ (target.calls, 1);
    EXPECT_GE (ranAt - start, 100.0);
    EXPECT_TRUE (onMessageThread);
}

TEST (AsyncSafe, DelayedWorkForADestroyedObjectIsDropped)
{
    auto target = std::make_unique<Target>();
    bool ran = false;
    kelp::callDelayedSafe (20, target.get(), [&ran] (Target*) { ran = true; });
    target.reset();
    // Well past the 20 ms delay, so work that was wrongly kept would have run.
    pumpMessagesFor (150);
    EXPECT_FALSE (ran);
}

TEST (AsyncSafe, ComponentWorkRunsOnlyForALiveComponentOfTheType)
{
    auto label = std::make_unique<juce::Label>();
    juce::Label* seen = nullptr;
    kelp::callAsyncSafeComponent (label.get(), [&] (juce::Label* l) { seen = l; });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return seen != nullptr; }));
    EXPECT_EQ (seen, label.get());

    bool ran = false;
    kelp::callAsyncSafeComponent (label.get(), [&ran] (juce::Label*) { ran = true; });
    label.reset();
    pumpMessagesFor (100);
    EXPECT_FALSE (ran);
}
} // namespace
