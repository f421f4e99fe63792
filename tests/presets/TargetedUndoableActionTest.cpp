/*
 * Checks which processors an undoable action reaches when it is performed and undone, given that
 * the target may have been destroyed or regrouped since the action was created. A recording action
 * notes each processor handed to it, and a table of cases states the group setup, the change made
 * in between, and the expected processors and result. The order matters: groups are joined first,
 * then the action captures its target, then the change happens, and only then do perform and undo
 * run. A separate test covers the target on its own, including one built from a null processor.
 */
#include "presets/InstanceGroupManager.h"
#include "presets/TargetedUndoableAction.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
using namespace lumeno::test;

/** Records which processors it was applied to; fails on the processors it is told to. */
class RecordingAction : public TargetedUndoableAction
{
public:
    // The failing processors are held as addresses and only compared, so an entry may outlive its
    // processor.
    RecordingAction (const ActionTarget& t, bool groupWide, std::set<const PluginInstance*> failOn)
        : TargetedUndoableAction (t), reachesGroup (groupWide), failing (std::move (failOn))
    {
    }

    using TargetedUndoableAction::perform;
    using TargetedUndoableAction::undo;

    // The processor is recorded before the result is decided, so one that fails still counts as
    // reached.
    bool perform (PluginInstance* p) override { performed.add (p); return failing.count (p) == 0; }
    bool undo (PluginInstance* p) override    { undone.add (p); return failing.count (p) == 0; }
    bool appliesToInstanceGroup() override        { return reachesGroup; }

    juce::Array<PluginInstance*> performed, undone;

private:
    const bool reachesGroup;
    const std::set<const PluginInstance*> failing;
};

// What happens between creating the action and performing it.
enum class Afterwards { nothing, targetDestroyed, targetLeft, targetMovedToGroup1, newcomerJoined, groupEmptied };

struct ReachCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    bool groupWide;
    bool targetInGroup2;            // else in no group; processors 1 and 2 are always in group 2
    Afterwards afterwards;
    std::vector<int> failOn;        // processor indices whose step fails
    std::vector<int> reached;       // processor indices, in order
    // Expected of both perform and undo.
    bool succeeds;
};

class ActionReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P (ActionReach, ReachesTheProcessorsOfItsTargetAsTheyAreNow)
{
    const auto& c = GetParam();
    auto& groups = *InstanceGroupManager::getInstance();

    // 0 is the target, 1 and 2 form group 2 with it (or without it), 3 may join later.
    std::vector<std::unique_ptr<TestProcessor>> processors;

    for (int i = 0; i < 4; ++i)
    {
        processors.push_back (std::make_unique<TestProcessor>());
        processors.back()->init();
    }

    // Copies the raw addresses while all four processors exist, so that indices still resolve
    // after processor 0 is destroyed. An unknown pointer gives 4, which no case expects.
    auto indexOf = [raw = std::vector<PluginInstance*> { processors[0].get(), processors[1].get(),
                                                             processors[2].get(), processors[3].get() }] (PluginInstance* p)
    {
        return (int) (std::find (raw.begin(), raw.end(), p) - raw.begin());
    };

    // Joins before 1 and 2 because the expected order 0, 1, 2 follows the order of joining.
    if (c.targetInGroup2)
        groups.joinGroup (processors[0].get(), 2, false);

    groups.joinGroup (processors[1].get(), 2, false);
    groups.joinGroup (processors[2].get(), 2, false);

    std::set<const PluginInstance*> failOn;

    for (auto i : c.failOn)
        failOn.insert (processors[(size_t) i].get());

    // Must be created before the change below: the target takes its group index here, 2 or -1 for
    // no group.
    RecordingAction action (ActionTarget (processors[0].get()), c.groupWide, failOn);
    EXPECT_EQ (action.target.groupIndex, c.targetInGroup2 ? 2 : -1);

