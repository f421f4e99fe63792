#include "presets/PresetDirectoryWatcher.h"
#include "presets/PresetFiles.h"
#include "support/JucePrinters.h"
#include "support/MessageLoop.h"
#include "support/PresetFolders.h"
#include "support/TestProcessor.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>
#include <utility>
#include <unistd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace
{
using namespace lumeno::test;
using namespace std::chrono_literals;

/** Records every snapshot, with whether it arrived on the message thread. */
struct SnapshotRecorder : PresetDirectoryWatcher::Listener
{
    void presetFolderChanged (const PresetFolderSnapshot& snapshot) override
    {
        snapshots.push_back (snapshot);
        onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
    }

    std::vector<PresetFolderSnapshot> snapshots;
    std::vector<bool> onMessageThread;
};

/** Records like SnapshotRecorder, and runs an action after the first snapshot it gets. */
struct ActingRecorder : SnapshotRecorder
{
    void presetFolderChanged (const PresetFolderSnapshot& snapshot) override
    {
        SnapshotRecorder::presetFolderChanged (snapshot);

        if (auto act = std::exchange (afterFirst, nullptr))
            act();
    }

    std::function<void()> afterFirst;
};

/** Returns once every message posted before the call has been handled: the snapshots that
    scans on other threads posted have been delivered. */
void deliverPostedSnapshots()
{
    bool reached = false;
    juce::MessageManager::callAsync ([&reached] { reached = true; });
    ASSERT_TRUE (pumpMessagesUntil ([&reached] { return reached; }));
}

/** Paths as the test names them: relative to the temporary root, "/" separated. */
juce::StringArray relative (const juce::StringArray& paths, const juce::File& root)
{
    juce::StringArray result;

    for (const auto& path : paths)
        result.add (juce::File (path).getRelativePathFrom (root));

    return result;
}

struct WatcherFixture
{
    WatcherFixture()
    {
        user = folders.userFolder();
        factory = folders.factoryFolder();
    }

    ~WatcherFixture()
    {
        if (auto* w = PresetDirectoryWatcher::getInstanceWithoutCreating())
            w->removeListener (&recorder);
    }

    /** Creates the watcher and registers the recorder (which gets the first snapshot). */
    PresetDirectoryWatcher& start()
    {
        auto& w = *PresetDirectoryWatcher::getInstance();
        w.update();
        w.addListener (&recorder);
        return w;
    }

    juce::StringArray rel (const juce::StringArray& paths) const { return relative (paths, folders.root); }

    /** Returns right after the watcher's own thread has scanned, leaving a whole scan
        period in which a test's direct update cannot be raced by it. */
    void waitForThreadScan()
    {
        const auto marker = factory.getChildFile (".marker " + juce::String (++markers));
        const auto size = recorder.snapshots.size();
        folders.write (marker, "x");
        pumpMessagesUntil ([&]
        {
            for (auto i = size; i < recorder.snapshots.size(); ++i)
                if (recorder.snapshots[i].addedFiles.contains (marker.getFullPathName()))
                    return true;

            return false;
        }, 6000);
        recorder.snapshots.clear();
        recorder.onMessageThread.clear();
    }

    int markers = 0;

    TemporaryPresetFolders folders;
    juce::File user, factory;
    SnapshotRecorder recorder;
};

const juce::String u = "user-data/Vesk Audio/Lumeno/User Presets/";
const juce::String f = "system-data/Vesk Audio/Lumeno/";

TEST (PresetDirectoryWatcher, RegistrationDeliversEverythingKnownAsAddedInPathOrder)
{
    WatcherFixture t;
    t.folders.write (t.factory.getChildFile ("Vocals/b.veskpr"), "x");
    t.folders.write (t.factory.getChildFile ("Vocals/a.veskpr"), "x");
    t.folders.write (t.user.getChildFile (".hidden.veskpr"), "x");
    t.folders.write (t.user.getChildFile ("notes.txt"), "x");

    auto& watcher = t.start();

    EXPECT_EQ (watcher.getFolders(), (juce::Array<juce::File> { t.factory, t.user }));
    ASSERT_EQ (t.recorder.snapshots.size(), 1u);
    const auto& first = t.recorder.snapshots[0];
    EXPECT_EQ (t.rel (first.addedFiles),
               (juce::StringArray { f + "Vocals/a.veskpr", f + "Vocals/b.veskpr", u + ".hidden.veskpr", u + "notes.txt" }));
    EXPECT_EQ (t.rel (first.addedFolders), (juce::StringArray { f + "Vocals" }));
    EXPECT_TRUE (first.modifiedFiles.isEmpty() && first.removedFiles.isEmpty() && first.removedFolders.isEmpty());

    // A second registration of the same listener adds nothing twice; a scan with no change
    // tells nobody.
    watcher.addListener (&t.recorder);
    t.recorder.snapshots.clear();
    watcher.update();
    EXPECT_TRUE (t.recorder.snapshots.empty());
}

/*  The scan's faster order answers as juce::File's own: paths that share long beginnings,
    characters of several bytes that part in their last byte, and stray bytes that are no
    UTF-8 (a name that JUCE's decoder reads across), on every pair of a pool and both ways. */
TEST (PresetDirectoryWatcher, PathOrderIsJuceFilesOwnOrder)
{
    // Bytes as they are, as a directory listing makes its paths (juce::String (std::string)
    // would re-encode them, and the File constructor's parse may never end on stray bytes).
    const auto raw = [] (const std::string& bytes)
    {
        return juce::File::createFileWithoutCheckingPath (juce::String (juce::CharPointer_UTF8 (bytes.c_str())));
    };
    std::vector<juce::File> pool {
        juce::File(), raw ("/"), raw ("/a"), raw ("/a/"), raw ("/a/b"), raw ("/a/b.veskpr"), raw ("/a/B.veskpr"),
        raw ("/presets/Group 2/Lead 10.veskpr"), raw ("/presets/Group 2/Lead 9.veskpr"), raw ("/presets/Group 10/Lead.veskpr"),
        raw ("/p/\xc3\xa9"), raw ("/p/\xc3\xaa"), raw ("/p/\xc3\xa9x"), raw ("/p/\xe2\x82\xac"), raw ("/p/\xe2\x82"),
        raw ("/p/\xc3"), raw ("/p/\xc3" "a"), raw ("/p/\xc3\x80"), raw ("/p/\x80"), raw ("/p/\x80\x80"), raw ("/p/\xff\xbf\xbf\xbf"),
        raw ("/p/\xf0\x9f\x8e\xa4"), raw ("/p/\xf0\x9f\x8e"), raw ("/p/\xc0\x80z"), raw ("/p/"), raw ("/p/\x7f")
    };

    // Random names over an alphabet of lead, continuation and plain bytes, so that parting
    // points fall everywhere inside characters.
    std::mt19937 random (20261218);
    const std::string alphabet ("a/\xc3\xa9\x80\xe2\x82\xf0\xbf");

    for (int n = 0; n < 300; ++n)
    {
        std::string bytes ("/lib/");

        for (auto length = random() % 9; length > 0; --length)
            bytes += alphabet[random() % alphabet.size()];

        pool.push_back (raw (bytes));
    }

    const PresetDirectoryWatcher::PathOrder order;

    for (const auto& a : pool)
        for (const auto& b : pool)
            ASSERT_EQ (order (a, b), a < b) << a.getFullPathName() << " | " << b.getFullPathName();
}

TEST (PresetDirectoryWatcher, ReportsAddedModifiedRemovedAndRenamedFilesAndFolders)
{
    WatcherFixture t;
    const auto kept = t.folders.write (t.user.getChildFile ("kept.veskpr"), "one");
    const auto renamed = t.folders.write (t.user.getChildFile ("old name.veskpr"), "x");
    for (auto name : { "Sub/a.veskpr", "Sub/b.veskpr", "Sub/c.veskpr" })
        t.folders.write (t.user.getChildFile (name), "x");

    auto& watcher = t.start();
    t.waitForThreadScan();

    // Rewritten: modified, whatever the new time (here within the same second).
    const auto before = PlatformFolders::getModificationTimeMilliseconds (kept);
    while (PlatformFolders::getModificationTimeMilliseconds (kept) == before)
    {
        std::this_thread::sleep_for (2ms);
        t.folders.write (kept, "two");
    }

    renamed.moveFileTo (t.user.getChildFile ("new name.veskpr"));
    t.user.getChildFile ("Sub").deleteRecursively();
    t.user.getChildFile ("Fresh").createDirectory();
    t.folders.write (t.factory.getChildFile ("f.veskpr"), "x");

    watcher.update();
    ASSERT_EQ (t.recorder.snapshots.size(), 1u);
    const auto& s = t.recorder.snapshots[0];
    EXPECT_EQ (t.rel (s.addedFiles), (juce::StringArray { f + "f.veskpr", u + "new name.veskpr" }));
    EXPECT_EQ (t.rel (s.modifiedFiles), (juce::StringArray { u + "kept.veskpr" }));
    EXPECT_EQ (t.rel (s.removedFiles), (juce::StringArray { u + "Sub/a.veskpr", u + "Sub/b.veskpr", u + "Sub/c.veskpr",
                                                            u + "old name.veskpr" }));
    EXPECT_EQ (t.rel (s.addedFolders), (juce::StringArray { u + "Fresh" }));
    EXPECT_EQ (t.rel (s.removedFolders), (juce::StringArray { u + "Sub" }));
    EXPECT_TRUE (t.recorder.onMessageThread[0]);   // delivered before update returned

    // The same state again: no snapshot.
    watcher.update();
    EXPECT_EQ (t.recorder.snapshots.size(), 1u);
}

TEST (PresetDirectoryWatcher, ScansOffTheMessageThreadArePostedToIt)
{
    WatcherFixture t;
    auto& watcher = t.start();
    t.recorder.snapshots.clear();

    // The watcher's own thread finds a new file within its scan period.
    t.folders.write (t.user.getChildFile ("from another process.veskpr"), "x");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! t.recorder.snapshots.empty(); }, 6000));
    EXPECT_EQ (t.rel (t.recorder.snapshots[0].addedFiles), (juce::StringArray { u + "from another process.veskpr" }));
    EXPECT_TRUE (t.recorder.onMessageThread[0]);
    EXPECT_TRUE (watcher.isThreadRunning());

    // A scan on any other thread posts: nothing arrives before the message loop runs.
    t.recorder.snapshots.clear();
    t.user.getChildFile ("from another process.veskpr").deleteFile();
    std::thread ([&] { watcher.update(); }).join();
    EXPECT_TRUE (t.recorder.snapshots.empty());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! t.recorder.snapshots.empty(); }));
    EXPECT_EQ (t.rel (t.recorder.snapshots[0].removedFiles), (juce::StringArray { u + "from another process.veskpr" }));
}

