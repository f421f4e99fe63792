#pragma once

#include "presets/PresetManager.h"
#include "ui/SavePresetDialogV1.h"

/*  The save dialog on an instance's preset manager: the current preset and a typed name are
    looked up there (a name is the first preset of that name, ignoring case, outside the
    Quick Load folders: a user preset wins over a factory one), and the save is the
    manager's. While the dialog shows, a change of the preset list checks the typed name
    again, so the buttons follow presets that appear or go meanwhile.

    The manager is held weakly: once it is gone the dialog knows no presets and refuses to
    save. Message thread only.
*/
class SavePresetDialogV1ForPresetManager : public SavePresetDialogV1,
                                           public PresetChangeListener
{
public:
    explicit SavePresetDialogV1ForPresetManager (PresetManager& manager);
    ~SavePresetDialogV1ForPresetManager() override;

    NameAndStatus getCurrentPresetNameStatus() override;
    int getPresetNameStatus (const juce::String& name) override;
    juce::Result savePresetFile (const juce::String& name) override;

    void presetListChanged() override;

private:
    static int statusOf (const PresetEntry& entry);

    juce::WeakReference<PresetManager> presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePresetDialogV1ForPresetManager)
};
