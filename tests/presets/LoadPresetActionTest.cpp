/*
 * Loads presets through undoable actions and checks the parameter values and the current preset's
 * marker after each load, undo and redo. Presets writes the files to temporary folders, creates
 * processors on them and offers load(), which wraps each action in its own transaction. Grouped
 * processors share the group's history, so one load reaches every member that knows the preset and
 * one undo returns each to its own earlier state. Some updates arrive through the message queue,
 * so tests pump messages before reading what depends on them.
 */
#include "presets/InstanceGroupManager.h"
#include "presets/LoadPresetAction.h"
#include "support/MessageLoop.h"
#include "support/PresetFolders.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;

constexpr int alpha = 1;   // in presets, linked in groups
constexpr int beta = 2;    // neither

/** A processor that loads presets, and restores them on undo, under a fade. */
class FadingProcessor : public TestProcessor
{
public:
    // Makes loading and restoring deferred: the values change only once the message queue runs,
    // which the last test relies on.
    bool shouldFadeOnPresetLoad() const override { return true; }
};

/** Preset folders with a user preset "Bright" (alpha 0.8) and a factory preset "Dark"
    (alpha 0.1), and processors made on them. */
struct Presets
{
    Presets()
    {
        // Bright also names beta, with a value no test sets, so a load that wrongly applied it
        // would be noticed. Both files are written before a processor exists, so each one lists
        // them from the start.
        folders.write (folders.userFolder().getChildFile ("Bright.veskpr"),
                       TemporaryPresetFolders::presetText ({ { "alpha", "0.8" }, { "beta", "0.99" } }));
        folders.write (folders.factoryFolder().getChildFile ("Vocals/Dark.veskpr"),
                       TemporaryPresetFolders::presetText ({ { "alpha", "0.1" } }));
    }

    ~Presets()
    {
        // leaveGroup() does nothing for a processor in no group, so the loop needs no check for
        // those added with the default -1.
        for (auto& p : processors)
            InstanceGroupManager::getInstance()->leaveGroup (p.get());

        processors.clear();
    }

    template <typename Processor = TestProcessor>
    TestProcessor& add (int group = -1)
    {
        auto& p = *processors.emplace_back (std::make_unique<Processor>());
        p.init();
        p.stopTimer();
        // Joins after init() and takes over the first member's linked values; -1 leaves the
        // processor without a group.
        InstanceGroupManager::getInstance()->joinGroup (&p, group, true);
        return p;
    }

    static PresetManager& manager (TestProcessor& p) { return *p.getPresetManager(); }
    // Ids belong to one processor's list and must not be used with another's. A preset the list
    // does not hold gives 0.
    static int idOf (TestProcessor& p, const char* group, const char* name) { return manager (p).findPreset (group, name).id; }
    static juce::String current (TestProcessor& p) { return manager (p).getPresetEntry (manager (p).getCurrentPresetId()).name; }

    std::vector<float> values (int index) const
    {
        std::vector<float> result;

        for (auto& p : processors)
            result.push_back (p->parameter (index)->getValue());

        return result;
    }

    // One entry for each processor in the order added: the preset name, with " *" appended when
    // modified, as in "Dark *".
    std::vector<std::string> markers() const
    {
        std::vector<std::string> result;

        for (auto& p : processors)
            result.push_back ((current (*p) + (manager (*p).isPresetModified() ? " *" : "")).toStdString());

        return result;
    }

    /** Loads the preset, as the preset browser does, from the processor's editor. */
    static bool load (juce::UndoManager& history, TestProcessor& p, int presetId)
    {
        // Without a new transaction two loads would share one undo step.
        history.beginNewTransaction ("Select preset " + manager (p).getPresetEntry (presetId).name);
        return history.perform (new LoadPresetAction (ActionTarget (&p), presetId));
    }

    // Declared before the processors so that the folders are destroyed after them.
    TemporaryPresetFolders folders;
    std::vector<std::unique_ptr<TestProcessor>> processors;
};

using V = std::vector<float>;
using M = std::vector<std::string>;

