/*
 * Creates processors together with the undo references their editors would use, writes preset
 * files into temporary folders, and answers questions about the preset list by name. A processor
 * and its reference share one index in two parallel vectors, which is how the accessors pair them.
 * Files written after a processor exists can be brought in through rescan.
 */
#include "support/PresetEditorRig.h"

#include "presets/InstanceGroupManager.h"

namespace lumeno::test
{
PresetEditorRig::~PresetEditorRig()
{
    // Takes things down in the reverse order of addProcessor: the references made from the
    // processors, then the group memberships held by pointer, and the processors last.
    references.clear();

    for (auto& p : processors)
        InstanceGroupManager::getInstance()->leaveGroup (p.get());

    processors.clear();
}

juce::File PresetEditorRig::writeUserPreset (const juce::String& relativePath, float alpha) const
{
    // The temporary string behind toRawUTF8 lives until the end of this full expression, so the
    // text must be built within it.
    return folders.write (folders.userFolder().getChildFile (relativePath),
                          TemporaryPresetFolders::presetText ({ { "alpha", juce::String (alpha).toRawUTF8() } }));
}

juce::File PresetEditorRig::writeFactoryPreset (const juce::String& relativePath, float alpha) const
{
    return folders.write (folders.factoryFolder().getChildFile (relativePath),
                          TemporaryPresetFolders::presetText ({ { "alpha", juce::String (alpha).toRawUTF8() } }));
}

TestProcessor& PresetEditorRig::addProcessor (int group)
{
    // Each processor is allocated separately, so the returned reference and the pointer given to
    // the group stay valid as the vector grows.
    auto& p = *processors.emplace_back (std::make_unique<TestProcessor>());
    p.init();
    p.stopTimer();

    auto& reference = *references.emplace_back (std::make_unique<TargetedUndoManagerReference> (p));

    if (group >= 0)
    {
        // Joins first, then points the reference at the group's own undo manager, so processors in
        // one group share a history.
        InstanceGroupManager::getInstance()->joinGroup (&p, group, true);
        reference.setUndoManager (&InstanceGroupManager::getInstance()->getGroup (group)->undoManager, false);
    }
    else
    {
        reference.setUndoManager (new TargetedUndoManager(), true);
    }

    return p;
}

PresetManager& PresetEditorRig::manager (TestProcessor& processor)
{
    return *processor.getPresetManager();
}

int PresetEditorRig::idOf (const juce::String& name, size_t index) const
{
    for (const auto& entry : manager (index).getPresets())
        if (entry.name == name)
            return entry.id;

    return 0;
}

juce::String PresetEditorRig::currentPreset (size_t index) const
{
    auto& m = manager (index);
    // A modified preset named Lead reads as "Lead *".
    return m.getPresetEntry (m.getCurrentPresetId()).name + (m.isPresetModified() ? " *" : "");
}

void PresetEditorRig::rescan()
{
    PresetDirectoryWatcher::getInstance()->update();
}
} // namespace lumeno::test
