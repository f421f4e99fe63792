/*
 * Ties together the current preset, the preset list, the files on disk and the processor's
 * parameters. A load parses the file first, then applies the document at once or under a fade, and
 * applying it ends with a new parameter baseline. Saves and deletes touch the disk first, change
 * the list only once that has succeeded, and then tell the listeners. Parameter callbacks compare
 * new values with the baseline and set the modified flag, sharing only atomics with the rest.
 * Snapshots from the folder watcher go through PresetFolderUpdate, after which the current preset
 * and the quick-load slots are brought into line with the list.
 */
#include "presets/PresetManager.h"

#include "graph/AsyncSafe.h"
#include "graph/XmlChildren.h"
#include "presets/PlatformFolders.h"
#include "presets/PresetFolderUpdate.h"
#include "presets/SettingsFile.h"

#include <cmath>
#include <utility>

//==============================================================================
juce::File PresetManager::getPresetBaseFolder()
{
    return PlatformFolders::getSystemProductDataFolder();
}

juce::File PresetManager::getUserPresetsFolder()
{
    // Asking for the folder may create it, so the quick-load and favourites paths built on it can
    // touch the disk too.
    auto folder = PlatformFolders::getUserProductDataFolder().getChildFile (PresetList::userGroup);

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

juce::File PresetManager::getQuickLoadIndexFile (bool userSide)
{
    const auto side = userSide ? getUserPresetsFolder() : getPresetBaseFolder();
    return side.getChildFile (PresetFolderUpdate::quickLoadFolderName).getChildFile ("index.xml");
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
    return readPresetMetadata (file, RegularFile::look (file));
}

PresetMetadata PresetManager::readPresetMetadata (const juce::File& file, const RegularFile::Status& looked)
{
    const auto xml = PresetFiles::readDocument (file, looked);
    return xml != nullptr ? presetMetadataOf (*xml) : PresetMetadata();
}

PresetMetadata PresetManager::presetMetadataOf (const juce::XmlElement& document)
{
    PresetMetadata metadata;
    const auto* element = kelp::findChildIgnoringCase (document, "METADATA");

    if (element == nullptr)
        return metadata;

    metadata.author = element->getStringAttribute ("author");

    for (auto* tag : element->getChildIterator())
        if (tag->getTagName().equalsIgnoreCase ("tag"))
            metadata.tags.add (tag->getStringAttribute ("name"));

    // Blank tags go first, then duplicates ignoring case, then the sort: " ", "Pad 10", "Bass",
    // "bass", "Pad 2" ends as "Bass", "Pad 2", "Pad 10".
    metadata.tags.removeEmptyStrings (true);
    metadata.tags.removeDuplicates (true);
    metadata.tags.sortNatural();
    return metadata;
}

bool PresetManager::containsIllegalNameCharacter (const juce::String& name)
{
    return name.containsAnyOf (illegalNameCharacters);
}

// The checks run from general to special and the first hit wins, so a name of tabs alone is blank,
// not controlCharacter. The later checks can count on a name that is not empty.
PresetManager::NameProblem PresetManager::findNameProblem (const juce::String& name)
{
    if (name.trim().isEmpty())
        return NameProblem::blank;

    if (containsIllegalNameCharacter (name))
        return NameProblem::illegalCharacter;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return NameProblem::controlCharacter;

    if (name.containsOnly ("."))
        return NameProblem::onlyDots;

    // Windows refuses these as file names whatever the extension.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    // The stem is what stands before the first dot, without trailing blanks and in upper case, so
    // "con.backup" and "Con .x" both give "CON" and are refused, while "Console" passes.
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return NameProblem::reservedName;

    // Exactly four characters: "com1.old" gives "COM1" and is refused, "COM10" has five and
    // passes. The length test also makes stem[3] a valid index.
    if (stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
        && juce::CharacterFunctions::isDigit (stem[3]))
        return NameProblem::reservedName;

    return NameProblem::none;
}

//==============================================================================
PresetManager::PresetManager (PluginInstance& owner)
    : processor (owner),
      parameterBaseline ((size_t) owner.getAudioProcessor().getParameters().size())
{
    // Filled before the watcher is asked for anything, because registering as a listener already
    // delivers a snapshot, and applying it reads these folders.
    for (const auto& folder : processor.getIgnoredPresetFolders())
        ignoredFolders.add (juce::File (folder));

    // The first instance creates the watcher; the scan here makes its record current, and
    // registering delivers that record to this manager as one snapshot of added paths.
    if (auto* watcher = PresetDirectoryWatcher::getInstance())
    {
        watcher->update();
        watcher->addListener (this);
    }

    currentPresetId = defaultPresetId;
    presetIsModified = false;
    // Taken before listening to the processor, so that the first parameter change is compared with
    // real values and not with the zeros the vector starts with.
    retakeBaseline();

    processor.getAudioProcessor().addListener (this);

    if (auto* settings = SettingsFile::getInstance())
        settings->addChangeListener (this);
}

PresetManager::~PresetManager()
{
    processor.getAudioProcessor().removeListener (this);

    // Asks only for an instance that already exists: tearing down a manager must not bring the
    // shared watcher or settings file to life.
    if (auto* watcher = PresetDirectoryWatcher::getInstanceWithoutCreating())
        watcher->removeListener (this);

    if (auto* settings = SettingsFile::getInstanceWithoutCreating())
        settings->removeChangeListener (this);

    // Clears the weak references early, so that a fade callback or posted message that still holds
    // one finds null and does nothing.
    masterReference.clear();
}

//==============================================================================
void PresetManager::setCurrentPresetWithoutChangingParameters (int id, bool modified)
{
    // An unknown id gives the empty entry, whose id is 0; the marker and flag then stay as they
    // are.
    if (getPresetEntry (id).id == 0)
        return;

    currentPresetId = id;
    presetIsModified = modified;

    // A modified state keeps the old baseline, since the present values are by definition not
    // those of the preset.
    if (! modified)
        retakeBaseline();

    // Off the message thread the notification is posted. It reads the id and flag when it runs, so
    // listeners hear the state of that moment, not necessarily the one set here.
    if (juce::MessageManager::existsAndIsCurrentThread())
        notifyCurrentPreset();
    else
        kelp::callAsyncSafe (this, [] (PresetManager* manager) { manager->notifyCurrentPreset(); });
}

void PresetManager::setPresetIsModified()
{
    // The order matters: while a preset is being applied the exchange is not reached, so the flag
    // stays untouched. The exchange returns the old value, so when two threads get here together
    // only one posts.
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

    // Of the built-in entries only "Default" can be loaded, as the null document below means a
    // reset to defaults and nothing else.
    if (entry.id == 0 || (entry.isBuiltIn && entry.name != PresetList::defaultPresetName))
        return false;

    // Shared ownership, because a fade callback may need the document after this function has
    // returned. It stays null for "Default".
    std::shared_ptr<juce::XmlElement> document;

    if (! entry.isBuiltIn)
    {
        PresetFiles::writeLine ("Loading " + entry.path);

        // Parsed now, also when the load itself waits for a fade: a file that cannot be
        // read must leave everything as it was, the marker included.
        document = PresetFiles::readDocument (juce::File (entry.path));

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

    // Set here even when the parameters follow later under a fade: the marker names the chosen
    // preset at once. The flag is written after an immediate load, so the caller's isModified has
    // the last word.
    currentPresetId = presetId;
    presetIsModified = isModified;

    // Listeners get a copy, so one that changes the list from its callback can't pull the entry
    // away from the next.
    const auto current = getPresetEntry (presetId);
    listeners.call ([&current] (PresetChangeListener& l) { l.currentPresetChanged (current); });
    listeners.call ([isModified] (PresetChangeListener& l) { l.presetModifiedChanged (isModified); });
    return true;
}

void PresetManager::applyPresetDocument (const juce::XmlElement* document)
{
    // Applying a document moves parameters, and each move may come back through
    // audioProcessorParameterChanged. While this is set those calls return early, so a load
    // doesn't mark its own preset modified. It is cleared only after the new baseline is in place.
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

    const PresetEntry* overwritten = nullptr;

    for (const auto& entry : presets.getEntries())
    {
        // Quick Load entries are passed over even when they belong to the user, so a save never
        // picks one as its target. The first match in list order is taken.
        if (entry.isUser && ! entry.isQuickLoad && entry.name.equalsIgnoreCase (presetName))
        {
            overwritten = &entry;
            break;
        }
    }

    const auto group = overwritten != nullptr ? overwritten->group : juce::String (PresetList::userGroup);
    const auto userFolder = getUserPresetsFolder();
    const auto subFolderPrefix = juce::String (PresetList::userGroup) + "/";
    auto folder = userFolder;

    // Groups of user presets come from their folders, so the rest is a path below the user
    // presets folder that exists (or existed when it was listed); joined as it is, since
    // getChildFile would take a folder named "~name" for that user's home.
    if (group.startsWith (subFolderPrefix))
        folder = PresetFiles::childNamed (userFolder, group.substring (subFolderPrefix.length()));

    // The old path goes along so that an overwritten preset's existing file can be taken into
    // account. A preset listed from "Lead.Orvopr" is written as "Lead.veskpr", as new files take
    // the current extension.
    const auto file = PresetFiles::fileToSave (folder, presetName + presetFileExtension,
                                               overwritten != nullptr ? overwritten->path : juce::String());
    // Held as an id because the entry is looked up again, in changeable form, after the write. 0
    // means no entry, so a new name leads to the branch that adds one.
    const auto overwrittenId = overwritten != nullptr ? overwritten->id : 0;

    PresetFiles::writeLine ("Saving " + file.getFullPathName());

    auto xml = processor.createStateXml (StateXmlMode::preset);

    // Old children of these names go first, so that the METADATA element inserted at index 0 is
    // the only one in the file. The insert takes ownership, hence the release.
    kelp::removeChildrenIgnoringCase (*xml, "PRESET");
    kelp::removeChildrenIgnoringCase (*xml, "METADATA");

    auto metadata = std::make_unique<juce::XmlElement> ("METADATA");
    metadata->setAttribute ("author", juce::String());
    xml->insertChildElement (metadata.release(), 0);

    // The folder is checked before writing, so a result that lies elsewhere fails with nothing
    // written. The list, marker and baseline are changed only below this point, which keeps a
    // failed save without effect on them.
    if (file.getParentDirectory() != folder || ! PresetFiles::replaceFileWithText (file, xml->toString()))
        return juce::Result::fail ("Couldn't write to file '" + file.getFullPathName() + "'");

    int savedId;

    if (auto* saved = presets.findById (overwrittenId))
    {
        // The path goes through setFilePath and not straight into the entry, because the list
        // counts its entries per file and that count must follow the move.
        if (juce::File (saved->path) != file)   // a legacy file: the entry moves to the new one
            presets.setFilePath (overwrittenId, file.getFullPathName());

        // The file just written has an empty author and no tags, so the listed entry is made to
        // match it.
        saved->author = {};
        saved->tags.clear();
        savedId = saved->id;
    }
    else
    {
        PresetEntry entry;
        entry.group = group;
        entry.isUser = true;
        entry.name = presetName;
        entry.isBuiltIn = false;
        entry.path = file.getFullPathName();
        savedId = presets.addFileEntry (entry);
    }

    currentPresetId = savedId;
    presetIsModified = false;

    // What was just saved is what the preset now holds: moving a parameter back to the
    // value of the preset loaded before must mark it modified.
    retakeBaseline();

    // The list is announced before the current preset, so a listener that shows the list already
    // knows a new entry when it is named as current.
    notifyListChanged();
    const auto current = getPresetEntry (savedId);
    listeners.call ([&current] (PresetChangeListener& l) { l.currentPresetChanged (current); });
    listeners.call ([] (PresetChangeListener& l) { l.presetModifiedChanged (false); });
    return juce::Result::ok();
}

//==============================================================================
juce::Result PresetManager::deletePresetFile (int presetId)
{
    // "Default" has no path and an unknown id gives the empty entry, so both end in the failure
    // below.
    const auto path = getPresetEntry (presetId).path;
    const auto file = path.isNotEmpty() ? juce::File (path) : juce::File();

    // Only a regular file: the trash may copy what it takes, and a FIFO copied is a FIFO read.
    if (path.isEmpty() || RegularFile::look (file).kind != RegularFile::Kind::regular)
        return juce::Result::fail ("Could not delete '" + path + "' as it does not exist");

    if (file.exists() && ! PlatformFolders::moveToTrash (file))
        return juce::Result::fail ("Failed to move '" + path + "' to the trash");

    // Said only once the file is gone: a failed move deleted nothing.
    PresetFiles::writeLine ("Deleting " + path);

    // Dropped here and now: the watcher may never have seen this file, and then no
    // snapshot would ever remove it.
    if (const auto removed = presets.removeFiles ({ path }); ! removed.isEmpty())
    {
        // Runs before the list is announced, so listeners rebuilding their view don't find the
        // current id pointing at a removed entry.
        leaveRemovedPresets (removed);
        notifyListChanged();
    }

    // The rescan comes after the entry is dropped, so a snapshot that reports the same removal
    // finds nothing left to do.
    if (auto* watcher = PresetDirectoryWatcher::getInstance())
        watcher->update();

    return juce::Result::ok();
}

//==============================================================================
juce::String PresetManager::groupNameForFolder (const juce::File& folder) const
{
    return PresetFolderUpdate::groupNameForFolder (folder, getUserPresetsFolder(), getPresetBaseFolder());
}

void PresetManager::leaveRemovedPresets (const juce::Array<int>& removedIds)
{
    // The parameters keep the values of the removed preset, so "Default" is marked as modified.
    // Its entry is never removed, so the switch finds it.
    if (removedIds.contains (currentPresetId.load()))
        setCurrentPresetWithoutChangingParameters (defaultPresetId, true);
}

bool PresetManager::readQuickLoadIndex()
{
    auto file = getQuickLoadIndexFile (true);

    // One file or the other, never a mix: the factory index is used only when the user's isn't
    // there, even if the user's fills fewer slots.
    if (! PresetFiles::isThere (file))
        file = getQuickLoadIndexFile (false);

    const auto entries = PresetFiles::readQuickLoadIndex (file, PresetFolderUpdate::factoryQuickLoadGroup);

    if (! entries.has_value())
        return false;

    // Built aside and moved in whole, so an index that can't be read leaves the old slots. Entries
    // naming an unlisted preset are skipped, and of two with the same slot the later wins. An
    // index without entries still counts as read and empties the table.
    std::map<int, int> slots;

    for (const auto& quickLoad : *entries)
        if (const auto entry = findPreset (quickLoad.group, quickLoad.name); entry.id != 0)
            slots[quickLoad.slot] = entry.id;

    quickLoadSlots = std::move (slots);
    return true;
}

void PresetManager::presetFolderChanged (const PresetFolderSnapshot& snapshot)
{
    // The list is updated first because the steps after it rely on it: the removed ids come from
    // it, and the quick-load index resolves group and name to ids through it.
    const auto update = PresetFolderUpdate::apply (snapshot, presets, ignoredFolders);

    leaveRemovedPresets (update.removedIds);

    if (update.listChanged)
        notifyListChanged();

    if (update.quickLoadIndexChanged && readQuickLoadIndex())
        listeners.call ([] (PresetChangeListener& l) { l.quickLoadChanged(); });
}

//==============================================================================
void PresetManager::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    // The cheapest way out comes first: once the preset is marked, further moves can't change
    // anything, so a stream of automation ends here.
    if (isLoadingPreset.load() || presetIsModified.load())
        return;

    if (! processor.isParameterSavedInPreset (parameterIndex))
        return;

    // An index outside the slots fixed at construction is compared with 0.
    const auto baseline = juce::isPositiveAndBelow (parameterIndex, (int) parameterBaseline.size())
                              ? parameterBaseline[(size_t) parameterIndex].load()
                              : 0.0f;

    // With a baseline of 0.5, a move to 0.500005 is half the tolerance and is ignored, while 0.51
    // marks the preset. The distance is measured from the baseline and not from the last value, so
    // many tiny steps still add up.
    if (std::abs (newValue - baseline) <= modifiedTolerance)
        return;

    setPresetIsModified();
}

void PresetManager::retakeBaseline()
{
    const auto& parameters = processor.getAudioProcessor().getParameters();

    // The number of slots never changes, as atomics can't be moved to a larger vector. Should the
    // processor have fewer parameters than slots, the rest hold 0.
    for (size_t i = 0; i < parameterBaseline.size(); ++i)
        parameterBaseline[i] = (int) i < parameters.size() ? parameters.getUnchecked ((int) i)->getValue() : 0.0f;
}

void PresetManager::takeDefaultsAsBaseline()
{
    const auto& parameters = processor.getAudioProcessor().getParameters();

    // Parameters that presets don't load keep their earlier baseline, since a reset to "Default"
    // is no statement about them.
    for (size_t i = 0; i < parameterBaseline.size() && (int) i < parameters.size(); ++i)
        if (processor.isParameterLoadedFromPreset ((int) i))
            parameterBaseline[i] = parameters.getUnchecked ((int) i)->getDefaultValue();
}

void PresetManager::notifyCurrentPreset()
{
    // Both values are read once, before the first callback, so all listeners in this round are
    // told the same even if another thread changes them meanwhile.
    const auto entry = getPresetEntry (currentPresetId.load());
    const auto modified = presetIsModified.load();

    listeners.call ([&entry] (PresetChangeListener& l) { l.currentPresetChanged (entry); });
    listeners.call ([modified] (PresetChangeListener& l) { l.presetModifiedChanged (modified); });
}

void PresetManager::notifyListChanged()
{
    listeners.call ([] (PresetChangeListener& l) { l.presetListChanged(); });
}
