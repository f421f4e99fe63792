#pragma once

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
    A missing or unreadable file leaves the keys missing; a failed save keeps the values in
    memory and reports nothing.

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

    /** The options every process uses for the file. */
    static juce::PropertiesFile::Options getOptions();

    /** Where the file lies: Lumeno.settings in PlatformFolders' user product config folder. */
    static juce::File getDefaultFile();

    ~SettingsFile() override;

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

    SettingsFile();

    ChangeWatcher watcher;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
