#include "presets/InstanceGroupManager.h"

#include "processor/OrvoAudioProcessor.h"
#include "processor/ProcessWideServices.h"

InstanceGroupMember::InstanceGroupMember (InstanceGroup& owner, OrvoAudioProcessor& memberProcessor)
    : ownerGroup (owner), processor (&memberProcessor)
{
    const auto& parameters = memberProcessor.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        if (memberProcessor.isParameterLinkedInGroup (i))
            linkedParameters[i] = parameters.getUnchecked (i);
}

//==============================================================================
InstanceGroup::InstanceGroup (int groupIndex) : index (groupIndex) {}

void InstanceGroup::removeProcessor (const OrvoAudioProcessor* processor)
{
    const juce::ScopedLock sl (lock);

    for (int i = members.size(); --i >= 0;)
        if (members.getUnchecked (i)->processor == processor)
            members.remove (i);

    if (members.isEmpty())
        undoManager.clearUndoHistory();
}

bool InstanceGroup::contains (const OrvoAudioProcessor* processor) const
{
    const juce::ScopedLock sl (lock);

    for (auto* member : members)
        if (member->processor == processor)
            return true;

    return false;
}

juce::Array<OrvoAudioProcessor*> InstanceGroup::getProcessors() const
{
    const juce::ScopedLock sl (lock);
    juce::Array<OrvoAudioProcessor*> result;

    for (auto* member : members)
        result.add (member->processor);

    return result;
}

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
    clearSingletonInstance();
}

InstanceGroup* InstanceGroupManager::getGroup (int groupIndex) const noexcept
{
    return juce::isPositiveAndBelow (groupIndex, numGroups) ? groups.getUnchecked (groupIndex) : nullptr;
}

int InstanceGroupManager::getGroupIndex (const OrvoAudioProcessor* processor) const
{
    if (processor == nullptr)
        return -1;

    for (auto* group : groups)
        if (group->contains (processor))
            return group->index;

    return -1;
}

void InstanceGroupManager::leaveGroup (OrvoAudioProcessor* processor)
{
    if (auto* group = getGroup (getGroupIndex (processor)))
        group->removeProcessor (processor);
}

void InstanceGroupManager::joinGroup (OrvoAudioProcessor* processor, int groupIndex, bool copyStateFromGroup)
{
    if (processor == nullptr)
        return;

    leaveGroup (processor);

    auto* group = getGroup (groupIndex);

    if (group == nullptr)
        return;

    const juce::ScopedLock sl (group->lock);
    const auto numMembersBefore = group->members.size();

    for (auto* member : group->members)
        if (member->processor == processor)
            return;

    auto* joining = group->members.add (new InstanceGroupMember (*group, *processor));

    if (! copyStateFromGroup || numMembersBefore == 0)
        return;

    auto* first = group->members.getFirst();
    processor->copyGroupStateFrom (*first->processor);

    for (const auto& [parameterIndex, source] : first->linkedParameters)
    {
        const auto target = joining->linkedParameters.find (parameterIndex);

        if (target != joining->linkedParameters.end())
            target->second->setValueNotifyingHost (source->getValue());
    }
}
