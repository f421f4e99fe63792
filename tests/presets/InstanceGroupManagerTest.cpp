#include "presets/InstanceGroupManager.h"
#include "processor/LumenoAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/ProcessorRig.h"
#include "support/TestProcessor.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <climits>
#include <future>
#include <set>
#include <thread>

namespace
{
using namespace lumeno::test;
using Processors = juce::Array<PluginInstance*>;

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

/** Counts the group memberships of a processor over all four groups. */
int countMemberships (InstanceGroupManager& groups, const PluginInstance* processor)
{
    int count = 0;

    for (int g = 0; g < InstanceGroupManager::numGroups; ++g)
        for (auto* p : groups.getGroup (g)->getProcessors())
            count += p == processor ? 1 : 0;

    return count;
}

TEST (InstanceGroupManager, JoiningMovesAProcessorBetweenGroups)
{
    Instances instances;
    auto& groups = instances.groups;

    EXPECT_EQ (groups.getGroupIndex (&instances[0]), -1);
    EXPECT_EQ (groups.getGroupIndex (nullptr), -1);

    groups.joinGroup (&instances[0], 1, false);
    groups.joinGroup (&instances[1], 1, false);
    EXPECT_EQ (groups.getGroupIndex (&instances[0]), 1);
    EXPECT_EQ (groups.getGroup (1)->getProcessors(), (Processors { &instances[0], &instances[1] }));

    // Rejoining the same group puts the processor at the end.
    groups.joinGroup (&instances[0], 1, false);
    EXPECT_EQ (groups.getGroup (1)->getProcessors(), (Processors { &instances[1], &instances[0] }));

    groups.joinGroup (&instances[0], 3, false);
    EXPECT_EQ (groups.getGroupIndex (&instances[0]), 3);
    EXPECT_EQ (groups.getGroup (1)->getProcessors(), (Processors { &instances[1] }));

    groups.leaveGroup (&instances[0]);
    groups.leaveGroup (&instances[0]);   // in no group: nothing happens
    groups.leaveGroup (nullptr);
    EXPECT_EQ (groups.getGroupIndex (&instances[0]), -1);
    EXPECT_TRUE (groups.getGroup (3)->members.isEmpty());
}

TEST (InstanceGroupManager, JoiningFromTheEditorTakesTheFirstMembersStateAndLinkedValues)
{
    Instances instances;
    auto& groups = instances.groups;
    auto alpha = [&] (int i) { return instances[i].parameter (1)->getValue(); };
    auto beta = [&] (int i) { return instances[i].parameter (2)->getValue(); };

    std::vector<std::pair<PluginInstance*, PluginInstance*>> copies;   // (to, from)

    for (auto* p : instances.processors)
        p->onCopyGroupStateFrom = [&copies, p] (PluginInstance& other) { copies.emplace_back (p, &other); };

    // The first member has nobody to copy from.
    groups.joinGroup (&instances[0], 2, true);
    EXPECT_TRUE (copies.empty());
    EXPECT_FLOAT_EQ (alpha (0), 0.1f);

    // The newcomer's own listeners hear the linked values it takes over.
    struct Heard : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float value) override { values.emplace_back (index, value); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<std::pair<int, float>> values;
    } heard;
    instances[1].parameter (1)->addListener (&heard);

    groups.joinGroup (&instances[1], 2, true);
    instances[1].parameter (1)->removeListener (&heard);

    ASSERT_EQ (copies.size(), 1u);
    EXPECT_EQ (copies[0].first, &instances[1]);
    EXPECT_EQ (copies[0].second, &instances[0]);
    EXPECT_FLOAT_EQ (alpha (1), 0.1f);   // linked: taken over
    EXPECT_FLOAT_EQ (beta (1), 0.2f);    // not linked: kept
    EXPECT_FLOAT_EQ (alpha (0), 0.1f);   // the first member is untouched
    EXPECT_FLOAT_EQ (beta (0), 0.1f);
    ASSERT_EQ (heard.values.size(), 1u);
    EXPECT_FLOAT_EQ (heard.values[0].second, 0.1f);