TEST (LoadPresetAction, LoadsInEveryGroupMemberAndUndoGivesEachItsOwnValuesBack)
{
    Presets t;
    auto& first = t.add (0);

    // Written between the first two instances: their lists give the same files other ids.
    t.folders.write (t.folders.userFolder().getChildFile ("Aaa.veskpr"), TemporaryPresetFolders::presetText ({}));
    // This instance lists Aaa as well, so Bright has another id here than in the first. The load
    // further down passes the second instance's id, which the other members cannot use as it
    // stands.
    auto& second = t.add (0);
    t.add (0);
    ASSERT_NE (t.idOf (first, "User Presets", "Bright"), t.idOf (second, "User Presets", "Bright"));

    auto& history = InstanceGroupManager::getInstance()->getGroup (0)->undoManager;
    ASSERT_TRUE (t.load (history, first, t.idOf (first, "Vocals", "Dark")));
    EXPECT_EQ (t.values (alpha), (V { 0.1f, 0.1f, 0.1f }));
    EXPECT_EQ (t.markers(), (M { "Dark", "Dark", "Dark" }));

    // Host automation moves each member on its own.
    for (int i = 0; i < 3; ++i)
    {
        // Alphas become 0.15, 0.25, 0.35 and betas 0.4, 0.5, 0.6. These changes bypass the history
        // and are not passed on to the group, so every member has its own state to get back.
        t.processors[(size_t) i]->parameter (alpha)->setValueNotifyingHost (0.15f + 0.1f * (float) i);
        t.processors[(size_t) i]->parameter (beta)->setValueNotifyingHost (0.4f + 0.1f * (float) i);
    }

    pumpMessagesFor (20);
    const auto ownAlphas = t.values (alpha);
    const auto ownBetas = t.values (beta);

    // From the second instance, by its own id: one step, in every member.
    ASSERT_TRUE (t.load (history, second, t.idOf (second, "User Presets", "Bright")));
    EXPECT_EQ (history.getNumActionsInCurrentTransaction(), 1);
    EXPECT_EQ (t.values (alpha), (V { 0.8f, 0.8f, 0.8f }));
    EXPECT_EQ (t.values (beta), ownBetas);   // not held by presets
    EXPECT_EQ (t.markers(), (M { "Bright", "Bright", "Bright" }));

    // Each member returns to its own alpha, not to that of the instance the preset was loaded
    // from.
    ASSERT_TRUE (history.undo());
    pumpMessagesFor (20);
    EXPECT_EQ (t.values (alpha), ownAlphas);
    EXPECT_EQ (t.values (beta), ownBetas);
    EXPECT_EQ (t.markers(), (M { "Dark *", "Dark *", "Dark *" }));

    // Goes back to before Dark was loaded. The automated values were never a step of their own, so
    // alpha jumps from 0.15, 0.25, 0.35 to the default 0.5 in all three.
    ASSERT_TRUE (history.undo());
    pumpMessagesFor (20);
    EXPECT_EQ (t.values (alpha), (V { 0.5f, 0.5f, 0.5f }));
    EXPECT_EQ (t.markers(), (M { "Default", "Default", "Default" }));

    ASSERT_TRUE (history.redo());
    ASSERT_TRUE (history.redo());
    pumpMessagesFor (20);
    EXPECT_EQ (t.values (alpha), (V { 0.8f, 0.8f, 0.8f }));
    EXPECT_EQ (t.markers(), (M { "Bright", "Bright", "Bright" }));
    EXPECT_EQ (t.values (beta), ownBetas);
}

