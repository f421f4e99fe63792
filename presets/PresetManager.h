#pragma once

#include "presets/PluginInstance.h"
#include "presets/PresetDirectoryWatcher.h"
#include "presets/PresetList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>
#include <vector>

/*  Told when the current preset, its modified flag, the preset list or the quick-load slots
    change; always on the message thread. Within one operation currentPresetChanged comes
    before presetModifiedChanged. A listener removes itself in its own destructor. */
class PresetChangeListener
{
public:
    virtual ~PresetChangeListener() = default;

    virtual void currentPresetChanged (const PresetEntry&) {}
    virtual void presetModifiedChanged (bool) {}
    virtual void presetListChanged() {}
    virtual void quickLoadChanged() {}
};

/*  The instance's preset list, its current preset and the preset files on disk.

    The list (PresetList) holds the built-in "Default" and one entry per preset file
    (".veskpr", or ".Orvopr" read only, any case) below the factory folder and the user
    presets folder. A file's group follows its folder. The manager learns about files from
    the process-wide PresetDirectoryWatcher's snapshots, applied incrementally
    (PresetFolderUpdate), and updates the list itself at once for its own saves and
    deletes, so a later snapshot finds it already in step (added files that are already
    listed, or no longer exist, are skipped).

    Modified mark: every parameter's normalised value is kept as a baseline (taken at
    construction, after a load and after a save); a change that moves a parameter saved in
    presets more than modifiedTolerance from its baseline marks the current preset
    modified, once, and posts presetModifiedChanged.

    Preset files: XML with a declaration, "\r\n" line ends, wrapped at 60, holding the
    processor's state in preset form with a "METADATA" first child (empty author, no tags).
    A save writes a temporary file beside the target and renames it over the target, so a
    failed write leaves any existing preset whole. Names are outside input: a name that
    isUsablePresetName refuses is refused by the save itself. A file that cannot be read or
    parsed is listed (without metadata) but loading it changes nothing at all. What is not a
    regular file of at most PresetFiles::maximumBytes (a FIFO, a socket, a huge file) is
    neither listed nor opened, whatever its name.

    Index files beside the presets, read and never written (PresetFiles): "favorites.xml"
    in the user presets folder ("Preset" children with "group" and "name", matched ignoring
    case) and "index.xml" in a "Quick Load" folder ("QuickLoad" children with "slot",
    "group", "name"; the user's replaces the factory one whole). A missing file (or one that
    is not a regular file of at most PresetFiles::maximumBytes) means none;
    a file that does not parse leaves the flags and slots as they were. A file is taken as
    not parsing when it holds more than kelp::maximumUntrustedXmlTags tags, a processing
    instruction after its declaration, or does not end with a tag's end, as well as when it
    is not XML.

    Threads: lists, ids and listeners belong to the message thread (and the constructing
    and destroying thread). audioProcessorParameterChanged runs on whatever thread changed
    the parameter, the audio thread included: it reads only atomics and allocates only on
    the change that sets the flag. setCurrentPresetWithoutChangingParameters may be called
    from the host's state-restore thread; it then posts its notification. Posted
    notifications do nothing once the manager is gone. While a snapshot is applied, a few
    worker threads read its preset files (PresetMetadataReader), touching nothing of the
    manager's; the applying thread waits for them.
*/
class PresetManager : public juce::AudioProcessorListener,
                      public PresetDirectoryWatcher::Listener,
                      public juce::ChangeListener
{
public:
    static constexpr int defaultPresetId = PresetList::defaultPresetId;
    static constexpr int firstFilePresetId = PresetList::firstFilePresetId;

    /** How far a parameter saved in presets may move from its baseline (normalised) before
        the preset counts as modified: less is rounding, not an edit. */
    static constexpr float modifiedTolerance = 1.0e-5f;

    static constexpr const char* presetFileExtension = ".veskpr";
    static constexpr const char* legacyPresetFileExtension = ".Orvopr";

    /** The characters a preset name may not contain. */
    static constexpr const char* illegalNameCharacters = "\"#@,;:<>*^|?\\/";

    //==============================================================================
    /** The factory presets' folder (system data). */
    static juce::File getPresetBaseFolder();
    /** "User Presets" in the product's user data folder; created when missing (a failure
        to create it is ignored). */
    static juce::File getUserPresetsFolder();
    /** "index.xml" in the "Quick Load" folder of the user (true) or factory (false) side. */
    static juce::File getQuickLoadIndexFile (bool userSide);
    /** "favorites.xml" in the user presets folder. */
    static juce::File getFavoritesFile();

    /** Whether the file's extension is one of the preset extensions, ignoring case. */
    static bool isPresetFile (const juce::File& file);

    /** The author and tags of a preset file; empty when it has none or does not parse. */
    static PresetMetadata readPresetMetadata (const juce::File& file);

    /** The same, with what RegularFile::look gave for the file just before. */
    static PresetMetadata readPresetMetadata (const juce::File& file, const RegularFile::Status& looked);

    /** The author and tags of a parsed preset document. */
    static PresetMetadata presetMetadataOf (const juce::XmlElement& document);

    /** Whether the name holds one of illegalNameCharacters. */
    static bool containsIllegalNameCharacter (const juce::String& name);

    /** What keeps a preset from being saved under a name, so that preset files stay usable
        on every platform; the first that applies, in this order. */
    enum class NameProblem
    {
        none,
        blank,              // empty, or blanks only
        illegalCharacter,   // one of illegalNameCharacters (the path separators among them)
        controlCharacter,
        onlyDots,
        reservedName        // a device name Windows reserves, whatever follows a dot: CON,
                            // PRN, AUX, NUL, COM0-9, LPT0-9
    };

    static NameProblem findNameProblem (const juce::String& name);

    /** Whether a preset may be saved under that name: findNameProblem finds none. */
    static bool isUsablePresetName (const juce::String& name) { return findNameProblem (name) == NameProblem::none; }

    //==============================================================================
    explicit PresetManager (PluginInstance& owner);
    ~PresetManager() override;

    const juce::Array<PresetEntry>& getPresets() const noexcept { return presets.getEntries(); }
    const juce::StringArray& getGroupNames() const noexcept    { return presets.getGroupNames(); }
    /** Quick-load slot number -> preset id of this manager. */
    const std::map<int, int>& getQuickLoadSlots() const noexcept { return quickLoadSlots; }

    int getCurrentPresetId() const noexcept { return currentPresetId.load(); }
    bool isPresetModified() const noexcept  { return presetIsModified.load(); }

    /** A copy of the entry with that id, or the empty entry (id 0). */
    PresetEntry getPresetEntry (int id) const { return presets.getEntry (id); }

    /** The first entry whose group and name equal the given ones, ignoring case; with an
        empty group, the first non-Quick-Load entry of that name. The empty entry if none. */
    PresetEntry findPreset (const juce::String& group, const juce::String& name) const { return presets.find (group, name); }

    /** Loads a listed preset and makes it current with the given flag: "Default" resets the
        preset parameters to their defaults, a file is read and applied in preset form (at
        once, or under a fade when the processor asks for one); the loaded values become the
        baseline. Returns false, changing nothing at all (marker, flag, parameters), for an
        unknown id or a file that cannot be read or parsed. */
    bool setCurrentPreset (int presetId, bool isModified);

    /** Makes a listed entry current with the given flag, without touching any parameter;
        when not modified, the current values become the baseline. Does nothing for an
        unknown id. */
    void setCurrentPresetWithoutChangingParameters (int id, bool modified);

    /** Marks the current preset modified and posts the notification, unless it already is
        or a preset is being applied. Any thread. */
    void setPresetIsModified();

    /** Saves the processor's preset parameters as a user preset of that name: over the
        user preset of that name (ignoring case) in its own folder, else as a new preset in
        "User Presets". The saved preset becomes current, not modified, and its values the
        new baseline. The file written is "<name>.veskpr" in that folder, or the file there
        whose name differs from it only in case, so that a case-sensitive file system never
        ends up with two. Fails, changing nothing, for a name isUsablePresetName refuses
        ("Couldn't save a preset named '<name>'") or a write that does not complete
        ("Couldn't write to file '<path>'"). Message thread. */
    juce::Result savePresetFile (const juce::String& presetName);

    /** Moves the preset's file to the trash and drops its entry at once ("Default" becomes
        current, modified, if it was the current one), then has the watcher rescan. Fails,
        changing nothing, when the entry has no file ("Could not delete '<path>' as it does
        not exist") or the move fails ("Failed to move '<path>' to the trash"). A deletion
        that happened prints "Deleting <path>" on standard output. */
    juce::Result deletePresetFile (int presetId);

    void addListener (PresetChangeListener* listener)    { listeners.add (listener); }
    void removeListener (PresetChangeListener* listener) { listeners.remove (listener); }

    /** The group of the presets in that folder: "User Presets", "User Presets/" plus the
        path below the user presets folder, the path below the factory folder, else "???". */
    juce::String groupNameForFolder (const juce::File& folder) const;

    /** Inserts the entry at its place in the sort order. */
    void insertPresetEntry (const PresetEntry& entry) { presets.insert (entry); }

    //==============================================================================
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    /** The settings file's change message: nothing to do. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    /** Applies a snapshot of the preset folders. Message thread (or the constructing one). */
    void presetFolderChanged (const PresetFolderSnapshot& snapshot) override;

private:
    void retakeBaseline();
    /** The defaults of the parameters that presets load become their baseline. */
    void takeDefaultsAsBaseline();
    /** Applies a parsed preset document (null: the built-in "Default") without marking
        the preset modified, and takes the result as the baseline. */
    void applyPresetDocument (const juce::XmlElement* document);
    void notifyCurrentPreset();
    void notifyListChanged();

    /** After entries were removed: "Default" becomes current, modified, if one of them was
        the current preset. */
    void leaveRemovedPresets (const juce::Array<int>& removedIds);
    /** Re-reads the quick-load index; returns whether the table was replaced. */
    bool readQuickLoadIndex();

    PluginInstance& processor;
    PresetList presets;
    std::atomic<int> currentPresetId { defaultPresetId };
    // One slot per parameter, fixed at construction; read on the thread of each change.
    std::vector<std::atomic<float>> parameterBaseline;
    std::atomic<bool> presetIsModified { false };
    std::map<int, int> quickLoadSlots;
    juce::Array<juce::File> ignoredFolders;
    juce::ListenerList<PresetChangeListener> listeners;
    std::atomic<bool> isLoadingPreset { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
