#include "presets/PresetList.h"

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
    static int rank (const PresetEntry& e) { return e.isQuickLoad ? 100 : (e.isBuiltIn ? 0 : (e.isUser ? 1 : 2)); }

    static int compareElements (const PresetEntry& a, const PresetEntry& b)
    {
        if (const auto ra = rank (a), rb = rank (b); ra != rb)
            return ra < rb ? -1 : 1;

        if (const auto byGroup = a.group.compareNatural (b.group); byGroup != 0)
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

    return {};
}

PresetEntry PresetList::find (const juce::String& group, const juce::String& name) const
{
    for (const auto& entry : presets)
    {
        if (group.isEmpty() ? (! entry.isQuickLoad && entry.name.equalsIgnoreCase (name))
                            : (entry.group.equalsIgnoreCase (group) && entry.name.equalsIgnoreCase (name)))
            return entry;
    }

    return {};
}

PresetEntry* PresetList::findById (int id)
{
    for (auto& entry : presets)
        if (entry.id == id)
            return &entry;

    return nullptr;
}

int PresetList::addFileEntry (PresetEntry entry)
{
    entry.id = nextPresetId++;
    insert (entry);
    return entry.id;
}

void PresetList::insert (const PresetEntry& entry)
{
    PresetOrder order;
    presets.addSorted (order, entry);
}

bool PresetList::listsFile (const juce::File& file) const
{
    for (const auto& entry : presets)
        if (! entry.isBuiltIn && juce::File (entry.path) == file)
            return true;

    return false;
}

juce::Array<int> PresetList::removeFiles (const juce::StringArray& paths)
{
    juce::Array<int> removed;

    for (int i = presets.size(); --i >= 0;)
    {
        const auto& entry = presets.getReference (i);

        if (entry.isBuiltIn || entry.path.isEmpty())
            continue;

        const juce::File file (entry.path);

        for (const auto& path : paths)
        {
            if (file == juce::File (path))
            {
                removed.add (entry.id);
                presets.remove (i);
                break;
            }
        }
    }

    return removed;
}

bool PresetList::updateMetadata (const juce::File& file, const PresetMetadata& metadata)
{
    auto found = false;

    for (auto& entry : presets)
    {
        if (entry.isBuiltIn || juce::File (entry.path) != file)
            continue;

        entry.author = metadata.author;
        entry.tags = metadata.tags;
        found = true;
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
        const auto isFavorite = favorites.count ({ entry.group.toLowerCase(), entry.name.toLowerCase() }) > 0;
        flipped = flipped || isFavorite != entry.isFavorite;
        entry.isFavorite = isFavorite;
    }

    return flipped;
}
