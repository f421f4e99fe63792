/*
 * Drives the process's shared SettingsFile against real files in temporary folders, with a plain
 * juce::PropertiesFile acting as another host process. A change is saved straight away and
 * announced by message, while changes from outside arrive through a poll, so the tests pump the
 * message loop until the value or the count moves. An unreadable file is normally set aside under
 * another name with a single line on stderr, and the defaults or the values already held apply.
 * The temporary folders must exist before getInstance() is first called, since the settings path
 * lies inside them.
 */
#include "presets/PresetDirectoryWatcher.h"
#include "presets/SettingsFile.h"
#include "support/MessageLoop.h"
#include "support/PresetFolders.h"
#include "support/SettingsFileBytes.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace lumeno::test;
using namespace std::chrono_literals;

// Counts deliveries, not changes: a juce::ChangeBroadcaster merges messages sent before the loop
// gets to deliver them.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** Sets a file's modification time to the millisecond. */
void setModificationTime (const juce::File& file, juce::int64 milliseconds)
{
    timespec times[2];
    // Access and modification time are set alike; 1234567 ms becomes 1234 s and 567000000 ns.
    times[0].tv_sec = times[1].tv_sec = (time_t) (milliseconds / 1000);
    times[0].tv_nsec = times[1].tv_nsec = (long) (milliseconds % 1000) * 1000000;
    ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
}

struct SettingsFixture
{
    // The body runs after the members below are built in their declared order: the folders first,
    // then the instance that finds its file in them. The destructor unregisters before any member
    // goes.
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

    // Saved before anything else runs, in JUCE's compressed binary form, byte for byte.
    juce::MemoryBlock bytes;
    // No messages have been pumped since the change, so a file found here was written inside
    // setValue itself.
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes, compressedSettings (settingsEntries ({ { "FirstRun", "0" } })));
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
    // With the clock at 12345 ms, second is 17000, so the two saves are stamped 17100 and 17700:
    // different milliseconds, same whole second. The stamp comes after the save, which would
    // otherwise replace it.
    setModificationTime (file, second + 100);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return t.settings.getIntValue ("uiScale") == 80; }));

    other->setValue ("uiScale", 150);
    setModificationTime (file, second + 700);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return t.settings.getIntValue ("uiScale") == 150; }));

    // The file deleted behind our back: the values stay, the listeners still hear of it.
    pumpMessagesFor (SettingsFile::pollIntervalMilliseconds);
    // Taken after another poll period, so a message left from the last save is not mistaken for
    // the one about the deletion.
    const auto before = t.changes.count;
    ASSERT_TRUE (file.deleteFile());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return t.changes.count > before; }));
    EXPECT_EQ (t.settings.getIntValue ("uiScale"), 150);
}

/** Puts the bytes at the path whole, as another program's save would (see
    TemporaryPresetFolders::write). */