    // A third takes the first member's values, not the second's.
    instances[1].parameter (1)->setValueNotifyingHost (0.9f);
    groups.joinGroup (&instances[2], 2, true);
    ASSERT_EQ (copies.size(), 2u);
    EXPECT_EQ (copies[1].second, &instances[0]);
    EXPECT_FLOAT_EQ (alpha (2), 0.1f);
    EXPECT_FLOAT_EQ (beta (2), 0.3f);
    EXPECT_FLOAT_EQ (alpha (1), 0.9f);

    // Rejoining its own group with others present: to the end, taking their state again.
    instances[0].parameter (1)->setValueNotifyingHost (0.6f);
    groups.joinGroup (&instances[0], 2, true);
    EXPECT_EQ (groups.getGroup (2)->getProcessors(), (Processors { &instances[1], &instances[2], &instances[0] }));
    EXPECT_EQ (copies.back().second, &instances[1]);
    EXPECT_FLOAT_EQ (alpha (0), 0.9f);
}

TEST (InstanceGroupManager, RejoiningFromASavedStateKeepsTheProcessorsOwnStateAndValues)
{
    Instances instances;
    int copies = 0;

    for (auto* p : instances.processors)
        p->onCopyGroupStateFrom = [&copies] (PluginInstance&) { ++copies; };

    instances.groups.joinGroup (&instances[0], 0, false);
    instances.groups.joinGroup (&instances[1], 0, false);

    EXPECT_EQ (copies, 0);
    EXPECT_FLOAT_EQ (instances[1].parameter (1)->getValue(), 0.2f);
    EXPECT_EQ (instances.groups.getGroup (0)->getProcessors(), (Processors { &instances[0], &instances[1] }));
}

