/*
 * Drives a preset manager through real preset folders in a temporary place and checks what its
 * list, its current preset, its files on disk and its notifications become. The fixtures own a
 * processor, which in turn holds the manager, plus a listener that writes down what it is told;
 * tests act, pump the message loop and then compare the whole record. Folders have to be filled
 * before the processor is made, since its manager takes in the files at that point, and later
 * changes on disk count only after a scan. Notifications made on the message thread arrive at once
 * in some calls and are posted in others, so tests clear the record after pumping and before the
 * step they judge. The later tests cover the file format, saving, failed writes and unreadable
 * files, where the rule is that a failure leaves list, parameters and disk as they were.
 */
#include "presets/LoadPresetAction.h"
#include "presets/PresetManager.h"
#include "presets/TargetedUndoManager.h"
#include "processor/LumenoAudioProcessor.h"
#include "support/JucePrinters.h"
#include "support/MessageLoop.h"
#include "support/PresetFolders.h"
#include "support/TestProcessor.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include <csignal>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/resource.h>

namespace
{
using namespace lumeno::test;

// Turns notifications into strings in order of arrival, so one comparison of the vector checks
// which came, how often and in what order. There is no lock: it relies on the manager calling it
// on the message thread, which is also the thread the tests run on.
struct RecordingListener : PresetChangeListener
{
    void currentPresetChanged (const PresetEntry& entry) override { events.push_back ("current " + entry.name.toStdString()); }
    void presetModifiedChanged (bool modified) override { events.push_back (modified ? "modified" : "unmodified"); }
    void presetListChanged() override { if (recordLists) events.push_back ("list"); }
    void quickLoadChanged() override { if (recordLists) events.push_back ("quick load"); }

    // Grows until a test clears it. Tests do so just before the step under check, after pumping,
    // so that messages left over from the setup don't count.
    std::vector<std::string> events;
    // While false, list and quick load messages are dropped unrecorded, so a test that leaves it
    // off makes no statement about them.
    bool recordLists = false;
};

/** An initialised processor ("alpha" saved in presets, "beta" not) and its manager. */
struct PresetFixture
{
    // The timer is stopped before the listener is attached, so the processor's periodic work takes
    // no part when a test pumps messages.
    PresetFixture()
    {
        processor.init();
        processor.stopTimer();
        manager().addListener (&listener);
    }

    // The listener is declared after the processor and is therefore destroyed before it. Without
    // this removal the manager would hold a pointer to a dead listener while the processor goes
    // down.
    ~PresetFixture() { manager().removeListener (&listener); }

    PresetManager& manager() { return *processor.getPresetManager(); }
    // The value is normalised, 0 to 1, and goes the way a host or editor change goes, so the
    // manager hears of it. In the test processor index 0 is "globalEnable", 1 is "alpha", which
    // presets hold, and 2 is "beta", which they don't.
    void set (int index, float normalised) { processor.parameter (index)->setValueNotifyingHost (normalised); }

    TestProcessor processor;
    RecordingListener listener;
};

// With no files there is still one entry, with id 1 and no path, and both "Factory Presets" and
// "User Presets" exist as groups, the second one empty. Ids of entries read from files start at
// 1000, so the two kinds can't meet.
TEST (PresetManager, StartsWithTheBuiltInDefaultCurrentAndUnmodified)
{
    PresetFixture f;
    const auto& presets = f.manager().getPresets();

    ASSERT_EQ (presets.size(), 1);
    const auto& entry = presets.getReference (0);
    EXPECT_EQ (entry.id, 1);
    EXPECT_EQ (entry.group, "Factory Presets");
    EXPECT_EQ (entry.name, "Default");
    EXPECT_EQ (entry.author, "Vesk Audio");
    EXPECT_TRUE (entry.isBuiltIn);
    EXPECT_FALSE (entry.isUser || entry.isQuickLoad || entry.isFavorite);
    EXPECT_TRUE (entry.path.isEmpty() && entry.tags.isEmpty());

    EXPECT_EQ (f.manager().getGroupNames(), juce::StringArray ({ "Factory Presets", "User Presets" }));
    EXPECT_EQ (f.manager().getCurrentPresetId(), 1);
    EXPECT_FALSE (f.manager().isPresetModified());

    // Gives a message posted while the manager was being made the time to arrive; without the pump
    // the empty record would prove nothing.
    pumpMessagesFor (20);
    EXPECT_TRUE (f.listener.events.empty());
}

// An empty group searches across groups and a given one restricts the search, both ignoring case.
// A miss gives an entry with id 0 rather than an error, so callers can test the id.
TEST (PresetManager, LookupsFindTheEntryOrGiveTheEmptyOne)
{
    PresetFixture f;
    auto& m = f.manager();

    EXPECT_EQ (m.getPresetEntry (1).name, "Default");
    EXPECT_EQ (m.findPreset ("", "default").id, 1);
    EXPECT_EQ (m.findPreset ("factory presets", "DEFAULT").id, 1);

    // Three ids that nobody has, then the right name in the wrong group, then a name that doesn't
    // exist at all.
    for (const auto& empty : { m.getPresetEntry (0), m.getPresetEntry (1000), m.getPresetEntry (-1),
                               m.findPreset ("User Presets", "Default"), m.findPreset ("", "Other") })
    {
        EXPECT_EQ (empty.id, 0);
        EXPECT_TRUE (empty.group.isEmpty() && empty.name.isEmpty());
    }
}

TEST (PresetManager, AParameterMovedBeyondItsBaselineMarksThePresetModifiedOnce)
{
    PresetFixture f;
    const auto baseline = f.processor.parameter (1)->getValue();

    // Near 0.5 neighbouring floats lie about 6e-8 apart, so adding 0.5e-5 really does change the
    // stored value; it is the comparison with the baseline that lets it pass.
    f.set (1, baseline + 0.5e-5f);   // within the tolerance
    f.set (2, 0.9f);                 // a parameter that presets don't hold
    EXPECT_FALSE (f.manager().isPresetModified());

    // The first move leaves the baseline and sets the mark. The second finds the mark already set,
    // so two moves must end in a single "modified" message.
    f.set (1, 0.9f);
    f.set (1, 0.2f);
    EXPECT_TRUE (f.manager().isPresetModified());

    // The notification always arrives later, on the message thread, and only once.
    EXPECT_TRUE (f.listener.events.empty());
    pumpMessagesFor (30);
    EXPECT_EQ (f.listener.events, (std::vector<std::string> { "modified" }));
}

TEST (PresetManager, MakingAnEntryCurrentWithoutParametersRetakesTheBaseline)
{
    PresetFixture f;
    f.set (1, 0.9f);
    // The "modified" from the move to 0.9 is posted, so it has to be taken in and cleared here, or
    // it would turn up among the events of the call under test.
    pumpMessagesFor (20);
    f.listener.events.clear();

    // Takes the values as they stand for the new baseline, so the mark set by 0.9 goes although no
    // parameter moves. On the message thread the listener is told before the call returns, which
    // is why no pump comes before the check.
    f.manager().setCurrentPresetWithoutChangingParameters (1, false);
    EXPECT_FALSE (f.manager().isPresetModified());
    EXPECT_EQ (f.listener.events, (std::vector<std::string> { "current Default", "unmodified" }));   // at once

    // 0.9 is the new baseline: returning to the construction value is a modification.
    f.set (1, 0.9f);
    EXPECT_FALSE (f.manager().isPresetModified());
    f.set (1, 0.5f);
    EXPECT_TRUE (f.manager().isPresetModified());

    // Modified by request; an unknown id changes nothing.
    f.manager().setCurrentPresetWithoutChangingParameters (1, true);
    // Had the unknown id been accepted, its false would have cleared the mark that the call above
    // has just set. The mark and the id checked below show that neither was touched.
    f.manager().setCurrentPresetWithoutChangingParameters (77, false);
    EXPECT_TRUE (f.manager().isPresetModified());
    EXPECT_EQ (f.manager().getCurrentPresetId(), 1);
}

TEST (PresetManager, NotificationsFromOtherThreadsArePostedAndDroppedWithTheManager)
{
    PresetFixture f;

    // Joined before the record is read, so the emptiness is not a matter of timing: the call has
    // finished and its two messages are still waiting for the message thread.
    std::thread restore ([&] { f.manager().setCurrentPresetWithoutChangingParameters (1, true); });
    restore.join();
    EXPECT_TRUE (f.listener.events.empty());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return f.listener.events.size() == 2; }));
    EXPECT_EQ (f.listener.events, (std::vector<std::string> { "current Default", "modified" }));

    // Posted for a manager that is gone by the time the message thread runs: nothing.
    f.manager().removeListener (&f.listener);
    // A second manager on the same processor, which hears the same parameter changes. The listener
    // has been moved over to it, so what the fixture's own manager reports no longer reaches the
    // record.
    auto departing = std::make_unique<PresetManager> (f.processor);
    departing->addListener (&f.listener);
    f.listener.events.clear();
    f.set (1, 0.95f);
    // Proves that the change did mark this manager, and so that there was something to notify
    // about when it is destroyed a few lines on.
    ASSERT_TRUE (departing->isPresetModified());
    departing->removeListener (&f.listener);
    departing.reset();
    // Runs what was posted for the destroyed manager; such a message has to find out that its
    // manager is gone and do nothing.
    pumpMessagesFor (30);
    EXPECT_TRUE (f.listener.events.empty());
    // Brings back the state the fixture's destructor expects, with the listener attached to the
    // processor's own manager.
    f.manager().addListener (&f.listener);
}

