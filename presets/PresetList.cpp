/*
 * Holds the presets in display order together with the group names and a count of entries per
 * file. That count, listedFiles, lets listsFile, addFileEntries, removeFiles and updateMetadata
 * dismiss unknown paths without walking the list, so any code that adds or removes an entry or
 * changes its path must keep it in step. Ids are handed out from a rising counter as entries come
 * in. Built-in entries have no file and stay out of the count, the removals and the metadata
 * updates.
 */
#include "presets/PresetList.h"

#include <unordered_set>

namespace
{
PresetEntry makeDefaultEntry()
{
    PresetEntry entry;
    entry.id = PresetList::defaultPresetId;
    entry.group = PresetList::factoryGroup;
    entry.name = PresetList::defaultPresetName;
    entry.isBuiltIn = true;
    entry.author = "Vesk Audio";
    return entry;
}

/** Rank, then group, then name; groups and names in natural order ignoring case. */
struct PresetOrder
{
    // Quick load is tested first, so a user's quick-load preset ranks 100 rather than 1 and lands
    // behind the ordinary factory presets at 2.
    static int rank (const PresetEntry& e) { return e.isQuickLoad ? 100 : (e.isBuiltIn ? 0 : (e.isUser ? 1 : 2)); }

    static int compareElements (const PresetEntry& a, const PresetEntry& b)
    {
        if (const auto ra = rank (a), rb = rank (b); ra != rb)
            return ra < rb ? -1 : 1;

        // Most comparisons meet the same group: equal text is a quick answer.
        if (const auto byGroup = a.group == b.group ? 0 : a.group.compareNatural (b.group); byGroup != 0)
            return byGroup;

        return a.name.compareNatural (b.name);
    }
};
} // namespace

PresetList::PresetList()
{
    presets.add (makeDefaultEntry());
    groupNames.add (factoryGroup);
    groupNames.add (userGroup);
}

PresetEntry PresetList::getEntry (int id) const
{
    for (const auto& entry : presets)
        if (entry.id == id)
            return entry;

    // An unknown id yields a default-constructed entry, not an error.
    return {};
}

PresetEntry PresetList::find (const juce::String& group, const juce::String& name) const
{
    for (const auto& entry : presets)
    {
        // Without a group, the first match in list order wins, so a built-in preset beats a user
        // one and that beats a factory one. Quick-load presets are found only when their group is
        // given.
        if (group.isEmpty() ? (! entry.isQuickLoad && entry.name.equalsIgnoreCase (name))
                            : (entry.group.equalsIgnoreCase (group) && entry.name.equalsIgnoreCase (name)))
            return entry;
    }

    return {};
}

// The pointer goes straight into the array and must not be kept across an insertion or removal.
PresetEntry* PresetList::findById (int id)
{
    for (auto& entry : presets)
        if (entry.id == id)
            return &entry;

    return nullptr;
}

// Unlike addFileEntries, this does not ask whether the file is already listed; a second entry for
// it raises its count to 2.
int PresetList::addFileEntry (PresetEntry entry)
{
    entry.id = nextPresetId++;
    insert (entry);
    return entry.id;
}

void PresetList::setFilePath (int id, const juce::String& path)
{
    auto* entry = findById (id);

    if (entry == nullptr || entry->isBuiltIn)
        return;

    // The old path has to be counted out before it is overwritten; otherwise listsFile would go on
    // reporting it. The path plays no part in the sort order, so the entry can stay where it is.
    countFile (*entry, -1);
    entry->path = path;
    countFile (*entry, +1);
}

juce::Array<int> PresetList::addFileEntries (std::vector<PresetEntry> entries)
{
    // The same insertions as one addFileEntry after another, made among indices: moving
    // the entries behind each new one made a large library's start quadratic.
    std::vector<PresetEntry*> pool;
    pool.reserve ((size_t) presets.size() + entries.size());
    juce::Array<int> order;
    order.ensureStorageAllocated (presets.size() + (int) entries.size());

    for (auto& entry : presets)
    {
        // The listed entries are already sorted, so order starts as 0, 1, 2 and so on, which
        // addSorted relies on. The pool points into presets and entries, so neither may grow or
        // shrink until the final move.
        order.add ((int) pool.size());
        pool.push_back (&entry);
    }

    struct IndexOrder
    {
        const std::vector<PresetEntry*>& pool;

        int compareElements (int a, int b) const
        {
            return PresetOrder::compareElements (*pool[(size_t) a], *pool[(size_t) b]);
        }
    } indexOrder { pool };

    juce::Array<int> ids;

    for (auto& entry : entries)
    {
        if (entry.isBuiltIn)
            continue;

        // One key per file, for the look-up and the count: making it parses the path.
        auto key = fileKey (entry);

        // Keys are recorded as entries are accepted, so this also catches a file that occurs twice
        // in the same batch. A skipped entry uses up no id.
        if (listedFiles.count (key) > 0)
            continue;

        entry.id = nextPresetId++;
        ids.add (entry.id);
        ++listedFiles[std::move (key)];
        pool.push_back (&entry);
        // With three presets listed, the first new entry is pool index 3; only that number is
        // moved into place.
        order.addSorted (indexOrder, (int) pool.size() - 1);
    }

    if (ids.isEmpty())
        return ids;

    juce::Array<PresetEntry> sorted;
    sorted.ensureStorageAllocated (order.size());

    // Entries are moved only now that all comparisons are done, since a moved-from entry has no
    // usable group or name. The swap then discards the emptied ones.
    for (const auto index : order)
        sorted.add (std::move (*pool[(size_t) index]));

    presets.swapWith (sorted);
    return ids;
}

