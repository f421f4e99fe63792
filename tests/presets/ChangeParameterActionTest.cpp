/*
 * Drives parameter changes through undo histories and checks which values and how many recorded
 * actions come out. Editors builds processors and their undo references; tests open a transaction
 * on a history, call change(), then compare values before and after undo and redo. Grouped editors
 * work on one shared history held by the InstanceGroupManager singleton, so a step made through
 * one can be undone through another. The later tests remove the editing instance, pass bad indices
 * and fill a history past its limit, performing actions directly where no editor is needed.
 */
#include "presets/ChangeParameterAction.h"
#include "presets/InstanceGroupManager.h"
#include "presets/TargetedUndoManagerReference.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;

constexpr int alpha = 1;   // linked in groups
constexpr int beta = 2;    // not linked

/** Processors, each with the undo reference its editor would hold. With `group` 0..3 they
    all join that group (taking the first one's linked values) and share its history;
    otherwise each reference owns a private history. */
struct Editors
{
    explicit Editors (int count, int group = -1)
    {
        auto& groups = *InstanceGroupManager::getInstance();

        for (int i = 0; i < count; ++i)
        {
            auto& p = *processors.emplace_back (std::make_unique<TestProcessor>());
            p.init();
            p.stopTimer();
            // Values must be set before joining, because joining overwrites the linked ones. With
            // three grouped processors alpha goes in as 0.1, 0.2, 0.3 and ends as 0.1 everywhere,
            // while beta keeps 0.1, 0.2, 0.3.
            p.parameter (alpha)->setValueNotifyingHost (0.1f + 0.1f * (float) i);
            p.parameter (beta)->setValueNotifyingHost (0.1f + 0.1f * (float) i);
            groups.joinGroup (&p, group, true);

            auto& reference = *references.emplace_back (std::make_unique<TargetedUndoManagerReference> (p));

            // The flag carries ownership: a group's history belongs to the group and must outlive
            // this reference, so it is passed as false. For group -1 getGroup() returns null and
            // the reference gets a history of its own.
            if (auto* shared = groups.getGroup (group))
                reference.setUndoManager (&shared->undoManager, false);
            else
                reference.setUndoManager (new TargetedUndoManager(), true);
        }
    }

    ~Editors() { references.clear(); }   // editors go before their processors

    float value (int processor, int index) const { return processors[(size_t) processor]->parameter (index)->getValue(); }

    std::vector<float> values (int index) const
    {
        std::vector<float> result;

        for (size_t i = 0; i < processors.size(); ++i)
            result.push_back (value ((int) i, index));

        return result;
    }

    // Opens no transaction itself, so successive calls land in the same undo step until the caller
    // begins a new one.
    void change (int editor, int index, float newValue)
    {
        auto& reference = *references[(size_t) editor];
        reference.changeParameter (processors[(size_t) editor]->parameter (index), newValue);
    }

    // For grouped editors each index yields the same object, so history (1) and history (2) differ
    // only in the route taken to it.
    TargetedUndoManager& history (int editor) const { return *references[(size_t) editor]->getUndoManager(); }

    std::vector<std::unique_ptr<TestProcessor>> processors;
    std::vector<std::unique_ptr<TargetedUndoManagerReference>> references;
};

TEST (ChangeParameterAction, ADragIsOneStepAndAChangeOutsideItJoinsIt)
{
    Editors editors (1);
    auto& history = editors.history (0);
    // Set directly on the parameter, bypassing the history: 0.2 becomes the starting point that
    // undo has to return to.
    editors.processors[0]->parameter (alpha)->setValueNotifyingHost (0.2f);

    history.beginNewTransaction ("Slider change Alpha");

    // Fifty changes of 0.01 each, from 0.2 up to 0.7. They merge into one action that keeps the
    // oldest "before" value and the newest "after" value.
    for (int step = 1; step <= 50; ++step)
        editors.change (0, alpha, 0.2f + 0.01f * (float) step);

    EXPECT_EQ (history.getNumActionsInCurrentTransaction(), 1);
    EXPECT_FLOAT_EQ (editors.value (0, alpha), 0.7f);

    // A value typed without a new transaction merges into the drag's last step.
    editors.change (0, alpha, 0.9f);
    EXPECT_EQ (history.getNumActionsInCurrentTransaction(), 1);
    EXPECT_EQ (history.getUndoDescriptions(), juce::StringArray ({ "Slider change Alpha" }));

    // One undo skips the 0.7 the drag ended on and goes straight to 0.2, since the typed 0.9
    // replaced it as the end of the same action.
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (editors.value (0, alpha), 0.2f);
    ASSERT_TRUE (history.redo());
    EXPECT_FLOAT_EQ (editors.value (0, alpha), 0.9f);
}