//==============================================================================
/** Preset folders in a temporary place, filled before the processor (and with it the
    manager) is made. */
struct FolderFixture
{
    // A test that ends before start() has no processor, hence the check. As in the other fixture,
    // the listener is destroyed before the processor and must be detached first.
    ~FolderFixture()
    {
        if (processor != nullptr)
            manager().removeListener (&listener);
    }

    /** Writes a file below the factory folder (side false) or the user presets folder. */
    juce::File add (bool userSide, const juce::String& relativePath, const juce::String& text = "<Orvo/>")
    {
        const auto base = userSide ? folders.userFolder() : folders.factoryFolder();
        return folders.write (base.getChildFile (relativePath), text);
    }

    // Kept apart from construction so that a test can fill the folders first. The files present
    // are listed by the time this returns, and tests read list() straight after it without
    // pumping; files written later need rescan().
    void start()
    {
        processor = std::make_unique<TestProcessor>();
        processor->init();
        processor->stopTimer();
        manager().addListener (&listener);
    }

    PresetManager& manager() { return *processor->getPresetManager(); }

    /** A scan on the message thread, which applies its snapshot before it returns; the
        pump takes in a snapshot that the watcher's own thread may have posted first. */
    void rescan()
    {
        PresetDirectoryWatcher::getInstance()->update();
        pumpMessagesFor (20);
    }

    /** The list as "group | name" with flags: u user, q quick load, f favourite. */
    std::vector<std::string> list()
    {
        // Keeps the manager's own order, so comparing the result checks sorting as well as
        // content. Flags come in the fixed order u, q, f: a user's favourite reads "User Presets |
        // Later [uf]", and an entry without flags gets no brackets.
        std::vector<std::string> result;

        for (const auto& e : manager().getPresets())
        {
            auto line = e.group + " | " + e.name;
            const auto flags = juce::String (e.isUser ? "u" : "") + (e.isQuickLoad ? "q" : "") + (e.isFavorite ? "f" : "");

            if (flags.isNotEmpty())
                line << " [" << flags << "]";

            result.push_back (line.toStdString());
        }

        return result;
    }

    // Gives 0 when there is no such preset, because a failed lookup returns the empty entry.
    int idOf (const juce::String& group, const juce::String& name) { return manager().findPreset (group, name).id; }

    // Declared first and so destroyed last: the folders stay in place until the processor and its
    // manager are gone.
    TemporaryPresetFolders folders;
    std::unique_ptr<TestProcessor> processor;
    RecordingListener listener;
};

TEST (PresetManager, ListsThePresetFilesOfBothSidesInRankGroupAndNaturalNameOrder)
{
    FolderFixture t;
    t.add (false, "Vocals/Bright.veskpr");
    t.add (false, "Vocals/a10.veskpr");
    t.add (false, "Vocals/a9.veskpr", TemporaryPresetFolders::presetText ({}, "Someone", { "b", "B", " ", "a10", "a9" }));
    t.add (false, "Vocals/air.veskpr");
    t.add (false, "Vocals/readme.txt");
    t.add (false, "Drums/Loud.VESKPR");
    t.add (false, "Loose.veskpr");
    t.add (false, "Quick Load/Q1.veskpr");
    t.add (false, "Quick Load/Deep/Q2.veskpr");
    t.add (true, "Mine.veskpr");
    t.add (true, "Sub Folder/Nested.Orvopr");
    t.add (true, "Quick Load/Mine Quick.veskpr");
    t.add (true, "favorites.xml", "<Favorites/>");
    t.start();

    EXPECT_EQ (t.list(), (std::vector<std::string> {
        "Factory Presets | Default",
        "User Presets | Mine [u]",
        "User Presets/Sub Folder | Nested [u]",
        "??? | Loose",
        "Drums | Loud",
        "Vocals | a9", "Vocals | a10", "Vocals | air", "Vocals | Bright",
        "Quick Load | Q1 [q]", "Quick Load | Q2 [q]",
        "User Presets/Quick Load | Mine Quick [uq]" }));

    EXPECT_EQ (t.manager().getGroupNames(),
               (juce::StringArray { "Drums", "Factory Presets", "Quick Load", "Quick Load/Deep", "User Presets",
                                    "User Presets/Quick Load", "User Presets/Sub Folder", "Vocals" }));

    // Ids from 1000 in the watcher's (path) order, each given once.
    const auto& presets = t.manager().getPresets();
    // A set is sorted and drops repeats: equal sizes mean that no id was given twice, and its
    // second element, after the built-in's 1, is the lowest id of a file.
    std::set<int> ids;

    for (const auto& e : presets)
        ids.insert (e.id);

    EXPECT_EQ (ids.size(), (size_t) presets.size());
    EXPECT_EQ (*std::next (ids.begin()), 1000);
    EXPECT_LT (t.idOf ("Drums", "Loud"), t.idOf ("Vocals", "a9"));

    // Looked up in another case than the file has. Of its five tags " " is dropped as blank and
    // "B" as a repeat of "b", and the rest is sorted with numbers in mind, giving a9, a10, b.
    const auto a9 = t.manager().findPreset ("Vocals", "A9");
    EXPECT_EQ (a9.author, "Someone");
    EXPECT_EQ (a9.tags, (juce::StringArray { "a9", "a10", "b" }));
    EXPECT_EQ (juce::File (a9.path), t.folders.factoryFolder().getChildFile ("Vocals/a9.veskpr"));
    EXPECT_FALSE (a9.isBuiltIn || a9.isUser);
}

// Three presets are called "Same". Without a group the user's one in "Mine" wins over the factory
// one, and the user's quick load preset is passed over although it is on the user side; naming its
// group reaches it.
TEST (PresetManager, FindPresetPrefersTheUserSideAndSkipsQuickLoadWithoutAGroup)
{
    FolderFixture t;
    t.add (true, "Quick Load/Same.veskpr");
    t.add (false, "Vocals/Same.veskpr");
    t.add (true, "Mine/Same.veskpr");
    t.add (false, "Pairs/Twin.veskpr");
    t.add (false, "Pairs/Twin.Orvopr");
    t.start();

    EXPECT_EQ (t.manager().findPreset ("", "same").group, "User Presets/Mine");
    EXPECT_EQ (t.manager().findPreset ("vocals", "SAME").group, "Vocals");
    EXPECT_TRUE (t.manager().findPreset ("User Presets/Quick Load", "Same").isQuickLoad);

    // One name, two extensions: two entries, and the first in list order is found.
    const auto first = t.manager().findPreset ("Pairs", "Twin");
    // Both twins have the same group and name, so sorting can't tell them apart. The test
    // therefore doesn't say which extension comes first, just that findPreset picks the one the
    // list shows first.
    int twins = 0;

    for (const auto& e : t.manager().getPresets())
        twins += e.name == "Twin" ? 1 : 0;

    EXPECT_EQ (twins, 2);

    for (const auto& e : t.manager().getPresets())
        if (e.name == "Twin")
        {
            EXPECT_EQ (e.id, first.id);
            break;
        }
}