TEST (PresetDirectoryWatcher, AScanOnAThreadToldToStopGivesUpAndChangesNothing)
{
    // The watcher's thread is told to stop when the last instance goes; a scan that ran on
    // regardless would be killed at the stop's timeout on a busy machine.
    WatcherFixture t;
    auto& watcher = t.start();
    t.waitForThreadScan();
    t.folders.write (t.user.getChildFile ("while stopping.veskpr"), "x");

    struct StoppingScan : juce::Thread
    {
        explicit StoppingScan (PresetDirectoryWatcher& w) : juce::Thread ("stopping scan"), watcher (w) {}

        void run() override
        {
            signalThreadShouldExit();
            watcher.update();
        }

        PresetDirectoryWatcher& watcher;
    } scan (watcher);

    ASSERT_TRUE (scan.startThread());
    ASSERT_TRUE (scan.waitForThreadToExit (10000));
    deliverPostedSnapshots();
    EXPECT_TRUE (t.recorder.snapshots.empty());

    // Nothing was recorded as seen: the next scan still reports the file.
    watcher.update();
    ASSERT_EQ (t.recorder.snapshots.size(), 1u);
    EXPECT_EQ (t.rel (t.recorder.snapshots[0].addedFiles), (juce::StringArray { u + "while stopping.veskpr" }));
}