//==============================================================================
struct MergeCase
{
    const char* name;
    std::vector<std::pair<int, int>> changes;   // (editor, parameter index), in one transaction
    int expectedActions;
};

class Merging : public ::testing::TestWithParam<MergeCase> {};

TEST_P (Merging, MergesOnlyTheSameParameterOfTheSameTargetAndLosesNoEdit)
{
    const auto& c = GetParam();
    Editors editors (2, 0);   // two editors sharing group 0's history
    auto& history = editors.history (0);
    const auto alphaBefore = editors.values (alpha), betaBefore = editors.values (beta);

    history.beginNewTransaction ("Edits");
    float next = 0.5f;

    // Each change gets a new value, 0.55, then 0.6, then 0.65, all different from the starting 0.1
    // and 0.2, so a lost or wrongly merged edit shows up in the comparisons below.
    for (const auto& [editor, index] : c.changes)
        editors.change (editor, index, next += 0.05f);

    const auto alphaAfter = editors.values (alpha), betaAfter = editors.values (beta);
    EXPECT_EQ (history.getNumActionsInCurrentTransaction(), c.expectedActions);

    ASSERT_TRUE (history.undo());
    // Compared exactly, not approximately: undo has to put back the stored floats themselves.
    EXPECT_EQ (editors.values (alpha), alphaBefore);
    EXPECT_EQ (editors.values (beta), betaBefore);

    ASSERT_TRUE (history.redo());
    EXPECT_EQ (editors.values (alpha), alphaAfter);
    EXPECT_EQ (editors.values (beta), betaAfter);
}