TEST (PresetManager, FollowsTheFoldersFromSnapshotToSnapshot)
{
    FolderFixture t;
    const auto keep = t.add (true, "Keep.veskpr");
    const auto old = t.add (true, "Old Name.veskpr");
    t.start();
    // Set after start(), so the first listing isn't recorded and what follows concerns later
    // scans.
    t.listener.recordLists = true;

    // Nothing on disk changed: nothing to tell.
    t.rescan();
    EXPECT_TRUE (t.listener.events.empty());

    // Added, renamed and re-written files and a new folder, as one snapshot: one message.
    const auto keepId = t.idOf ("User Presets", "Keep");
    const auto oldId = t.idOf ("User Presets", "Old Name");
    // Renamed on disk without telling the manager. A scan sees one path gone and another one new,
    // so the entry is replaced under a new id, whereas the rewritten Keep.veskpr keeps its path
    // and with it its id.
    ASSERT_TRUE (old.moveFileTo (old.getSiblingFile ("New Name.veskpr")));
    t.folders.write (keep, TemporaryPresetFolders::presetText ({}, "Author"));
    t.add (false, "Strings/Warm.veskpr");
    t.rescan();

    EXPECT_EQ (t.listener.events, (std::vector<std::string> { "list" }));
    EXPECT_EQ (t.list(), (std::vector<std::string> { "Factory Presets | Default", "User Presets | Keep [u]",
                                                     "User Presets | New Name [u]", "Strings | Warm" }));
    EXPECT_EQ (t.idOf ("User Presets", "Keep"), keepId);   // re-read in place
    EXPECT_EQ (t.manager().findPreset ("", "Keep").author, "Author");
    // An id of a vanished file isn't handed out again. Somebody still holding the old one gets the
    // empty entry, as the next check shows, and not some other preset.
    EXPECT_GT (t.idOf ("User Presets", "New Name"), oldId);   // a new id, the old one never again
    EXPECT_EQ (t.manager().getPresetEntry (oldId).id, 0);
    EXPECT_TRUE (t.manager().getGroupNames().contains ("Strings"));

    // The current preset's file goes: "Default" becomes current, modified, parameters kept.
    t.processor->parameter (1)->setValueNotifyingHost (0.8f);
    // Makes the preset current with 0.8 as its baseline, so it is unmodified before its file goes.
    // The "modified" expected below then comes from the loss of the file and not from the
    // parameter move.
    t.manager().setCurrentPresetWithoutChangingParameters (keepId, false);
    pumpMessagesFor (20);
    t.listener.events.clear();
    ASSERT_TRUE (keep.deleteFile());
    t.folders.factoryFolder().getChildFile ("Strings").deleteRecursively();
    t.rescan();

    // The change of current preset is told before the list message. The preset counts as modified
    // because alpha stays at 0.8 instead of taking the built-in preset's value.
    EXPECT_EQ (t.listener.events, (std::vector<std::string> { "current Default", "modified", "list" }));
    EXPECT_EQ (t.manager().getCurrentPresetId(), 1);
    EXPECT_TRUE (t.manager().isPresetModified());
    EXPECT_FLOAT_EQ (t.processor->parameter (1)->getValue(), 0.8f);
    EXPECT_EQ (t.list(), (std::vector<std::string> { "Factory Presets | Default", "User Presets | New Name [u]" }));
    EXPECT_FALSE (t.manager().getGroupNames().contains ("Strings"));
}

TEST (PresetManager, FavouritesMatchIgnoringCaseAndAMalformedFileChangesNothing)
{
    FolderFixture t;
    t.add (true, "Mine.veskpr");
    t.add (false, "Vocals/Bright.veskpr");
    // Element and attribute text match in whatever case. The third entry shows that an empty group
    // is no wildcard here, unlike in findPreset: "Mine" gets no flag although its name fits. The
    // unknown element is passed over.
    const auto favorites = t.add (true, "favorites.xml", "<Favorites><preset group=\"vocals\" name=\"BRIGHT\"/>"
                                                         "<Preset group=\"Factory Presets\" name=\"default\"/>"
                                                         "<Preset group=\"\" name=\"Mine\"/><Other/></Favorites>");
    t.start();
    t.listener.recordLists = true;

    EXPECT_EQ (t.list(), (std::vector<std::string> { "Factory Presets | Default [f]", "User Presets | Mine [u]",
                                                     "Vocals | Bright [f]" }));

    // A preset added later is not a favourite until the file itself changes again.
    t.add (true, "Later.veskpr");
    // Lists the new preset before the favourites file is rewritten, so the next scan has just the
    // changed flags to report.
    t.rescan();
    // The new file replaces the flags as a whole. Default and Bright lose theirs because it no
    // longer names them, while Later and Mine gain theirs.
    t.folders.write (favorites, "<Favorites><Preset group=\"User Presets\" name=\"later\"/>"
                                "<Preset group=\"User Presets\" name=\"mine\"/></Favorites>");
    t.listener.events.clear();
    t.rescan();
    EXPECT_EQ (t.list(), (std::vector<std::string> { "Factory Presets | Default", "User Presets | Later [uf]",
                                                     "User Presets | Mine [uf]", "Vocals | Bright" }));
    EXPECT_EQ (t.listener.events, (std::vector<std::string> { "list" }));

    // Half written, or not XML at all: the flags stay as they were, and nobody is told.
    for (const auto* text : { "", "<Favorites><Preset group=", "not xml" })
    {
        t.listener.events.clear();
        t.folders.write (favorites, text);
        t.rescan();
        EXPECT_EQ (t.list()[1], "User Presets | Later [uf]") << "favorites.xml: " << text;
        EXPECT_TRUE (t.listener.events.empty()) << "favorites.xml: " << text;
    }

    // Removed: no favourites any more.
    ASSERT_TRUE (favorites.deleteFile());
    // An absent file differs from an unreadable one: it means that there are no favourites, so the
    // flags are cleared instead of kept.
    t.rescan();
    EXPECT_EQ (t.list(), (std::vector<std::string> { "Factory Presets | Default", "User Presets | Later [u]",
                                                     "User Presets | Mine [u]", "Vocals | Bright" }));
}

TEST (PresetManager, QuickLoadSlotsComeFromTheUserIndexOrElseTheFactoryOne)
{
    FolderFixture t;
    t.add (false, "Quick Load/One.veskpr");
    t.add (false, "Quick Load/Two.veskpr");
    t.add (false, "Vocals/Bright.veskpr");
    t.add (true, "Quick Load/Mine.veskpr");
    const auto factoryIndex = t.add (false, "Quick Load/index.xml",
        "<Index><QuickLoad slot=\"3\" name=\"One\"/><quickload slot=\"3\" name=\"Two\"/>"   // the later one wins
        "<QuickLoad slot=\" +7x\" group=\"Vocals\" name=\"Bright\"/>"                         // read as C reads it
        "<QuickLoad slot=\"abc\" name=\"One\"/>"                                                // no digits: slot 0
        "<QuickLoad name=\"One\"/><QuickLoad slot=\"-1\" name=\"One\"/>"                       // no slot: ignored
        "<QuickLoad slot=\"4\" name=\"\"/><QuickLoad slot=\"5\" name=\"Unknown\"/></Index>");
    t.start();
    t.listener.recordLists = true;

    const auto one = t.idOf ("Quick Load", "One"), two = t.idOf ("Quick Load", "Two");
    const auto bright = t.idOf ("Vocals", "Bright"), mine = t.idOf ("User Presets/Quick Load", "Mine");
    // Slot 3 is named twice and ends with Two, " +7x" is read as 7, and "abc" gives slot 0. The
    // entries with no slot, a negative slot, an empty name or an unknown preset leave no trace. An
    // entry without a group is looked up in "Quick Load", as One and Two show.
    EXPECT_EQ (t.manager().getQuickLoadSlots(), (std::map<int, int> { { 0, one }, { 3, two }, { 7, bright } }));

    // The user's index replaces the factory one whole.
    const auto userIndex = t.add (true, "Quick Load/index.xml",
                                  "<Index><QuickLoad slot=\"1\" group=\"User Presets/Quick Load\" name=\"Mine\"/></Index>");
    t.listener.events.clear();
    t.rescan();
    EXPECT_EQ (t.manager().getQuickLoadSlots(), (std::map<int, int> { { 1, mine } }));
    // An index file is not a preset, so a change to it is told as "quick load" alone, with no list
    // message.
    EXPECT_EQ (t.listener.events, (std::vector<std::string> { "quick load" }));

    // A malformed index leaves the slots as they were.
    t.folders.write (userIndex, "<Index><QuickLoad slot=");
    t.listener.events.clear();
    t.rescan();
    // The factory index doesn't step in for a user index that can't be parsed: the file is there,
    // so the last good slots remain.
    EXPECT_EQ (t.manager().getQuickLoadSlots(), (std::map<int, int> { { 1, mine } }));
    EXPECT_TRUE (t.listener.events.empty());

    // Removing the user's index alone changes nothing; the factory one counts again once an
    // index file changes.
    ASSERT_TRUE (userIndex.deleteFile());
    t.rescan();
    EXPECT_EQ (t.manager().getQuickLoadSlots(), (std::map<int, int> { { 1, mine } }));
    t.folders.write (factoryIndex, "<Index><QuickLoad slot=\"2\" name=\"One\"/></Index>");
    t.rescan();
    EXPECT_EQ (t.manager().getQuickLoadSlots(), (std::map<int, int> { { 2, one } }));
}

