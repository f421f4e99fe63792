#include "ui/ParameterWatcher.h"

#include <algorithm>

namespace
{
/** The watchers that editors own, oldest first. Message thread. */
juce::Array<ParameterWatcher*>& editorWatchers()
{
    static juce::Array<ParameterWatcher*> watchers;
    return watchers;
}
} // namespace

/*  A row is the listener on its parameter: the changing thread touches the row's flag and
    the watcher's, nothing else. Rows stay where they are until the watcher goes, so a
    pointer held by a parameter never dangles while it is registered.
*/
struct ParameterWatcher::Row final : juce::AudioProcessorParameter::Listener
{
    Row (std::atomic<bool>& anyMarked, juce::AudioProcessorParameter* watched)
        : anyRowMarked (anyMarked),
          parameter (watched),
          index (watched != nullptr ? watched->getParameterIndex() : -1)
    {
    }

    void parameterValueChanged (int, float) override
    {
        marked.store (true, std::memory_order_release);
        anyRowMarked.store (true, std::memory_order_release);
    }

    void parameterGestureChanged (int, bool) override {}

    struct Entry
    {
        Reaction* reaction;
        juce::uint32 ranAtTick;
    };

    std::atomic<bool>& anyRowMarked;
    juce::AudioProcessorParameter* const parameter;
    const int index;
    std::atomic<bool> marked { false };
    std::vector<Entry> entries;
    juce::uint32 version = 0;   // counts changes of entries, which a reaction may make
};

//==============================================================================
ParameterWatcher::ParameterWatcher (PluginInstance& instanceToWatch)
    : findable (true),
      instance (&instanceToWatch),
      hasInstance (true),
      everyTickRow (std::make_unique<Row> (anyRowMarked, nullptr))
{
    editorWatchers().add (this);
    poller->add (*this);
}

ParameterWatcher::ParameterWatcher (PluginInstance* owner)
    : findable (false),
      instance (owner),
      hasInstance (owner != nullptr),
      everyTickRow (std::make_unique<Row> (anyRowMarked, nullptr))
{
    poller->add (*this);
}

ParameterWatcher::~ParameterWatcher()
{
    stop();

    // A reaction that outlives the watcher finds itself stopped.
    for (auto* row : { everyTickRow.get() })
        for (auto& entry : row->entries)
            entry.reaction->watcher = nullptr;

    for (auto& row : rows)
        for (auto& entry : row->entries)
            entry.reaction->watcher = nullptr;

    if (findable)
        editorWatchers().removeFirstMatchingValue (this);
}

ParameterWatcher* ParameterWatcher::find (const PluginInstance& instanceToFind)
{
    const auto& watchers = editorWatchers();

    for (int i = watchers.size(); --i >= 0;)
    {
        auto* watcher = watchers.getUnchecked (i);

        if (! watcher->stopped && watcher->instance.get() == &instanceToFind)
            return watcher;
    }

    return nullptr;
}

ParameterWatcher* ParameterWatcher::find (const juce::AudioProcessorParameter& parameter)
{
    const auto& watchers = editorWatchers();

    for (int i = watchers.size(); --i >= 0;)
    {
        auto* watcher = watchers.getUnchecked (i);
        auto* watched = watcher->instance.get();

        if (! watcher->stopped && watched != nullptr
            && watched->getAudioProcessor().getParameters().contains (const_cast<juce::AudioProcessorParameter*> (&parameter)))
            return watcher;
    }

    return nullptr;
}

bool ParameterWatcher::isInstanceGone() const
{
    return hasInstance && instance.get() == nullptr;
}

void ParameterWatcher::stop()
{
    if (stopped)
        return;

    stopped = true;
    poller->remove (*this);

    // A parameter whose instance has gone is not touched.
    if (! isInstanceGone())
        for (auto& row : rows)
            row->parameter->removeListener (row.get());

    anyRowMarked.store (false, std::memory_order_relaxed);
}