// Only neighbouring actions merge. In the second case alpha goes to 0.55, beta to 0.6 and alpha to
// 0.65; beta in between keeps the two alpha edits apart, giving 3 actions. In the third, beta of
// editor 0 stays separate from the two edits of editor 1, giving 2. In the last, both edits write
// the whole group, yet they stay 2 because they were made from different members.
INSTANTIATE_TEST_SUITE_P (Table, Merging, ::testing::Values (
    MergeCase { "OneParameterRepeatedly",          { { 0, alpha }, { 0, alpha }, { 0, alpha } }, 1 },
    MergeCase { "AnotherParameterInBetween",       { { 0, alpha }, { 0, beta }, { 0, alpha } },  3 },
    MergeCase { "OwnParameterOfTwoInstances",      { { 0, beta }, { 1, beta }, { 1, beta } },    2 },
    MergeCase { "LinkedParameterFromTwoMembers",   { { 0, alpha }, { 1, alpha } },               2 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (ChangeParameterAction, ALinkedChangeReachesTheGroupAndUndoesFromAnyMembersEditor)
{
    Editors editors (3, 1);
    ASSERT_EQ (editors.values (alpha), std::vector<float> (3, 0.1f));   // taken over on joining

    editors.history (1).beginNewTransaction ("Slider change Alpha");
    editors.change (1, alpha, 0.8f);
    EXPECT_EQ (editors.values (alpha), std::vector<float> (3, 0.8f));

    ASSERT_TRUE (editors.history (2).undo());
    EXPECT_EQ (editors.values (alpha), std::vector<float> (3, 0.1f));

    ASSERT_TRUE (editors.history (0).redo());
    EXPECT_EQ (editors.values (alpha), std::vector<float> (3, 0.8f));
}

TEST (ChangeParameterAction, AnUnlinkedChangeInAGroupStaysWithTheInstanceThatMadeIt)
{
    Editors editors (3, 1);

    editors.history (1).beginNewTransaction ("Slider change Beta");
    editors.change (1, beta, 0.9f);
    // Only the second value moves, from 0.2 to 0.9. The undo below is called through editor 2 but
    // must restore editor 1's beta, so the action has to remember its own target.
    EXPECT_EQ (editors.values (beta), (std::vector<float> { 0.1f, 0.9f, 0.3f }));

    ASSERT_TRUE (editors.history (2).undo());
    EXPECT_EQ (editors.values (beta), (std::vector<float> { 0.1f, 0.2f, 0.3f }));
}

//==============================================================================
enum class Departure { leftTheGroup, movedToAnotherGroup, destroyed };

struct DepartureCase
{
    const char* name;
    Departure departure;
    bool undoSucceeds;
    // Alpha of processors 1 and 2 only; the departing processor 0 is checked separately, if it
    // still exists.
    std::vector<float> alphaOfTheOthersAfterUndo;
};

class AfterTheEditingInstanceWent : public ::testing::TestWithParam<DepartureCase> {};

TEST_P (AfterTheEditingInstanceWent, UndoReachesTheGroupOnlyWhileTheInstanceExists)
{
    const auto& c = GetParam();
    Editors editors (3, 2);
    auto& groups = *InstanceGroupManager::getInstance();
    // Stays valid and keeps its step throughout, because processors 1 and 2 remain in group 2. A
    // group's history is cleared when its last member leaves.
    auto& shared = groups.getGroup (2)->undoManager;

    shared.beginNewTransaction ("Slider change Alpha");
    editors.change (0, alpha, 0.7f);

    switch (c.departure)
    {
        case Departure::leftTheGroup:        groups.leaveGroup (editors.processors[0].get()); break;
        case Departure::movedToAnotherGroup: groups.joinGroup (editors.processors[0].get(), 1, true); break;
        case Departure::destroyed:
            // The reference goes first because it was built on the processor. Both slots stay in
            // their vectors as null, so values() must not be called after this.
            editors.references[0].reset();
            editors.processors[0].reset();
            break;
    }

    // The result is read from canRedo() below: a successful undo leaves a step to redo, a failed
    // one leaves nothing.
    shared.undo();
    EXPECT_EQ (shared.canRedo(), c.undoSucceeds);   // a failed step clears the history
    // Holds in all three cases, since the only transaction was either undone or dropped.
    EXPECT_FALSE (shared.canUndo());
    EXPECT_EQ ((std::vector<float> { editors.value (1, alpha), editors.value (2, alpha) }), c.alphaOfTheOthersAfterUndo);

    if (editors.processors[0] != nullptr)
    {
        EXPECT_FLOAT_EQ (editors.value (0, alpha), 0.7f);   // no longer a member: not reached
    }
}

INSTANTIATE_TEST_SUITE_P (Table, AfterTheEditingInstanceWent, ::testing::Values (
    DepartureCase { "LeftTheGroup",        Departure::leftTheGroup,        true,  { 0.1f, 0.1f } },
    DepartureCase { "MovedToAnotherGroup", Departure::movedToAnotherGroup, true,  { 0.1f, 0.1f } },
    DepartureCase { "Destroyed",           Departure::destroyed,           false, { 0.7f, 0.7f } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ChangeParameterAction, AnIndexOutsideTheParameterListSetsNothingAndIsNotRecorded)
{
    Editors editors (1);
    auto& history = editors.history (0);
    const auto count = editors.processors[0]->getParameters().size();

    // One below the first index, the first one past the end, and one far beyond it.
    for (auto index : { -1, count, 1000 })
    {
        // perform() takes ownership of the action and deletes it when it fails, so nothing is left
        // to free here.
        EXPECT_FALSE (history.perform (new ChangeParameterAction (ActionTarget (editors.processors[0].get()), index, 0.0f, 1.0f)));
        EXPECT_FALSE (history.canUndo()) << index;
    }
}

TEST (ChangeParameterAction, ALongSessionOfEditsLeavesABoundedHistory)
{
    // Edits that weighed nothing would never pass a history's limit, whatever their number.
    Editors editors (1);
    auto& processor = *editors.processors[0];
    // Oldest transactions are dropped only while more than 1000 units are stored and more than 200
    // transactions remain. Actions of one unit would leave about 1000 transactions, heavier ones
    // fewer, but not below 200.
    juce::UndoManager history (1000, 200);

    for (int i = 0; i < 5000; ++i)
    {
        // A new transaction for each edit keeps them from merging; otherwise all 5000 would
        // collapse into a single action and the limit would never be reached.
        history.beginNewTransaction ("edit");
        history.perform (new ChangeParameterAction (ActionTarget (&processor), alpha, 0.2f, (float) (i % 100) / 100.0f));
    }

    const auto kept = history.getUndoDescriptions().size();
    EXPECT_GE (kept, 200);
    EXPECT_LE (kept, 1001);
    EXPECT_TRUE (history.canUndo());
}
} // namespace
