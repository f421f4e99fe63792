#pragma once

#include "presets/RegularFile.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <set>
#include <utility>

/*  Reading and writing the files that live beside the presets: preset files, the
    favourites file and the quick-load index. Everything read here comes from other hands
    (anyone can drop a file into these folders) and goes through the guarded XML parse.
    Only regular files of at most maximumBytes are read (RegularFile): anything else counts
    as no file at all, and is left as it is.
    Every function works on the calling thread and touches nothing shared.
*/
struct PresetFiles
{
    /** A preset is a few kilobytes, and the guarded parse takes no more than
        kelp::maximumUntrustedXmlTags tags: larger files are nobody's preset or index. */
    static constexpr int maximumBytes = 4 << 20;

    /** Whether there is a file to read at the path: a regular file (links followed) of at
        most maximumBytes. It may still turn out unreadable. */
    static bool isThere (const juce::File& file) { return RegularFile::fits (file, maximumBytes); }

    /** The document of a preset or index file, or null when there is none, it cannot be
        read, or it cannot be trusted (kelp::parseUntrustedXml). */
    static std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file);

    /** The same, with what RegularFile::look gave for the file just before. */
    static std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file, const RegularFile::Status& looked);

    /** The text that readDocument hands to JUCE's parser (juce::parseXML), or nothing when it
        gives null before parsing: so readDocument is juce::parseXML of this text. */
    static std::optional<juce::String> readDocumentText (const juce::File& file, const RegularFile::Status& looked);

    /** The (group, name) pairs of the favourites file ("Preset" children), in lower case:
        empty when the file is missing (or not isThere), nothing when it is there but does
        not parse. */
    using FavoriteSet = std::set<std::pair<juce::String, juce::String>>;
    static std::optional<FavoriteSet> readFavorites (const juce::File& file);

    /** One "QuickLoad" child of a quick-load index: the slot and the preset it names. */
    struct QuickLoadEntry
    {
        int slot;
        juce::String group, name;
    };

    /** The usable entries of a quick-load index (a slot and a name; a missing group is
        the factory's "Quick Load"): empty when the file is missing (or not isThere),
        nothing when it is there but does not parse. */
    static std::optional<std::vector<QuickLoadEntry>> readQuickLoadIndex (const juce::File& file,
                                                                          const juce::String& defaultGroup);

    /** The file at that path below the folder. Not getChildFile: that takes a path
        beginning with "~" for a user's home folder. */
    static juce::File childNamed (const juce::File& folder, const juce::String& fileName);

    /** Where a save of that file name into the folder goes: the preset being saved over
        when its file has that name ignoring case, else the file of exactly that name, else
        another one in the folder whose name differs only in case, so that a case-sensitive
        file system never ends up with two. */
    static juce::File fileToSave (const juce::File& folder, const juce::String& fileName,
                                  const juce::String& overwrittenPath);

    /** Writes the text into a temporary file beside the target and renames that over the
        target, so that the target is either the whole new text or what it was before. */
    static bool replaceFileWithText (const juce::File& target, const juce::String& text);

    /** The one line a preset file operation writes to standard output ("Saving ...",
        "Loading ...", "Deleting ..."), flushed. */
    static void writeLine (const juce::String& text);
};
