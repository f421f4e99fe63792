/*
 * Turns one folder snapshot into edits of a PresetList, going from removals to additions, fresh
 * metadata, group names and favourites. The order matters: a path must leave the list before it
 * can be added again, and metadata and favourites have to reach entries that were added a moment
 * earlier. Added paths are first filtered and given a group and side by folder, then read in one
 * batch, and only then become entries. The result gathers the removed ids and whether anything in
 * the list changed.
 */
#include "presets/PresetFolderUpdate.h"

#include "presets/PresetManager.h"
#include "presets/PresetMetadataReader.h"

#include <unordered_map>

namespace
{
// The folder itself counts as inside, which isAChildOf alone would deny; apply also asks this
// about folders, not just files.
bool isInside (const juce::File& file, const juce::Array<juce::File>& folders)
{
    for (const auto& folder : folders)
        if (file == folder || file.isAChildOf (folder))
            return true;

    return false;
}

bool mentions (const juce::StringArray& paths, const juce::File& file)
{
    // The name first: a snapshot of a whole library makes a file of each path otherwise.
    const auto name = file.getFileName();

    // The suffix test only sifts, and ignores case so that it cannot miss a match where file names
    // are case insensitive. A path ending in "myfavorites.xml" passes it for "favorites.xml" and
    // is then turned down by the comparison of whole paths.
    for (const auto& path : paths)
        if (path.endsWithIgnoreCase (name) && juce::File (path) == file)
            return true;

    return false;
}

int threadsFor (size_t numFiles, int readingThreads)
{
    // Zero or a negative number leaves the choice to the reader.
    return readingThreads > 0 ? readingThreads : PresetMetadataReader::threadsFor (numFiles);
}

/** Where the files of one folder go: their group and side, or nowhere. */
struct FolderPlace
{
    bool isListed = false;
    bool isUser = false;
    bool isQuickLoad = false;
    juce::String group;
};

FolderPlace placeOfFolder (const juce::File& folder, const PresetFolderUpdate::Folders& folders)
{
    const auto groupOfFolder = [&] { return PresetFolderUpdate::groupNameForFolder (folder, folders.user, folders.factory); };
    const auto within = [&folder] (const juce::File& f) { return folder == f || folder.isAChildOf (f); };
    FolderPlace place;

    // The factory folder is tested first, so a folder below both roots would count as factory. A
    // folder below neither keeps isListed false, and its files get no entry.
    if (within (folders.factory))
    {
        place.isListed = true;
        place.isQuickLoad = within (folders.factoryQuickLoad);
        // Everything below a quick-load folder shares one fixed group: files in "Quick Load/Bank"
        // get "Quick Load", not the path.
        place.group = place.isQuickLoad ? PresetFolderUpdate::factoryQuickLoadGroup : groupOfFolder();
    }
    else if (within (folders.user))
    {
        place.isListed = true;
        place.isUser = true;
        place.isQuickLoad = within (folders.userQuickLoad);
        place.group = place.isQuickLoad ? PresetFolderUpdate::userQuickLoadGroup : groupOfFolder();
    }

    return place;
}

/** The place of an added file that the list may show once it is looked at, or null.
    `places` keeps each folder's place for the files after it: a library's thousands of
    files share a few folders. */
const FolderPlace* placeForFile (const juce::File& file, const PresetList& list,
                                 const PresetFolderUpdate::Folders& folders,
                                 const juce::Array<juce::File>& ignoredFolders,
                                 std::unordered_map<juce::String, FolderPlace>& places)
{
    // A file that is already listed is skipped, so a path reported as added twice does no harm; if
    // it is also reported as modified, apply refreshes its metadata further down.
    if (isInside (file, ignoredFolders) || ! PresetManager::isPresetFile (file) || list.listsFile (file))
        return nullptr;

    const auto folder = file.getParentDirectory();
    auto found = places.find (folder.getFullPathName());

    if (found == places.end())
        found = places.emplace (folder.getFullPathName(), placeOfFolder (folder, folders)).first;

    // The pointer stays good while later folders are inserted, because an unordered_map does not
    // move its elements when it grows. It lasts only as long as the map.
    return found->second.isListed ? &found->second : nullptr;
}
} // namespace

// The quick-load folders are built from factory and user, so those two must stay declared before
// them in the struct.
PresetFolderUpdate::Folders::Folders()
    : factory (PresetManager::getPresetBaseFolder()),
      user (PresetManager::getUserPresetsFolder()),
      factoryQuickLoad (factory.getChildFile (quickLoadFolderName)),
      userQuickLoad (user.getChildFile (quickLoadFolderName))
{
}

juce::String PresetFolderUpdate::groupNameForFolder (const juce::File& folder, const juce::File& userFolder,
                                                     const juce::File& factoryFolder)
{
    juce::String group;

    if (folder == userFolder)
        group = PresetList::userGroup;
    else if (folder.isAChildOf (userFolder))
        group = juce::String (PresetList::userGroup) + "/" + folder.getRelativePathFrom (userFolder);
    else if (folder.isAChildOf (factoryFolder))
        group = folder.getRelativePathFrom (factoryFolder);
    else
        group = "???";

    // Group names use "/" on each platform, so that they match the fixed names and do not depend
    // on the path separator.
    return group.replace ("\\", "/");
}

