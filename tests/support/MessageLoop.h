#pragma once

#include <functional>

namespace lumeno::test
{
/** Runs the message loop on the calling (message) thread until the condition holds or the
    timeout passes. Returns whether the condition held. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

/** Runs the message loop for the given time. */
void pumpMessagesFor (int milliseconds);
} // namespace lumeno::test