TEST (PresetManager, DeletingAPresetDropsItsEntryAtOnceAndKeepsItInTheTrash)
{
    FolderFixture t;
    const auto file = t.add (true, "Doomed.veskpr", "doomed");
    t.start();
    const auto id = t.idOf ("User Presets", "Doomed");
    // Makes the doomed preset current, so that its deletion also has to find a replacement.
    t.manager().setCurrentPresetWithoutChangingParameters (id, false);
    t.listener.recordLists = true;
    t.listener.events.clear();

    ASSERT_TRUE (t.manager().deletePresetFile (id).wasOk());
    EXPECT_FALSE (file.exists());
    // Deleting moves the file into the "files" folder of the desktop trash, where its content must
    // still be whole.
    EXPECT_EQ (PlatformFolders::getFreedesktopTrashFolder().getChildFile ("files/Doomed.veskpr").loadFileAsString(), "doomed");
    EXPECT_EQ (t.list(), (std::vector<std::string> { "Factory Presets | Default" }));
    // The same three messages in the same order as when a scan finds the current preset's file
    // gone, but here without a scan or a pump.
    EXPECT_EQ (t.listener.events, (std::vector<std::string> { "current Default", "modified", "list" }));

    // Nothing left to delete, or nothing that ever had a file.
    EXPECT_EQ (t.manager().deletePresetFile (id).getErrorMessage(), "Could not delete '' as it does not exist");
    // Both ids lead to an empty path, which is why the message quotes nothing: the first id is no
    // longer listed and gives the empty entry, and the built-in preset has no file.
    EXPECT_EQ (t.manager().deletePresetFile (1).getErrorMessage(), "Could not delete '' as it does not exist");

    // A file removed behind the manager's back.
    const auto gone = t.add (true, "Gone.veskpr");
    t.rescan();
    // No scan follows, so the entry is still listed with its path, and the error can name the file
    // that it didn't find.
    ASSERT_TRUE (gone.deleteFile());
    EXPECT_EQ (t.manager().deletePresetFile (t.idOf ("User Presets", "Gone")).getErrorMessage(),
               "Could not delete '" + gone.getFullPathName() + "' as it does not exist");
}
TEST (PresetManager, ADeletionPrintsItsLineOnlyWhenItHappenedAndAFailedOneChangesNothing)
{
    FolderFixture t;
    const auto file = t.add (true, "Kept.veskpr", "kept");
    t.start();
    const auto id = t.idOf ("User Presets", "Kept");
    const auto listed = t.list();

    // A trash that cannot be made (a file where its folder would go): the move fails.
    const auto trash = PlatformFolders::getFreedesktopTrashFolder();
    // The parent must exist for the blocking file to be written. That file then occupies the trash
    // folder's own path, so no folder can be made there.
    trash.getParentDirectory().createDirectory();
    ASSERT_TRUE (trash.replaceWithText ("not a folder"));

    // Captures standard output around the call, because the "Deleting" line has to stay away when
    // the move fails.
    testing::internal::CaptureStdout();
    const auto failed = t.manager().deletePresetFile (id);
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ (failed.getErrorMessage(), "Failed to move '" + file.getFullPathName() + "' to the trash");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (t.list(), listed);

    // With the obstacle gone the same id works, which also shows that the failed attempt left the
    // entry usable.
    ASSERT_TRUE (trash.deleteFile());
    testing::internal::CaptureStdout();
    EXPECT_TRUE (t.manager().deletePresetFile (id).wasOk());
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "Deleting " + file.getFullPathName().toStdString() + "\n");
    EXPECT_FALSE (file.exists());
}

TEST (PresetManager, HostileFilesAreListedWithoutHangingOrCrashing)
{
    FolderFixture t;
    // Well formed, with 50000 levels opened and closed again, so nothing but its depth can be the
    // reason to turn it down.
    const auto deep = juce::String::repeatedString ("<a>", 50000) + juce::String::repeatedString ("</a>", 50000);

    // JUCE's parser recurses per level (this depth overflows the stack), and loops forever
    // on a processing instruction followed by text.
    t.add (true, "Deep.veskpr", deep);
    t.add (true, "Instruction.veskpr", "<Orvo><METADATA author=\"Someone\"/><?pi x?>text</Orvo>");
    t.add (true, "Cut.veskpr", "<Orvo><METADATA author=\"Someone\"/><Orvo ");
    t.add (true, "favorites.xml", "<F><?pi?>text<Preset group=\"User Presets\" name=\"Deep\"/></F>");
    t.add (true, "Quick Load/index.xml", deep);

    {
        // Covers the start alone, where the files are read. A parser that loops would not return,
        // so no later check could report it.
        const Watchdog watchdog (std::chrono::seconds (30), "listing hostile preset files");
        t.start();
    }

    // Unreadable content doesn't keep a preset out of the list, since group and name come from its
    // path. Deep has no favourite flag although favorites.xml names it, because that file is
    // itself turned down.
    EXPECT_EQ (t.list(), (std::vector<std::string> { "Factory Presets | Default", "User Presets | Cut [u]",
                                                     "User Presets | Deep [u]", "User Presets | Instruction [u]" }));

    // Two of the files carry a readable author before the trouble starts. It must not show up, as
    // a file is either read whole or contributes no metadata.
    for (const auto& e : t.manager().getPresets())
        EXPECT_TRUE (e.author.isEmpty() || e.isBuiltIn) << e.name;

    EXPECT_TRUE (t.manager().getQuickLoadSlots().empty());
}

/** Every path below the folder, links not followed, with what it is and its size: what a
    start must leave as it found it. */
std::map<std::string, std::string> diskState (const juce::File& folder)
{
    // Maps each relative path to its type bits and size, so a regular file of 6 bytes reads "32768
    // 6". lstat looks at a link and not at its target, and it opens nothing, so a FIFO can't block
    // it. Contents and times take no part in the comparison.
    std::map<std::string, std::string> state;

    for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
    {
        struct stat info;
        const auto looked = ::lstat (item.getFullPathName().toRawUTF8(), &info) == 0;
        state[item.getRelativePathFrom (folder).toStdString()] =
            looked ? std::to_string (info.st_mode & S_IFMT) + " " + std::to_string (info.st_size) : "gone";
    }

    return state;
}

// Opening a FIFO for reading normally blocks until somebody opens it for writing, which nobody
// does here; a reader that opens it without looking first hangs. The return type is void because
// ASSERT macros need that, and a failure leaves this helper, not the calling test.
void makeFifo (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
}

/** A regular file of that size, its content first and holes after (no room taken on disk). */
void makeSparse (const juce::File& file, const juce::String& content, juce::int64 size)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (content));
    // truncate() lengthens a shorter file, so the text stays at the front and the added part reads
    // as zero bytes.
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) size), 0);
}

