/*
 * Answers the save dialog's questions from a preset manager that may be destroyed first. Both
 * lookups turn the entry they find into a status through statusOf, and the base class chooses the
 * usable button from it. The constructor registers as a listener, so a changed list leads back
 * into onNameTextChanged.
 */
#include "ui/SavePresetDialogV1ForPresetManager.h"

SavePresetDialogV1ForPresetManager::SavePresetDialogV1ForPresetManager (PresetManager& manager)
    : presetManager (&manager)
{
    manager.addListener (this);
}

SavePresetDialogV1ForPresetManager::~SavePresetDialogV1ForPresetManager()
{
    // If the manager went first, the weak reference is null and there is no listener list left to
    // leave.
    if (auto* manager = presetManager.get())
        manager->removeListener (this);
}

int SavePresetDialogV1ForPresetManager::statusOf (const PresetEntry& entry)
{
    // Id 0 counts as no preset, so it is tested before isUser: an entry with that id is a new name
    // whatever its flag says.
    if (entry.id == 0)
        return newName;

    return entry.isUser ? userPreset : factoryPreset;
}

SavePresetDialogV1::NameAndStatus SavePresetDialogV1ForPresetManager::getCurrentPresetNameStatus()
{
    auto* manager = presetManager.get();

    if (manager == nullptr)
        return {};

    const auto entry = manager->getPresetEntry (manager->getCurrentPresetId());
    return { entry.name, statusOf (entry) };
}

int SavePresetDialogV1ForPresetManager::getPresetNameStatus (const juce::String& name)
{
    auto* manager = presetManager.get();
    return manager != nullptr ? statusOf (manager->findPreset ({}, name)) : newName;
}

juce::Result SavePresetDialogV1ForPresetManager::savePresetFile (const juce::String& name)
{
    if (auto* manager = presetManager.get())
        return manager->savePresetFile (name);

    return juce::Result::fail ("Couldn't save a preset named '" + name + "'");
}

void SavePresetDialogV1ForPresetManager::presetListChanged()
{
    if (isVisible())
        onNameTextChanged();
}