PresetFolderUpdate PresetFolderUpdate::apply (const PresetFolderSnapshot& snapshot, PresetList& list,
                                              const juce::Array<juce::File>& ignoredFolders, int readingThreads)
{
    const Folders folders;
    PresetFolderUpdate update;

    if (! snapshot.removedFiles.isEmpty())
    {
        // Removal comes before the additions: placeForFile would otherwise find a path that is
        // both removed and added still listed, and skip it.
        update.removedIds = list.removeFiles (snapshot.removedFiles);
        update.listChanged = ! update.removedIds.isEmpty();
    }

    std::unordered_map<juce::String, FolderPlace> places;
    // candidates, candidatePlaces and reads run in parallel, with index i meaning the same file in
    // each; nothing may be dropped from just one of them.
    std::vector<juce::File> candidates;
    std::vector<const FolderPlace*> candidatePlaces;

    for (const auto& path : snapshot.addedFiles)
    {
        const juce::File file (path);

        if (const auto* place = placeForFile (file, list, folders, ignoredFolders, places))
        {
            candidates.push_back (file);
            candidatePlaces.push_back (place);
        }
    }

    // A file already gone was saved over or deleted since the scan that saw it; listing
    // it would leave a phantom entry that no later snapshot removes. Nor is anything listed
    // that is not a file to read (a FIFO, a huge file): reading it could hang or exhaust us.
    const auto reads = PresetMetadataReader::read (candidates, threadsFor (candidates.size(), readingThreads));
    std::vector<PresetEntry> added;
    added.reserve (candidates.size());

    for (size_t i = 0; i < candidates.size(); ++i)
    {
        if (! PresetMetadataReader::isReadable (reads[i].status))
            continue;

        const auto& file = candidates[i];
        // The id is left alone here, since addFileEntries assigns it on insertion.
        PresetEntry entry;
        entry.isBuiltIn = false;
        entry.isUser = candidatePlaces[i]->isUser;
        entry.isQuickLoad = candidatePlaces[i]->isQuickLoad;
        entry.group = candidatePlaces[i]->group;
        entry.name = file.getFileNameWithoutExtension();
        entry.path = file.getFullPathName();
        entry.author = reads[i].metadata.author;
        entry.tags = reads[i].metadata.tags;
        added.push_back (std::move (entry));
    }

    // The returned ids cover only entries really inserted, so a batch made up of duplicates does
    // not count as a change.
    if (! list.addFileEntries (std::move (added)).isEmpty())
        update.listChanged = true;

    std::vector<juce::File> modified;

    // Files without an entry are dropped before any reading. The test runs after the additions, so
    // a file added by this same snapshot qualifies.
    for (const auto& path : snapshot.modifiedFiles)
        if (const juce::File file (path); list.listsFile (file))
            modified.push_back (file);

    if (! modified.empty())
    {
        const auto fresh = PresetMetadataReader::read (modified, threadsFor (modified.size(), readingThreads));
        PresetList::FreshMetadata metadata;
        metadata.reserve (modified.size());

        for (size_t i = 0; i < modified.size(); ++i)
            metadata.emplace_back (modified[i], fresh[i].metadata);

        // The call stands to the left of || on purpose: the other way round, an earlier change
        // would short-circuit it and the update would never run. The same holds for the group and
        // favourites calls below.
        update.listChanged = list.updateMetadata (metadata) || update.listChanged;
    }

    auto groupsChanged = false;

    // This takes away only the group's name; the entries of its files go through removedFiles.
    // Removing before adding keeps a group that the snapshot both removes and adds.
    for (const auto& path : snapshot.removedFolders)
        groupsChanged =
            list.removeGroup (groupNameForFolder (juce::File (path), folders.user, folders.factory)) || groupsChanged;

    for (const auto& path : snapshot.addedFolders)
    {
        const juce::File folder (path);

        if (! isInside (folder, ignoredFolders))
            groupsChanged = list.addGroup (groupNameForFolder (folder, folders.user, folders.factory)) || groupsChanged;
    }

    if (groupsChanged)
    {
        // addGroup appends at the end, so the order is restored once, after the whole batch.
        list.sortGroups();
        update.listChanged = true;
    }

    const auto favoritesFile = folders.user.getChildFile ("favorites.xml");

    // A removal counts too: readFavorites then gives an empty set, and every flag is cleared.
    if (mentions (snapshot.addedFiles, favoritesFile) || mentions (snapshot.removedFiles, favoritesFile)
        || mentions (snapshot.modifiedFiles, favoritesFile))
        if (const auto favorites = PresetFiles::readFavorites (PresetManager::getFavoritesFile()))
            update.listChanged = list.applyFavorites (*favorites) || update.listChanged;

    const auto userIndex = folders.userQuickLoad.getChildFile ("index.xml");
    const auto factoryIndex = folders.factoryQuickLoad.getChildFile ("index.xml");

    // Only an added or modified index raises this flag; a removed one does not.
    update.quickLoadIndexChanged =
        mentions (snapshot.addedFiles, userIndex) || mentions (snapshot.modifiedFiles, userIndex)
        || mentions (snapshot.addedFiles, factoryIndex) || mentions (snapshot.modifiedFiles, factoryIndex);
    return update;
}