// One thing to plant in the folders and the complete outcome to expect. The slots name presets and
// not ids, because ids depend on which other files happen to be listed.
struct UnreadableCase
{
    // Becomes the ending of the test's name, so it may hold letters, digits and underscores but no
    // spaces.
    const char* name;
    std::function<void (FolderFixture&)> make;
    std::vector<std::string> list;
    std::map<int, std::string> slots;   // slot -> "group | name"
};

class UnreadablePresetFolderFile : public ::testing::TestWithParam<UnreadableCase> {};

/*  Whatever lies in the folders, the start completes (a watchdog fails the suite rather
    than let a blocked open hang it), the thing is left out, and the disk is left as it was. */
TEST_P (UnreadablePresetFolderFile, IsLeftOutWithoutHangingAndLeftAsItIs)
{
    FolderFixture t;
    t.add (true, "Fine.veskpr");
    t.add (false, "Quick Load/One.veskpr");
    t.add (false, "Quick Load/index.xml", "<Index><QuickLoad slot=\"1\" name=\"One\"/></Index>");
    GetParam().make (t);
    // Taken after the case has planted its file and before the start, so whatever differs later is
    // the doing of the start.
    const auto before = diskState (t.folders.root);

    {
        const Watchdog watchdog (std::chrono::seconds (30), "a start beside a file no reader may open");
        t.start();
    }

    EXPECT_EQ (t.list(), GetParam().list);

    // Translates the manager's slot ids into "group | name", the form in which the table states
    // them.
    std::map<int, std::string> slots;

    for (const auto& [slot, id] : t.manager().getQuickLoadSlots())
    {
        const auto entry = t.manager().getPresetEntry (id);
        slots[slot] = (entry.group + " | " + entry.name).toStdString();
    }

    EXPECT_EQ (slots, GetParam().slots);

    // Only the settings file may have come since.
    auto after = diskState (t.folders.root);

    // Drops a path if it is new and begins with "user-config". Other new paths, and changes to old
    // ones, stay in and fail the comparison. erase() returns the following element, so the loop
    // advances by hand and not in its header.
    for (auto it = after.begin(); it != after.end();)
        it = before.count (it->first) == 0 && it->first.find ("user-config") == 0 ? after.erase (it) : std::next (it);

    EXPECT_EQ (after, before);
}

// The outcome when the planted thing is ignored entirely: the presets and the slot that the test
// itself sets up before the case adds to them.
const std::vector<std::string> fineAndOne { "Factory Presets | Default", "User Presets | Fine [u]", "Quick Load | One [q]" };
const std::map<int, std::string> slotOne { { 1, "Quick Load | One" } };

INSTANTIATE_TEST_SUITE_P (Table, UnreadablePresetFolderFile, ::testing::Values (
    UnreadableCase { "FifoNamedLikeAPreset",
                     [] (FolderFixture& t) { makeFifo (t.folders.userFolder().getChildFile ("x.veskpr")); },
                     fineAndOne, slotOne },
    // Counts as no favourites file at all, not as one that would clear or keep flags.
    UnreadableCase { "FifoAsTheFavouritesFile",
                     [] (FolderFixture& t) { makeFifo (t.folders.userFolder().getChildFile ("favorites.xml")); },
                     fineAndOne, slotOne },
    // Counts as absent: the factory index is the one that holds.
    UnreadableCase { "FifoAsTheUserQuickLoadIndex",
                     [] (FolderFixture& t) { makeFifo (t.folders.userFolder().getChildFile ("Quick Load/index.xml")); },
                     fineAndOne, slotOne },
    UnreadableCase { "FifoAsTheFactoryQuickLoadIndex",
                     [] (FolderFixture& t)
                     {
                         // mkfifo fails on a path that exists, so the index written by the test
                         // has to go first. With no user index either, no slots are left.
                         t.folders.factoryFolder().getChildFile ("Quick Load/index.xml").deleteFile();
                         makeFifo (t.folders.factoryFolder().getChildFile ("Quick Load/index.xml"));
                     },
                     fineAndOne, {} },
    UnreadableCase { "FolderNamedLikeAPreset",
                     [] (FolderFixture& t) { t.add (true, "Folder.veskpr/Inner.veskpr"); },
                     { "Factory Presets | Default", "User Presets | Fine [u]", "User Presets/Folder.veskpr | Inner [u]",
                       "Quick Load | One [q]" },
                     slotOne },
    UnreadableCase { "HugePreset",
                     [] (FolderFixture& t)
                     {
                         // One byte over the limit is the smallest size turned down. Such a file
                         // doesn't even appear in the list, unlike a small file with broken
                         // content, which does.
                         makeSparse (t.folders.userFolder().getChildFile ("Huge.veskpr"), "<Orvo>",
                                     PresetFiles::maximumBytes + 1);
                     },
                     fineAndOne, slotOne },
    UnreadableCase { "HugeQuickLoadIndexNamingAPreset",
                     [] (FolderFixture& t)
                     {
                         // The text would put One in slot 2 if just the head of the file were
                         // read. Expecting slot 1 shows that the oversized user index counts as
                         // absent and the factory one holds.
                         const auto index = t.folders.userFolder().getChildFile ("Quick Load/index.xml");
                         makeSparse (index, "<Index><QuickLoad slot=\"2\" name=\"One\"/></Index>" + juce::String::repeatedString (" ", 64),
                                     PresetFiles::maximumBytes + 1);
                     },
                     fineAndOne, slotOne }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PresetManager, APresetThatBecameAFifoLoadsNothingAndGoesWithTheNextScan)
{
    FolderFixture t;
    const auto fine = t.add (true, "Fine.veskpr", TemporaryPresetFolders::presetText ({ { "alpha", "0.7" } }));
    t.start();
    const auto id = t.idOf ("User Presets", "Fine");
    ASSERT_NE (id, 0);

    // No scan runs between this swap and the load, so the entry is still listed with a path that
    // now leads to a FIFO, and the load has to look at the file again.
    ASSERT_TRUE (fine.deleteFile());
    makeFifo (fine);

    {
        const Watchdog watchdog (std::chrono::seconds (30), "loading a preset that became a FIFO");
        // Whatever the attempt prints is kept out of the test output and not judged; the captured
        // text is thrown away below.
        testing::internal::CaptureStdout();
        EXPECT_FALSE (t.manager().setCurrentPreset (id, false));
        testing::internal::GetCapturedStdout();
    }

    EXPECT_EQ (t.manager().getCurrentPresetId(), PresetManager::defaultPresetId);
    // The scan treats the FIFO as no file at all, so the entry goes as if the preset had been
    // deleted.
    t.rescan();
    EXPECT_EQ (t.manager().getPresetEntry (id).id, 0);
    EXPECT_EQ (t.list(), (std::vector<std::string> { "Factory Presets | Default" }));
}

//==============================================================================
// Preset files

/** The parameter's value as its text in a state document would bring it back: a switch
    set to 0.2 reads 0.2 but is stored as off. */
float storedValue (juce::AudioProcessorParameter* parameter)
{
    // Goes through the parameter's real range and back, where steps and switches snap to legal
    // values. The parameter must be a RangedAudioParameter, as the cast is used unchecked.
    const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
    return ranged->convertTo0to1 (ranged->convertFrom0to1 (ranged->getValue()));
}

/** Every file below the folder, as paths relative to it. */
std::set<std::string> filesBelow (const juce::File& folder)
{
    // Names alone, for checks that nothing was added or removed. Folders don't appear, so a new
    // empty one would go unnoticed here.
    std::set<std::string> result;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        result.insert (file.getRelativePathFrom (folder).toStdString());

    return result;
}

// Works on the full processor instead of the small test one, so each real parameter makes the trip
// from one instance through a file into another.
TEST (PresetFiles, ASavedPresetHasTheFileFormatAndLoadsBackOnlyWhatPresetsHold)
{
    // Must stand before the processors: they use these temporary folders, and being declared first
    // it also outlives them.
    TemporaryPresetFolders folders;
    LumenoAudioProcessor source;
    source.init();
    source.stopTimer();
    pumpMessagesFor (5);

    // Every parameter away from its default; the scale, mode and key reactions settle first.
    const auto& parameters = source.getParameters();

    // Moves to the far side of the middle: a default of 0.3 becomes 0.8 and one of 0.5 becomes
    // 0.2. A two-state switch therefore flips too.
    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.8f : 0.2f);

    pumpMessagesFor (20);
    std::vector<float> saved;

    // Remembers what the file can bring back and not the raw value, since stepped parameters come
    // back snapped.
    for (auto* parameter : parameters)
        saved.push_back (storedValue (parameter));

    ASSERT_TRUE (source.getPresetManager()->savePresetFile ("Round Trip").wasOk());
    const auto file = folders.userFolder().getChildFile ("Round Trip.veskpr");
    const auto text = file.loadFileAsString();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Orvo ")) << text.substring (0, 60);
    // Once the CR LF pairs are taken out, neither character may be left on its own, so every line
    // break in the file is a full pair.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1);

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getFirstChildElement(), nullptr);
    EXPECT_EQ (xml->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<METADATA author=\"\"/>");
    EXPECT_EQ (xml->getChildByName ("PRESET"), nullptr);

    juce::StringArray savedIds, expectedIds;

    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        savedIds.add (child->getStringAttribute ("id"));

    for (int i = 0; i < parameters.size(); ++i)
        if (source.isParameterSavedInPreset (i))
            expectedIds.add (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i])->paramID);

    // The order of parameters in the file is not part of the rule, so both lists are sorted. The
    // comparison still catches a parameter that is missing, repeated or shouldn't be there.
    savedIds.sort (false);
    expectedIds.sort (false);
    EXPECT_EQ (savedIds, expectedIds);

    // Into a second instance whose every parameter is elsewhere again.
    LumenoAudioProcessor target;
    target.init();
    target.stopTimer();
    pumpMessagesFor (5);

    // These values differ from those saved: 0.4 meets a saved 0.8 and 0.6 meets 0.2. A switch
    // lands on the opposite side in both cases, so a parameter that the load skips can't match by
    // chance.
    for (auto* parameter : target.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.4f : 0.6f);

    pumpMessagesFor (20);
    std::vector<float> before;

    for (auto* parameter : target.getParameters())
        before.push_back (storedValue (parameter));

    // The target was made after the save, so its manager already lists the file and no scan is
    // needed.
    const auto entry = target.getPresetManager()->findPreset ("User Presets", "Round Trip");
    ASSERT_NE (entry.id, 0);
    ASSERT_TRUE (target.getPresetManager()->setCurrentPreset (entry.id, false));
    pumpMessagesFor (20);

    // Both directions count: a parameter that presets hold must take the saved value, and one that
    // they don't hold must keep what the target had.
    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_FLOAT_EQ (storedValue (target.getParameters()[i]), target.isParameterSavedInPreset (i) ? saved[(size_t) i] : before[(size_t) i])
            << target.getParameters()[i]->getName (100);

    EXPECT_EQ (target.getPresetManager()->getCurrentPresetId(), entry.id);
    // Values have been through text and back by now, and the small rounding that this brings must
    // not mark the preset.
    EXPECT_FALSE (target.getPresetManager()->isPresetModified());
}

