/*
 * Loads a preset into the processors a target reaches and can put their earlier states back. The
 * constructor has to run before the load, since it records the acting processor's current preset
 * and a snapshot of each processor reached. Both perform and undo look the preset up again by id,
 * group and name in each processor's own manager, so they depend on what that manager holds at
 * that moment.
 */
#include "presets/LoadPresetAction.h"

#include "presets/PresetManager.h"

namespace
{
/** The entry of that id when it names that group and name, else the one found by group
    and name; the empty entry when neither matches. */
PresetEntry resolve (const PresetManager& manager, int id, const juce::String& group, const juce::String& name)
{
    if (const auto byId = manager.getPresetEntry (id);
        byId.id != 0 && byId.group.equalsIgnoreCase (group) && byId.name.equalsIgnoreCase (name))
        return byId;

    return manager.findPreset (group, name);
}
} // namespace

LoadPresetAction::LoadPresetAction (const ActionTarget& actionTarget, int presetIdToLoad)
    : TargetedUndoableAction (actionTarget), presetId (presetIdToLoad)
{
    if (auto* acting = target.processor.get(); acting != nullptr && acting->getPresetManager() != nullptr)
    {
        const auto& manager = *acting->getPresetManager();
        const auto previous = manager.getPresetEntry (manager.getCurrentPresetId());
        previousPresetId = previous.id;
        previousPresetGroup = previous.group;
        previousPresetName = previous.name;
        previousPresetWasModified = manager.isPresetModified();

        const auto chosen = manager.getPresetEntry (presetId);
        presetGroup = chosen.group;
        presetName = chosen.name;
    }

    for (auto* p : target.getProcessors())
        stateSnapshots[p] = p->createStateXml (StateXmlMode::preset);
}

bool LoadPresetAction::perform()
{
    loadsInThisPerform = 0;
    const auto reached = TargetedUndoableAction::perform();

    // Only the first run needs at least one load to succeed, so an action that loaded nothing
    // reports failure. A later redo that loads nothing still succeeds if the base class reports
    // success, because JUCE's UndoManager clears its history when a redo fails.
    if (! std::exchange (performedBefore, true))
        return reached && loadsInThisPerform > 0;

    return reached;
}

bool LoadPresetAction::perform (PluginInstance* processor)
{
    if (processor->getPresetManager() == nullptr)
        return true;

    auto& manager = *processor->getPresetManager();

    if (const auto entry = resolve (manager, presetId, presetGroup, presetName); entry.id != 0)
        if (manager.setCurrentPreset (entry.id, false))
            ++loadsInThisPerform;

    // Also true when no preset was found or loaded; loadsInThisPerform carries that result to
    // perform() instead.
    return true;
}

bool LoadPresetAction::undo (PluginInstance* processor)
{
    // A processor that joined the group after construction has no snapshot: its state stays as it
    // is, and only its current preset is set below.
    if (const auto found = stateSnapshots.find (processor); found != stateSnapshots.end() && found->second != nullptr)
    {
        if (processor->shouldFadeOnPresetLoad())
        {
            // The queue may run it after this action is gone: it holds the snapshot itself,
            // and the processor only weakly.
            processor->enqueueStateChangeWithFade ([weakProcessor = juce::WeakReference<PluginInstance> (processor),
                                                    snapshot = found->second]
            {
                if (auto* p = weakProcessor.get())
                    p->loadStateXml (*snapshot, StateXmlMode::preset);
            });
        }
        else
        {
            processor->loadStateXml (*found->second, StateXmlMode::preset);
        }
    }

    if (processor->getPresetManager() != nullptr)
    {
        auto& manager = *processor->getPresetManager();

        // The snapshot already holds the parameters, including unsaved edits; a full preset load
        // here would replace them.
        if (const auto entry = resolve (manager, previousPresetId, previousPresetGroup, previousPresetName); entry.id != 0)
            manager.setCurrentPresetWithoutChangingParameters (entry.id, previousPresetWasModified);
    }

    return true;
}
