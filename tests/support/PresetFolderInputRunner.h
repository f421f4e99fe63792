#pragma once

#include "presets/PlatformFolders.h"
#include "processor/LumenoAudioProcessor.h"
#include "support/SavedStateChangeDetector.h"

#include <optional>

/*  Runs bytes as one file of the preset folders through the plug-in's preset list, and says
    which rule broke. The preset folder fuzzer runs every input through it, the normal suite
    every seed of its corpus (PresetFolderSeedCorpus).

    The first byte chooses the file and what happens around it; the rest is its content:
    - bits 0-1: a preset file (0), something that is not a regular file (1), "favorites.xml"
      (2) or the quick-load "index.xml" (3);
    - bit 2: the factory side instead of the user's;
    - bits 3-4: where a preset goes: the folder itself, a group sub-folder, the "Quick Load"
      folder, or as a legacy ".ORVOPR" file; where the thing that is not a regular file
      goes: a preset's path in the folder or in a group, the favourites file's, the index's;
    - for that thing, the content's first byte chooses a FIFO, a folder, a socket, or a
      regular file beyond PresetFiles::maximumBytes (sparse): it comes in place of a regular
      file of the content that was scanned, listed where it is a preset, and loaded before
      the scan that finds the thing (a load that must refuse without waiting on it);
    - bit 5: the scan that finds it runs on another thread and its snapshot is posted;
    - bit 6: another program rewrites it: a scan on another thread finds it missing, then
      it is back and a scan on the message thread finds it, before the removal arrives;
    - bit 7: the file is deleted afterwards.
    The files stay from input to input, so later inputs meet what earlier ones left.

    After every step: "Default" is first and the only built-in entry, ids are unique, every
    preset file on disk (regular, within the size limit) has exactly one entry and every
    entry such a file, the current preset is
    listed, and the processor's state holds (finite
    parameters, the scale in step, its own saved state accepted back). Loading a preset: a
    refused load changes no parameter and keeps the current preset and its modified flag;
    an accepted one makes the preset current and unmodified. Deleting the current preset's
    file makes "Default" current and modified.

    Quick-load slots are not checked against the list: they are rebuilt only when an index
    file changes, so a slot may name a preset deleted since.

    Message thread; the product's folders point into a temporary folder of its own while it
    lives, and its processor is the process's only plug-in instance.
*/
class PresetFolderInputRunner
{
public:
    PresetFolderInputRunner();
    ~PresetFolderInputRunner();

    /** The first broken rule for these bytes, or an empty string. */
    juce::String run (const void* data, size_t size);

private:
    juce::File chooseFile (juce::uint8 choice) const;
    juce::String runUnreadable (juce::uint8 choice, const char* content, size_t size);
    void scan (juce::uint8 choice, const juce::File& file);
    juce::String brokenListRule();
    juce::String load (const juce::File& file);
    juce::String remove (const juce::File& file);

    PresetManager& manager() { return *processor.getPresetManager(); }

    const juce::File root;
    const PlatformFolders::ScopedOverride folderOverride;
    LumenoAudioProcessor processor;
    std::optional<SavedStateChangeDetector> savedStateChanges;
};
