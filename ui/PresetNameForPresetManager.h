#pragma once

#include "presets/PresetManager.h"
#include "ui/PresetName.h"

/*  The preset name kept in step with an instance's preset manager: it shows the current
    preset and its modified mark from construction on, and reads both again on every change
    of the current preset, of the mark or of the list (a preset whose file went shows what
    the manager then reports). The manager must outlive the component. Message thread only.
*/
class PresetNameForPresetManager : public PresetName,
                                   public PresetChangeListener
{
public:
    explicit PresetNameForPresetManager (PresetManager& manager);
    ~PresetNameForPresetManager() override;

    void refresh();

    void currentPresetChanged (const PresetEntry&) override { refresh(); }
    void presetModifiedChanged (bool) override { refresh(); }
    void presetListChanged() override { refresh(); }

private:
    PresetManager& presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNameForPresetManager)
};
