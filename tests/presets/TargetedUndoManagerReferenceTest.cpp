/*
 * Exercises the link between an editor and the undo history it currently uses, which may be its
 * own or one shared by a group. setUndoManager() swaps the history and says whether the reference
 * owns it; an owned one is deleted on replacement or with the reference, a group's is not.
 * changeParameter() records an edit in the current history, and changes in that history reach the
 * reference's listeners through the message loop. Tests that count messages therefore pump the
 * loop first, so earlier announcements are not counted.
 */
#include "presets/InstanceGroupManager.h"
#include "presets/TargetedUndoManagerReference.h"
#include "support/MessageLoop.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace lumeno::test;

/** Counts the change messages that a reference sends. */
struct MessageCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

struct InitialisedProcessor : TestProcessor
{
    // The timer is stopped so that its callback cannot run while a test pumps messages.
    InitialisedProcessor() { init(); stopTimer(); }
};

TEST (TargetedUndoManagerReference, DeletesTheHistoriesItOwnsAndNoOther)
{
    struct TrackedHistory : TargetedUndoManager
    {
        explicit TrackedHistory (bool& flag) : deleted (flag) {}
        ~TrackedHistory() override { deleted = true; }
        // Refers to a flag declared outside the reference's scope, so it can still be read after
        // the history is gone.
        bool& deleted;
    };

    InitialisedProcessor processor;
    auto& groupHistory = InstanceGroupManager::getInstance()->getGroup (0)->undoManager;
    bool firstDeleted = false, secondDeleted = false;

    {
        TargetedUndoManagerReference reference (processor);
        EXPECT_EQ (reference.getUndoManager(), nullptr);

        auto* first = new TrackedHistory (firstDeleted);
        reference.setUndoManager (first, true);
        // Treating this as a replacement would delete the very history that stays in use.
        reference.setUndoManager (first, true);   // the same one again: kept
        EXPECT_FALSE (firstDeleted);

        reference.setUndoManager (&groupHistory, false);   // joining a group
        EXPECT_TRUE (firstDeleted);
        EXPECT_EQ (reference.getUndoManager(), &groupHistory);

        reference.setUndoManager (new TrackedHistory (secondDeleted), true);   // leaving it again
        EXPECT_FALSE (secondDeleted);
    }

    EXPECT_TRUE (secondDeleted);
    groupHistory.beginNewTransaction ("still usable");   // never deleted by a reference
}

TEST (TargetedUndoManagerReference, EditorsSharingAHistoryHearEachOthersEdits)
{
    InitialisedProcessor first, second;
    auto& groups = *InstanceGroupManager::getInstance();
    groups.joinGroup (&first, 1, false);
    groups.joinGroup (&second, 1, false);

    TargetedUndoManagerReference firstEditor (first), secondEditor (second);
    auto& shared = groups.getGroup (1)->undoManager;
    firstEditor.setUndoManager (&shared, false);
    secondEditor.setUndoManager (&shared, false);
    pumpMessagesFor (20);   // the announcements of the new histories

    MessageCounter firstHeard, secondHeard;
    firstEditor.addChangeListener (&firstHeard);
    secondEditor.addChangeListener (&secondHeard);

    firstEditor.changeParameter (first.parameter (1), 0.9f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return secondHeard.count > 0; }, 2000));
    EXPECT_TRUE (secondEditor.getUndoManager()->canUndo());

    const auto before = firstHeard.count;
    // Undone through the second editor although the edit came from the first; both processors must
    // return to 0.5.
    secondEditor.getUndoManager()->undo();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return firstHeard.count > before; }, 2000));
    EXPECT_FLOAT_EQ (second.parameter (1)->getValue(), 0.5f);   // linked: undone in both
    EXPECT_FLOAT_EQ (first.parameter (1)->getValue(), 0.5f);

    // Replaced: the switch is announced once; the old history is no longer heard.
    const auto atSwitch = firstHeard.count;
    // The first editor now owns a new history and stops listening to the shared one, so the redo
    // below must add nothing to its single message about the switch.
    firstEditor.setUndoManager (new TargetedUndoManager(), true);
    shared.redo();
    pumpMessagesFor (50);
    EXPECT_EQ (firstHeard.count, atSwitch + 1);
    EXPECT_GT (secondHeard.count, 0);

    // The counters are destroyed before the editors, which keep plain pointers to them, so they
    // are removed first.
    firstEditor.removeChangeListener (&firstHeard);
    secondEditor.removeChangeListener (&secondHeard);
}

