#pragma once

#include "presets/ActionTarget.h"

/*  An undoable action aimed at one processor or at every member of that processor's
    instance group. Subclasses say how to apply and revert themselves on one processor and
    whether they reach the whole group; this class does the fanning out for
    juce::UndoManager's perform, undo and redo.

    Failure: an action whose processor is gone and which does not reach a group does
    nothing and reports false; a group-wide one reports false when no member took it. A
    false undo or redo makes juce::UndoManager clear its whole history.

    Message thread only.
*/
class TargetedUndoableAction : public juce::UndoableAction
{
public:
    explicit TargetedUndoableAction (const ActionTarget& actionTarget) : target (actionTarget) {}

    /** Applies the action to every processor it reaches, in member order, carrying on past
        one that fails. True when at least one succeeded. */
    bool perform() override;
    /** Reverts it the same way. */
    bool undo() override;

    /** Applies the action to one processor (never null). */
    virtual bool perform (PluginInstance* processor) = 0;
    /** Reverts it on one processor (never null). */
    virtual bool undo (PluginInstance* processor) = 0;
    /** Whether the action reaches every member of the target's group. */
    virtual bool appliesToInstanceGroup() = 0;

    const ActionTarget target;

private:
    template <typename Step>
    bool applyToTargets (Step&& step);
};
