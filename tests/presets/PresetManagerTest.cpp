#include "presets/PresetManager.h"
#include "support/JucePrinters.h"
#include "support/MessageLoop.h"
#include "support/PresetFolders.h"
#include "support/TestProcessor.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace
{
using namespace lumeno::test;

struct RecordingListener : PresetChangeListener
{
    void currentPresetChanged (const PresetEntry& entry) override { events.push_back ("current " + entry.name.toStdString()); }
    void presetModifiedChanged (bool modified) override { events.push_back (modified ? "modified" : "unmodified"); }
    void presetListChanged() override { if (recordLists) events.push_back ("list"); }
    void quickLoadChanged() override { if (recordLists) events.push_back ("quick load"); }

    std::vector<std::string> events;
    bool recordLists = false;
};

/** An initialised processor ("alpha" saved in presets, "beta" not) and its manager. */
struct PresetFixture
{
    PresetFixture()
    {
        processor.init();
        processor.stopTimer();
        manager().addListener (&listener);
    }

    ~PresetFixture() { manager().removeListener (&listener); }

    PresetManager& manager() { return *processor.presetManager; }
    void set (int index, float normalised) { processor.parameter (index)->setValueNotifyingHost (normalised); }

    TestProcessor processor;
    RecordingListener listener;
};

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

    pumpMessagesFor (20);
    EXPECT_TRUE (f.listener.events.empty());
}

TEST (PresetManager, LookupsFindTheEntryOrGiveTheEmptyOne)
{
    PresetFixture f;
    auto& m = f.manager();

    EXPECT_EQ (m.getPresetEntry (1).name, "Default");
    EXPECT_EQ (m.findPreset ("", "default").id, 1);
    EXPECT_EQ (m.findPreset ("factory presets", "DEFAULT").id, 1);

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

    f.set (1, baseline + 0.5e-5f);   // within the tolerance
    f.set (2, 0.9f);                 // a parameter that presets don't hold
    EXPECT_FALSE (f.manager().isPresetModified());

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
    pumpMessagesFor (20);
    f.listener.events.clear();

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
    f.manager().setCurrentPresetWithoutChangingParameters (77, false);
    EXPECT_TRUE (f.manager().isPresetModified());
    EXPECT_EQ (f.manager().getCurrentPresetId(), 1);
}

TEST (PresetManager, NotificationsFromOtherThreadsArePostedAndDroppedWithTheManager)
{
    PresetFixture f;

    std::thread restore ([&] { f.manager().setCurrentPresetWithoutChangingParameters (1, true); });
    restore.join();
    EXPECT_TRUE (f.listener.events.empty());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return f.listener.events.size() == 2; }));
    EXPECT_EQ (f.listener.events, (std::vector<std::string> { "current Default", "modified" }));

    // Posted for a manager that is gone by the time the message thread runs: nothing.
    f.listener.events.clear();
    f.manager().setCurrentPresetWithoutChangingParameters (1, false);
    f.listener.events.clear();
    f.set (1, 0.95f);
    f.manager().removeListener (&f.listener);
    f.processor.presetManager.reset();
    pumpMessagesFor (30);
    EXPECT_TRUE (f.listener.events.empty());
    f.processor.presetManager = std::make_unique<PresetManager> (f.processor);
}

//==============================================================================
/** Preset folders in a temporary place, filled before the processor (and with it the
    manager) is made. */
struct FolderFixture
{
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

    void start()
    {
        processor = std::make_unique<TestProcessor>();
        processor->init();
        processor->stopTimer();
        manager().addListener (&listener);
    }

    PresetManager& manager() { return *processor->presetManager; }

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

    int idOf (const juce::String& group, const juce::String& name) { return manager().findPreset (group, name).id; }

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
    std::set<int> ids;

    for (const auto& e : presets)
        ids.insert (e.id);

    EXPECT_EQ (ids.size(), (size_t) presets.size());
    EXPECT_EQ (*std::next (ids.begin()), 1000);
    EXPECT_LT (t.idOf ("Drums", "Loud"), t.idOf ("Vocals", "a9"));

