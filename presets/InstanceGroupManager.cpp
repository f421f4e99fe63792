/*
 * Keeps each plug-in instance in at most one group and brings a newcomer into line with the
 * group's first member. A join has two phases: under the locks the processor changes group, the
 * source is registered and its linked values are read; with the locks released, the state and then
 * the values are applied. leaveGroup relies on that registration: it removes the processor first,
 * then waits until no copy names it as its source. Locks are taken in the order membership, group,
 * sources.
 */
#include "presets/InstanceGroupManager.h"

#include "presets/PluginInstance.h"
#include "presets/ProcessWideServices.h"

#include <algorithm>
#include <utility>

InstanceGroupMember::InstanceGroupMember (InstanceGroup& owner, PluginInstance& memberInstance)
    : ownerGroup (owner), processor (&memberInstance)
{
    const auto& parameters = memberInstance.getAudioProcessor().getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        if (memberInstance.isParameterLinkedInGroup (i))
            linkedParameters[i] = parameters.getUnchecked (i);
}

//==============================================================================
InstanceGroup::InstanceGroup (int groupIndex) : index (groupIndex) {}

void InstanceGroup::removeProcessor (const PluginInstance* processor)
{
    const juce::ScopedLock sl (lock);

    for (int i = members.size(); --i >= 0;)
        if (members.getUnchecked (i)->processor == processor)
            members.remove (i);

    if (members.isEmpty())
        undoManager.clearUndoHistory();
}

bool InstanceGroup::contains (const PluginInstance* processor) const
{
    const juce::ScopedLock sl (lock);

    for (auto* member : members)
        if (member->processor == processor)
            return true;

    return false;
}

juce::Array<PluginInstance*> InstanceGroup::getProcessors() const
{
    const juce::ScopedLock sl (lock);
    juce::Array<PluginInstance*> result;

    for (auto* member : members)
        result.add (member->processor);

    return result;
}

//==============================================================================
/** Marks a processor as the source of a copy under way, for as long as it exists. */
class InstanceGroupManager::ScopedSource
{
public:
    ScopedSource (InstanceGroupManager& m, const PluginInstance* p) : manager (m), processor (p)
    {
        const std::lock_guard<std::mutex> sl (manager.sourcesMutex);
        manager.sourcesInUse.push_back (processor);
    }

    ~ScopedSource()
    {
        {
            const std::lock_guard<std::mutex> sl (manager.sourcesMutex);
            auto& sources = manager.sourcesInUse;
            // Erases a single entry: when two newcomers copy from the same source it is listed
            // twice, and the first to finish must leave the other's entry in place.
            sources.erase (std::find (sources.begin(), sources.end(), processor));
        }

        // Waiters for different processors share this condition variable, so all are woken and
        // each checks for its own processor.
        manager.sourceReleased.notify_all();
    }

private:
    InstanceGroupManager& manager;
    const PluginInstance* const processor;

    JUCE_DECLARE_NON_COPYABLE (ScopedSource)
};

//==============================================================================
JUCE_IMPLEMENT_SINGLETON (InstanceGroupManager)

InstanceGroupManager::InstanceGroupManager()
{
    for (int i = 0; i < numGroups; ++i)
        groups.add (new InstanceGroup (i));

    ProcessWideServices::registerService ([] { InstanceGroupManager::deleteInstance(); });
}

InstanceGroupManager::~InstanceGroupManager()
{
    // JUCE's shutdown can delete this object without going through deleteInstance; clearing the
    // pointer keeps a later getInstance from returning a deleted object.
    clearSingletonInstance();
}

InstanceGroup* InstanceGroupManager::getGroup (int groupIndex) const noexcept
{
    return juce::isPositiveAndBelow (groupIndex, numGroups) ? groups.getUnchecked (groupIndex) : nullptr;
}

// The groups are locked one after another, so unless the caller holds membershipLock the answer
// may be outdated on return, and a processor halfway through a move can read as -1.
int InstanceGroupManager::getGroupIndex (const PluginInstance* processor) const
{
    if (processor == nullptr)
        return -1;

    for (auto* group : groups)
        if (group->contains (processor))
            return group->index;

    return -1;
}

void InstanceGroupManager::removeFromCurrentGroup (const PluginInstance* processor)
{
    if (auto* group = getGroup (getGroupIndex (processor)))
        group->removeProcessor (processor);
}

// The wait also runs for a processor that is in no group, since it may have moved out while a
// newcomer was still copying from it.
void InstanceGroupManager::leaveGroup (PluginInstance* processor)
{
    if (processor == nullptr)
        return;

    {
        const juce::ScopedLock ml (membershipLock);
        removeFromCurrentGroup (processor);
    }

    // The caller may be about to destroy the processor: a newcomer still reading it must
    // finish first. No newcomer can start reading it now that it is in no group.
    waitUntilNoLongerASource (processor);
}

void InstanceGroupManager::waitUntilNoLongerASource (const PluginInstance* processor)
{
    std::unique_lock<std::mutex> sl (sourcesMutex);
    sourceReleased.wait (sl, [&]
    {
        return std::find (sourcesInUse.begin(), sourcesInUse.end(), processor) == sourcesInUse.end();
    });
}

void InstanceGroupManager::joinGroup (PluginInstance* processor, int groupIndex, bool copyStateFromGroup)
{
    if (processor == nullptr)
        return;

    auto* group = getGroup (groupIndex);
    // Built before any lock is taken, because the constructor calls into the processor.
    auto joining = group != nullptr ? std::make_unique<InstanceGroupMember> (*group, *processor) : nullptr;

    PluginInstance* source = nullptr;
    std::optional<ScopedSource> sourceInUse;
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> linkedValues;

    {
        const juce::ScopedLock ml (membershipLock);
        removeFromCurrentGroup (processor);

        if (group == nullptr)
            return;

        const juce::ScopedLock gl (group->lock);
        // Counted after the removal, so a rejoining processor does not copy from itself: when A
        // rejoins [A, B], the removal leaves [B], A copies from B and the group ends as [B, A].
        // Had A been alone, the count would be 0 and nothing would be copied.
        const auto numMembersBefore = group->members.size();

        if (copyStateFromGroup && numMembersBefore > 0)
        {
            const auto* first = group->members.getFirst();
            source = first->processor;
            // Registered while membershipLock is held: a leaveGroup for the source has either
            // removed it already, so it is not first here, or will find this entry when it waits.
            sourceInUse.emplace (*this, source);

            // Only the values are read here; they reach the newcomer once the locks are free.
            for (const auto& [parameterIndex, sourceParameter] : first->linkedParameters)
            {
                const auto target = joining->linkedParameters.find (parameterIndex);

                if (target != joining->linkedParameters.end())
                    linkedValues.emplace_back (target->second, sourceParameter->getValue());
            }
        }

        group->members.add (joining.release());
    }

    if (source == nullptr)
        return;

    processor->copyGroupStateFrom (*source);
    // The linked values are already read, so the source is released before any listener runs;
    // otherwise its leaveGroup would have to wait for those listeners too.
    sourceInUse.reset();

    for (const auto& [parameter, value] : linkedValues)
        parameter->setValueNotifyingHost (value);
}