TEST (PresetDirectoryWatcher, APostedSnapshotReachesALateListenerButNotAGoneWatcher)
{
    WatcherFixture t;
    auto& watcher = t.start();

    t.folders.write (t.user.getChildFile ("a.veskpr"), "x");
    std::thread ([&] { watcher.update(); }).join();

    SnapshotRecorder late;
    watcher.addListener (&late);   // its own snapshot already lists a.veskpr ...
    pumpMessagesUntil ([&] { return late.snapshots.size() == 2; });
    ASSERT_EQ (late.snapshots.size(), 2u);   // ... and the posted one reaches it as well
    EXPECT_EQ (t.rel (late.snapshots[1].addedFiles), (juce::StringArray { u + "a.veskpr" }));
    watcher.removeListener (&late);

    // Posted, then the last hold on the services goes: the snapshot is dropped.
    t.recorder.snapshots.clear();
    t.folders.write (t.user.getChildFile ("b.veskpr"), "x");
    std::thread ([&] { watcher.update(); }).join();
    t.folders.releaseServices();
    EXPECT_EQ (PresetDirectoryWatcher::getInstanceWithoutCreating(), nullptr);
    pumpMessagesFor (50);
    EXPECT_TRUE (t.recorder.snapshots.empty());
}

TEST (PresetDirectoryWatcher, SymbolicLinkLoopsAreNotFollowedButOtherLinksAre)
{
    WatcherFixture t;
    const auto outside = t.folders.root.getChildFile ("shared presets");
    t.folders.write (outside.getChildFile ("shared.veskpr"), "x");
    t.folders.write (t.user.getChildFile ("A/a.veskpr"), "x");
    t.folders.write (t.user.getChildFile ("B/b.veskpr"), "x");

    // Back to the top (absolute), one level up (relative), and two folders into each other.
    ASSERT_EQ (::symlink (t.user.getFullPathName().toRawUTF8(), t.user.getChildFile ("A/top").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("..", t.user.getChildFile ("B/up").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("../B", t.user.getChildFile ("A/toB").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("../A", t.user.getChildFile ("B/toA").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), t.user.getChildFile ("Shared").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("nowhere", t.user.getChildFile ("dangling.veskpr").getFullPathName().toRawUTF8()), 0);

    {
        const Watchdog watchdog (20s, "a scan of folders with link loops");
        t.start();
    }

    ASSERT_EQ (t.recorder.snapshots.size(), 1u);
    const auto& s = t.recorder.snapshots[0];
    EXPECT_EQ (t.rel (s.addedFolders), (juce::StringArray { u + "A", u + "A/toB", u + "B", u + "B/toA", u + "Shared" }));
    EXPECT_EQ (t.rel (s.addedFiles), (juce::StringArray { u + "A/a.veskpr", u + "A/toB/b.veskpr", u + "B/b.veskpr",
                                                          u + "B/toA/a.veskpr", u + "Shared/shared.veskpr",
                                                          u + "dangling.veskpr" }));
}

/** Sets a regular file's size, holes and all (a sparse file takes no room on disk). */
void resize (const juce::File& file, juce::int64 size)
{
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) size), 0);
}

