#include "presets/PresetManager.h"
#include "support/MessageLoop.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace lumeno::test;

struct RecordingListener : PresetChangeListener
{
    void currentPresetChanged (const PresetEntry& entry) override { events.push_back ("current " + entry.name.toStdString()); }
    void presetModifiedChanged (bool modified) override { events.push_back (modified ? "modified" : "unmodified"); }

    std::vector<std::string> events;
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
} // namespace
