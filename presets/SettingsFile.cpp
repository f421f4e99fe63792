#include "presets/SettingsFile.h"

#include "presets/PlatformFolders.h"
#include "presets/ProcessWideServices.h"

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

//==============================================================================
JUCE_IMPLEMENT_SINGLETON (SettingsFile)

SettingsFile::SettingsFile()
    : juce::PropertiesFile (getDefaultFile(), getOptions()),
      watcher (*this, getFile())
{
    ProcessWideServices::registerService ([] { SettingsFile::deleteInstance(); });
}

SettingsFile::~SettingsFile()
{
    watcher.stop();
    clearSingletonInstance();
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

    if (modificationTime == lastModificationTime)
        return;

    lastModificationTime = modificationTime;
    owner.reload();
    owner.sendChangeMessage();
}