TEST (LoadPresetAction, AMemberThatDoesNotKnowThePresetKeepsItsOwnButGetsItsSnapshotBack)
{
    Presets t;
    auto& saver = t.add (1);
    auto& other = t.add (1);
    auto& history = InstanceGroupManager::getInstance()->getGroup (1)->undoManager;

    // Saved in one instance: the other hears of it only from the watcher's next snapshot.
    saver.parameter (alpha)->setValueNotifyingHost (0.3f);
    // From here to the load no messages are pumped, and the id of 0 below confirms that the other
    // instance has not picked up the file.
    ASSERT_TRUE (saver.getPresetManager()->savePresetFile ("Fresh").wasOk());
    saver.parameter (alpha)->setValueNotifyingHost (0.6f);
    other.parameter (alpha)->setValueNotifyingHost (0.7f);
    ASSERT_EQ (t.idOf (other, "User Presets", "Fresh"), 0);

    // Succeeds although only the saver can load the preset: alpha becomes 0.3 there and stays 0.7
    // in the other.
    ASSERT_TRUE (t.load (history, saver, t.idOf (saver, "User Presets", "Fresh")));
    EXPECT_EQ (t.values (alpha), (V { 0.3f, 0.7f }));
    EXPECT_EQ (t.markers(), (M { "Fresh", "Default *" }));

    // Moved after the load, so the undo has something to restore here too: back to 0.7, the value
    // held when the preset was loaded.
    other.parameter (alpha)->setValueNotifyingHost (0.2f);
    ASSERT_TRUE (history.undo());
    pumpMessagesFor (20);
    EXPECT_EQ (t.values (alpha), (V { 0.6f, 0.7f }));
    EXPECT_EQ (t.markers(), (M { "Fresh *", "Default *" }));   // the previous marker, where it is known
}

TEST (LoadPresetAction, UndoInAnInstanceOutsideAGroupRestoresTheModifiedDefault)
{
    Presets t;
    auto& p = t.add();
    TargetedUndoManager history;
    p.parameter (alpha)->setValueNotifyingHost (0.35f);
    pumpMessagesFor (20);
    ASSERT_TRUE (t.manager (p).isPresetModified());

    ASSERT_TRUE (t.load (history, p, t.idOf (p, "User Presets", "Bright")));
    EXPECT_EQ (t.markers(), (M { "Bright" }));

    ASSERT_TRUE (history.undo());
    pumpMessagesFor (20);
    EXPECT_FLOAT_EQ (p.parameter (alpha)->getValue(), 0.35f);
    EXPECT_EQ (t.markers(), (M { "Default *" }));

    // Gone processor: the action reaches nothing and the history does not keep it.
    TargetedUndoManager other;
    other.beginNewTransaction();
    // The history owns the action and deletes it when perform() fails, so the pointer must not be
    // used afterwards.
    auto* orphan = new LoadPresetAction (ActionTarget (nullptr), 1);
    EXPECT_FALSE (other.perform (orphan));
    EXPECT_FALSE (other.canUndo());
}

TEST (LoadPresetAction, UnderAFadeTheMarkerMovesAtOnceAndTheValuesWhenTheQueueRuns)
{
    Presets t;
    auto& p = t.add<FadingProcessor>();
    p.parameter (alpha)->setValueNotifyingHost (0.35f);
    // Held by pointer so that it can be destroyed below while a restore is still waiting in the
    // queue.
    auto history = std::make_unique<TargetedUndoManager>();

    ASSERT_TRUE (t.load (*history, p, t.idOf (p, "User Presets", "Bright")));
    EXPECT_EQ (t.markers(), (M { "Bright" }));
    // Nothing has been pumped since the load, so alpha still has its old value although the marker
    // already says Bright.
    EXPECT_FLOAT_EQ (p.parameter (alpha)->getValue(), 0.35f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return p.parameter (alpha)->getValue() == 0.8f; }));
    pumpMessagesFor (20);
    // The values arriving late must not count as an edit by the user and mark the preset as
    // modified.
    EXPECT_FALSE (t.manager (p).isPresetModified());

    // The queued restore outlives the action that queued it.
    ASSERT_TRUE (history->undo());
    // Destroys the action along with its history, so the queued restore has to carry its own copy
    // of the values or share ownership of them.
    history.reset();
    EXPECT_EQ (t.markers(), (M { "Default *" }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return p.parameter (alpha)->getValue() == 0.35f; }));
}
} // namespace
