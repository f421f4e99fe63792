#include "presets/ChangeParameterAction.h"

namespace
{
bool setParameter (PluginInstance* processor, int parameterIndex, float value)
{
    auto* parameter = processor != nullptr ? processor->getAudioProcessor().getParameters()[parameterIndex] : nullptr;

    if (parameter == nullptr)
        return false;

    parameter->setValueNotifyingHost (value);
    return true;
}
} // namespace

ChangeParameterAction::ChangeParameterAction (const ActionTarget& actionTarget, int index, float oldNormalised,
                                              float newNormalised)
    : TargetedUndoableAction (actionTarget), parameterIndex (index), oldValue (oldNormalised), newValue (newNormalised)
{
}

juce::UndoableAction* ChangeParameterAction::createCoalescedAction (juce::UndoableAction* nextAction)
{
    // Two editors sharing a group's history may edit the same parameter of their own
    // instances in one transaction: those edits must stay apart, or undo would restore
    // only one instance and redo would write the other's value into it.
    if (auto* next = dynamic_cast<ChangeParameterAction*> (nextAction))
        if (next->parameterIndex == parameterIndex && next->target.isSameTargetAs (target))
            return new ChangeParameterAction (target, parameterIndex, oldValue, next->newValue);

    return nullptr;
}

bool ChangeParameterAction::perform (PluginInstance* processor)
{
    return setParameter (processor, parameterIndex, newValue);
}

bool ChangeParameterAction::undo (PluginInstance* processor)
{
    return setParameter (processor, parameterIndex, oldValue);
}

bool ChangeParameterAction::appliesToInstanceGroup()
{
    auto* processor = target.processor.get();
    return processor != nullptr && processor->isParameterLinkedInGroup (parameterIndex);
}
