#pragma once

#include <juce_events/juce_events.h>

/*  The interface's one tick: a timer shared by every client of the process, running only
    while there is one, that calls each client on the message thread every 16 ms. The
    clients are the parameter watchers (ParameterWatcher), which run there what other
    threads, and the message thread too, only marked.

    A host automates parameters on its audio thread, often once per block for many
    parameters. Posting a message per change (juce::MessageManager::callAsync, even
    juce::AsyncUpdater) allocates or takes a lock and writes a pipe each time. Instead a
    change only marks, and this tick picks the marks up: dense automation coalesces into
    at most one reaction per tick.

    Message thread.
*/
class ParameterRefreshPoller : private juce::Timer
{
public:
    static constexpr int intervalMilliseconds = 16;

    class Client
    {
    public:
        virtual ~Client() = default;

    protected:
        /** Called on the message thread at every tick. */
        virtual void refreshTick() = 0;

    private:
        friend class ParameterRefreshPoller;
    };

    ParameterRefreshPoller() = default;
    ~ParameterRefreshPoller() override;

    void add (Client& client);
    void remove (Client& client);

    /** One tick now, as the timer gives every intervalMilliseconds. */
    void poll();

private:
    void timerCallback() override { poll(); }

    juce::Array<Client*> clients;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterRefreshPoller)
};
