#pragma once

#include "presets/TargetedUndoManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <vector>

class PluginInstance;
class InstanceGroup;

/*  One instance's membership of an instance group, with the parameters that it keeps
    equal across the group (those its isParameterLinkedInGroup accepts), by parameter index.
    The instance is not owned: it leaves its group before it is destroyed. */
class InstanceGroupMember
{
public:
    InstanceGroupMember (InstanceGroup& owner, PluginInstance& memberInstance);

    InstanceGroup& ownerGroup;
    PluginInstance* const processor;
    std::map<int, juce::AudioProcessorParameter*> linkedParameters;

    JUCE_DECLARE_NON_COPYABLE (InstanceGroupMember)
};

/*  One of the four instance groups: its members in joining order (the first is the
    longest-standing) and the undo history that their editors share (limits as every
    TargetedUndoManager). `lock` guards `members`; nothing calls out of this class while
    holding it. */
class InstanceGroup
{
public:
    explicit InstanceGroup (int groupIndex);

    /** Removes every membership of the processor; when the group is left empty, clears its
        undo history (whose change message reaches the editors still showing it
        asynchronously). Any thread. */
    void removeProcessor (const PluginInstance* processor);

    /** Whether the processor is a member. Takes the lock. */
    bool contains (const PluginInstance* processor) const;

    /** The member processors in joining order, copied under the lock. */
    juce::Array<PluginInstance*> getProcessors() const;

    const int index;
    juce::OwnedArray<InstanceGroupMember> members;
    juce::CriticalSection lock;
    TargetedUndoManager undoManager;

    JUCE_DECLARE_NON_COPYABLE (InstanceGroup)
};

/*  The process-wide register of the four instance groups (indices 0 to 3).

    The instances of a group share one undo history, and linked parameter edits, preset
    loads and scale edits made in one reach them all. A processor is in at most one group,
    at most once, also when two threads move it at the same time.

    Created on first use under JUCE's singleton lock (a call from inside the construction
    gets null) and deleted with the other process-wide services when the last plug-in
    instance goes (ProcessWideServices), or at JUCE's shutdown; a later instance gets a new
    one with empty groups. Every group index is range-checked: an index outside 0 to 3
    names no group and is never used to index.

    Thread safety: any thread. Each group's lock guards its members; getGroupIndex takes
    the four one at a time. Membership changes are serialised by one further lock, taken
    before any group's. No lock of this class is held while a processor or a listener is
    called: a processor's destructor leaves its group while holding its state lock, and
    the reactions of a newcomer to the group's state take that newcomer's state lock, so
    holding a group's lock across them would order the two locks both ways.

    A newcomer takes over the first member's state after the locks are released; that
    member cannot be destroyed meanwhile, since leaveGroup waits until no newcomer is
    copying from the processor leaving. A product's copyGroupStateFrom must therefore read
    the other processor without taking that processor's state lock (its destructor may hold
    it while waiting here).
*/
class InstanceGroupManager : private juce::DeletedAtShutdown
{
public:
    static constexpr int numGroups = 4;

    /** The index 0..3 of the group holding the processor, or -1 (also for null). */
    int getGroupIndex (const PluginInstance* processor) const;

    /** Moves the processor into the group, leaving its current group first (also when it
        is the same group: it then rejoins at the end, and a group it was alone in loses
        its history). With copyStateFromGroup and other members present, the processor
        then takes the first member's group state (copyGroupStateFrom) and linked
        parameter values, notifying its own parameters' listeners on this thread; the
        members already there are never changed. An index outside 0..3 leaves the current
        group and joins none. */
    void joinGroup (PluginInstance* processor, int groupIndex, bool copyStateFromGroup);

    /** Removes the processor from its group (nothing happens when it is in none); returns
        once no newcomer is still taking over the processor's state. */
    void leaveGroup (PluginInstance* processor);

    /** The group with that index, or null outside 0..3. */
    InstanceGroup* getGroup (int groupIndex) const noexcept;

    JUCE_DECLARE_SINGLETON (InstanceGroupManager, false)

private:
    InstanceGroupManager();
    ~InstanceGroupManager() override;

    /** Under membershipLock. */
    void removeFromCurrentGroup (const PluginInstance* processor);

    class ScopedSource;
    void waitUntilNoLongerASource (const PluginInstance* processor);

    juce::OwnedArray<InstanceGroup> groups;
    juce::CriticalSection membershipLock;

    std::mutex sourcesMutex;
    std::condition_variable sourceReleased;
    std::vector<const PluginInstance*> sourcesInUse;   // one entry per copy under way

    JUCE_DECLARE_NON_COPYABLE (InstanceGroupManager)
};
