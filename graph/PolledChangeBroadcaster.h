#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace kelp
{
/*  A juce::ChangeBroadcaster for a node whose changes are noticed while it processes.

    The audio thread must not post a message (a post takes the message queue's lock, may
    grow the queue and writes to a socket), so a change noticed there is only marked: one
    atomic store, no lock, no allocation. Whoever shows the node's state calls
    sendPendingChangeMessage on the message thread, once per refresh tick, and the
    listeners hear of the change then. Listeners read the node's current values, which the
    node keeps in atomics, so several changes between two ticks reach them as one.

    Changes made on the message thread may still use sendChangeMessage.

    markChanged: any thread. sendPendingChangeMessage and the listener list: message thread.
*/
class PolledChangeBroadcaster : public juce::ChangeBroadcaster
{
public:
    /** Any thread: the listeners are told at the next sendPendingChangeMessage. */
    void markChanged() noexcept { changePending.store (true, std::memory_order_release); }

    /** Message thread: tells the listeners now, when a change was marked since the last
        call. Returns whether it did. */
    bool sendPendingChangeMessage()
    {
        if (! changePending.exchange (false, std::memory_order_acq_rel))
            return false;

        sendSynchronousChangeMessage();
        return true;
    }

private:
    std::atomic<bool> changePending { false };
};
} // namespace kelp
