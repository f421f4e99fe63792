/*
 * Pulls the name and the modified state from the preset manager, once at construction and again on
 * each notification, until the destructor unregisters it.
 */
#include "ui/PresetNameForPresetManager.h"

PresetNameForPresetManager::PresetNameForPresetManager (PresetManager& manager)
    : presetManager (manager)
{
    refresh();
    presetManager.addListener (this);
}

PresetNameForPresetManager::~PresetNameForPresetManager()
{
    presetManager.removeListener (this);
}

void PresetNameForPresetManager::refresh()
{
    setText (presetManager.getPresetEntry (presetManager.getCurrentPresetId()).name);
    setModified (presetManager.isPresetModified());
}