    const auto a9 = t.manager().findPreset ("Vocals", "A9");
    EXPECT_EQ (a9.author, "Someone");
    EXPECT_EQ (a9.tags, (juce::StringArray { "a9", "a10", "b" }));
    EXPECT_EQ (juce::File (a9.path), t.folders.factoryFolder().getChildFile ("Vocals/a9.veskpr"));
    EXPECT_FALSE (a9.isBuiltIn || a9.isUser);
}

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
    t.listener.recordLists = true;

    // Nothing on disk changed: nothing to tell.
    t.rescan();
    EXPECT_TRUE (t.listener.events.empty());

    // Added, renamed and re-written files and a new folder, as one snapshot: one message.
    const auto keepId = t.idOf ("User Presets", "Keep");
    const auto oldId = t.idOf ("User Presets", "Old Name");
    ASSERT_TRUE (old.moveFileTo (old.getSiblingFile ("New Name.veskpr")));
    t.folders.write (keep, TemporaryPresetFolders::presetText ({}, "Author"));
    t.add (false, "Strings/Warm.veskpr");
    t.rescan();

    EXPECT_EQ (t.listener.events, (std::vector<std::string> { "list" }));
    EXPECT_EQ (t.list(), (std::vector<std::string> { "Factory Presets | Default", "User Presets | Keep [u]",
                                                     "User Presets | New Name [u]", "Strings | Warm" }));
    EXPECT_EQ (t.idOf ("User Presets", "Keep"), keepId);   // re-read in place
    EXPECT_EQ (t.manager().findPreset ("", "Keep").author, "Author");
    EXPECT_GT (t.idOf ("User Presets", "New Name"), oldId);   // a new id, the old one never again
    EXPECT_EQ (t.manager().getPresetEntry (oldId).id, 0);
    EXPECT_TRUE (t.manager().getGroupNames().contains ("Strings"));

    // The current preset's file goes: "Default" becomes current, modified, parameters kept.
    t.processor->parameter (1)->setValueNotifyingHost (0.8f);
    t.manager().setCurrentPresetWithoutChangingParameters (keepId, false);
    pumpMessagesFor (20);
    t.listener.events.clear();
    ASSERT_TRUE (keep.deleteFile());
    t.folders.factoryFolder().getChildFile ("Strings").deleteRecursively();
    t.rescan();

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
    const auto favorites = t.add (true, "favorites.xml", "<Favorites><preset group=\"vocals\" name=\"BRIGHT\"/>"
                                                         "<Preset group=\"Factory Presets\" name=\"default\"/>"
                                                         "<Preset group=\"\" name=\"Mine\"/><Other/></Favorites>");
    t.start();
    t.listener.recordLists = true;

    EXPECT_EQ (t.list(), (std::vector<std::string> { "Factory Presets | Default [f]", "User Presets | Mine [u]",
                                                     "Vocals | Bright [f]" }));

    // A preset added later is not a favourite until the file itself changes again.
    t.add (true, "Later.veskpr");
    t.rescan();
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
    EXPECT_EQ (t.manager().getQuickLoadSlots(), (std::map<int, int> { { 0, one }, { 3, two }, { 7, bright } }));

    // The user's index replaces the factory one whole.
    const auto userIndex = t.add (true, "Quick Load/index.xml",
                                  "<Index><QuickLoad slot=\"1\" group=\"User Presets/Quick Load\" name=\"Mine\"/></Index>");
    t.listener.events.clear();
    t.rescan();
    EXPECT_EQ (t.manager().getQuickLoadSlots(), (std::map<int, int> { { 1, mine } }));
    EXPECT_EQ (t.listener.events, (std::vector<std::string> { "quick load" }));

    // A malformed index leaves the slots as they were.
    t.folders.write (userIndex, "<Index><QuickLoad slot=");
    t.listener.events.clear();
    t.rescan();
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
    t.manager().setCurrentPresetWithoutChangingParameters (id, false);
    t.listener.recordLists = true;
    t.listener.events.clear();

    ASSERT_TRUE (t.manager().deletePresetFile (id).wasOk());
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (PlatformFolders::getFreedesktopTrashFolder().getChildFile ("files/Doomed.veskpr").loadFileAsString(), "doomed");
    EXPECT_EQ (t.list(), (std::vector<std::string> { "Factory Presets | Default" }));
    EXPECT_EQ (t.listener.events, (std::vector<std::string> { "current Default", "modified", "list" }));

    // Nothing left to delete, or nothing that ever had a file.
    EXPECT_EQ (t.manager().deletePresetFile (id).getErrorMessage(), "Could not delete '' as it does not exist");
    EXPECT_EQ (t.manager().deletePresetFile (1).getErrorMessage(), "Could not delete '' as it does not exist");

    // A file removed behind the manager's back.
    const auto gone = t.add (true, "Gone.veskpr");
    t.rescan();
    ASSERT_TRUE (gone.deleteFile());
    EXPECT_EQ (t.manager().deletePresetFile (t.idOf ("User Presets", "Gone")).getErrorMessage(),
               "Could not delete '" + gone.getFullPathName() + "' as it does not exist");
}
TEST (PresetManager, HostileFilesAreListedWithoutHangingOrCrashing)
{
    FolderFixture t;
    juce::String deep;

    for (int i = 0; i < 50000; ++i)
        deep << "<a>";

    for (int i = 0; i < 50000; ++i)
        deep << "</a>";

    // JUCE's parser recurses per level (this depth overflows the stack), and loops forever
    // on a processing instruction followed by text.
    t.add (true, "Deep.veskpr", deep);
    t.add (true, "Instruction.veskpr", "<Orvo><METADATA author=\"Someone\"/><?pi x?>text</Orvo>");
    t.add (true, "Cut.veskpr", "<Orvo><METADATA author=\"Someone\"/><Orvo ");
    t.add (true, "favorites.xml", "<F><?pi?>text<Preset group=\"User Presets\" name=\"Deep\"/></F>");
    t.add (true, "Quick Load/index.xml", deep);

    {
        const Watchdog watchdog (std::chrono::seconds (30), "listing hostile preset files");
        t.start();
    }

    EXPECT_EQ (t.list(), (std::vector<std::string> { "Factory Presets | Default", "User Presets | Cut [u]",
                                                     "User Presets | Deep [u]", "User Presets | Instruction [u]" }));

    for (const auto& e : t.manager().getPresets())
        EXPECT_TRUE (e.author.isEmpty() || e.isBuiltIn) << e.name;

    EXPECT_TRUE (t.manager().getQuickLoadSlots().empty());
}
} // namespace