/** A socket bound at that path, left there when the descriptor is closed. */
void bindSocket (const juce::File& file)
{
    const auto descriptor = ::socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE (descriptor, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto path = file.getFullPathName().toStdString();
    ASSERT_LT (path.size(), sizeof (address.sun_path));
    std::copy (path.begin(), path.end(), address.sun_path);
    EXPECT_EQ (::bind (descriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ::close (descriptor);
}

TEST (PresetDirectoryWatcher, LeavesOutWhatNoReaderMayOpenAndReportsAFileThatBecomesSuchAsRemoved)
{
    WatcherFixture t;
    const auto fine = t.folders.write (t.user.getChildFile ("fine.veskpr"), "x");
    const auto fifo = t.user.getChildFile ("fifo.veskpr");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    bindSocket (t.user.getChildFile ("socket.veskpr"));
    resize (t.folders.write (t.user.getChildFile ("huge.veskpr"), "x"), PresetFiles::maximumBytes + 1);
    resize (t.folders.write (t.user.getChildFile ("largest.veskpr"), "x"), PresetFiles::maximumBytes);

    auto& watcher = t.start();
    ASSERT_EQ (t.recorder.snapshots.size(), 1u);
    EXPECT_EQ (t.rel (t.recorder.snapshots[0].addedFiles), (juce::StringArray { u + "fine.veskpr", u + "largest.veskpr" }));
    t.waitForThreadScan();

    // Grown beyond the limit it is gone; the FIFO turned into a file is new.
    resize (fine, PresetFiles::maximumBytes + 1);
    ASSERT_TRUE (fifo.deleteFile());
    t.folders.write (fifo, "x");
    watcher.update();
    ASSERT_EQ (t.recorder.snapshots.size(), 1u);
    EXPECT_EQ (t.rel (t.recorder.snapshots[0].removedFiles), (juce::StringArray { u + "fine.veskpr" }));
    EXPECT_EQ (t.rel (t.recorder.snapshots[0].addedFiles), (juce::StringArray { u + "fifo.veskpr" }));

    resize (fine, 1);
    watcher.update();
    ASSERT_EQ (t.recorder.snapshots.size(), 2u);
    EXPECT_EQ (t.rel (t.recorder.snapshots[1].addedFiles), (juce::StringArray { u + "fine.veskpr" }));
}

/*  A scan someone waits for lists the subfolders on several threads, the watcher's own
    thread alone: both find the same paths, links, loops, hidden and refused files alike. */
TEST (PresetDirectoryWatcher, AScanOnSeveralThreadsListsWhatTheWatchersOwnThreadLists)
{
    WatcherFixture t;
    const auto outside = t.folders.root.getChildFile ("shared presets");
    t.folders.write (outside.getChildFile ("shared.veskpr"), "x");
    auto& watcher = t.start();
    t.waitForThreadScan();

    for (int g = 0; g < 12; ++g)
    {
        const auto group = (g % 3 == 0 ? t.factory : t.user).getChildFile ("Group " + juce::String (g));

        for (int p = 0; p < 5; ++p)
            t.folders.write (group.getChildFile (juce::String (p % 2 == 0 ? "" : ".") + "Preset " + juce::String (p) + ".veskpr"), "x");

        t.folders.write (group.getChildFile ("Deeper/Deepest/Deep " + juce::String (g) + ".veskpr"), "x");
    }

    ASSERT_EQ (::symlink (t.user.getFullPathName().toRawUTF8(), t.user.getChildFile ("Group 1/top").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("../Group 2", t.user.getChildFile ("Group 1/toTwo").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), t.user.getChildFile ("Group 4/Shared").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::mkfifo (t.user.getChildFile ("Group 5/fifo.veskpr").getFullPathName().toRawUTF8(), 0600), 0);

    // The watcher's own thread scans, alone, and posts what it found.
    ASSERT_TRUE (pumpMessagesUntil ([&t] { return ! t.recorder.snapshots.empty(); }, 6000));
    ASSERT_EQ (t.recorder.snapshots.size(), 1u);
    const auto byItsThread = t.recorder.snapshots[0];
    EXPECT_GT (byItsThread.addedFiles.size(), 70);

    // The same tree gone and back, each scanned on the message thread, which lists on several.
    const auto aside = t.folders.root.getChildFile ("aside");
    ASSERT_TRUE (t.user.moveFileTo (aside));
    ASSERT_TRUE (t.factory.moveFileTo (aside.getSiblingFile ("aside factory")));
    watcher.update();
    ASSERT_TRUE (aside.moveFileTo (t.user));
    ASSERT_TRUE (aside.getSiblingFile ("aside factory").moveFileTo (t.factory));
    watcher.update();

    // The marker of the thread's scan before was known already.
    const auto paths = [&t] (juce::StringArray list)
    {
        list.removeString (t.factory.getChildFile (".marker 1").getFullPathName());
        std::vector<std::string> result;

        for (const auto& path : t.rel (list))
            result.push_back (path.toStdString());

        return result;
    };

    ASSERT_EQ (t.recorder.snapshots.size(), 3u);
    EXPECT_EQ (paths (t.recorder.snapshots[1].removedFiles), paths (byItsThread.addedFiles));
    EXPECT_EQ (paths (t.recorder.snapshots[1].removedFolders), paths (byItsThread.addedFolders));
    EXPECT_EQ (paths (t.recorder.snapshots[2].addedFiles), paths (byItsThread.addedFiles));
    EXPECT_EQ (paths (t.recorder.snapshots[2].addedFolders), paths (byItsThread.addedFolders));
}

TEST (PresetDirectoryWatcher, KeepsScanningWhenItsFoldersVanishAndComeBack)
{
    WatcherFixture t;
    t.folders.write (t.user.getChildFile ("Group/a.veskpr"), "x");
    auto& watcher = t.start();

    // Everything the thread reports from the first snapshot on, as one set of lists (its
    // own first scan may post everything as added once more).
    const auto reportedSince = [&t] (size_t first)
    {
        PresetFolderSnapshot all;

        for (auto i = first; i < t.recorder.snapshots.size(); ++i)
        {
            const auto& s = t.recorder.snapshots[i];
            all.addedFiles.addArray (s.addedFiles);
            all.removedFiles.addArray (s.removedFiles);
            all.removedFolders.addArray (s.removedFolders);
        }

        return all;
    };

    // The whole user folder goes, and a file takes the place of a folder.
    auto mark = t.recorder.snapshots.size();
    t.user.deleteRecursively();
    t.folders.write (t.factory.getChildFile ("Vocals"), "not a folder");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return reportedSince (mark).addedFiles.contains (t.factory.getChildFile ("Vocals").getFullPathName()); }, 6000));
    EXPECT_EQ (t.rel (reportedSince (mark).removedFiles), (juce::StringArray { u + "Group/a.veskpr" }));
    EXPECT_EQ (t.rel (reportedSince (mark).removedFolders), (juce::StringArray { u + "Group" }));

    // The thread carries on and sees the folder come back.
    mark = t.recorder.snapshots.size();
    t.folders.write (t.user.getChildFile ("back.veskpr"), "x");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! reportedSince (mark).addedFiles.isEmpty(); }, 6000));
    EXPECT_EQ (t.rel (reportedSince (mark).addedFiles), (juce::StringArray { u + "back.veskpr" }));
    EXPECT_TRUE (watcher.isThreadRunning());
}
//==============================================================================
/*  A snapshot posted by a scan off the message thread arrives after whatever happened
    meanwhile: a scan on the message thread that delivered at once, a file that came back or
    went again. Each case drives the interleaving step by step (a scan on another thread,
    the disk, a scan on the message thread, the delivery), inside the quiet period after
    the watcher's own thread has scanned, with a preset manager listening. */
