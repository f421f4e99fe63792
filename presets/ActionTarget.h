#pragma once

#include "presets/PluginInstance.h"

/*  Whom an undoable action is aimed at: the processor whose editor made it (held weakly,
    so it reads null once that processor is destroyed) and the instance group that
    processor was in at that moment (0..3, or -1 for none). Neither is updated later: an
    action keeps reaching the group it was made in, whatever its processor did since.

    Message thread, like the actions that carry it.
*/
class ActionTarget
{
public:
    /** Aims at the processor and its current group. A null processor stays null, in no
        group. */
    explicit ActionTarget (PluginInstance* targetProcessor);

    /** The processors that a group-wide action reaches: in no group, the target alone
        while it exists (else none); in a group, every current member in joining order,
        whether or not the target is still among them. */
    juce::Array<PluginInstance*> getProcessors() const;

    /** Both aim at the same living processor within the same group. */
    bool isSameTargetAs (const ActionTarget& other) const;

    juce::WeakReference<PluginInstance> processor;
    int groupIndex = -1;
};
