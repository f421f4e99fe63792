#pragma once

#include "presets/PresetDirectoryWatcher.h"
#include "presets/PresetList.h"

/*  What one snapshot of the preset folders does to a preset list, applied incrementally:
    entries of removed files go, added preset files below the factory or user folder get
    entries (unless already listed, gone again, not a file to read (PresetFiles::isThere)
    or in an ignored folder), modified files get
    fresh metadata, folder changes add and remove group names, and a change of the
    favourites file re-reads the favourite flags (a file that does not parse leaves them).
    Whether the quick-load index changed is reported for the manager, which owns the slots.

    Message thread (or the manager's constructing thread), which waits for the threads that
    read the files.
*/
struct PresetFolderUpdate
{
    /** The folders a snapshot is read against, taken once per snapshot. */
    struct Folders
    {
        Folders();

        juce::File factory, user, factoryQuickLoad, userQuickLoad;
    };

    static constexpr const char* quickLoadFolderName = "Quick Load";
    static constexpr const char* factoryQuickLoadGroup = "Quick Load";
    static constexpr const char* userQuickLoadGroup = "User Presets/Quick Load";

    /** Applies the snapshot to the list. The added and modified files are read on
        `readingThreads` threads (PresetMetadataReader), or as many as their number calls
        for when it is 0; the list comes out the same whatever their number. */
    static PresetFolderUpdate apply (const PresetFolderSnapshot& snapshot, PresetList& list,
                                     const juce::Array<juce::File>& ignoredFolders, int readingThreads = 0);

    /** The group of the presets in a folder: "User Presets", "User Presets/" plus the
        path below the user presets folder, the path below the factory folder, else "???". */
    static juce::String groupNameForFolder (const juce::File& folder, const juce::File& userFolder,
                                            const juce::File& factoryFolder);

    bool listChanged = false;
    juce::Array<int> removedIds;
    bool quickLoadIndexChanged = false;
};
