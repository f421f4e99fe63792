#include "presets/PresetFolderUpdate.h"
#include "presets/PresetMetadataReader.h"
#include "support/JucePrinters.h"
#include "support/PresetFolders.h"
#include "support/SanitizedBuild.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace lumeno::test;

/*  A library with the odd files a reader meets, among enough plain presets that every
    thread count splits it into many chunks: files that are refused before they are opened
    (a FIFO, a file beyond the size limit, a folder, nothing), files that are read but give
    no metadata (not XML, cut short, a processing instruction, stray bytes), files whose
    text is decoded first (UTF-16), legacy presets, links, and large files that fill the
    workers' budget for reading ahead many times over (left out on request: they cost a
    sanitized build seconds a read). */
struct OddLibrary
{
    explicit OddLibrary (bool withLargeFiles = true)
    {
        const auto user = folders.userFolder();
        const auto factory = folders.factoryFolder();

        for (int i = 0; i < 300; ++i)
        {
            const auto folder = (i % 3 == 0 ? factory : user).getChildFile ("Group " + juce::String (i % 7));
            add (folder.getChildFile ("Preset " + juce::String (i) + (i % 11 == 0 ? ".Orvopr" : ".veskpr")),
                 TemporaryPresetFolders::presetText ({ { "alpha", "0.5" } }, "Author " + juce::String (i),
                                                     { "take " + juce::String (i % 5), "Lead", "lead", "" }));

            if (i % 37 == 0)
                addOdd (user.getChildFile ("Group " + juce::String (i % 7)), i);

            // Each beyond what a budget of a few megabytes holds when several are read ahead.
            if (withLargeFiles && i % 40 == 0)
            {
                const auto author = "Large " + juce::String (i);
                add (user.getChildFile ("Large/" + author + ".veskpr"),
                     "<Orvo><METADATA author=\"" + author + "\"/><PARAM id=\"alpha\" value=\""
                         + juce::String::repeatedString ("5", 3 << 20) + "\"/></Orvo>");
                largeFileAuthors[files.back().getFullPathName()] = author;
            }
        }

        // Same name, both extensions; a plain copy under another group.
        add (user.getChildFile ("Twin.veskpr"), TemporaryPresetFolders::presetText ({}, "New"));
        add (user.getChildFile ("Twin.Orvopr"), TemporaryPresetFolders::presetText ({}, "Old"));
        add (user.getChildFile ("Quick Load/Twin.veskpr"), TemporaryPresetFolders::presetText ({}, "Quick"));

    }

    void addOdd (const juce::File& folder, int i)
    {
        const auto name = [&folder, i] (const char* what) { return folder.getChildFile (juce::String (what) + " " + juce::String (i) + ".veskpr"); };

        add (name ("Not XML"), "just words");
        add (name ("Cut"), "<Orvo><METADATA author=\"Cut\"/><Orvo ");
        add (name ("Instruction"), "<Orvo><METADATA author=\"Pi\"/><?pi x?>text</Orvo>");
        add (name ("Empty"), {});

        const auto stray = name ("Stray bytes");
        stray.getParentDirectory().createDirectory();
        const std::string strayText ("<Orvo><METADATA author=\"\xff\"/></Orvo>");
        stray.replaceWithData (strayText.data(), strayText.size());
        files.push_back (stray);

        const auto utf16 = name ("Utf16");
        utf16.replaceWithText (TemporaryPresetFolders::presetText ({}, "Wide", { "wide" }), true, true);
        files.push_back (utf16);

        const auto fifo = name ("Fifo");
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        files.push_back (fifo);

        const auto huge = name ("Huge");
        huge.replaceWithText (TemporaryPresetFolders::presetText ({}, "Huge"));
        ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) PresetFiles::maximumBytes + 1), 0);
        files.push_back (huge);

        const auto folderNamedLikeAPreset = name ("Folder");
        folderNamedLikeAPreset.createDirectory();
        files.push_back (folderNamedLikeAPreset);

        files.push_back (name ("Missing"));

        const auto link = name ("Link");
        ASSERT_EQ (::symlink (files.front().getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
        files.push_back (link);

        const auto dangling = name ("Dangling");
        ASSERT_EQ (::symlink ("/nowhere/at/all.veskpr", dangling.getFullPathName().toRawUTF8()), 0);
        files.push_back (dangling);
    }

    void add (const juce::File& file, const juce::String& text)
    {
        files.push_back (folders.write (file, text));
    }

    /** Everything below both folders, in path order, as a first scan reports it. */
    PresetFolderSnapshot firstSnapshot() const
    {
        std::vector<juce::File> all;

        for (const auto& folder : { folders.factoryFolder(), folders.userFolder() })
            for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                           juce::File::FollowSymlinks::no))
                all.push_back (item);

        std::sort (all.begin(), all.end());
        PresetFolderSnapshot snapshot;

        for (const auto& item : all)
            (item.isDirectory() ? snapshot.addedFolders : snapshot.addedFiles).add (item.getFullPathName());

        return snapshot;
    }

    TemporaryPresetFolders folders;
    std::vector<juce::File> files;
    std::map<juce::String, juce::String> largeFileAuthors;   // by path
};

