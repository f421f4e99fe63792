#pragma once

#include "presets/PlatformFolders.h"
#include "presets/SettingsFileReader.h"
#include "support/FuzzInputSupport.h"

/*  Runs bytes as the user's settings file through everything that reads it, and says which
    rule broke. The settings fuzzer runs every input through it, the normal suite every seed
    of its corpus (SettingsSeedCorpus).

    For each input, in a temporary folder of its own that the product's folders point into:
    - the checked reader takes the bytes: they are read or unreadable (never missing), and
      nothing read has an empty key;
    - a first read, as the first plug-in instance of a host process makes it: the values held
      are the ones read, less the values of known keys that are not of their type; or, for
      bytes that cannot be read, none, with the file set aside whole as
      "Lumeno.settings.damaged" and exactly one line on standard error. "uiScale" holds an
      integer and "FirstRun" "1" or "0" whenever they are held;
    - a save then writes the plug-in's format, which the reader takes back as the same values;
    - a reload, as when another process rewrites the file under a running instance: the
      values read replace those held and the rest stay; unreadable bytes change nothing, are
      set aside and said once.

    Message thread; no plug-in instance may be alive in the process while it runs.
*/
class SettingsFileInputRunner
{
public:
    SettingsFileInputRunner();
    ~SettingsFileInputRunner();

    /** The first broken rule for these bytes, or an empty string. */
    juce::String run (const void* data, size_t size);

private:
    juce::String firstRead (const void* data, size_t size, const SettingsFileReader::Result& parsed);
    juce::String reload (const void* data, size_t size, const SettingsFileReader::Result& parsed);

    const juce::File root;
    const PlatformFolders::ScopedOverride folderOverride;
    const juce::File file, damaged;
    const juce::MemoryBlock heldBeforeReload;   // "uiScale" 80, "FirstRun" 0, "other" "kept"
    juce::StringPairArray lastSaved { false };  // held values whose save was last read back
    lumeno::test::StandardErrorCapture errors;
};
