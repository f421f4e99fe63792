#pragma once

#include "presets/PresetFiles.h"

#include <juce_core/juce_core.h>

#include <unordered_map>
#include <utility>
#include <vector>

/*  One preset known to a PresetManager. Ids are valid only within the manager that gave
    them: 1 is the built-in "Default", files get 1000 upward, 0 means no entry. Between
    instances and in stored data a preset is named by its group and name. */
struct PresetEntry
{
    int id = 0;
    juce::String group;
    bool isUser = false;
    juce::String name;
    bool isBuiltIn = true;
    bool isQuickLoad = false;
    bool isFavorite = false;
    juce::String path;
    juce::String author;
    juce::StringArray tags;
};

/** The "METADATA" element of a preset file: its author and its tags (cleaned: no blank
    ones, no duplicates ignoring case, in natural order). */
struct PresetMetadata
{
    juce::String author;
    juce::StringArray tags;
};

/*  The entries a preset manager knows and the group names, in their order: the built-in
    "Default" (always first, never removed), then user presets, factory presets and the
    "Quick Load" presets, each part by group and then by name (natural order, ignoring
    case). Ids are given here, each once: nextPresetId only grows.

    Beside the entries it keeps the set of listed files (counted, as two entries may share
    one), so that whether a file is listed is one look-up: a start that adds a library of
    thousands of presets checks each of them.

    Message thread (and the manager's constructing and destroying thread), like the
    manager that owns it.
*/
class PresetList
{
public:
    static constexpr int defaultPresetId = 1;
    static constexpr int firstFilePresetId = 1000;

    static constexpr const char* defaultPresetName = "Default";
    static constexpr const char* factoryGroup = "Factory Presets";
    static constexpr const char* userGroup = "User Presets";

    /** The built-in entry alone, and the group names "Factory Presets" and "User Presets". */
    PresetList();

    const juce::Array<PresetEntry>& getEntries() const noexcept { return presets; }
    const juce::StringArray& getGroupNames() const noexcept { return groupNames; }

    /** A copy of the entry with that id, or the empty entry (id 0). */
    PresetEntry getEntry (int id) const;

    /** The first entry whose group and name equal the given ones, ignoring case; with an
        empty group, the first non-Quick-Load entry of that name. The empty entry if none. */
    PresetEntry find (const juce::String& group, const juce::String& name) const;

    /** The entry of that id, to change in place (not its group, name or flags, which
        decide its place, nor its path: setFilePath), or null. */
    PresetEntry* findById (int id);

    /** Points the file entry of that id to another file. */
    void setFilePath (int id, const juce::String& path);

    /** The entry of a file that is not listed yet, with a new id, at its place in the
        order. Returns the id. */
    int addFileEntry (PresetEntry entry);

    /** The entries of files not listed yet, each with a new id in the order given, at
        the places one addFileEntry after another would give them. A file already listed,
        or given twice, gets one entry. Returns the ids given. */
    juce::Array<int> addFileEntries (std::vector<PresetEntry> entries);

    /** Inserts the entry, id and all, at its place in the order. */
    void insert (const PresetEntry& entry);

    /** Whether a file entry has that file (juce::File equality). */
    bool listsFile (const juce::File& file) const;

    /** Removes the entries of those files; returns the ids removed. */
    juce::Array<int> removeFiles (const juce::StringArray& paths);

    /** Takes fresh metadata into the entries of each file; returns whether there was one. */
    using FreshMetadata = std::vector<std::pair<juce::File, PresetMetadata>>;
    bool updateMetadata (const FreshMetadata& fresh);

    /** Adds or removes a group name; each returns whether the names changed. */
    bool addGroup (const juce::String& group);
    bool removeGroup (const juce::String& group);
    void sortGroups() { groupNames.sortNatural(); }

    /** Sets each entry's favourite flag from the set; returns whether any flipped. */
    bool applyFavorites (const PresetFiles::FavoriteSet& favorites);

private:
    /** A file as juce::File equality sees it: the full path, ignoring case where file
        names do. */
    static juce::String fileKey (const juce::File& file);
    static juce::String fileKey (const PresetEntry& entry) { return fileKey (juce::File (entry.path)); }

    void countFile (const PresetEntry& entry, int change);

    juce::Array<PresetEntry> presets;
    juce::StringArray groupNames;
    int nextPresetId = firstFilePresetId;
    std::unordered_map<juce::String, int> listedFiles;   // fileKey -> file entries with it
};