//==============================================================================
void ParameterWatcher::flush()
{
    if (stopped || isInstanceGone())
        return;

    ++tickCount;

    // The summary flag first: a mark that comes meanwhile sets it again for the next tick.
    // Rows made by a reaction during the loop are looked at too.
    if (anyRowMarked.exchange (false, std::memory_order_acquire))
        for (size_t i = 0; i < rows.size() && ! stopped; ++i)
            if (rows[i]->marked.exchange (false, std::memory_order_acquire))
                run (*rows[i]);

    if (! stopped)
        run (*everyTickRow);
}

void ParameterWatcher::run (Row& row)
{
    // A reaction may rebind (its own entry or others move): after any change of the entries
    // the walk starts over, and the tick stamp keeps each entry to one run.
    size_t k = 0;

    while (k < row.entries.size())
    {
        auto& entry = row.entries[k];

        if (entry.ranAtTick == tickCount)
        {
            ++k;
            continue;
        }

        entry.ranAtTick = tickCount;
        const auto version = row.version;
        entry.reaction->onChange (row.index);

        if (stopped)
            return;

        k = row.version == version ? k + 1 : 0;
    }
}

ParameterWatcher::Row& ParameterWatcher::findOrAddRow (juce::AudioProcessorParameter& parameter)
{
    for (auto& row : rows)
        if (row->parameter == &parameter)
            return *row;

    rows.push_back (std::make_unique<Row> (anyRowMarked, &parameter));
    auto& row = *rows.back();
    parameter.addListener (&row);
    return row;
}

void ParameterWatcher::add (Reaction& reaction, juce::AudioProcessorParameter* parameter)
{
    jassert (! stopped);
    auto& row = parameter != nullptr ? findOrAddRow (*parameter) : *everyTickRow;

    for (const auto& entry : row.entries)
        if (entry.reaction == &reaction)
            return;

    // Counted as run in this tick: what binds shows the current value itself.
    row.entries.push_back ({ &reaction, tickCount });
    ++row.version;
}

void ParameterWatcher::remove (Reaction& reaction)
{
    const auto removeFrom = [&reaction] (Row& row)
    {
        const auto end = std::remove_if (row.entries.begin(), row.entries.end(),
                                         [&reaction] (const Row::Entry& entry) { return entry.reaction == &reaction; });

        if (end != row.entries.end())
        {
            row.entries.erase (end, row.entries.end());
            ++row.version;
        }
    };

    for (auto& row : rows)
        removeFrom (*row);

    removeFrom (*everyTickRow);
}

//==============================================================================
ParameterWatcher::Reaction::Reaction (std::function<void (int)> changeCallback)
    : onChange (std::move (changeCallback))
{
}

ParameterWatcher::Reaction::~Reaction()
{
    stop();
}

void ParameterWatcher::Reaction::watch (ParameterWatcher& newWatcher,
                                        std::initializer_list<juce::AudioProcessorParameter*> parameters)
{
    watch (newWatcher, juce::Array<juce::AudioProcessorParameter*> (parameters));
}

void ParameterWatcher::Reaction::watch (ParameterWatcher& newWatcher,
                                        const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    stop();

    if (newWatcher.stopped)
        return;

    for (auto* parameter : parameters)
    {
        if (parameter != nullptr)
        {
            newWatcher.add (*this, parameter);
            watcher = &newWatcher;
        }
    }
}

void ParameterWatcher::Reaction::watch (juce::AudioProcessorParameter& parameter, PluginInstance* owner)
{
    stop();

    if (auto* editorWatcher = owner != nullptr ? ParameterWatcher::find (*owner) : ParameterWatcher::find (parameter))
    {
        watch (*editorWatcher, { &parameter });
        return;
    }

    auto own = std::unique_ptr<ParameterWatcher> (new ParameterWatcher (owner));
    watch (*own, { &parameter });
    ownWatcher = std::move (own);
}

void ParameterWatcher::Reaction::watchEveryTick (ParameterWatcher& newWatcher)
{
    stop();

    if (newWatcher.stopped)
        return;

    newWatcher.add (*this, nullptr);
    watcher = &newWatcher;
}

void ParameterWatcher::Reaction::stop()
{
    if (auto* w = std::exchange (watcher, nullptr))
        w->remove (*this);

    ownWatcher.reset();
}
