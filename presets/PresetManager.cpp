#include "presets/PresetManager.h"

#include "graph/AsyncSafe.h"
#include "graph/ParameterText.h"
#include "graph/UntrustedXml.h"
#include "graph/XmlChildren.h"
#include "presets/PlatformFolders.h"
#include "presets/SettingsFile.h"

#include <cmath>
#include <iostream>
#include <optional>
#include <set>
#include <utility>

namespace
{
constexpr const char* factoryGroup = "Factory Presets";
constexpr const char* userGroup = "User Presets";
constexpr const char* quickLoadFolderName = "Quick Load";
constexpr const char* factoryQuickLoadGroup = "Quick Load";
constexpr const char* userQuickLoadGroup = "User Presets/Quick Load";

PresetEntry makeDefaultEntry()
{
    PresetEntry entry;
    entry.id = PresetManager::defaultPresetId;
    entry.group = factoryGroup;
    entry.name = "Default";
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

/** The document of a preset or index file, or null when there is none or it cannot be
    trusted: files from other people's hands land in these folders, and every listed one
    is parsed. */
std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    return kelp::parseUntrustedXml (file.loadFileAsString());
}

void writeLine (const juce::String& text)
{
    std::cout << text << std::endl;   // endl flushes
}

/** The file at that path below the folder. Not getChildFile: that takes a path beginning
    with "~" for a user's home folder. */
juce::File childNamed (const juce::File& folder, const juce::String& fileName)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
}

/** Where a save of that file name into the folder goes: the preset being saved over when
    its file has that name ignoring case, else the file of exactly that name, else another
    one in the folder whose name differs only in case. */
juce::File fileToSave (const juce::File& folder, const juce::String& fileName, const juce::String& overwrittenPath)
{
    if (overwrittenPath.isNotEmpty())
        if (const juce::File overwritten (overwrittenPath);
            overwritten.getParentDirectory() == folder && overwritten.getFileName().equalsIgnoreCase (fileName))
            return overwritten;

    const auto typed = childNamed (folder, fileName);

    if (typed.existsAsFile())
        return typed;

    for (const auto& child : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        if (child.getFileName().equalsIgnoreCase (fileName))
            return child;

    return typed;
}

/** Writes the text into a temporary file beside the target and renames that over the
    target, so that the target is either the whole new text or what it was before. The
    temporary name is not a preset file's, so no scan lists it meanwhile. */
bool replaceFileWithText (const juce::File& target, const juce::String& text)
{
    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return false;

    // A random part, so that instances in other processes saving at once never share one.
    const auto temporary = folder.getNonexistentChildFile (".saving-" + juce::String::toHexString (juce::Random().nextInt64()),
                                                           ".tmp", false);
    const auto size = text.getNumBytesAsUTF8();
    auto written = false;

    {
        // A tiny buffer makes the write go straight to the file and report a short write,
        // which a buffered flush would not.
        juce::FileOutputStream out (temporary, 16);
        written = out.openedOk() && out.write (text.toRawUTF8(), size);
        out.flush();
        written = written && out.getStatus().wasOk();
    }

    if (written && temporary.getSize() == (juce::int64) size && temporary.replaceFileIn (target))
        return true;

    temporary.deleteFile();
    return false;
}

using FavoriteSet = std::set<std::pair<juce::String, juce::String>>;

/** The (group, name) pairs of the favourites file, in lower case: empty when the file is
    missing, nothing when it is there but does not parse. */
std::optional<FavoriteSet> readFavoriteSet (const juce::File& file)
{
    if (! file.existsAsFile())
        return FavoriteSet {};

    const auto xml = readDocument (file);

    if (xml == nullptr)
        return std::nullopt;

    FavoriteSet favorites;

    for (auto* child : xml->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("Preset"))
            continue;

        const auto group = child->getStringAttribute ("group");
        const auto name = child->getStringAttribute ("name");

        if (group.isNotEmpty() && name.isNotEmpty())
            favorites.insert ({ group.toLowerCase(), name.toLowerCase() });
    }

    return favorites;
}
} // namespace

