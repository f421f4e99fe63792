#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace lumeno::test
{
/** Runs the message loop on the calling (message) thread until the condition holds or the
    timeout passes. Returns whether the condition held. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

/** Runs the message loop for the given time. */
void pumpMessagesFor (int milliseconds);

/** Runs the message loop until everything posted to it before the call has run, and what
    that posted in turn (a few rounds deep): the wait for a check that posted work did, or
    did not, happen. A timer posts only once it is due, so timers are not covered (see
    TimerTicks). Returns false on timeout. */
bool drainMessages (int timeoutMilliseconds = 5000);

/** A timer that counts its callbacks: the yardstick for other timers. JUCE counts every
    timer down by the same elapsed time, and of two timers due together the one started
    first runs first; so a TimerTicks started just before another timer of the same period
    has fired by the time that one fires, and one started after a running timer of its
    period has fired n times only once that timer has fired n - 1 times, however busy the
    machine is. Message thread. */
class TimerTicks : private juce::Timer
{
public:
    explicit TimerTicks (int periodMilliseconds) { startTimer (periodMilliseconds); }
    ~TimerTicks() override { stopTimer(); }

    int count = 0;

private:
    void timerCallback() override { ++count; }
};
} // namespace lumeno::test