TEST (InstanceGroupManager, TheProductsLinkedParametersAreTakenOverAndTheOthersKept)
{
    LumenoAudioProcessor first, joiner;
    first.init();
    joiner.init();

    // The first member moves every parameter away from its default; the joiner keeps its own.
    const auto& firstParameters = first.getParameters();
    const auto& joinerParameters = joiner.getParameters();
    ASSERT_EQ (firstParameters.size(), joinerParameters.size());

    std::vector<float> own;

    for (int i = 0; i < firstParameters.size(); ++i)
    {
        firstParameters[i]->setValueNotifyingHost (firstParameters[i]->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
        own.push_back (joinerParameters[i]->getValue());
        ASSERT_NE (firstParameters[i]->getValue(), own.back()) << i;
    }

    auto& groups = *InstanceGroupManager::getInstance();
    groups.joinGroup (&first, 3, true);
    groups.joinGroup (&joiner, 3, true);

    // The scale travels apart from the linked parameters: the joiner takes it over whole.
    std::set<juce::AudioProcessorParameter*> scaleParameters { joiner.getHostParameters().paramScaleRoot, joiner.getHostParameters().paramScaleType };
    scaleParameters.insert (joiner.getHostParameters().paramNoteEnable.begin(), joiner.getHostParameters().paramNoteEnable.end());
    EXPECT_EQ (joiner.getScale(), first.getScale());

    for (int i = 0; i < joinerParameters.size(); ++i)
    {
        const auto linked = i == 0 || (i >= 2 && i <= 12);   // power, modules, macros, shifts, mode, reference
        const auto followsFirst = linked || scaleParameters.count (joinerParameters[i]) != 0;
        EXPECT_EQ (joiner.isParameterLinkedInGroup (i), linked) << i;
        EXPECT_FLOAT_EQ (joinerParameters[i]->getValue(), followsFirst ? firstParameters[i]->getValue() : own[(size_t) i]) << i;
    }

    groups.leaveGroup (&joiner);
    groups.leaveGroup (&first);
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

    groups.joinGroup (&instances[1], 1, false);   // moving away empties group 0
    EXPECT_FALSE (history.canUndo());

    // Alone in a group, rejoining it clears its history as well.
    auto& other = groups.getGroup (1)->undoManager;
    other.perform (new Step());
    groups.joinGroup (&instances[1], 1, true);
    EXPECT_FALSE (other.canUndo());
    EXPECT_EQ (groups.getGroupIndex (&instances[1]), 1);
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
    later.init();
    EXPECT_EQ (InstanceGroupManager::getInstanceWithoutCreating(), nullptr);   // created on first need only
    EXPECT_EQ (InstanceGroupManager::getInstance()->getGroupIndex (&later), -1);
    EXPECT_TRUE (InstanceGroupManager::getInstance()->getGroup (0)->members.isEmpty());
}

//==============================================================================
TEST (InstanceGroupManagerThreads, ANewcomerTakingOverStateDoesNotHoldUpOtherInstancesLeaving)
{
    // A newcomer's reactions to the state it takes over run on the joining thread and may
    // wait for other threads (they take the newcomer's state lock, which its audio thread
    // holds for a block). Meanwhile another member, destroyed on another thread, must be
    // able to leave the group: it does so holding its own state lock.
    Instances instances;
    auto& groups = instances.groups;
    auto departing = std::make_unique<TestProcessor>();
    departing->init();

    groups.joinGroup (&instances[0], 1, false);
    groups.joinGroup (departing.get(), 1, false);

    std::vector<std::future<void>> removals;
    std::vector<bool> leftMeanwhile;

    auto destroyDepartingMeanwhile = [&]
    {
        if (departing == nullptr)
            return;

        removals.push_back (std::async (std::launch::async, [&] { departing.reset(); }));
        leftMeanwhile.push_back (removals.back().wait_for (std::chrono::seconds (10)) == std::future_status::ready);
    };

    instances[1].onCopyGroupStateFrom = [&] (PluginInstance&) { destroyDepartingMeanwhile(); };

    // Joined as a host restoring state does, on its own thread: a teardown off the message
    // thread parks the message thread for a moment, so that one keeps running meanwhile.
    std::atomic<bool> joined { false };
    std::thread joining ([&] { groups.joinGroup (&instances[1], 1, true); joined = true; });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return joined.load(); }, 60000));
    joining.join();

    removals.clear();
    EXPECT_EQ (leftMeanwhile, std::vector<bool> { true });
    EXPECT_EQ (groups.getGroup (1)->getProcessors(), (Processors { &instances[0], &instances[1] }));
    EXPECT_FLOAT_EQ (instances[1].parameter (1)->getValue(), 0.1f);
}

/** Takes the processor's state lock when its linked parameter changes or group state is
    copied into it, as the product's reactions do on their way to the nodes. */
struct StateLockingReactions : juce::AudioProcessorParameter::Listener
{
    explicit StateLockingReactions (TestProcessor& p) : processor (p)
    {
        processor.parameter (1)->addListener (this);
        processor.onCopyGroupStateFrom = [this] (PluginInstance&) { touchState(); };
    }

    ~StateLockingReactions() override
    {
        processor.parameter (1)->removeListener (this);
        processor.onCopyGroupStateFrom = nullptr;
    }

    void parameterValueChanged (int, float) override { touchState(); }
    void parameterGestureChanged (int, bool) override {}

    void touchState()
    {
        const juce::ScopedLock sl (processor.getStateLock());
        ++reactions;
    }

    TestProcessor& processor;
    std::atomic<int> reactions { 0 };
};