TEST (PresetFiles, SavingUpdatesTheListAtOnceAndMakesTheSavedPresetCurrent)
{
    FolderFixture t;
    // Joined as text because JUCE's getChildFile takes a name that begins with a tilde for an
    // absolute path and would leave the user folder.
    const juce::File sub (t.folders.userFolder().getFullPathName() + "/~root");   // a folder, not root's home
    t.folders.write (sub.getChildFile ("Mine.veskpr"), TemporaryPresetFolders::presetText ({ { "alpha", "0.5" } }, "Someone", { "tag" }));
    t.add (true, "Old.Orvopr");
    t.add (false, "Vocals/Factory.veskpr");
    t.add (true, "Quick Load/Quick.veskpr");
    t.start();
    t.listener.recordLists = true;
    const auto mineId = t.idOf ("User Presets/~root", "Mine");
    const auto oldId = t.idOf ("User Presets", "Old");

    // A new name: a new entry in "User Presets", current and unmodified, told in that order.
    t.processor->parameter (1)->setValueNotifyingHost (0.25f);
    pumpMessagesFor (20);
    t.listener.events.clear();
    ASSERT_TRUE (t.manager().savePresetFile ("Fresh").wasOk());
    // The list message comes first, so a listener that is told of the new current preset already
    // finds it in the list.
    EXPECT_EQ (t.listener.events, (std::vector<std::string> { "list", "current Fresh", "unmodified" }));
    EXPECT_EQ (t.manager().getPresetEntry (t.manager().getCurrentPresetId()).group, "User Presets");
    EXPECT_FALSE (t.manager().isPresetModified());
    EXPECT_TRUE (t.folders.userFolder().getChildFile ("Fresh.veskpr").existsAsFile());

    // The name of a user preset in another case: saved over in its own sub-folder, one
    // file, the entry keeping its id, name and place, its metadata now empty.
    ASSERT_TRUE (t.manager().savePresetFile ("MINE").wasOk());
    const auto mine = t.manager().findPreset ("User Presets/~root", "Mine");
    EXPECT_EQ (mine.id, mineId);
    EXPECT_EQ (mine.name, "Mine");
    EXPECT_TRUE (mine.author.isEmpty() && mine.tags.isEmpty());
    EXPECT_EQ (t.manager().getCurrentPresetId(), mineId);
    EXPECT_EQ (filesBelow (sub), (std::set<std::string> { "Mine.veskpr" }));
    // Alpha still stands at 0.25 from the first save, so this value replaces the 0.5 that the file
    // was written with.
    EXPECT_TRUE (sub.getChildFile ("Mine.veskpr").loadFileAsString().contains ("value=\"0.25\""));

    // A legacy file: a ".veskpr" beside it, which the entry follows; the old one stays.
    ASSERT_TRUE (t.manager().savePresetFile ("Old").wasOk());
    // The id stays and the path moves to the new extension, so references to the preset by id
    // survive the change of format.
    EXPECT_EQ (juce::File (t.manager().getPresetEntry (oldId).path), t.folders.userFolder().getChildFile ("Old.veskpr"));
    EXPECT_TRUE (t.folders.userFolder().getChildFile ("Old.Orvopr").existsAsFile());

    // Factory and Quick Load names: new user presets.
    ASSERT_TRUE (t.manager().savePresetFile ("Factory").wasOk());
    // A save goes over an existing preset just when that one is a user preset outside quick load.
    // "Quick" lies on the user side, but as a quick load preset, so it too gets a new file.
    ASSERT_TRUE (t.manager().savePresetFile ("Quick").wasOk());
    EXPECT_TRUE (t.manager().findPreset ("User Presets", "Factory").isUser);
    EXPECT_TRUE (t.manager().findPreset ("User Presets", "Quick").isUser);

    // The watcher's later snapshots agree: no duplicate, nothing re-listed.
    const auto listed = t.list();
    t.rescan();
    EXPECT_EQ (t.list(), listed);
    // The built-in; Factory, Fresh, Old and Quick in the user group; Mine in its sub-folder; the
    // factory side's Factory; and the quick load Quick: eight entries. A second Old for the
    // remaining legacy file would make it nine.
    EXPECT_EQ (listed.size(), 8u);
}

TEST (PresetFiles, APresetSavedAndDeletedWithinOneScanLeavesNoEntry)
{
    FolderFixture t;
    t.start();
    auto* watcher = PresetDirectoryWatcher::getInstance();

    // Runs the same steps twice. Without the scan between, the watcher never sees the short-lived
    // file; with it, a snapshot that is already out of date waits in the message queue.
    for (const auto scanBetween : { false, true })
    {
        ASSERT_TRUE (t.manager().savePresetFile ("Brief").wasOk());

        // A scan on the watcher's own thread after the save posts the file as added; it is
        // delivered only after the delete.
        if (scanBetween)
            std::thread ([watcher] { watcher->update(); }).join();

        ASSERT_TRUE (t.manager().deletePresetFile (t.idOf ("User Presets", "Brief")).wasOk());
        // Delivers the waiting snapshot, which reports a file that has since been deleted. The
        // list has to go by what is on disk now and not bring the entry back.
        t.rescan();
        EXPECT_EQ (t.list(), (std::vector<std::string> { "Factory Presets | Default" })) << "scan between: " << scanBetween;

        // Saved twice over within one scan: still one entry.
        ASSERT_TRUE (t.manager().savePresetFile ("Twice").wasOk());

        if (scanBetween)
            std::thread ([watcher] { watcher->update(); }).join();

        // Differs from the first save in case alone, so it goes over the same entry, which keeps
        // the name "Twice".
        ASSERT_TRUE (t.manager().savePresetFile ("twice").wasOk());
        t.rescan();
        EXPECT_EQ (t.list(), (std::vector<std::string> { "Factory Presets | Default", "User Presets | Twice [u]" }));
        // Clears up for the second round, which expects to begin with nothing but the built-in
        // preset.
        ASSERT_TRUE (t.manager().deletePresetFile (t.idOf ("User Presets", "Twice")).wasOk());
        t.rescan();
    }
}