std::string describe (const RegularFile::Status& status, const PresetMetadata& metadata)
{
    return (juce::String ((int) status.kind) + " " + juce::String (status.size) + " "
            + juce::String (status.modificationTimeMilliseconds) + " | " + metadata.author + " | "
            + metadata.tags.joinIntoString (",")).toStdString();
}

std::vector<std::string> describe (const PresetList& list)
{
    std::vector<std::string> lines;

    for (const auto& e : list.getEntries())
        lines.push_back ((juce::String (e.id) + " " + e.group + " | " + e.name + (e.isUser ? " u" : "")
                          + (e.isQuickLoad ? " q" : "") + " @ " + e.path + " | " + e.author + " | "
                          + e.tags.joinIntoString (",")).toStdString());

    return lines;
}

/*  Whatever the number of threads, each file's result is what a look and a read on the
    calling thread give: the same status, the same metadata, in the files' order. */
TEST (PresetMetadataReader, ReadsEachFileAsOneReadAfterAnotherOnTheCallingThread)
{
    OddLibrary library;
    std::vector<std::string> expected;

    // The large files' metadata is what they were written with: reading them here as well
    // would cost as much as one more threaded read.
    for (const auto& file : library.files)
    {
        const auto large = library.largeFileAuthors.find (file.getFullPathName());
        expected.push_back (describe (RegularFile::look (file), large != library.largeFileAuthors.end()
                                                                    ? PresetMetadata { large->second, {} }
                                                                    : PresetManager::readPresetMetadata (file)));
    }

    ASSERT_GT (std::count_if (expected.begin(), expected.end(),
                              [] (const std::string& line) { return line.find ("| Author") != std::string::npos; }),
               250);

    // Under a sanitizer, where each read of the library takes seconds, as many workers as a
    // start uses; the optimised build adds the calling thread alone, fewer workers and more.
    const auto threadCounts = sanitizedBuild ? std::vector<int> { 4 } : std::vector<int> { 1, 2, 3, 4, 9 };

    for (const auto threads : threadCounts)
    {
        // A deadlocked pipeline fails here, before ctest's limit, however slow the build.
        const Watchdog watchdog (std::chrono::seconds (150), "reading an odd preset library");
        const auto reads = PresetMetadataReader::read (library.files, threads);
        std::vector<std::string> described;

        for (const auto& read : reads)
            described.push_back (describe (read.status, read.metadata));

        EXPECT_EQ (described, expected) << threads << " threads";
    }

    EXPECT_TRUE (PresetMetadataReader::read ({}, 4).empty());
}

/*  A folder update lists and refreshes the same entries, ids, order, groups and metadata,
    whether it reads on one thread or several. */
TEST (PresetMetadataReader, AFolderUpdateGivesTheSameListOnOneThreadOrSeveral)
{
    // The large files only make the workers wait for their budget, which the test above
    // covers in every build.
    OddLibrary library (! sanitizedBuild);
    const auto snapshot = library.firstSnapshot();
    const juce::Array<juce::File> ignored { library.folders.factoryFolder().getChildFile ("Group 4") };

    PresetList serial, threaded;
    const auto serialUpdate = PresetFolderUpdate::apply (snapshot, serial, ignored, 1);
    const auto threadedUpdate = PresetFolderUpdate::apply (snapshot, threaded, ignored, 4);

    EXPECT_GT (serial.getEntries().size(), 250);
    EXPECT_EQ (describe (threaded), describe (serial));
    EXPECT_EQ (threaded.getGroupNames(), serial.getGroupNames());
    EXPECT_EQ (threadedUpdate.listChanged, serialUpdate.listChanged);

    // Rewritten files give fresh metadata to the entries that list them.
    PresetFolderSnapshot modified;

    for (size_t i = 0; i < library.files.size(); i += 3)
    {
        library.folders.write (library.files[i], TemporaryPresetFolders::presetText ({}, "Rewritten " + juce::String ((int) i), { "new" }));
        modified.modifiedFiles.add (library.files[i].getFullPathName());
    }

    PresetFolderUpdate::apply (modified, serial, ignored, 1);
    PresetFolderUpdate::apply (modified, threaded, ignored, 4);
    EXPECT_EQ (describe (threaded), describe (serial));
    EXPECT_TRUE (std::any_of (serial.getEntries().begin(), serial.getEntries().end(),
                              [] (const PresetEntry& e) { return e.author.startsWith ("Rewritten"); }));
}

} // namespace
