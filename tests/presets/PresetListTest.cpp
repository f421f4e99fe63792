#include "presets/PresetList.h"
#include "support/JucePrinters.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
/*  The list against a plain model of it: entries kept as one juce::Array addSorted after
    another, and a file looked up by walking them. The list's set of files and its batch
    insertion must agree with that model after every step, ids, order and all, including the
    order among entries that sort equal (the same group and name ignoring case). */
struct PlainOrder
{
    static int rank (const PresetEntry& e) { return e.isQuickLoad ? 100 : (e.isBuiltIn ? 0 : (e.isUser ? 1 : 2)); }

    static int compareElements (const PresetEntry& a, const PresetEntry& b)
    {
        if (rank (a) != rank (b))
            return rank (a) < rank (b) ? -1 : 1;

        if (const auto byGroup = a.group.compareNatural (b.group); byGroup != 0)
            return byGroup;

        return a.name.compareNatural (b.name);
    }
};

struct PlainList
{
    PlainList() { entries.add (PresetList().getEntries().getFirst()); }

    bool listsFile (const juce::File& file) const
    {
        for (const auto& e : entries)
            if (! e.isBuiltIn && juce::File (e.path) == file)
                return true;

        return false;
    }

    void add (PresetEntry entry)
    {
        if (listsFile (juce::File (entry.path)))
            return;

        entry.id = nextId++;
        PlainOrder order;
        entries.addSorted (order, entry);
    }

    void remove (const juce::StringArray& paths)
    {
        entries.removeIf ([&paths] (const PresetEntry& e)
        {
            for (const auto& path : paths)
                if (! e.isBuiltIn && e.path.isNotEmpty() && juce::File (e.path) == juce::File (path))
                    return true;

            return false;
        });
    }

    juce::Array<PresetEntry> entries;
    int nextId = PresetList::firstFilePresetId;
};

std::vector<std::string> describe (const juce::Array<PresetEntry>& entries)
{
    std::vector<std::string> lines;

    for (const auto& e : entries)
        lines.push_back ((juce::String (e.id) + " " + e.group + " | " + e.name + " @ " + e.path).toStdString());

    return lines;
}

const juce::File root ("/presets");

/** One of a small pool of files, so that steps meet the same files again: groups and names
    that differ only in case or a number's digits, both extensions, both sides. */
PresetEntry randomEntry (std::mt19937& random)
{
    static const char* const groups[] = { "Vocals", "vocals", "Group 2", "Group 10", "Quick Load" };
    static const char* const names[] = { "Lead", "lead", "a9", "a10", "Air" };
    static const char* const extensions[] = { ".veskpr", ".Orvopr" };

    const auto pick = [&random] (int n) { return (int) (random() % (unsigned) n); };

    PresetEntry entry;
    entry.isBuiltIn = false;
    entry.isUser = pick (2) == 0;
    entry.group = groups[pick (5)];
    entry.isQuickLoad = entry.group == "Quick Load";
    entry.name = names[pick (5)];
    entry.path = root.getChildFile (entry.isUser ? "user" : "factory").getChildFile (entry.group)
                     .getChildFile (entry.name + extensions[pick (2)]).getFullPathName();
    return entry;
}

TEST (PresetList, KeepsItsFilesAndOrderAsOneSortedInsertAfterAnotherWould)
{
    std::mt19937 random (20261218);
    PresetList list;
    PlainList plain;

    for (int step = 0; step < 400; ++step)
    {
        const auto action = random() % 4;

        if (action <= 1)   // a folder update's batch, repeats included
        {
            std::vector<PresetEntry> batch;

            for (auto n = random() % 12; n > 0; --n)
                batch.push_back (randomEntry (random));

            for (const auto& e : batch)
                plain.add (e);

            list.addFileEntries (batch);
        }
        else if (action == 2)   // removals, some of files never listed
        {
            juce::StringArray paths;

            for (auto n = random() % 4; n > 0; --n)
                paths.add (randomEntry (random).path);

            const auto removed = list.removeFiles (paths);
            const auto before = plain.entries.size();
            plain.remove (paths);
            EXPECT_EQ (removed.size(), before - plain.entries.size());
        }
        else if (plain.entries.size() > 1)   // a save moves an entry to another file
        {
            auto& moved = plain.entries.getReference (1 + (int) (random() % (unsigned) (plain.entries.size() - 1)));
            moved.path = randomEntry (random).path;
            list.setFilePath (moved.id, moved.path);
        }

        ASSERT_EQ (describe (list.getEntries()), describe (plain.entries)) << "after step " << step;

        for (int probe = 0; probe < 8; ++probe)
        {
            const juce::File file (randomEntry (random).path);
            ASSERT_EQ (list.listsFile (file), plain.listsFile (file)) << file.getFullPathName() << " after step " << step;
        }
    }
}

} // namespace