    switch (c.afterwards)
    {
        case Afterwards::nothing:             break;
        case Afterwards::targetDestroyed:     processors[0].reset(); break;
        case Afterwards::targetLeft:          groups.leaveGroup (processors[0].get()); break;
        case Afterwards::targetMovedToGroup1: groups.joinGroup (processors[0].get(), 1, false); break;
        case Afterwards::newcomerJoined:      groups.joinGroup (processors[3].get(), 2, false); break;
        // Processor 3 is asked to leave as well, though it never joined a group.
        case Afterwards::groupEmptied:
            for (auto& p : processors)
                groups.leaveGroup (p.get());
            break;
    }

    // Nothing changes between the two calls, so undo must reach the same processors with the same
    // result.
    EXPECT_EQ (action.perform(), c.succeeds);
    EXPECT_EQ (action.undo(), c.succeeds);

    std::vector<int> performed, undone;

    for (auto* p : action.performed) performed.push_back (indexOf (p));
    for (auto* p : action.undone)    undone.push_back (indexOf (p));

    EXPECT_EQ (performed, c.reached);
    EXPECT_EQ (undone, c.reached);
}

// A group-wide action succeeds if at least one member does: with processor 1 failing, all of 0, 1
// and 2 are still reached and the result is true. It is false when all three fail or when nobody
// is left to reach.
INSTANTIATE_TEST_SUITE_P (Table, ActionReach, ::testing::Values (
    ReachCase { "OwnProcessorInNoGroup",              false, false, Afterwards::nothing,             {},        { 0 },          true },
    ReachCase { "OwnProcessorAlsoInAGroup",           false, true,  Afterwards::nothing,             {},        { 0 },          true },
    ReachCase { "OwnProcessorDestroyed",              false, true,  Afterwards::targetDestroyed,     {},        {},             false },
    ReachCase { "OwnProcessorFails",                  false, false, Afterwards::nothing,             { 0 },     { 0 },          false },
    ReachCase { "GroupWideInNoGroup",                 true,  false, Afterwards::nothing,             {},        { 0 },          true },
    ReachCase { "GroupWideInNoGroupDestroyed",        true,  false, Afterwards::targetDestroyed,     {},        {},             false },
    ReachCase { "GroupWideInMemberOrder",             true,  true,  Afterwards::nothing,             {},        { 0, 1, 2 },    true },
    ReachCase { "GroupWidePastAFailingMember",        true,  true,  Afterwards::nothing,             { 1 },     { 0, 1, 2 },    true },
    ReachCase { "GroupWideAllFail",                   true,  true,  Afterwards::nothing,             { 0, 1, 2 }, { 0, 1, 2 },  false },
    ReachCase { "GroupWideTargetDestroyed",           true,  true,  Afterwards::targetDestroyed,     {},        { 1, 2 },       true },
    ReachCase { "GroupWideTargetLeft",                true,  true,  Afterwards::targetLeft,          {},        { 1, 2 },       true },
    ReachCase { "GroupWideTargetMovedToAnotherGroup", true,  true,  Afterwards::targetMovedToGroup1, {},        { 1, 2 },       true },
    ReachCase { "GroupWideWithALaterNewcomer",        true,  true,  Afterwards::newcomerJoined,      {},        { 0, 1, 2, 3 }, true },
    ReachCase { "GroupWideGroupEmptied",              true,  true,  Afterwards::groupEmptied,        {},        {},             false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (ActionTarget, IsCreatedOnFirstNeedAndANullProcessorReachesNothing)
{
    TestProcessor processor;
    processor.init();
    // Holds only while nothing earlier in the process has left a manager alive; initialising a
    // processor must not create one either.
    ASSERT_EQ (InstanceGroupManager::getInstanceWithoutCreating(), nullptr);

    const ActionTarget target (&processor);
    EXPECT_NE (InstanceGroupManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (target.getProcessors(), juce::Array<PluginInstance*> { &processor });

    const ActionTarget none (nullptr);
    EXPECT_EQ (none.groupIndex, -1);
    EXPECT_TRUE (none.getProcessors().isEmpty());
    // A target without a processor does not even match itself.
    EXPECT_FALSE (none.isSameTargetAs (none));
}
} // namespace