struct PostedSnapshotFixture : WatcherFixture
{
    PostedSnapshotFixture()
    {
        processor.init();
        processor.stopTimer();
        start();
        watcher().addListener (&acting);
    }

    ~PostedSnapshotFixture() { watcher().removeListener (&acting); }

    PresetDirectoryWatcher& watcher() { return *PresetDirectoryWatcher::getInstance(); }
    PresetManager& manager() { return *processor.getPresetManager(); }
    int idOf (const juce::String& name) { return manager().findPreset ("User Presets", name).id; }
    void scanOnAnotherThread() { std::thread ([this] { watcher().update(); }).join(); }

    /** After everything settled: a scan finds nothing the listeners were not told. */
    void expectTheRecordAndTheListsAgree()
    {
        recorder.snapshots.clear();
        watcher().update();
        EXPECT_TRUE (recorder.snapshots.empty());
    }

    TestProcessor processor;
    ActingRecorder acting;
};

TEST (PresetDirectoryWatcher, APostedRemovalOfAFileThatIsBackKeepsItsEntryAndReadsItAnew)
{
    PostedSnapshotFixture t;
    const auto file = t.folders.write (t.user.getChildFile ("Lead.veskpr"), TemporaryPresetFolders::presetText ({}, "Before"));
    t.watcher().update();
    const auto id = t.idOf ("Lead");
    ASSERT_NE (id, 0);
    t.waitForThreadScan();

    // Another program rewrites the file: a scan on another thread finds it missing and
    // posts its removal; it is back, and a scan on the message thread sees it first.
    ASSERT_TRUE (file.moveFileTo (t.folders.root.getChildFile ("aside")));
    t.scanOnAnotherThread();
    t.folders.write (file, TemporaryPresetFolders::presetText ({}, "After"));
    t.watcher().update();
    deliverPostedSnapshots();

    EXPECT_EQ (t.idOf ("Lead"), id);
    EXPECT_EQ (t.manager().getPresetEntry (id).author, "After");
    EXPECT_EQ (t.rel (t.acting.snapshots.back().modifiedFiles), (juce::StringArray { u + "Lead.veskpr" }));
    EXPECT_TRUE (t.acting.snapshots.back().removedFiles.isEmpty());
    t.expectTheRecordAndTheListsAgree();

    // Gone for real: its removal is applied.
    file.deleteFile();
    t.watcher().update();
    EXPECT_EQ (t.idOf ("Lead"), 0);
}

