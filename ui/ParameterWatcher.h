#pragma once

#include "presets/PluginInstance.h"
#include "ui/ParameterRefreshPoller.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

/*  The one road from a parameter to what shows it. A watcher keeps a table of rows, one
    per watched parameter, each holding the reactions that show that parameter (controls'
    refreshes, the editor's and its panels' reactions, value boxes' display targets), plus
    one row whose reactions run at every tick (what processing only stores). Every change
    takes the same way:

      - The thread that changes a parameter, whichever it is (the host's audio thread, the
        message thread), only marks the parameter's row: two atomic stores, no allocation,
        no post, no lock beyond the one JUCE holds while it tells the parameter's
        listeners. The row is this watcher's only listener on the parameter.
      - At each tick of the shared ParameterRefreshPoller, or at flush, the message thread
        runs every reaction of each marked row once, however many changes came, then the
        every-tick row's.

    So every control and panel hears of a change in the same tick, and no reaction runs
    inside a parameter's listener call, where JUCE holds that parameter's listener lock.

    The editor frame owns the watcher of its processor (its instance). The controls bound
    to that processor's parameters, and the display targets of its nodes' parameters, find
    it (find); a control outside any editor reacts through a watcher of its own (see
    Reaction::watch).

    stop ends all of it at once: once it returns no row is marked, from any thread (JUCE's
    listener lock orders it after a call under way), and no reaction runs, not even for a
    change marked before. The instance is held weakly: once it is deleted its parameters,
    and its nodes', are not touched again; without an instance the caller keeps the
    parameters alive.

    Message thread, except the parameters' calls.
*/
class ParameterWatcher final : private ParameterRefreshPoller::Client
{
public:
    class Reaction;

    /** The watcher of an editor that shows this instance: found by what is bound to the
        instance's parameters and nodes. */
    explicit ParameterWatcher (PluginInstance& instance);
    ~ParameterWatcher() override;

    /** The newest watcher, not stopped, of this instance; null when there is none. */
    static ParameterWatcher* find (const PluginInstance& instance);

    /** The newest watcher, not stopped, of an instance that lists this host parameter; null
        when there is none. */
    static ParameterWatcher* find (const juce::AudioProcessorParameter& parameter);

    /** Runs the reactions of the marked rows, then the every-tick row's, as a tick does.
        Never from within a parameter's listener call. */
    void flush();

    /** Stops watching: see above. Reactions stay attached until they stop, but never run. */
    void stop();

    bool isStopped() const noexcept { return stopped; }

private:
    struct Row;

    /** A watcher found by nobody: a reaction's own. */
    explicit ParameterWatcher (PluginInstance* owner);

    void refreshTick() override { flush(); }

    bool isInstanceGone() const;
    Row& findOrAddRow (juce::AudioProcessorParameter& parameter);
    void add (Reaction& reaction, juce::AudioProcessorParameter* parameter);   // null: the every-tick row
    void remove (Reaction& reaction);
    void run (Row& row);

    const bool findable;
    juce::WeakReference<PluginInstance> instance;
    const bool hasInstance;
    std::vector<std::unique_ptr<Row>> rows;
    std::unique_ptr<Row> everyTickRow;
    std::atomic<bool> anyRowMarked { false };
    juce::uint32 tickCount = 0;
    bool stopped = false;
    juce::SharedResourcePointer<ParameterRefreshPoller> poller;

    JUCE_DECLARE_NON_COPYABLE (ParameterWatcher)
};

//==============================================================================
/*  One entry of a watcher's table, owned by whoever reacts: its function runs on the
    message thread with the index of the parameter that changed (-1 on the every-tick row),
    once per parameter and tick. Stopped by its destructor; a watcher deleted first lets go
    of it.

    Message thread.
*/
class ParameterWatcher::Reaction
{
public:
    explicit Reaction (std::function<void (int parameterIndex)> onChange);
    ~Reaction();

    /** Reacts to these parameters through the watcher, after stopping. Nulls are left out;
        a stopped watcher takes nothing. */
    void watch (ParameterWatcher& watcher, std::initializer_list<juce::AudioProcessorParameter*> parameters);
    void watch (ParameterWatcher& watcher, const juce::Array<juce::AudioProcessorParameter*>& parameters);

    /** Reacts to the parameter, after stopping, through the watcher of the editor that shows
        `owner` (the instance whose parameter, or node's parameter, it is; without one, the
        instance that lists the parameter), else through a watcher of its own, which holds
        `owner` as an editor's watcher holds its instance. */
    void watch (juce::AudioProcessorParameter& parameter, PluginInstance* owner);

    /** Reacts at every tick of the watcher, after stopping. */
    void watchEveryTick (ParameterWatcher& watcher);

    void stop();

    bool isWatching() const noexcept { return watcher != nullptr; }

private:
    friend class ParameterWatcher;

    std::function<void (int)> onChange;
    ParameterWatcher* watcher = nullptr;
    std::unique_ptr<ParameterWatcher> ownWatcher;

    JUCE_DECLARE_NON_COPYABLE (Reaction)
};