//==============================================================================
struct NameCase
{
    // Names the test, since many of the preset names under test hold characters that a test name
    // may not.
    const char* label;
    const char* name;
    bool accepted;
};

// Found by GoogleTest when it prints the parameter; without it the raw bytes of the struct would
// appear.
void PrintTo (const NameCase& c, std::ostream* os) { *os << c.label; }

class PresetNames : public ::testing::TestWithParam<NameCase> {};

TEST_P (PresetNames, OnlyANameThatStaysInTheFolderIsSaved)
{
    const auto& c = GetParam();
    FolderFixture t;
    t.start();
    t.listener.recordLists = true;
    // Taken after the start, so files that the start itself makes belong to both sides of the
    // comparison.
    const auto before = filesBelow (t.folders.root);
    const auto listBefore = t.list();

    const auto result = t.manager().savePresetFile (juce::CharPointer_UTF8 (c.name));

    if (! c.accepted)
    {
        // The message quotes the name as it was given, control characters included. The checks
        // after it show that the refusal came before anything was written, listed or told.
        EXPECT_EQ (result.getErrorMessage(), "Couldn't save a preset named '" + juce::String (juce::CharPointer_UTF8 (c.name)) + "'");
        EXPECT_EQ (filesBelow (t.folders.root), before);
        EXPECT_EQ (t.list(), listBefore);
        EXPECT_EQ (t.manager().getCurrentPresetId(), 1);
        EXPECT_TRUE (t.listener.events.empty());
        return;
    }

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    const auto entry = t.manager().getPresetEntry (t.manager().getCurrentPresetId());
    EXPECT_EQ (entry.name, juce::String (juce::CharPointer_UTF8 (c.name)));
    EXPECT_EQ (juce::File (entry.path).getParentDirectory(), t.folders.userFolder());
    EXPECT_TRUE (juce::File (entry.path).existsAsFile());

    // Takes out the one file that the save may add. What remains must equal the earlier state, so
    // a stray or temporary file anywhere below the root fails the test.
    auto after = filesBelow (t.folders.root);
    after.erase (juce::File (entry.path).getRelativePathFrom (t.folders.root).toStdString());
    EXPECT_EQ (after, before);
}

// Device names and characters that Windows reserves are refused on this platform too. The accepted
// names are near misses: "Console" merely begins with a reserved word, and "..Dots.." holds dots
// without being a parent folder.
INSTANTIATE_TEST_SUITE_P (Table, PresetNames, ::testing::Values (
    NameCase { "Empty", "", false },
    NameCase { "Blank", "  \t", false },
    NameCase { "Dot", ".", false },
    NameCase { "DotDot", "..", false },
    NameCase { "ParentPath", "../Escaped", false },
    NameCase { "SubPath", "Sub/Name", false },
    NameCase { "AbsolutePath", "/tmp/Escaped", false },
    NameCase { "BackslashPath", "..\\Escaped", false },
    NameCase { "DriveLetter", "C:Escaped", false },
    NameCase { "ControlCharacter", "Line\nBreak", false },
    NameCase { "ReservedDevice", "con", false },
    NameCase { "ReservedDeviceWithExtension", "LPT1.txt", false },
    NameCase { "IllegalCharacter", "Why?", false },
    NameCase { "Tilde", "~root", true },   // not another user's home folder
    NameCase { "LoneTilde", "~", true },
    NameCase { "DotsInside", "..Dots..", true },
    NameCase { "Unicode", "Stimme \xc3\xa4\xc3\xb6 \xe2\x99\xaa", true },
    NameCase { "ReservedWordInside", "Console", true }),
    [] (const auto& info) { return std::string (info.param.label); });

//==============================================================================
/** Limits the size of files this process writes, as a full disk would; the signal that a
    write past the limit raises is ignored meanwhile. */
