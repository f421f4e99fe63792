#pragma once

#include "presets/TargetedUndoableAction.h"

#include <map>
#include <memory>
#include <utility>

/*  The editor's load of a preset, as one undoable step across the acting processor's
    instance group (or that processor alone when it is in no group).

    Performing it loads the preset in every member through the member's own PresetManager,
    found by the id in the acting processor's list when that names the same group and name
    there, else by group and name: ids belong to one manager. A member that does not know
    the preset keeps its parameters and marker. Undoing it puts back, in each member it
    reached when it was made, the preset parameters from a snapshot taken then (the preset
    form of the state, so mode, key and scale are never touched), and in every current
    member the acting processor's previous preset marker and modified flag. Redo loads
    again; snapshots are not retaken.

    A first perform that loads nothing anywhere (the file cannot be read or parsed) reports
    failure, so the history records no step; later redos report as every targeted action
    does, so that a preset file gone meanwhile does not make the history clear itself.

    Message thread.
*/
class LoadPresetAction : public TargetedUndoableAction
{
public:
    LoadPresetAction (const ActionTarget& actionTarget, int presetIdToLoad);

    int getSizeInUnits() override { return 10; }

    bool perform() override;
    using TargetedUndoableAction::undo;

    bool perform (PluginInstance* processor) override;
    bool undo (PluginInstance* processor) override;
    bool appliesToInstanceGroup() override { return true; }

    int previousPresetId = 0;
    int presetId = 0;
    bool previousPresetWasModified = false;
    std::map<PluginInstance*, std::shared_ptr<juce::XmlElement>> stateSnapshots;
    juce::String presetGroup, presetName;
    juce::String previousPresetGroup, previousPresetName;

private:
    bool performedBefore = false;
    int loadsInThisPerform = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadPresetAction)
};
