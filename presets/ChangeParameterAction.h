#pragma once

#include "presets/TargetedUndoableAction.h"

/*  An editor's change of one host parameter, by index, between two normalised values.

    The change reaches every member of the target's group when the target processor links
    that parameter across groups, else the target processor alone (also when the action
    lies in a group's shared history). Members receive a bare value change: no gesture is
    begun or ended here. Successive changes of one parameter aimed at the same target
    within one transaction merge into one action, so a whole drag undoes in one step.

    An index outside the processor's parameter list sets nothing and reports false.
    Message thread; the parameter listeners run on it during perform and undo.
*/
class ChangeParameterAction : public TargetedUndoableAction
{
public:
    ChangeParameterAction (const ActionTarget& actionTarget, int parameterIndex, float oldValue, float newValue);

    // At least one unit: a history of weightless actions would never trim.
    int getSizeInUnits() override { return 1; }

    /** The merged action when the next one changes the same parameter of the same target:
        this action's old value, the next one's new value. Null otherwise. */
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* nextAction) override;

    using TargetedUndoableAction::perform;
    using TargetedUndoableAction::undo;

    bool perform (PluginInstance* processor) override;
    bool undo (PluginInstance* processor) override;

    /** The target processor's own rule for the parameter; false once it is gone. */
    bool appliesToInstanceGroup() override;

    const int parameterIndex;
    const float oldValue;
    const float newValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChangeParameterAction)
};
