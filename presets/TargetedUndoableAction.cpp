/*
 * Routes the history's perform and undo to the one-processor overloads through one shared helper,
 * which picks the targets.
 */
#include "presets/TargetedUndoableAction.h"

template <typename Step>
bool TargetedUndoableAction::applyToTargets (Step&& step)
{
    if (appliesToInstanceGroup())
    {
        auto anySucceeded = false;

        // The step stands left of ||, so it still runs after an earlier member has succeeded.
        for (auto* p : target.getProcessors())
            anySucceeded = step (p) || anySucceeded;

        return anySucceeded;
    }

    if (auto* p = target.processor.get())
        return step (p);

    return false;
}

bool TargetedUndoableAction::perform()
{
    return applyToTargets ([this] (PluginInstance* p) { return perform (p); });
}

bool TargetedUndoableAction::undo()
{
    return applyToTargets ([this] (PluginInstance* p) { return undo (p); });
}
