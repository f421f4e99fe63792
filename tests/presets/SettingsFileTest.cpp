#include "presets/PresetDirectoryWatcher.h"
#include "presets/SettingsFile.h"
#include "support/MessageLoop.h"
#include "support/PresetFolders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
using namespace lumeno::test;

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** Sets a file's modification time to the millisecond. */
void setModificationTime (const juce::File& file, juce::int64 milliseconds)
{
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = (time_t) (milliseconds / 1000);
    times[0].tv_nsec = times[1].tv_nsec = (long) (milliseconds % 1000) * 1000000;
    ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
}

struct SettingsFixture
{
    SettingsFixture()  { settings.addChangeListener (&changes); }
    ~SettingsFixture() { settings.removeChangeListener (&changes); }

    /** The settings file as another host process sees it. */
    static std::unique_ptr<juce::PropertiesFile> otherProcess()
    {
        return std::make_unique<juce::PropertiesFile> (SettingsFile::getDefaultFile(), SettingsFile::getOptions());
    }

    TemporaryPresetFolders folders;
    SettingsFile& settings = *SettingsFile::getInstance();
    ChangeCounter changes;
};

TEST (SettingsFile, FirstUseReadsDefaultsAndTheFirstChangeCreatesTheFileAtOnce)
{
    SettingsFixture t;
    const auto file = SettingsFile::getDefaultFile();

    EXPECT_EQ (t.settings.getFile(), file);
    EXPECT_EQ (file, t.folders.root.getChildFile ("user-config/Vesk Audio/Lumeno/Lumeno.settings"));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (t.settings.getIntValue ("uiScale", 100), 100);
    EXPECT_TRUE (t.settings.getBoolValue ("FirstRun", true));

    t.settings.setValue ("FirstRun", false);

    // Saved before anything else runs, in JUCE's compressed binary form.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_GE (bytes.getSize(), 4u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes.getData(), 4), "CPRP");
    EXPECT_FALSE (SettingsFixture::otherProcess()->getBoolValue ("FirstRun", true));

    // The change message, and one more from the poll that sees the file move.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return t.changes.count >= 2; }, 3000));
    pumpMessagesFor (2 * SettingsFile::pollIntervalMilliseconds);
    EXPECT_EQ (t.changes.count, 2);

    // The value already stored: no save, no message.
    const auto saved = PlatformFolders::getModificationTimeMilliseconds (file);
    t.settings.setValue ("FirstRun", false);
    pumpMessagesFor (2 * SettingsFile::pollIntervalMilliseconds);
    EXPECT_EQ (t.changes.count, 2);
    EXPECT_EQ (PlatformFolders::getModificationTimeMilliseconds (file), saved);
}

TEST (SettingsFile, ChangesSavedByAnotherProcessArriveThroughThePoll)
{
    SettingsFixture t;
    const auto file = SettingsFile::getDefaultFile();
    auto other = SettingsFixture::otherProcess();

    other->setValue ("uiScale", 120);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return t.settings.getIntValue ("uiScale") == 120 && t.changes.count > 0; }));

    // Two saves within one second: the poll compares milliseconds, so the second one is
    // seen although the whole-second time did not move.
    const auto second = (juce::Time::currentTimeMillis() / 1000 + 5) * 1000;
    other->setValue ("uiScale", 80);
    setModificationTime (file, second + 100);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return t.settings.getIntValue ("uiScale") == 80; }));

    other->setValue ("uiScale", 150);
    setModificationTime (file, second + 700);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return t.settings.getIntValue ("uiScale") == 150; }));

    // The file deleted behind our back: the values stay, the listeners still hear of it.
    pumpMessagesFor (SettingsFile::pollIntervalMilliseconds);
    const auto before = t.changes.count;
    ASSERT_TRUE (file.deleteFile());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return t.changes.count > before; }));
    EXPECT_EQ (t.settings.getIntValue ("uiScale"), 150);
}

TEST (SettingsFile, ALaterGenerationOfInstancesReadsTheFileAnew)
{
    TemporaryPresetFolders folders;
    SettingsFile::getInstance()->setValue ("uiScale", 50);
    PresetDirectoryWatcher::getInstance();

    folders.releaseServices();   // as when the last plug-in instance goes
    EXPECT_EQ (SettingsFile::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (PresetDirectoryWatcher::getInstanceWithoutCreating(), nullptr);

    const ProcessWideServices::InstanceReference nextInstance;
    EXPECT_EQ (SettingsFile::getInstance()->getIntValue ("uiScale"), 50);
}
} // namespace
