/*
 * Fixes an action's target when the action is made but looks up the group's members only when
 * asked, so instances that joined since are reached too.
 */
#include "presets/ActionTarget.h"

#include "presets/InstanceGroupManager.h"

ActionTarget::ActionTarget (PluginInstance* targetProcessor) : processor (targetProcessor)
{
    if (targetProcessor != nullptr)
        if (auto* groups = InstanceGroupManager::getInstance())
            groupIndex = groups->getGroupIndex (targetProcessor);
}

juce::Array<PluginInstance*> ActionTarget::getProcessors() const
{
    if (groupIndex == -1)
    {
        if (auto* p = processor.get())
            return { p };

        return {};
    }

    if (auto* groups = InstanceGroupManager::getInstance())
        if (auto* group = groups->getGroup (groupIndex))
            return group->getProcessors();

    return {};
}

bool ActionTarget::isSameTargetAs (const ActionTarget& other) const
{
    // Targets whose processors are gone both read null here; the null check keeps them from
    // comparing equal.
    auto* p = processor.get();
    return p != nullptr && p == other.processor.get() && groupIndex == other.groupIndex;
}
