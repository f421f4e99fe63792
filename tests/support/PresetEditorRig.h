#pragma once

#include "presets/TargetedUndoManagerReference.h"
#include "support/PresetFolders.h"
#include "support/TestProcessor.h"

#include <memory>
#include <vector>

/*  What the preset pop-ups of an editor stand on, for their tests: temporary preset folders,
    processors made on them (timers stopped, optionally in an instance group), and for each
    the undo reference its editor would hold: the group's history, or a private one. */
namespace lumeno::test
{
class PresetEditorRig
{
public:
    PresetEditorRig() = default;
    ~PresetEditorRig();

    /** A preset file setting "alpha" (saved in presets) to the value, below the user
        (or factory) folder; folders in the path become groups. */
    juce::File writeUserPreset (const juce::String& relativePath, float alpha = 0.5f) const;
    juce::File writeFactoryPreset (const juce::String& relativePath, float alpha = 0.5f) const;

    /** An initialised processor in the group (-1: none), with its editor's undo reference. */
    TestProcessor& addProcessor (int group = -1);

    static PresetManager& manager (TestProcessor& processor);
    PresetManager& manager (size_t index = 0) const { return manager (*processors.at (index)); }
    TargetedUndoManagerReference& reference (size_t index = 0) const { return *references.at (index); }
    juce::UndoManager& history (size_t index = 0) const { return *reference (index).getUndoManager(); }

    /** The id of the first listed preset of that name (any group); 0 when none. */
    int idOf (const juce::String& name, size_t index = 0) const;

    /** The name of the processor's current preset, with " *" while it is modified. */
    juce::String currentPreset (size_t index = 0) const;

    /** Has the folder watcher scan now, on the message thread: the managers follow at once. */
    static void rescan();

    TemporaryPresetFolders folders;
    std::vector<std::unique_ptr<TestProcessor>> processors;
    std::vector<std::unique_ptr<TargetedUndoManagerReference>> references;
};
} // namespace lumeno::test