TEST (InstanceGroupManagerThreads, TwoInstancesJoinAndLeaveWhileAudioRuns)
{
    const Watchdog watchdog (std::chrono::seconds (120), "joining and leaving against audio");
    auto& groups = *InstanceGroupManager::getInstance();

    std::vector<std::unique_ptr<ProcessorRig>> rigs;
    std::vector<std::unique_ptr<StateLockingReactions>> reactions;

    for (int i = 0; i < 3; ++i)
    {
        rigs.push_back (std::make_unique<ProcessorRig>());
        rigs.back()->prepare (48000.0, 64);
        reactions.push_back (std::make_unique<StateLockingReactions> (*rigs.back()->processor));
    }

    auto* moverA = rigs[0]->processor.get();
    auto* moverB = rigs[1]->processor.get();
    auto* resident = rigs[2]->processor.get();
    groups.joinGroup (resident, 1, false);   // someone to take state from

    std::atomic<bool> stop { false };
    std::vector<std::atomic<int>> blocks (rigs.size());
    std::vector<std::thread> audio;

    for (size_t i = 0; i < rigs.size(); ++i)
        audio.emplace_back ([&stop, &blocks, i, rig = rigs[i].get()]
        {
            while (! stop)
            {
                rig->process (0.25f);
                ++blocks[i];
            }
        });

    // On a loaded machine the audio threads may not have started before the movers finish.
    auto everyRigHasRun = [&blocks]
    {
        return std::all_of (blocks.begin(), blocks.end(), [] (const auto& count) { return count.load() > 0; });
    };

    while (! everyRigHasRun())
        std::this_thread::yield();

    auto moveAround = [&groups] (TestProcessor* p, int offset)
    {
        for (int i = 0; i < 1500; ++i)
        {
            groups.joinGroup (p, (i + offset) % InstanceGroupManager::numGroups, (i / 4) % 2 == 0);

            if (i % 3 == 0)
                groups.leaveGroup (p);
        }
    };

    std::thread first (moveAround, moverA, 0);
    std::thread second (moveAround, moverB, 1);
    first.join();
    second.join();

    stop = true;

    for (auto& t : audio)
        t.join();

    for (size_t i = 0; i < rigs.size(); ++i)
        EXPECT_GT (blocks[i].load(), 0) << i;

    EXPECT_GT (reactions[0]->reactions.load(), 0);
    EXPECT_GT (reactions[1]->reactions.load(), 0);

    for (auto* p : { moverA, moverB, resident })
        EXPECT_EQ (countMemberships (groups, p), groups.getGroupIndex (p) == -1 ? 0 : 1);

    EXPECT_EQ (groups.getGroupIndex (resident), 1);

    // Both movers removed on their own threads, each leaving its group under its state lock.
    reactions.clear();
    // Teardown off the message thread parks it for a moment: keep it running meanwhile.
    std::atomic<int> removed { 0 };
    std::thread removeA ([&] { rigs[0].reset(); ++removed; });
    std::thread removeB ([&] { rigs[1].reset(); ++removed; });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return removed == 2; }, 60000));
    removeA.join();
    removeB.join();

    EXPECT_EQ (groups.getGroup (1)->getProcessors(), (Processors { resident }));
}

TEST (InstanceGroupManagerThreads, OneInstanceMovedFromTwoThreadsEndsInOneGroup)
{
    // A host restoring state on its own thread while the user presses a group button.
    const Watchdog watchdog (std::chrono::seconds (120), "moving one instance from two threads");
    Instances instances;
    auto& groups = instances.groups;
    auto* moved = &instances[0];
    groups.joinGroup (&instances[1], 0, false);

    for (int round = 0; round < 300; ++round)
    {
        auto move = [&groups, moved, round] (int offset)
        {
            for (int i = 0; i < 8; ++i)
                groups.joinGroup (moved, (round + i + offset) % InstanceGroupManager::numGroups, (i & 1) != 0);
        };

        std::thread a (move, 0);
        std::thread b (move, 2);
        a.join();
        b.join();

        ASSERT_EQ (countMemberships (groups, moved), 1) << "round " << round;
    }
}
} // namespace