void writeBytes (const TemporaryPresetFolders& folders, const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    // Written in full outside the folders under test and then moved in, so a poll cannot meet a
    // half-written file.
    const auto staged = folders.root.getSiblingFile (folders.root.getFileName() + "-staged");
    ASSERT_TRUE (staged.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (staged.moveFileTo (file));
}

/** Whether anything, a dangling link included, is at the path. */
bool somethingAt (const juce::File& file)
{
    struct stat info;
    // lstat reports on a link itself; stat would follow it and fail when the target is missing.
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}

juce::File damagedFileOf (const juce::File& file) { return file.getSiblingFile ("Lumeno.settings.damaged"); }

int countLines (const std::string& text) { return (int) std::count (text.begin(), text.end(), '\n'); }

/** Something other hands left at the settings path before the first instance started. */
struct HostileSettingsFile
{
    const char* name;
    std::function<void (const TemporaryPresetFolders&, const juce::File&)> place;
};

void PrintTo (const HostileSettingsFile& c, std::ostream* os) { *os << c.name; }

juce::String padding (int numBytes) { return juce::String::repeatedString ("1", numBytes); }

class HostileSettingsFiles : public ::testing::TestWithParam<HostileSettingsFile> {};

TEST_P (HostileSettingsFiles, AreSetAsideWithOneLineAndTheDefaultsUsed)
{
    TemporaryPresetFolders folders;
    const auto file = SettingsFile::getDefaultFile();
    file.getParentDirectory().createDirectory();
    GetParam().place (folders, file);

    juce::MemoryBlock original;
    struct stat info;

    // Contents are kept for comparison only when a regular file is there: opening a fifo that has
    // no writer would block the test itself. lstat also keeps the link to a fifo from being
    // followed.
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
        file.loadFileAsData (original);

    ::testing::internal::CaptureStderr();
    SettingsFile* settings = nullptr;

    {
        // The first getInstance() reads the file, and a read that waits on the fifo or digs
        // through deep nesting might not come back, so this scope holds nothing but that call.
        const Watchdog watchdog (20s, "reading a hostile settings file");
        settings = SettingsFile::getInstance();
    }

    const auto errors = ::testing::internal::GetCapturedStderr();
    // Checked after the capture has ended, as a failed ASSERT leaves the test at once.
    ASSERT_NE (settings, nullptr);
    // Some of the files carry a complete uiScale of 120; getting 100 shows that no part of them
    // was taken over.
    EXPECT_EQ (settings->getIntValue ("uiScale", 100), 100);
    EXPECT_TRUE (settings->getBoolValue ("FirstRun", true));

    // Kept, whole, beside where the next save goes; said once.
    const auto damaged = damagedFileOf (file);
    EXPECT_EQ (countLines (errors), 1) << errors;
    EXPECT_NE (errors.find (damaged.getFullPathName().toStdString()), std::string::npos) << errors;
    EXPECT_FALSE (somethingAt (file));
    ASSERT_TRUE (somethingAt (damaged));

    if (! original.isEmpty())
    {
        juce::MemoryBlock kept;
        ASSERT_TRUE (damaged.loadFileAsData (kept));
        EXPECT_EQ (kept, original);
    }

    // The path is free again, so this save creates a new file and must leave the damaged one
    // alone.
    settings->setValue ("uiScale", 80);
    EXPECT_EQ (juce::PropertiesFile (file, SettingsFile::getOptions()).getIntValue ("uiScale"), 80);
    EXPECT_TRUE (somethingAt (damaged));
}

INSTANTIATE_TEST_SUITE_P (AtTheSettingsPath, HostileSettingsFiles, ::testing::Values (
    HostileSettingsFile { "fifo", [] (const auto&, const juce::File& file)
    {
        ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    } },
    HostileSettingsFile { "linkToFifo", [] (const auto& folders, const juce::File& file)
    {
        const auto fifo = folders.root.getChildFile ("elsewhere");
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_EQ (::symlink (fifo.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
    } },
    HostileSettingsFile { "folder", [] (const auto&, const juce::File& file) { ASSERT_TRUE (file.createDirectory()); } },
    HostileSettingsFile { "xmlNestedTwoHundredThousandDeep", [] (const auto& folders, const juce::File& file)
    {
        // Never closed, 600,012 characters long and so under a megabyte: its size alone cannot get
        // it refused, and a parser that recurses per tag could run out of stack.
        const auto xml = "<PROPERTIES>" + juce::String::repeatedString ("<a>", 200000);
        writeBytes (folders, file, { xml.toRawUTF8(), xml.getNumBytesAsUTF8() });
    } },
    HostileSettingsFile { "xmlValueThatJuceCannotWriteOnOneLine", [] (const auto& folders, const juce::File& file)
    {
        writeBytes (folders, file, { xmlValueThatJuceCannotWriteOnOneLine, std::strlen (xmlValueThatJuceCannotWriteOnOneLine) });
    } },
    HostileSettingsFile { "inflatesBeyondOneMegabyte", [] (const auto& folders, const juce::File& file)
    {
        // A run of one digit compresses very well, so the file is small on disk and the limit has
        // to be applied to the inflated bytes.
        writeBytes (folders, file, compressedSettings (settingsEntries ({ { "uiScale", "120" }, { "padding", padding (2000000) } })));
    } },
    HostileSettingsFile { "largerThanOneMegabyte", [] (const auto& folders, const juce::File& file)
    {
        writeBytes (folders, file, uncompressedSettings (settingsEntries ({ { "uiScale", "120" }, { "padding", padding (1100000) } })));
    } },
    HostileSettingsFile { "countBelowZero", [] (const auto& folders, const juce::File& file)
    {
        writeBytes (folders, file, uncompressedSettings (withCount (settingsEntries ({ { "uiScale", "120" } }), 0x80000000u)));
    } },
    HostileSettingsFile { "countBeyondTheBytes", [] (const auto& folders, const juce::File& file)
    {
        writeBytes (folders, file, compressedSettings (withCount (settingsEntries ({ { "uiScale", "120" } }), 1000000)));
    } },
    HostileSettingsFile { "cutInsideTheScale", [] (const auto& folders, const juce::File& file)
    {
        // The content ends in 120 and a zero byte; taking 4 bytes off leaves the key uiScale with
        // no value. FirstRun before it is complete, yet must not be used.
        const auto content = settingsEntries ({ { "FirstRun", "0" }, { "uiScale", "120" } });
        writeBytes (folders, file, compressedSettings (cutTo (content, content.getSize() - 4)));
    } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (SettingsFile, ADamagedFileThatCannotBeSetAsideIsNeitherReadNorOverwritten)
{
    TemporaryPresetFolders folders;
    const auto file = SettingsFile::getDefaultFile();
    const auto content = settingsEntries ({ { "FirstRun", "0" }, { "uiScale", "120" } });
    const auto damagedBytes = compressedSettings (cutTo (content, content.getSize() - 4));
    writeBytes (folders, file, damagedBytes);

    // A folder with something in it where the damaged file would go: the rename fails.
    ASSERT_TRUE (damagedFileOf (file).createDirectory());
    ASSERT_TRUE (damagedFileOf (file).getChildFile ("kept").replaceWithText ("x"));

    ::testing::internal::CaptureStderr();
    auto& settings = *SettingsFile::getInstance();
    const auto errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ (countLines (errors), 1) << errors;
    EXPECT_EQ (settings.getIntValue ("uiScale", 100), 100);

    // Held in memory; the file stays as it was.
    settings.setValue ("uiScale", 80);
    // Reads back 80 from memory while the bytes on disk must still be the damaged ones: writing
    // would lose what could not be set aside.
    EXPECT_EQ (settings.getIntValue ("uiScale", 100), 80);
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (file.loadFileAsData (onDisk));
    EXPECT_EQ (onDisk, damagedBytes);
}

TEST (SettingsFile, ValuesOfKnownKeysThatAreNotOfTheirTypeReadAsMissing)
{
    // uiScale must be a whole number that fits an int: 12abc has letters after the digits, and
    // -2147483649 is one below the smallest int, while -2147483648 is still accepted. FirstRun has
    // to be exactly 0 or 1, so yes, 2, 00 and a 0 after a space fall back to true.
    const struct
    {
        const char* uiScale;
        const char* firstRun;
        int scale;
        bool firstRunRead;
    } cases[] = {
        { "", "", 100, true },
        { "abc", "yes", 100, true },
        { "12abc", "2", 100, true },
        { "99999999999", " 0", 100, true },
        { "-2147483649", "00", 100, true },
        { "150", "1", 150, true },
        { "-5", "0", -5, false },
        { "-2147483648", "0", INT_MIN, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("uiScale \"") + c.uiScale + "\", FirstRun \"" + c.firstRun + "\"");
        // New folders for this row, so getInstance() has to make a new SettingsFile that reads
        // this row's file and not keep the previous values.
        TemporaryPresetFolders folders;

        {
            // Ends before the first read; a PropertiesFile writes unsaved values when it is
            // destroyed.
            juce::PropertiesFile other (SettingsFile::getDefaultFile(), SettingsFile::getOptions());
            other.setValue ("uiScale", c.uiScale);
            other.setValue ("FirstRun", c.firstRun);
            other.setValue ("other", "kept");
        }

        auto& settings = *SettingsFile::getInstance();
        EXPECT_EQ (settings.getIntValue ("uiScale", 100), c.scale);
        EXPECT_EQ (settings.getBoolValue ("FirstRun", true), c.firstRunRead);
        EXPECT_EQ (settings.getValue ("other"), "kept");
    }
}

TEST (SettingsFile, AFileDamagedWhileInUseIsSetAsideAndTheValuesHeldStay)
{
    SettingsFixture t;
    const auto file = SettingsFile::getDefaultFile();
    SettingsFixture::otherProcess()->setValue ("uiScale", 120);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return t.settings.getIntValue ("uiScale") == 120; }));

    ::testing::internal::CaptureStderr();
    // The last 3 bytes are 50 and its zero, so the scale is gone while FirstRun stays complete and
    // must still be ignored.
    const auto content = settingsEntries ({ { "FirstRun", "0" }, { "uiScale", "50" } });
    writeBytes (t.folders, file, compressedSettings (cutTo (content, content.getSize() - 3)));
    // The result is kept and asserted later, so that the stderr capture is ended first.
    const auto setAside = pumpMessagesUntil ([&] { return damagedFileOf (file).existsAsFile(); });
    // Further polls must not report the same damage again, which would give a second line.
    pumpMessagesFor (2 * SettingsFile::pollIntervalMilliseconds);
    const auto errors = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE (setAside);
    EXPECT_EQ (countLines (errors), 1) << errors;
    EXPECT_EQ (t.settings.getIntValue ("uiScale"), 120);
    EXPECT_TRUE (t.settings.getBoolValue ("FirstRun", true));

    // A good file later is read as before.
    SettingsFixture::otherProcess()->setValue ("uiScale", 80);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return t.settings.getIntValue ("uiScale") == 80; }));
}

TEST (SettingsFile, ALaterGenerationOfInstancesReadsTheFileAnew)
{
    TemporaryPresetFolders folders;
    SettingsFile::getInstance()->setValue ("uiScale", 50);
    PresetDirectoryWatcher::getInstance();

    folders.releaseServices();   // as when the last plug-in instance goes
    EXPECT_EQ (SettingsFile::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (PresetDirectoryWatcher::getInstanceWithoutCreating(), nullptr);

    // Declared after the folders, it goes before them, so the services made under it are deleted
    // while the folders still exist.
    const ProcessWideServices::InstanceReference nextInstance;
    EXPECT_EQ (SettingsFile::getInstance()->getIntValue ("uiScale"), 50);
}
} // namespace
