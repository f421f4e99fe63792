#pragma once

#include "presets/SettingsFileReader.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

/*  The user's settings, shared by every plug-in instance of every host process: "uiScale"
    (percent, 100 when missing; 0 or less means a freely resizable editor) and "FirstRun"
    (true until the first editor was opened).

    A JUCE properties file in compressed binary form, Lumeno.settings in the product's
    folder of the user's configuration folder (PlatformFolders). Every change is saved at
    once, on the thread that makes it, and sends a change message. Other processes' changes
    arrive through a 400 ms poll of the file's modification time: when it moves, the file
    is re-read (keys it lacks keep their values) and the listeners hear a change message.
    A missing file leaves the keys missing; a failed save keeps the values in memory and
    reports nothing.

    The file is read as input from other hands (SettingsFileReader: regular files only,
    bounded in size, checked throughout). A file that cannot be read is set aside as
    "Lumeno.settings.damaged" beside it, with one line on standard error, and read as no
    file: the defaults at first, the values held at a later reload; the next save writes a
    new file. Should setting it aside fail when the first instance starts, the settings live
    in memory only, until the last instance goes, rather than let anything read or overwrite
    that file. A value of a known key
    that is not of its type ("uiScale" an integer, "FirstRun" "1" or "0") reads as missing.

    Created with the first plug-in instance (getInstance, under JUCE's singleton lock; a call
    from inside the construction gets null) and deleted with the other process-wide
    services when the last instance goes; a later instance creates it anew.

    Threads: values are guarded by juce::PropertySet's lock; the poll and the change
    messages run on the message thread.
*/
class SettingsFile : public juce::PropertiesFile,
                     private juce::DeletedAtShutdown
{
public:
    static constexpr int pollIntervalMilliseconds = 400;

    static constexpr const char* uiScaleKey = "uiScale";
    static constexpr const char* firstRunKey = "FirstRun";

    /** The options every process uses for the file. */
    static juce::PropertiesFile::Options getOptions();

    /** Where the file lies: Lumeno.settings in PlatformFolders' user product config folder. */
    static juce::File getDefaultFile();

    /** Where an unreadable file at that path is set aside: the same name plus ".damaged". */
    static juce::File getDamagedFile (const juce::File& file);

    /** Another settings file that juce::PropertiesFile is about to read, trusting it (the
        Standalone's own, which JUCE keeps): checked as this one is and set aside, with one
        line on standard error, when it cannot be read. Any thread, before JUCE reads it. */
    static void setAsideIfUnreadable (const juce::File& file);

    ~SettingsFile() override;

    /** Re-reads the file: the values found replace those held, keys the file lacks keep
        theirs. Hides juce::PropertiesFile::reload, which would trust the file. Returns
        false when the file could not be read (and was set aside). */
    bool reload();

    JUCE_DECLARE_SINGLETON (SettingsFile, false)

private:
    /** Polls the file's modification time and reloads the owner when it moved. */
    class ChangeWatcher : private juce::Timer
    {
    public:
        ChangeWatcher (SettingsFile& owner, const juce::File& file);
        ~ChangeWatcher() override { stopTimer(); }

        void stop() { stopTimer(); }

    private:
        void timerCallback() override;

        SettingsFile& owner;
        const juce::File file;
        juce::int64 lastModificationTime = 0;   // message thread after construction
    };

    /** The first reading, made before juce::PropertiesFile is constructed (which reads
        the file itself): `file` is where the settings are kept, none when a damaged file
        could not be set aside. */
    struct FirstRead
    {
        SettingsFileReader::Result result;
        juce::File file;
    };

    SettingsFile();
    explicit SettingsFile (const FirstRead& firstRead);

    static FirstRead readFirst();

    /** Reads the file; one that cannot be read is set aside. Returns whether it could be. */
    static bool readSettingAsideIfDamaged (const juce::File& file, SettingsFileReader::Result& result);
    /** Stores the values, leaving out values of known keys that are not of their type. */
    void store (const juce::StringPairArray& values);

    ChangeWatcher watcher;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
