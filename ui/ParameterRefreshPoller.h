#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/*  Brings parameter-bound controls up to date on the message thread without costing the
    thread that changed the parameter anything but one atomic store; and, once per tick,
    the clients that follow what the audio thread stores.

    A host automates parameters on its audio thread, often once per block for many
    parameters. Posting a message per change (juce::MessageManager::callAsync, even
    juce::AsyncUpdater) allocates or takes a lock and writes a pipe each time. Instead a
    bound control only marks itself (Client::markForRefresh), and this poller, one timer
    shared by every bound control of the process and running only while there is one,
    refreshes the marked controls on the message thread: dense automation coalesces into at
    most one refresh per control and tick.

    add, remove, poll and the timer: message thread. markForRefresh: any thread.
*/
class ParameterRefreshPoller : private juce::Timer
{
public:
    static constexpr int intervalMilliseconds = 16;

    class Client
    {
    public:
        Client() = default;

        /** With refreshOnEveryTick, refreshed on every tick whether marked or not: for a
            client that follows values another thread only stores, without telling anyone
            (a node's atomics that the audio thread writes). */
        explicit Client (bool refreshOnEveryTick) noexcept : everyTick (refreshOnEveryTick) {}

        virtual ~Client() = default;

        /** Any thread: no allocation, no lock. */
        void markForRefresh() noexcept { refreshPending.store (true, std::memory_order_release); }

    protected:
        /** Called on the message thread after markForRefresh, or on every tick. */
        virtual void refreshFromParameter() = 0;

    private:
        friend class ParameterRefreshPoller;
        std::atomic<bool> refreshPending { false };
        const bool everyTick = false;
    };

    ParameterRefreshPoller() = default;
    ~ParameterRefreshPoller() override;

    void add (Client& client);
    void remove (Client& client);

    /** Refreshes every marked client now (the timer does this every tick). */
    void poll();

private:
    void timerCallback() override { poll(); }

    juce::Array<Client*> clients;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterRefreshPoller)
};
