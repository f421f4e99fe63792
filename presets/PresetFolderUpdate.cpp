#include "presets/PresetFolderUpdate.h"

#include "presets/PresetManager.h"

namespace
{
bool isInside (const juce::File& file, const juce::Array<juce::File>& folders)
{
    for (const auto& folder : folders)
        if (file == folder || file.isAChildOf (folder))
            return true;

    return false;
}

bool mentions (const juce::StringArray& paths, const juce::File& file)
{
    for (const auto& path : paths)
        if (juce::File (path) == file)
            return true;

    return false;
}

/** The entry for a file that the list should show, or nothing. */
std::optional<PresetEntry> entryForFile (const juce::File& file, const PresetList& list,
                                         const PresetFolderUpdate::Folders& folders,
                                         const juce::Array<juce::File>& ignoredFolders)
{
    // A file already gone was saved over or deleted since the scan that saw it; listing
    // it would leave a phantom entry that no later snapshot removes.
    if (isInside (file, ignoredFolders) || ! PresetManager::isPresetFile (file) || ! file.existsAsFile()
        || list.listsFile (file))
        return std::nullopt;

    PresetEntry entry;
    entry.isBuiltIn = false;

    const auto groupOfFolder = [&] (const juce::File& folder)
    { return PresetFolderUpdate::groupNameForFolder (folder, folders.user, folders.factory); };

    if (file.isAChildOf (folders.factory))
    {
        entry.isQuickLoad = file.isAChildOf (folders.factoryQuickLoad);
        entry.group =
            entry.isQuickLoad ? PresetFolderUpdate::factoryQuickLoadGroup : groupOfFolder (file.getParentDirectory());
    }
    else if (file.isAChildOf (folders.user))
    {
        entry.isUser = true;
        entry.isQuickLoad = file.isAChildOf (folders.userQuickLoad);
        entry.group =
            entry.isQuickLoad ? PresetFolderUpdate::userQuickLoadGroup : groupOfFolder (file.getParentDirectory());
    }
    else
    {
        return std::nullopt;
    }

    const auto metadata = PresetManager::readPresetMetadata (file);
    entry.name = file.getFileNameWithoutExtension();
    entry.path = file.getFullPathName();
    entry.author = metadata.author;
    entry.tags = metadata.tags;
    return entry;
}
} // namespace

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

    return group.replace ("\\", "/");
}

PresetFolderUpdate PresetFolderUpdate::apply (const PresetFolderSnapshot& snapshot, PresetList& list,
                                              const juce::Array<juce::File>& ignoredFolders)
{
    const Folders folders;
    PresetFolderUpdate update;

    if (! snapshot.removedFiles.isEmpty())
    {
        update.removedIds = list.removeFiles (snapshot.removedFiles);
        update.listChanged = ! update.removedIds.isEmpty();
    }

    for (const auto& path : snapshot.addedFiles)
    {
        if (auto entry = entryForFile (juce::File (path), list, folders, ignoredFolders))
        {
            list.addFileEntry (*entry);
            update.listChanged = true;
        }
    }

    for (const auto& path : snapshot.modifiedFiles)
    {
        const juce::File file (path);

        if (list.listsFile (file))
            update.listChanged =
                list.updateMetadata (file, PresetManager::readPresetMetadata (file)) || update.listChanged;
    }

    auto groupsChanged = false;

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
        list.sortGroups();
        update.listChanged = true;
    }

    const auto favoritesFile = folders.user.getChildFile ("favorites.xml");

    if (mentions (snapshot.addedFiles, favoritesFile) || mentions (snapshot.removedFiles, favoritesFile)
        || mentions (snapshot.modifiedFiles, favoritesFile))
        if (const auto favorites = PresetFiles::readFavorites (PresetManager::getFavoritesFile()))
            update.listChanged = list.applyFavorites (*favorites) || update.listChanged;

    const auto userIndex = folders.userQuickLoad.getChildFile ("index.xml");
    const auto factoryIndex = folders.factoryQuickLoad.getChildFile ("index.xml");

    update.quickLoadIndexChanged =
        mentions (snapshot.addedFiles, userIndex) || mentions (snapshot.modifiedFiles, userIndex)
        || mentions (snapshot.addedFiles, factoryIndex) || mentions (snapshot.modifiedFiles, factoryIndex);
    return update;
}
