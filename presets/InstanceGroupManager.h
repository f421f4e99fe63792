#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <map>

class OrvoAudioProcessor;
class InstanceGroup;

/*  One processor's membership of an instance group, with the parameters that it keeps
    equal across the group (those its isParameterLinkedInGroup accepts), by parameter index.
    The processor is not owned: it leaves its group before it is destroyed. */
class InstanceGroupMember
{
public:
    InstanceGroupMember (InstanceGroup& owner, OrvoAudioProcessor& memberProcessor);

    InstanceGroup& ownerGroup;
    OrvoAudioProcessor* const processor;
    std::map<int, juce::AudioProcessorParameter*> linkedParameters;

    JUCE_DECLARE_NON_COPYABLE (InstanceGroupMember)
};

/*  One of the four instance groups: its members in joining order (the first is the
    longest-standing) and the undo history that their editors share. `lock` guards
    `members`. */
class InstanceGroup
{
public:
    explicit InstanceGroup (int groupIndex);

    /** Removes every membership of the processor; when the group is left empty, clears its
        undo history. Any thread. */
    void removeProcessor (const OrvoAudioProcessor* processor);

    /** Whether the processor is a member. Takes the lock. */
    bool contains (const OrvoAudioProcessor* processor) const;

    /** The member processors in joining order, copied under the lock. */
    juce::Array<OrvoAudioProcessor*> getProcessors() const;

    const int index;
    juce::OwnedArray<InstanceGroupMember> members;
    juce::CriticalSection lock;
    juce::UndoManager undoManager { 1000000, 200 };

    JUCE_DECLARE_NON_COPYABLE (InstanceGroup)
};

/*  The process-wide register of the four instance groups (indices 0 to 3).

    The instances of a group share one undo history, and linked parameter edits, preset
    loads and scale edits made in one reach them all. A processor is in at most one group.

    Created on first use under JUCE's singleton lock and deleted with the other process-wide
    services when the last plug-in instance goes (ProcessWideServices), or at JUCE's
    shutdown. Every group index is range-checked: an index outside 0 to 3 names no group.

    Thread safety: any thread. Each group's lock guards its members; getGroupIndex and
    leaveGroup take the four locks one at a time, joinGroup holds the joined group's lock
    while it copies state (the copied values' listeners run with it held).
*/
class InstanceGroupManager : private juce::DeletedAtShutdown
{
public:
    static constexpr int numGroups = 4;

    /** The index 0..3 of the group holding the processor, or -1 (also for null). */
    int getGroupIndex (const OrvoAudioProcessor* processor) const;

    /** Moves the processor into the group, leaving its current group first (also when it
        is the same group: it then rejoins at the end). With copyStateFromGroup and other
        members present, the processor takes the first member's group state and linked
        parameter values. An index outside 0..3 leaves the current group and joins none. */
    void joinGroup (OrvoAudioProcessor* processor, int groupIndex, bool copyStateFromGroup);

    /** Removes the processor from its group; does nothing when it is in none. */
    void leaveGroup (OrvoAudioProcessor* processor);

    /** The group with that index, or null outside 0..3. */
    InstanceGroup* getGroup (int groupIndex) const noexcept;

    JUCE_DECLARE_SINGLETON (InstanceGroupManager, false)

private:
    InstanceGroupManager();
    ~InstanceGroupManager() override;

    juce::OwnedArray<InstanceGroup> groups;

    JUCE_DECLARE_NON_COPYABLE (InstanceGroupManager)
};