TEST (TargetedUndoManagerReference, AnEditorStillShowingAGroupsHistorySeesItClearedWhenTheLastMemberLeaves)
{
    InitialisedProcessor processor;
    auto& groups = *InstanceGroupManager::getInstance();
    groups.joinGroup (&processor, 3, false);

    TargetedUndoManagerReference editor (processor);
    editor.setUndoManager (&groups.getGroup (3)->undoManager, false);
    editor.changeParameter (processor.parameter (2), 0.8f);
    // Moves the edit to the redo side, so canRedo() is true before the group is left and its later
    // false shows the clearing.
    editor.getUndoManager()->undo();
    ASSERT_TRUE (editor.getUndoManager()->canRedo());
    pumpMessagesFor (20);

    MessageCounter heard;
    editor.addChangeListener (&heard);
    // The editor keeps pointing at the group's history, so the history object has to outlive its
    // last member.
    groups.leaveGroup (&processor);   // e.g. a restored state without a group

    EXPECT_TRUE (pumpMessagesUntil ([&] { return heard.count > 0; }, 2000));
    EXPECT_FALSE (editor.getUndoManager()->canUndo());
    EXPECT_FALSE (editor.getUndoManager()->canRedo());
    editor.removeChangeListener (&heard);
}

//==============================================================================
struct ChangeCase
{
    const char* name;
    bool withHistory;
    bool withParameter;
    float newValue;
    bool recorded;
    float valueAfter;   // normalised value of "beta", which starts at 0.5
};

class ChangeInput : public ::testing::TestWithParam<ChangeCase> {};

TEST_P (ChangeInput, IsRecordedOnlyWhenItCanBeAppliedAndStaysInRange)
{
    const auto& c = GetParam();
    InitialisedProcessor processor;
    TargetedUndoManagerReference editor (processor);
    // The editor takes ownership, and this pointer stays valid because the editor lives to the end
    // of the test. Without a history a null is passed, also marked as owned.
    auto* history = c.withHistory ? new TargetedUndoManager() : nullptr;
    editor.setUndoManager (history, true);

    editor.changeParameter (c.withParameter ? processor.parameter (2) : nullptr, c.newValue);

    EXPECT_EQ (history != nullptr && history->canUndo(), c.recorded);
    EXPECT_FLOAT_EQ (processor.parameter (2)->getValue(), c.valueAfter);
}

// Finite values are clamped and recorded, so 1.5 becomes 1 and -0.5 becomes 0. Infinity is refused
// like a NaN and not clamped to 1. Without a history the parameter keeps 0.5, as an edit that
// cannot be recorded is not applied either.
INSTANTIATE_TEST_SUITE_P (Table, ChangeInput, ::testing::Values (
    ChangeCase { "InRange",          true,  true,  0.25f,                                     true,  0.25f },
    ChangeCase { "AboveOne",         true,  true,  1.5f,                                      true,  1.0f },
    ChangeCase { "BelowZero",        true,  true,  -0.5f,                                     true,  0.0f },
    ChangeCase { "NotANumber",       true,  true,  std::numeric_limits<float>::quiet_NaN(),   false, 0.5f },
    ChangeCase { "Infinite",         true,  true,  std::numeric_limits<float>::infinity(),    false, 0.5f },
    ChangeCase { "NoHistory",        false, true,  0.25f,                                     false, 0.5f },
    ChangeCase { "NoParameter",      true,  false, 0.25f,                                     false, 0.5f }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
