#pragma once

#include <functional>

/*  Running the message loop from a tool's main thread, which is the message thread: the
    processor reports its latency, applies mode changes and rebuilds its graph there. */
namespace lumeno::render
{
/** Runs the message loop until the condition holds or the timeout passes. Returns whether
    the condition held. Message thread. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

/** Runs the message loop until every message posted before the call has run, and the
    messages those posted in turn (a few rounds deep). Returns false on timeout. Message
    thread. */
bool drainMessageQueue (int timeoutMilliseconds = 5000);
} // namespace lumeno::render