void PresetList::insert (const PresetEntry& entry)
{
    PresetOrder order;
    presets.addSorted (order, entry);
    countFile (entry, +1);
}

juce::String PresetList::fileKey (const juce::File& file)
{
    // Look-ups and counts must all use this key, so that two spellings of one file meet where the
    // file system ignores case.
    return juce::File::areFileNamesCaseSensitive() ? file.getFullPathName() : file.getFullPathName().toLowerCase();
}

void PresetList::countFile (const PresetEntry& entry, int change)
{
    if (entry.isBuiltIn)
        return;

    const auto key = fileKey (entry);

    // A new key starts at 0. Two entries for one file make 2, and removing one leaves 1, so the
    // file stays listed. The key must be erased at 0 because listsFile tests for its presence, not
    // its value.
    if ((listedFiles[key] += change) <= 0)
        listedFiles.erase (key);
}

bool PresetList::listsFile (const juce::File& file) const
{
    return listedFiles.count (fileKey (file)) > 0;
}

juce::Array<int> PresetList::removeFiles (const juce::StringArray& paths)
{
    std::unordered_set<juce::String> listed;

    for (const auto& path : paths)
        if (auto key = fileKey (juce::File (path)); listedFiles.count (key) > 0)
            listed.insert (std::move (key));

    juce::Array<int> removed;

    // One pass over the list, whatever the number of files.
    for (int i = presets.size(); ! listed.empty() && --i >= 0;)
    {
        // Walking backwards means a removal shifts only entries already visited. The key stays in
        // listed, so further entries of the same file go as well.
        const auto& entry = presets.getReference (i);

        if (entry.isBuiltIn || entry.path.isEmpty() || listed.count (fileKey (entry)) == 0)
            continue;

        // The id and the count are taken first, because the reference no longer refers to this
        // entry after the removal. Ids therefore come out in reverse list order.
        removed.add (entry.id);
        countFile (entry, -1);
        presets.remove (i);
    }

    return removed;
}

bool PresetList::updateMetadata (const FreshMetadata& fresh)
{
    std::unordered_map<juce::String, const PresetMetadata*> byFile;

    // The map points into fresh instead of copying; if a file occurs twice, the later metadata
    // wins.
    for (const auto& [file, metadata] : fresh)
        if (auto key = fileKey (file); listedFiles.count (key) > 0)
            byFile[std::move (key)] = &metadata;

    auto found = false;

    for (auto& entry : presets)
    {
        if (byFile.empty())
            break;

        if (entry.isBuiltIn)
            continue;

        if (const auto it = byFile.find (fileKey (entry)); it != byFile.end())
        {
            // Author and tags are not part of PresetOrder, so no new sorting is needed. A match
            // counts as found even when the values are the same as before.
            entry.author = it->second->author;
            entry.tags = it->second->tags;
            found = true;
        }
    }

    return found;
}

bool PresetList::addGroup (const juce::String& group)
{
    if (groupNames.contains (group))
        return false;

    groupNames.add (group);
    return true;
}

bool PresetList::removeGroup (const juce::String& group)
{
    if (! groupNames.contains (group))
        return false;

    groupNames.removeString (group);
    return true;
}

bool PresetList::applyFavorites (const PresetFiles::FavoriteSet& favorites)
{
    auto flipped = false;

    for (auto& entry : presets)
    {
        // An entry "User Presets", "Lead" is looked up as "user presets", "lead". The loop never
        // stops early, because entries missing from the set must lose their flag too.
        const auto isFavorite = favorites.count ({ entry.group.toLowerCase(), entry.name.toLowerCase() }) > 0;
        flipped = flipped || isFavorite != entry.isFavorite;
        entry.isFavorite = isFavorite;
    }

    return flipped;
}
