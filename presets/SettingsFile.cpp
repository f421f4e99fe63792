/*
 * Loads the settings through a checked reader, holds them in a juce::PropertiesFile and follows
 * changes made to the file. Construction has a fixed order: readFirst checks the file, the base
 * class gets its path or none, and store then puts the checked values in place of what the base
 * read. Afterwards the watcher's timer compares modification times and calls reload, which goes
 * through the same check, before listeners are told. An unreadable file is moved away first, so
 * that a later save cannot overwrite it.
 */
#include "presets/SettingsFile.h"

#include "presets/PlatformFolders.h"
#include "presets/ProcessWideServices.h"

#include <cstdio>
#include <iostream>
#include <limits>

namespace
{
/** Integer text that fits an int: what JUCE writes for one, and all that getIntValue reads
    without overflowing. */
bool isIntegerText (const juce::String& text)
{
    auto p = text.getCharPointer();

    if (*p == '-')
        ++p;

    // Refuses empty text and a lone minus sign.
    if (p.isEmpty())
        return false;

    // Checked after each digit, the 64-bit value cannot overflow however long the text is:
    // 2147483648 passes the loop, 21474836480 does not.
    juce::int64 value = 0;

    for (; ! p.isEmpty(); ++p)
    {
        if (*p < '0' || *p > '9')
            return false;

        value = value * 10 + (*p - '0');

        if (value > (juce::int64) std::numeric_limits<int>::max() + 1)
            return false;
    }

    // The loop allows 2147483648 for the sake of the lowest int, -2147483648; without the minus
    // sign it is one too many.
    return text.startsWithChar ('-') || value <= std::numeric_limits<int>::max();
}

bool moveAside (const juce::File& file, const juce::File& target)
{
   #if JUCE_WINDOWS
    return file.moveFileTo (target);
   #else
    // A rename only: File::moveFileTo copies when a rename fails, which opens the file.
    return std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
   #endif
}
} // namespace

juce::PropertiesFile::Options SettingsFile::getOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Lumeno";
    options.filenameSuffix = ".settings";
    options.folderName = "Vesk Audio/Lumeno";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 0;   // saved at once, on the changing thread
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.processLock = nullptr;
    return options;
}

juce::File SettingsFile::getDefaultFile()
{
    return PlatformFolders::getUserProductConfigFolder().getChildFile ("Lumeno.settings");
}

juce::File SettingsFile::getDamagedFile (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".damaged");
}

//==============================================================================
JUCE_IMPLEMENT_SINGLETON (SettingsFile)

SettingsFile::SettingsFile() : SettingsFile (readFirst()) {}

// juce::PropertiesFile reads the file in its constructor, trusting it: it gets one that the
// checked reader has just accepted, or none.
SettingsFile::SettingsFile (const FirstRead& firstRead)
    : juce::PropertiesFile (firstRead.file, getOptions()),
      watcher (*this, getFile())
{
    {
        // Removes what the base class loaded by itself, so that only values let through by store
        // remain.
        const juce::ScopedLock sl (getLock());
        getAllProperties().clear();
    }

    store (firstRead.result.values);
    // The singleton may already be gone when this runs, as JUCE can delete it at shutdown;
    // deleteInstance then does nothing.
    ProcessWideServices::registerService ([] { SettingsFile::deleteInstance(); });
}

SettingsFile::~SettingsFile()
{
    // Stopped first, so that no poll starts on an object being taken down.
    watcher.stop();
    clearSingletonInstance();
}

SettingsFile::FirstRead SettingsFile::readFirst()
{
    FirstRead first;
    const auto file = getDefaultFile();

    // When this is false, first.file stays an empty File, and the base class gets no path to read
    // or save.
    if (readSettingAsideIfDamaged (file, first.result))
        first.file = file;

    return first;
}

void SettingsFile::setAsideIfUnreadable (const juce::File& file)
{
    SettingsFileReader::Result result;
    readSettingAsideIfDamaged (file, result);
}

// True means that the path may be used, not that the file was read: an unreadable file that was
// moved away gives true as well. That is why reload judges by result.outcome instead.
bool SettingsFile::readSettingAsideIfDamaged (const juce::File& file, SettingsFileReader::Result& result)
{
    result = SettingsFileReader::readFile (file);

    if (result.outcome != SettingsFileReader::Outcome::unreadable)
        return true;

    const auto damaged = getDamagedFile (file);
    const auto setAside = moveAside (file, damaged);

    std::cerr << "Lumeno: the settings file " << file.getFullPathName() << " cannot be read (" << result.reason
              << (setAside ? "); it is kept as " + damaged.getFullPathName() + "."
                           : juce::String (") nor set aside; the settings are not read from it."))
              << std::endl;
    return setAside;
}

bool SettingsFile::reload()
{
    if (getFile() == juce::File())
        return true;

    SettingsFileReader::Result result;
    readSettingAsideIfDamaged (getFile(), result);
    store (result.values);
    return result.outcome != SettingsFileReader::Outcome::unreadable;
}

// Adds and replaces but removes nothing, so at a reload a key skipped here keeps the value held
// before; only the constructor clears first.
void SettingsFile::store (const juce::StringPairArray& values)
{
    const juce::ScopedLock sl (getLock());

    for (int i = 0; i < values.size(); ++i)
    {
        const auto key = values.getAllKeys()[i];
        const auto value = values.getAllValues()[i];

        // A damaged value reads as a missing key: an empty "uiScale" would read as 0, a
        // freely resizable editor.
        if ((key == uiScaleKey && ! isIntegerText (value)) || (key == firstRunKey && value != "0" && value != "1"))
            continue;

        // Set directly in the map, because setValue would save the file and send a change message
        // for each changed key.
        getAllProperties().set (key, value);
    }
}

//==============================================================================
SettingsFile::ChangeWatcher::ChangeWatcher (SettingsFile& settings, const juce::File& settingsFile)
    : owner (settings), file (settingsFile),
      lastModificationTime (PlatformFolders::getModificationTimeMilliseconds (settingsFile))
{
    startTimer (pollIntervalMilliseconds);
}

void SettingsFile::ChangeWatcher::timerCallback()
{
    const auto modificationTime = PlatformFolders::getModificationTimeMilliseconds (file);

    // Any difference counts, also a step back in time, as when an older copy is restored. A save
    // by this process moves the time too, and so leads to a reload.
    if (modificationTime == lastModificationTime)
        return;

    // Noted before the file is read, so that a write during the reload which moves the time again
    // is caught by the next poll.
    lastModificationTime = modificationTime;
    owner.reload();
    owner.sendChangeMessage();
}
