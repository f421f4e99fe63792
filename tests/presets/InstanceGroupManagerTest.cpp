#include "presets/InstanceGroupManager.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
using namespace lumeno::test;

/** Three initialised processors with distinct values of "alpha" (linked) and "beta" (not). */
struct Instances
{
    Instances()
    {
        for (int i = 0; i < 3; ++i)
        {
            auto& p = *processors.add (new TestProcessor());
            p.init();
            p.stopTimer();
            p.parameter (1)->setValueNotifyingHost (0.1f * (float) (i + 1));
            p.parameter (2)->setValueNotifyingHost (0.1f * (float) (i + 1));
        }
    }

    TestProcessor& operator[] (int i) { return *processors[i]; }

    InstanceGroupManager& groups = *InstanceGroupManager::getInstance();
    juce::OwnedArray<TestProcessor> processors;
};

TEST (InstanceGroupManager, JoiningMovesAProcessorBetweenGroups)
{
    Instances instances;
    auto& groups = instances.groups;

    EXPECT_EQ (groups.getGroupIndex (&instances[0]), -1);
    EXPECT_EQ (groups.getGroupIndex (nullptr), -1);

    groups.joinGroup (&instances[0], 1, false);
    groups.joinGroup (&instances[1], 1, false);
    EXPECT_EQ (groups.getGroupIndex (&instances[0]), 1);
    EXPECT_EQ (groups.getGroup (1)->getProcessors(),
               (juce::Array<OrvoAudioProcessor*> { &instances[0], &instances[1] }));

    // Rejoining the same group puts the processor at the end.
    groups.joinGroup (&instances[0], 1, false);
    EXPECT_EQ (groups.getGroup (1)->getProcessors(),
               (juce::Array<OrvoAudioProcessor*> { &instances[1], &instances[0] }));

    groups.joinGroup (&instances[0], 3, false);
    EXPECT_EQ (groups.getGroupIndex (&instances[0]), 3);
    EXPECT_EQ (groups.getGroup (1)->getProcessors(), (juce::Array<OrvoAudioProcessor*> { &instances[1] }));

    groups.leaveGroup (&instances[0]);
    groups.leaveGroup (&instances[0]);   // in no group: nothing happens
    EXPECT_EQ (groups.getGroupIndex (&instances[0]), -1);
    EXPECT_TRUE (groups.getGroup (3)->members.isEmpty());
}

TEST (InstanceGroupManager, JoiningFromTheEditorTakesTheFirstMembersLinkedValues)
{
    Instances instances;
    auto& groups = instances.groups;
    auto alpha = [&] (int i) { return instances[i].parameter (1)->getValue(); };
    auto beta = [&] (int i) { return instances[i].parameter (2)->getValue(); };

    int copies = 0;
    OrvoAudioProcessor* copiedFrom = nullptr;

    for (auto* p : instances.processors)
        p->onCopyGroupStateFrom = [&] (OrvoAudioProcessor& other) { ++copies; copiedFrom = &other; };

    // The first member has nobody to copy from.
    groups.joinGroup (&instances[0], 2, true);
    EXPECT_EQ (copies, 0);
    EXPECT_FLOAT_EQ (alpha (0), 0.1f);

    groups.joinGroup (&instances[1], 2, true);
    EXPECT_EQ (copies, 1);
    EXPECT_EQ (copiedFrom, &instances[0]);
    EXPECT_FLOAT_EQ (alpha (1), 0.1f);   // linked: copied
    EXPECT_FLOAT_EQ (beta (1), 0.2f);    // not linked: kept
    EXPECT_FLOAT_EQ (alpha (0), 0.1f);   // the first member is untouched

    // A third takes the first member's values, not the second's.
    instances[1].parameter (1)->setValueNotifyingHost (0.9f);
    groups.joinGroup (&instances[2], 2, true);
    EXPECT_EQ (copiedFrom, &instances[0]);
    EXPECT_FLOAT_EQ (alpha (2), 0.1f);
    EXPECT_FLOAT_EQ (beta (2), 0.3f);
}

TEST (InstanceGroupManager, JoiningFromASavedStateKeepsTheProcessorsOwnValues)
{
    Instances instances;
    instances.groups.joinGroup (&instances[0], 0, false);
    instances.groups.joinGroup (&instances[1], 0, false);

    EXPECT_FLOAT_EQ (instances[1].parameter (1)->getValue(), 0.2f);
}

TEST (InstanceGroupManager, TheLastMemberLeavingClearsTheGroupsHistory)
{
    Instances instances;
    auto& groups = instances.groups;
    auto& history = groups.getGroup (0)->undoManager;

    struct Step : juce::UndoableAction
    {
        bool perform() override { return true; }
        bool undo() override { return true; }
    };

    groups.joinGroup (&instances[0], 0, false);
    groups.joinGroup (&instances[1], 0, false);
    history.perform (new Step());
    ASSERT_TRUE (history.canUndo());

    groups.leaveGroup (&instances[0]);
    EXPECT_TRUE (history.canUndo());

    groups.joinGroup (&instances[1], 1, false);
    EXPECT_FALSE (history.canUndo());
}

class OutOfRangeGroup : public ::testing::TestWithParam<int> {};

TEST_P (OutOfRangeGroup, NamesNoGroupAndLeavesTheCurrentOne)
{
    Instances instances;
    auto& groups = instances.groups;
    groups.joinGroup (&instances[0], 2, false);

    groups.joinGroup (&instances[0], GetParam(), true);

    EXPECT_EQ (groups.getGroupIndex (&instances[0]), -1);
    EXPECT_EQ (groups.getGroup (GetParam()), nullptr);

    for (int g = 0; g < InstanceGroupManager::numGroups; ++g)
        EXPECT_TRUE (groups.getGroup (g)->members.isEmpty()) << g;
}

INSTANTIATE_TEST_SUITE_P (Table, OutOfRangeGroup, ::testing::Values (-1, -2, 4, 99, INT_MIN, INT_MAX),
                          [] (const auto& info) { return info.param < 0 ? "Minus" + std::to_string (-(long long) info.param)
                                                                         : std::to_string (info.param); });

TEST (InstanceGroupManager, IsDeletedWhenTheLastInstanceGoesAndMadeAnewLater)
{
    {
        TestProcessor first, second;
        first.init();
        second.init();
        InstanceGroupManager::getInstance()->joinGroup (&first, 0, false);
        ASSERT_NE (InstanceGroupManager::getInstanceWithoutCreating(), nullptr);

        { TestProcessor third; }   // others still live
        EXPECT_NE (InstanceGroupManager::getInstanceWithoutCreating(), nullptr);
    }

    EXPECT_EQ (InstanceGroupManager::getInstanceWithoutCreating(), nullptr);

    TestProcessor later;
    EXPECT_EQ (InstanceGroupManager::getInstance()->getGroupIndex (&later), -1);
    EXPECT_TRUE (InstanceGroupManager::getInstance()->getGroup (0)->members.isEmpty());
}
} // namespace