class ScopedFileSizeLimit
{
public:
    // A write past the limit raises SIGXFSZ, which by default ends the process. Ignoring it first
    // turns such a write into an ordinary error that the code under test must handle. The limit
    // holds for the whole process, so the scope should enclose just the call in question.
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        // Lowers the soft limit and leaves the hard one, because an unprivileged process may raise
        // the soft limit again but not the hard one.
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~ScopedFileSizeLimit()
    {
        // The reverse order of the constructor: the signal keeps being ignored until the limit is
        // lifted.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

TEST (PresetFiles, AFailedWriteReportsFailureAndLosesNothing)
{
    FolderFixture t;
    const auto text = TemporaryPresetFolders::presetText ({ { "alpha", "0.5" } }, "Someone");
    const auto existing = t.add (true, "Existing.veskpr", text);
    t.add (true, "Sub/Inside.veskpr", text);
    t.start();
    t.listener.recordLists = true;
    const auto existingId = t.idOf ("User Presets", "Existing");
    ASSERT_TRUE (t.manager().setCurrentPreset (existingId, false));
    // Leaves the loaded preset with an unsaved edit. A failed save must keep the modified mark,
    // and a save that wrongly counted as done would clear it.
    t.processor->parameter (1)->setValueNotifyingHost (0.9f);
    pumpMessagesFor (20);
    t.listener.events.clear();
    const auto listBefore = t.list();

    // What must hold after either failure: the error names the target file, and the list, current
    // preset, mark, record and old file content are as before.
    const auto expectUnchanged = [&] (const juce::Result& result, const juce::File& file, const char* label)
    {
        EXPECT_EQ (result.getErrorMessage(), "Couldn't write to file '" + file.getFullPathName() + "'") << label;
        EXPECT_EQ (t.list(), listBefore) << label;
        EXPECT_EQ (t.manager().getCurrentPresetId(), existingId) << label;
        EXPECT_TRUE (t.manager().isPresetModified()) << label;
        EXPECT_TRUE (t.listener.events.empty()) << label;
        EXPECT_EQ (existing.loadFileAsString(), text) << label;
    };

    {
        // The write stops part way, as on a full disk: the preset saved over keeps its old
        // text, and no partial file is left anywhere.
        const auto filesBefore = filesBelow (t.folders.root);
        juce::Result result = juce::Result::ok();

        {
            // The XML header and its blank line take 42 bytes, so the write breaks off 22 bytes
            // into the content. The limit ends with this block, before the checks, whose own
            // output could otherwise run into it.
            const ScopedFileSizeLimit limit (64);
            result = t.manager().savePresetFile ("Existing");
        }

        expectUnchanged (result, existing, "write cut short");
        EXPECT_EQ (filesBelow (t.folders.root), filesBefore);
    }

    {
        // The sub-folder of the preset saved over is gone and a file has its name: a save
        // makes no folder, and cannot write below a file (whoever runs it).
        const auto sub = t.folders.userFolder().getChildFile ("Sub");
        // No scan follows, so the list still leads to Sub/Inside.veskpr. Saving under the name
        // "Inside" goes to that path, which now lies below a plain file.
        ASSERT_TRUE (sub.deleteRecursively());
        ASSERT_TRUE (sub.replaceWithText ("a file"));
        expectUnchanged (t.manager().savePresetFile ("Inside"), sub.getChildFile ("Inside.veskpr"), "no folder");
        EXPECT_EQ (sub.loadFileAsString(), "a file");
    }
}

//==============================================================================
struct MalformedCase
{
    const char* label;
    const char* text;   // null: the file is gone by the time it is loaded
};

void PrintTo (const MalformedCase& c, std::ostream* os) { *os << c.label; }

class MalformedPresetFile : public ::testing::TestWithParam<MalformedCase> {};

TEST_P (MalformedPresetFile, LoadingItChangesNothingAndRecordsNoStep)
{
    const auto& c = GetParam();
    FolderFixture t;
    t.add (true, "Good.veskpr", TemporaryPresetFolders::presetText ({ { "alpha", "0.6" } }));
    // The case without text gets a valid preset here, so that it is listed like the others before
    // its file is removed further down.
    juce::String text (c.text != nullptr ? c.text : "<Orvo><PARAM id=\"alpha\" value=\"0.1\"/></Orvo>");

    // A marker in the table and not the file's text: the real content, 5000 levels deep after a
    // valid parameter, is built here.
    if (text == "deep")
    {
        text = "<Orvo><PARAM id=\"alpha\" value=\"0.1\"/>" + juce::String::repeatedString ("<a>", 5000)
               + juce::String::repeatedString ("</a>", 5000) + "</Orvo>";
    }

    const auto bad = t.add (true, "Bad.veskpr", text);

    if (text == "not utf-8")
    {
        // A tag name holding an overlong "2": read leniently, it would be written back so.
        const char bytes[] = "<Orvo><PARAM id=\"alpha\" value=\"0.1\"/><PAR\xc0\xb2 id=\"beta\"/></Orvo>";
        // Written as raw bytes, since the sequence is not valid text. C0 B2 carries the bits of 32
        // hex, the digit 2, in two bytes where one is enough, which UTF-8 forbids. The size leaves
        // out the terminating zero.
        ASSERT_TRUE (bad.replaceWithData (bytes, sizeof (bytes) - 1));
    }

    t.start();

    if (c.text == nullptr)
    {
        // Deleted after the start and without a scan, so the entry remains and the load itself has
        // to discover that the file is gone.
        ASSERT_TRUE (bad.deleteFile());
    }

    ASSERT_TRUE (t.manager().setCurrentPreset (t.idOf ("User Presets", "Good"), false));
    // Moves alpha off the 0.6 that the good preset loaded. The expected 0.3 then rules out both a
    // partial load, which would give 0.1, and a fresh load of the good preset.
    t.processor->parameter (1)->setValueNotifyingHost (0.3f);
    t.processor->parameter (2)->setValueNotifyingHost (0.7f);
    pumpMessagesFor (20);
    t.listener.events.clear();
    const auto goodId = t.manager().getCurrentPresetId();
    const auto badId = t.idOf ("User Presets", "Bad");
    // A malformed file is still listed, so the failures below come from loading it and not from an
    // id of 0.
    ASSERT_NE (badId, 0);

    EXPECT_FALSE (t.manager().setCurrentPreset (badId, false));

    // The same load as an undoable action. It has to fail as well, and although a transaction was
    // begun there must be nothing to undo.
    TargetedUndoManager history;
    history.beginNewTransaction ("Select preset Bad");
    EXPECT_FALSE (history.perform (new LoadPresetAction (ActionTarget (t.processor.get()), badId)));
    pumpMessagesFor (20);

    EXPECT_FALSE (history.canUndo());
    EXPECT_EQ (t.manager().getCurrentPresetId(), goodId);
    EXPECT_TRUE (t.manager().isPresetModified());
    EXPECT_FLOAT_EQ (t.processor->parameter (1)->getValue(), 0.3f);
    EXPECT_FLOAT_EQ (t.processor->parameter (2)->getValue(), 0.7f);
    EXPECT_TRUE (t.listener.events.empty());
}

// Where a text holds a parameter, it stands ahead of the broken part. A reader that applied values
// as it met them would have moved alpha to 0.1 before noticing.
INSTANTIATE_TEST_SUITE_P (Table, MalformedPresetFile, ::testing::Values (
    MalformedCase { "Empty", "" },
    MalformedCase { "NotXml", "alpha = 0.1" },
    MalformedCase { "CutInsideItsLastTag", "<Orvo><PARAM id=\"alpha\" value=\"0.1\"/><Orvo " },
    MalformedCase { "UnclosedRoot", "<Orvo><PARAM id=\"alpha\" value=\"0.1\"/>" },
    MalformedCase { "ProcessingInstructionInside", "<Orvo><PARAM id=\"alpha\" value=\"0.1\"/><?pi x?>text</Orvo>" },
    MalformedCase { "NestedTooDeep", "deep" },
    MalformedCase { "NotUtf8", "not utf-8" },
    MalformedCase { "GoneSinceListed", nullptr }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (PresetFiles, AValueThatIsNotAFiniteNumberKeepsTheCurrentOne)
{
    FolderFixture t;

    // "1e999" is too large for a double and "-1e40" fits a double but not a float, so both end up
    // infinite although they are written as numbers. A leading minus is spelt out in the file
    // name, so "-inf" is saved as "Value minus inf.veskpr".
    for (const auto* value : { "nan", "inf", "-inf", "1e999", "-1e40" })
        t.add (true, juce::String ("Value ") + (value[0] == '-' ? "minus " : "") + (value + (value[0] == '-' ? 1 : 0)) + ".veskpr",
               TemporaryPresetFolders::presetText ({ { "globalEnable", "0" }, { "alpha", value } }));

    t.start();

    for (const auto& entry : t.manager().getPresets())
    {
        if (entry.isBuiltIn)
            continue;

        // Set afresh for each preset, so that globalEnable really has to change to 0 and alpha has
        // a known value to keep.
        t.processor->parameter (0)->setValueNotifyingHost (1.0f);
        t.processor->parameter (1)->setValueNotifyingHost (0.3f);

        ASSERT_TRUE (t.manager().setCurrentPreset (entry.id, false)) << entry.name;
        EXPECT_FLOAT_EQ (t.processor->parameter (1)->getValue(), 0.3f) << entry.name;
        EXPECT_FLOAT_EQ (t.processor->parameter (0)->getValue(), 0.0f) << entry.name;   // the rest still loads
        // The value kept for alpha becomes part of the new baseline, so the skipped parameter
        // doesn't count as an edit.
        EXPECT_FALSE (t.manager().isPresetModified()) << entry.name;
    }
}

TEST (PresetFiles, TheModifiedMarkFollowsLoadEditSaveAndEditBack)
{
    FolderFixture t;
    t.add (true, "Loaded.veskpr", TemporaryPresetFolders::presetText ({ { "alpha", "0.2" } }));
    t.start();
    auto& alpha = *t.processor->parameter (1);
    // The file holds the value in the parameter's own units, while getValue() is normalised, so
    // the expected number has to be converted first.
    const auto loadedValue = alpha.convertTo0to1 (0.2f);

    ASSERT_TRUE (t.manager().setCurrentPreset (t.idOf ("User Presets", "Loaded"), false));
    EXPECT_FLOAT_EQ (alpha.getValue(), loadedValue);
    pumpMessagesFor (20);
    EXPECT_FALSE (t.manager().isPresetModified());   // the load itself marks nothing

    alpha.setValueNotifyingHost (0.7f);
    EXPECT_TRUE (t.manager().isPresetModified());

    // Saving moves the baseline to 0.7. From here on it is the earlier loaded value that counts as
    // a modification.
    ASSERT_TRUE (t.manager().savePresetFile ("Saved").wasOk());
    EXPECT_FALSE (t.manager().isPresetModified());

    alpha.setValueNotifyingHost (0.7f + 0.5e-5f);   // still what was saved
    EXPECT_FALSE (t.manager().isPresetModified());

    // Back to the value of the preset loaded before the save: no longer what "Saved" holds.
    alpha.setValueNotifyingHost (loadedValue);
    EXPECT_TRUE (t.manager().isPresetModified());

    // Loading what was saved gives it back, unmodified; "Default" gives the defaults.
    ASSERT_TRUE (t.manager().setCurrentPreset (t.idOf ("User Presets", "Saved"), false));
    EXPECT_FLOAT_EQ (alpha.getValue(), 0.7f);
    EXPECT_FALSE (t.manager().isPresetModified());
    t.processor->parameter (2)->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (t.manager().setCurrentPreset (1, false));
    EXPECT_FLOAT_EQ (alpha.getValue(), alpha.getDefaultValue());
    EXPECT_FLOAT_EQ (t.processor->parameter (2)->getValue(), 0.9f);   // not held by presets
    // The baseline is now that of "Default", so 0.7, which was unmodified under "Saved" a moment
    // ago, marks the preset.
    alpha.setValueNotifyingHost (0.7f);
    EXPECT_TRUE (t.manager().isPresetModified());
}
} // namespace