TEST (PresetDirectoryWatcher, APostedAdditionOfAFileGoneAgainIsDeliveredAsItsRemoval)
{
    PostedSnapshotFixture t;
    t.waitForThreadScan();

    const auto file = t.folders.write (t.user.getChildFile ("Brief.veskpr"), TemporaryPresetFolders::presetText ({}));
    const auto folder = t.user.getChildFile ("Brief Group");
    ASSERT_TRUE (folder.createDirectory());
    t.scanOnAnotherThread();
    ASSERT_TRUE (file.deleteFile() && folder.deleteRecursively());
    deliverPostedSnapshots();

    ASSERT_FALSE (t.acting.snapshots.empty());
    const auto& delivered = t.acting.snapshots.back();
    EXPECT_TRUE (delivered.addedFiles.isEmpty() && delivered.addedFolders.isEmpty());
    EXPECT_EQ (t.rel (delivered.removedFiles), (juce::StringArray { u + "Brief.veskpr" }));
    EXPECT_EQ (t.rel (delivered.removedFolders), (juce::StringArray { u + "Brief Group" }));
    EXPECT_EQ (t.idOf ("Brief"), 0);
    EXPECT_FALSE (t.manager().getGroupNames().contains ("User Presets/Brief Group"));
    t.expectTheRecordAndTheListsAgree();
}

TEST (PresetDirectoryWatcher, AFileBackForARemovalAndGoneForTheNextAdditionEndsUnlisted)
{
    PostedSnapshotFixture t;
    const auto file = t.folders.write (t.user.getChildFile ("Flicker.veskpr"), TemporaryPresetFolders::presetText ({}));
    t.watcher().update();
    ASSERT_NE (t.idOf ("Flicker"), 0);
    t.waitForThreadScan();

    // Removal posted, the file back, its addition posted; it goes for good while the
    // removal is being delivered, before the addition is.
    const auto aside = t.folders.root.getChildFile ("aside");
    ASSERT_TRUE (file.moveFileTo (aside));
    t.scanOnAnotherThread();
    ASSERT_TRUE (aside.moveFileTo (file));
    t.scanOnAnotherThread();
    t.acting.afterFirst = [file] { file.deleteFile(); };
    deliverPostedSnapshots();

    EXPECT_EQ (t.idOf ("Flicker"), 0);
    t.expectTheRecordAndTheListsAgree();
}

} // namespace
