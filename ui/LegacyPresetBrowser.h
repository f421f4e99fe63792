#pragma once

#include "presets/ActionTarget.h"
#include "presets/PresetManager.h"
#include "presets/TargetedUndoManagerReference.h"
#include "ui/PopUpBrowser.h"

#include <functional>

/*  The preset browser: one group per preset group and one item per preset of the
    instance's preset manager, in the manager's order (a group takes the place of its first
    preset; entries of one group name share it wherever they lie), Quick Load presets left
    out, the current preset highlighted. It follows the manager while hidden too: a list
    change rebuilds it, a change of the current preset moves the highlight.

    A press on a preset loads it in the instance and in every instance of its group as one
    undoable step ("Select preset " + its name, through the editor's undo reference) and
    hides the browser; a press on the current preset loads it again. User presets carry a
    trash button, whose press hides the browser and hands the preset's id to
    onDeletePreset (the editor confirms and deletes).

    The preset manager and the processor are held weakly: the browser outlives neither by
    design, but one that does only stops acting. The undo reference must outlive it (the
    editor holds both). Message thread only.
*/
class LegacyPresetBrowser : public PopUpBrowser,
                            public PresetChangeListener
{
public:
    LegacyPresetBrowser (PresetManager& manager, TargetedUndoManagerReference& undoReference);
    ~LegacyPresetBrowser() override;

    /** Rebuilds every group and item from the preset manager. */
    void populateList();

    /** Centres the current preset in the list (as far as the list allows) and shows the
        browser. */
    void open();

    void currentPresetChanged (const PresetEntry& entry) override;
    void presetListChanged() override { populateList(); }

    /** Called with the id of a user preset whose trash button was pressed. */
    std::function<void (int)> onDeletePreset;

private:
    void loadPreset (const PresetEntry& entry);
    void deletePreset (int presetId);

    juce::WeakReference<PresetManager> presetManager;
    TargetedUndoManagerReference& undoManagerReference;
    decltype (ActionTarget::processor) processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LegacyPresetBrowser)
};
