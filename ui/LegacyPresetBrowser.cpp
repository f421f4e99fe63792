/*
 * Turns the manager's preset list into items whose callbacks lead back to loadPreset() and
 * deletePreset(). Loading goes through the undo history, while deletion is handed to whoever set
 * onDeletePreset. Changes of the manager come back through the listener methods, which rebuild the
 * list or move the highlight.
 */
#include "ui/LegacyPresetBrowser.h"

#include "presets/LoadPresetAction.h"

LegacyPresetBrowser::LegacyPresetBrowser (PresetManager& manager, TargetedUndoManagerReference& undoReference)
    : presetManager (&manager), undoManagerReference (undoReference), processor (&undoReference.processor)
{
    populateList();
    manager.addListener (this);
}

LegacyPresetBrowser::~LegacyPresetBrowser()
{
    // The weak reference is null once the manager is gone, and there is then nothing to unregister
    // from.
    if (auto* manager = presetManager.get())
        manager->removeListener (this);
}

void LegacyPresetBrowser::populateList()
{
    groups.clear();
    setGroupItemsNeedPositioning();

    auto* manager = presetManager.get();

    if (manager == nullptr)
        return;

    // The id comes from the entry the manager returns, as in open(), so the highlighted item and
    // the centred one agree.
    const auto currentId = manager->getPresetEntry (manager->getCurrentPresetId()).id;

    for (const auto& entry : manager->getPresets())
    {
        if (entry.isQuickLoad)
            continue;

        GroupItem* group = nullptr;

        for (auto* existing : groups)
        {
            if (existing->name == entry.group)
            {
                group = existing;
                break;
            }
        }

        if (group == nullptr)
            group = &addGroup (entry.group);

        auto item = std::make_unique<Item> (entry.id, entry.name, entry.isUser, style);
        item->isSelected = entry.id == currentId;
        // The callback captures its own copy of the entry, so it does not depend on the manager's
        // list staying unchanged.
        item->onClick = [this, entry] { loadPreset (entry); };
        item->onTrash = [this, entry] { deletePreset (entry.id); };
        group->addItem (std::move (item));
    }
}

void LegacyPresetBrowser::open()
{
    if (auto* manager = presetManager.get())
        centreItem (manager->getPresetEntry (manager->getCurrentPresetId()).id);

    setVisible (true);
}

void LegacyPresetBrowser::currentPresetChanged (const PresetEntry& entry)
{
    for (auto* group : groups)
        for (auto* item : group->items)
            item->setSelected (item->id == entry.id);
}

void LegacyPresetBrowser::loadPreset (const PresetEntry& entry)
{
    // The entry belongs to the item's callback, which a rebuild during the load deletes.
    const auto presetId = entry.id;
    const auto transactionName = "Select preset " + entry.name;
    auto* history = undoManagerReference.getUndoManager();
    auto* target = processor.get();

    if (history != nullptr && target != nullptr && presetManager != nullptr)
    {
        history->beginNewTransaction (transactionName);
        history->perform (new LoadPresetAction (ActionTarget (target), presetId));
    }

    setVisible (false);
}

void LegacyPresetBrowser::deletePreset (int presetId)
{
    // The function is copied before the call, so a handler that replaces onDeletePreset does not
    // destroy the one running.
    if (auto callback = onDeletePreset)
        callback (presetId);

    setVisible (false);
}
