#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>

/*  A fade's length measured against a reference fade of known length. The desktop's animator
    advances every fade by the same elapsed time at each step, so two linear fades started in
    one message-thread turn, from the same alpha to the same alpha, show the same alpha at
    every step exactly when they are equally long, however busy the machine is. */
namespace lumeno::test
{
/** Runs `start`, which puts the component into the fade's starting state and begins a
    linear fade of it towards `targetAlpha`, beside a reference fade of `milliseconds` from
    the alpha it starts at, and compares the two at every step until both have ended. A
    machine too busy to show a step in between gets a few more tries. Message thread. */
::testing::AssertionResult fadesOver (juce::Component& component, float targetAlpha, int milliseconds,
                                      const std::function<void()>& start);
} // namespace lumeno::test