//==============================================================================
/** The four folders a snapshot is read against, computed once per snapshot. */
struct PresetManager::Folders
{
    juce::File factory = getPresetBaseFolder();
    juce::File user = getUserPresetsFolder();
    juce::File factoryQuickLoad = factory.getChildFile (quickLoadFolderName);
    juce::File userQuickLoad = user.getChildFile (quickLoadFolderName);
};

juce::File PresetManager::getPresetBaseFolder()
{
    return PlatformFolders::getSystemProductDataFolder();
}

juce::File PresetManager::getUserPresetsFolder()
{
    auto folder = PlatformFolders::getUserProductDataFolder().getChildFile (userGroup);

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

juce::File PresetManager::getQuickLoadIndexFile (bool userSide)
{
    const auto side = userSide ? getUserPresetsFolder() : getPresetBaseFolder();
    return side.getChildFile (quickLoadFolderName).getChildFile ("index.xml");
}

juce::File PresetManager::getFavoritesFile()
{
    return getUserPresetsFolder().getChildFile ("favorites.xml");
}

bool PresetManager::isPresetFile (const juce::File& file)
{
    const auto extension = file.getFileExtension();
    return extension.equalsIgnoreCase (presetFileExtension) || extension.equalsIgnoreCase (legacyPresetFileExtension);
}

PresetMetadata PresetManager::readPresetMetadata (const juce::File& file)
{
    PresetMetadata metadata;
    const auto xml = readDocument (file);

    if (xml == nullptr)
        return metadata;

    const auto* element = kelp::findChildIgnoringCase (*xml, "METADATA");

    if (element == nullptr)
        return metadata;

    metadata.author = element->getStringAttribute ("author");

    for (auto* tag : element->getChildIterator())
        if (tag->getTagName().equalsIgnoreCase ("tag"))
            metadata.tags.add (tag->getStringAttribute ("name"));

    metadata.tags.removeEmptyStrings (true);
    metadata.tags.removeDuplicates (true);
    metadata.tags.sortNatural();
    return metadata;
}

bool PresetManager::containsIllegalNameCharacter (const juce::String& name)
{
    return name.containsAnyOf (illegalNameCharacters);
}

bool PresetManager::isUsablePresetName (const juce::String& name)
{
    if (name.trim().isEmpty() || containsIllegalNameCharacter (name) || name.containsOnly ("."))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

    // Windows refuses these as file names whatever the extension.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return false;

    if (stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
        && juce::CharacterFunctions::isDigit (stem[3]))
        return false;

    return true;
}

//==============================================================================
PresetManager::PresetManager (PluginInstance& owner)
    : processor (owner),
      parameterBaseline ((size_t) owner.getAudioProcessor().getParameters().size())
{
    for (const auto& folder : processor.getIgnoredPresetFolders())
        ignoredFolders.add (juce::File (folder));

    presets.add (makeDefaultEntry());
    groupNames.add (factoryGroup);
    groupNames.add (userGroup);

    // The first instance creates the watcher; the scan here makes its record current, and
    // registering delivers that record to this manager as one snapshot of added paths.
    if (auto* watcher = PresetDirectoryWatcher::getInstance())
    {
        watcher->update();
        watcher->addListener (this);
    }

    currentPresetId = defaultPresetId;
    presetIsModified = false;
    retakeBaseline();

    processor.getAudioProcessor().addListener (this);

    if (auto* settings = SettingsFile::getInstance())
        settings->addChangeListener (this);
}

PresetManager::~PresetManager()
{
    processor.getAudioProcessor().removeListener (this);

    if (auto* watcher = PresetDirectoryWatcher::getInstanceWithoutCreating())
        watcher->removeListener (this);

    if (auto* settings = SettingsFile::getInstanceWithoutCreating())
        settings->removeChangeListener (this);

    masterReference.clear();
}

//==============================================================================
PresetEntry PresetManager::getPresetEntry (int id) const
{
    for (const auto& entry : presets)
        if (entry.id == id)
            return entry;

    return {};
}

PresetEntry PresetManager::findPreset (const juce::String& group, const juce::String& name) const
{
    for (const auto& entry : presets)
    {
        if (group.isEmpty() ? (! entry.isQuickLoad && entry.name.equalsIgnoreCase (name))
                            : (entry.group.equalsIgnoreCase (group) && entry.name.equalsIgnoreCase (name)))
            return entry;
    }

    return {};
}

void PresetManager::setCurrentPresetWithoutChangingParameters (int id, bool modified)
{
    if (getPresetEntry (id).id == 0)
        return;

    currentPresetId = id;
    presetIsModified = modified;

    if (! modified)
        retakeBaseline();

    if (juce::MessageManager::existsAndIsCurrentThread())
        notifyCurrentPreset();
    else
        kelp::callAsyncSafe (this, [] (PresetManager* manager) { manager->notifyCurrentPreset(); });
}

void PresetManager::setPresetIsModified()
{
    if (isLoadingPreset.load() || presetIsModified.exchange (true))
        return;

    kelp::callAsyncSafe (this, [] (PresetManager* manager)
    {
        manager->listeners.call ([] (PresetChangeListener& l) { l.presetModifiedChanged (true); });
    });
}

bool PresetManager::setCurrentPreset (int presetId, bool isModified)
{
    const auto entry = getPresetEntry (presetId);

    if (entry.id == 0 || (entry.isBuiltIn && entry.name != "Default"))
        return false;

    std::shared_ptr<juce::XmlElement> document;

    if (! entry.isBuiltIn)
    {
        writeLine ("Loading " + entry.path);

        // Parsed now, also when the load itself waits for a fade: a file that cannot be
        // read must leave everything as it was, the marker included.
        document = readDocument (juce::File (entry.path));

        if (document == nullptr)
            return false;
    }

    if (processor.shouldFadeOnPresetLoad())
    {
        processor.enqueueStateChangeWithFade ([weakThis = juce::WeakReference<PresetManager> (this), document]
        {
            if (auto* manager = weakThis.get())
                manager->applyPresetDocument (document.get());
        });
    }
    else
    {
        applyPresetDocument (document.get());
    }

    currentPresetId = presetId;
    presetIsModified = isModified;

    const auto current = getPresetEntry (presetId);
    listeners.call ([&current] (PresetChangeListener& l) { l.currentPresetChanged (current); });
    listeners.call ([isModified] (PresetChangeListener& l) { l.presetModifiedChanged (isModified); });
    return true;
}

void PresetManager::applyPresetDocument (const juce::XmlElement* document)
{
    isLoadingPreset = true;

    if (document == nullptr)
    {
        processor.resetParametersToDefaults();
        takeDefaultsAsBaseline();
    }
    else
    {
        processor.loadStateXml (*document, StateXmlMode::preset);
        retakeBaseline();
    }

    isLoadingPreset = false;
}

//==============================================================================
juce::Result PresetManager::savePresetFile (const juce::String& presetName)
{
    if (! isUsablePresetName (presetName))
        return juce::Result::fail ("Couldn't save a preset named '" + presetName + "'");

    int overwrittenIndex = -1;

    for (int i = 0; i < presets.size() && overwrittenIndex < 0; ++i)
    {
        const auto& entry = presets.getReference (i);

        if (entry.isUser && ! entry.isQuickLoad && entry.name.equalsIgnoreCase (presetName))
            overwrittenIndex = i;
    }

    const auto* overwritten = overwrittenIndex >= 0 ? &presets.getReference (overwrittenIndex) : nullptr;
    const auto group = overwritten != nullptr ? overwritten->group : juce::String (userGroup);
    const auto userFolder = getUserPresetsFolder();
    const auto subFolderPrefix = juce::String (userGroup) + "/";
    auto folder = userFolder;

    // Groups of user presets come from their folders, so the rest is a path below the user
    // presets folder that exists (or existed when it was listed); joined as it is, since
    // getChildFile would take a folder named "~name" for that user's home.
    if (group.startsWith (subFolderPrefix))
        folder = childNamed (userFolder, group.substring (subFolderPrefix.length()));

    const auto file = fileToSave (folder, presetName + presetFileExtension,
                                  overwritten != nullptr ? overwritten->path : juce::String());

    writeLine ("Saving " + file.getFullPathName());

    auto xml = processor.createStateXml (StateXmlMode::preset);

    kelp::removeChildrenIgnoringCase (*xml, "PRESET");
    kelp::removeChildrenIgnoringCase (*xml, "METADATA");

    auto metadata = std::make_unique<juce::XmlElement> ("METADATA");
    metadata->setAttribute ("author", juce::String());
    xml->insertChildElement (metadata.release(), 0);

    if (file.getParentDirectory() != folder || ! replaceFileWithText (file, xml->toString()))
        return juce::Result::fail ("Couldn't write to file '" + file.getFullPathName() + "'");

    int savedId;

    if (overwritten != nullptr)
    {
        auto& entry = presets.getReference (overwrittenIndex);

        if (juce::File (entry.path) != file)   // a legacy file: the entry moves to the new one
            entry.path = file.getFullPathName();

        entry.author = {};
        entry.tags.clear();
        savedId = entry.id;
    }
    else
    {
        PresetEntry entry;
        entry.id = nextPresetId++;
        entry.group = group;
        entry.isUser = true;
        entry.name = presetName;
        entry.isBuiltIn = false;
        entry.path = file.getFullPathName();
        insertPresetEntry (entry);
        savedId = entry.id;
    }

    currentPresetId = savedId;
    presetIsModified = false;

    // What was just saved is what the preset now holds: moving a parameter back to the
    // value of the preset loaded before must mark it modified.
    retakeBaseline();

    notifyListChanged();
    const auto current = getPresetEntry (savedId);
    listeners.call ([&current] (PresetChangeListener& l) { l.currentPresetChanged (current); });
    listeners.call ([] (PresetChangeListener& l) { l.presetModifiedChanged (false); });
    return juce::Result::ok();
}

//==============================================================================
juce::Result PresetManager::deletePresetFile (int presetId)
{
    const auto path = getPresetEntry (presetId).path;
    const auto file = path.isNotEmpty() ? juce::File (path) : juce::File();

    if (path.isEmpty() || ! file.existsAsFile())
        return juce::Result::fail ("Could not delete '" + path + "' as it does not exist");

    writeLine ("Deleting " + path);

    if (file.exists() && ! PlatformFolders::moveToTrash (file))
        return juce::Result::fail ("Failed to move '" + path + "' to the trash");

    // Dropped here and now: the watcher may never have seen this file, and then no
    // snapshot would ever remove it.
    if (removeEntriesForFiles ({ path }))
        notifyListChanged();

    if (auto* watcher = PresetDirectoryWatcher::getInstance())
        watcher->update();

    return juce::Result::ok();
}

//==============================================================================
juce::String PresetManager::groupNameForFolder (const juce::File& folder) const
{
    const auto user = getUserPresetsFolder();
    const auto factory = getPresetBaseFolder();
    juce::String group;

    if (folder == user)
        group = userGroup;
    else if (folder.isAChildOf (user))
        group = juce::String (userGroup) + "/" + folder.getRelativePathFrom (user);
    else if (folder.isAChildOf (factory))
        group = folder.getRelativePathFrom (factory);
    else
        group = "???";

    return group.replace ("\\", "/");
}

void PresetManager::insertPresetEntry (const PresetEntry& entry)
{
    PresetOrder order;
    presets.addSorted (order, entry);
}

bool PresetManager::removeEntriesForFiles (const juce::StringArray& paths)
{
    auto changed = false;

    for (int i = presets.size(); --i >= 0;)
    {
        const auto& entry = presets.getReference (i);

        if (entry.isBuiltIn || entry.path.isEmpty())
            continue;

        const juce::File file (entry.path);
        auto removed = false;

        for (const auto& path : paths)
            removed = removed || file == juce::File (path);

        if (! removed)
            continue;

        if (entry.id == currentPresetId.load())
            setCurrentPresetWithoutChangingParameters (defaultPresetId, true);

        presets.remove (i);
        changed = true;
    }

    return changed;
}

bool PresetManager::addEntryForFile (const juce::File& file, const Folders& folders)
{
    for (const auto& ignored : ignoredFolders)
        if (file == ignored || file.isAChildOf (ignored))
            return false;

    // A file already gone was saved over or deleted since the scan that saw it; listing
    // it would leave a phantom entry that no later snapshot removes.
    if (! isPresetFile (file) || ! file.existsAsFile())
        return false;

    for (const auto& entry : presets)
        if (! entry.isBuiltIn && juce::File (entry.path) == file)
            return false;

    PresetEntry entry;
    entry.isBuiltIn = false;

    if (file.isAChildOf (folders.factory))
    {
        entry.isQuickLoad = file.isAChildOf (folders.factoryQuickLoad);
        entry.group = entry.isQuickLoad ? factoryQuickLoadGroup : groupNameForFolder (file.getParentDirectory());
    }
    else if (file.isAChildOf (folders.user))
    {
        entry.isUser = true;
        entry.isQuickLoad = file.isAChildOf (folders.userQuickLoad);
        entry.group = entry.isQuickLoad ? userQuickLoadGroup : groupNameForFolder (file.getParentDirectory());
    }
    else
    {
        return false;
    }

    const auto metadata = readPresetMetadata (file);
    entry.id = nextPresetId++;
    entry.name = file.getFileNameWithoutExtension();
    entry.path = file.getFullPathName();
    entry.author = metadata.author;
    entry.tags = metadata.tags;
    insertPresetEntry (entry);
    return true;
}

bool PresetManager::readFavorites()
{
    const auto favorites = readFavoriteSet (getFavoritesFile());

    if (! favorites.has_value())
        return false;

    auto flipped = false;

    for (auto& entry : presets)
    {
        const auto isFavorite = favorites->count ({ entry.group.toLowerCase(), entry.name.toLowerCase() }) > 0;
        flipped = flipped || isFavorite != entry.isFavorite;
        entry.isFavorite = isFavorite;
    }

    return flipped;
}

bool PresetManager::readQuickLoadIndex()
{
    auto file = getQuickLoadIndexFile (true);

    if (! file.existsAsFile())
        file = getQuickLoadIndexFile (false);

    std::map<int, int> slots;

    if (file.existsAsFile())
    {
        const auto xml = readDocument (file);

        if (xml == nullptr)
            return false;

        for (auto* child : xml->getChildIterator())
        {
            if (! child->getTagName().equalsIgnoreCase ("QuickLoad"))
                continue;

            const auto slot = child->hasAttribute ("slot") ? kelp::atoiSaturating (child->getStringAttribute ("slot")) : -1;
            const auto group = child->hasAttribute ("group") ? child->getStringAttribute ("group")
                                                             : juce::String (factoryQuickLoadGroup);
            const auto name = child->getStringAttribute ("name");

            if (slot == -1 || name.isEmpty())
                continue;

            if (const auto entry = findPreset (group, name); entry.id != 0)
                slots[slot] = entry.id;
        }
    }

    quickLoadSlots = std::move (slots);
    return true;
}

void PresetManager::presetFolderChanged (const PresetFolderSnapshot& snapshot)
{
    const Folders folders;
    auto listChanged = false;
    auto groupsChanged = false;

    if (! snapshot.removedFiles.isEmpty())
        listChanged = removeEntriesForFiles (snapshot.removedFiles);

    for (const auto& path : snapshot.addedFiles)
        listChanged = addEntryForFile (juce::File (path), folders) || listChanged;

    for (const auto& path : snapshot.modifiedFiles)
    {
        const juce::File file (path);

        for (auto& entry : presets)
        {
            if (entry.isBuiltIn || juce::File (entry.path) != file)
                continue;

            const auto metadata = readPresetMetadata (file);
            entry.author = metadata.author;
            entry.tags = metadata.tags;
            listChanged = true;
        }
    }

    for (const auto& path : snapshot.removedFolders)
    {
        const auto group = groupNameForFolder (juce::File (path));

        if (groupNames.contains (group))
        {
            groupNames.removeString (group);
            groupsChanged = true;
        }
    }

    for (const auto& path : snapshot.addedFolders)
    {
        const juce::File folder (path);
        auto ignored = false;

        for (const auto& ignoredFolder : ignoredFolders)
            ignored = ignored || folder == ignoredFolder || folder.isAChildOf (ignoredFolder);

        if (ignored)
            continue;

        if (const auto group = groupNameForFolder (folder); ! groupNames.contains (group))
        {
            groupNames.add (group);
            groupsChanged = true;
        }
    }

    if (groupsChanged)
    {
        groupNames.sortNatural();
        listChanged = true;
    }

    const auto mentions = [] (const juce::StringArray& paths, const juce::File& file)
    {
        for (const auto& path : paths)
            if (juce::File (path) == file)
                return true;

        return false;
    };

    const auto favoritesFile = folders.user.getChildFile ("favorites.xml");

    if (mentions (snapshot.addedFiles, favoritesFile) || mentions (snapshot.removedFiles, favoritesFile)
        || mentions (snapshot.modifiedFiles, favoritesFile))
        listChanged = readFavorites() || listChanged;

    if (listChanged)
        notifyListChanged();

    const auto userIndex = folders.userQuickLoad.getChildFile ("index.xml");
    const auto factoryIndex = folders.factoryQuickLoad.getChildFile ("index.xml");

    if (mentions (snapshot.addedFiles, userIndex) || mentions (snapshot.modifiedFiles, userIndex)
        || mentions (snapshot.addedFiles, factoryIndex) || mentions (snapshot.modifiedFiles, factoryIndex))
    {
        if (readQuickLoadIndex())
            listeners.call ([] (PresetChangeListener& l) { l.quickLoadChanged(); });
    }
}

//==============================================================================
void PresetManager::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    if (isLoadingPreset.load() || presetIsModified.load())
        return;

    if (! processor.isParameterSavedInPreset (parameterIndex))
        return;

    const auto baseline = juce::isPositiveAndBelow (parameterIndex, (int) parameterBaseline.size())
                              ? parameterBaseline[(size_t) parameterIndex].load()
                              : 0.0f;

    if (std::abs (newValue - baseline) <= 1.0e-5f)
        return;

    setPresetIsModified();
}

void PresetManager::retakeBaseline()
{
    const auto& parameters = processor.getAudioProcessor().getParameters();

    for (size_t i = 0; i < parameterBaseline.size(); ++i)
        parameterBaseline[i] = (int) i < parameters.size() ? parameters.getUnchecked ((int) i)->getValue() : 0.0f;
}

void PresetManager::takeDefaultsAsBaseline()
{
    const auto& parameters = processor.getAudioProcessor().getParameters();

    for (size_t i = 0; i < parameterBaseline.size() && (int) i < parameters.size(); ++i)
        if (processor.isParameterLoadedFromPreset ((int) i))
            parameterBaseline[i] = parameters.getUnchecked ((int) i)->getDefaultValue();
}

void PresetManager::notifyCurrentPreset()
{
    const auto entry = getPresetEntry (currentPresetId.load());
    const auto modified = presetIsModified.load();

    listeners.call ([&entry] (PresetChangeListener& l) { l.currentPresetChanged (entry); });
    listeners.call ([modified] (PresetChangeListener& l) { l.presetModifiedChanged (modified); });
}

void PresetManager::notifyListChanged()
{
    listeners.call ([] (PresetChangeListener& l) { l.presetListChanged(); });
}
