/*
 * Checks when a ParameterFollower tells its owner of a change. Changes from another thread are
 * only marked, and a tick of the shared poller tells each marked parameter once; changes on the
 * message thread are told at once or at the tick, as the constructor asks. Stopping drops the
 * marks, and following anew starts clean.
 */
#include "support/ControlTestProcessor.h"
#include "ui/ParameterFollower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
using namespace lumeno::test;
using P = lumeno::test::ControlTestProcessor;
using Changes = ParameterFollower::MessageThreadChanges;

/** A follower of some of the rig's parameters and what it has told, in order. */
struct Follower
{
    // The callback captures this, so a Follower must stay where it was made.
    explicit Follower (Changes changes = Changes::toldAtOnce)
        : follower ([this] (int index) { told.push_back (index); }, changes)
    {
    }

    /** One tick of the shared poller. */
    void tick() { poller->poll(); }

    // Declared before the follower, so it is still there while the follower is being destroyed.
    std::vector<int> told;
    ParameterFollower follower;
    juce::SharedResourcePointer<ParameterRefreshPoller> poller;
};

TEST (ParameterFollower, ChangesOnAnotherThreadAreToldOnTheMessageThreadOncePerParameterAndTick)
{
    ControlRig rig;
    Follower f;
    f.follower.follow ({ rig.parameter (P::alpha), rig.parameter (P::pitch) });

    // Joined at once: all 3000 changes are over before the first check.
    std::thread ([&]
    {
        for (int i = 0; i < 1000; ++i)
            for (auto index : { P::alpha, P::pitch, P::beta })
                rig.hostSets (index, (float) (i % 10) / 10.0f);
    }).join();

    EXPECT_TRUE (f.told.empty()) << "the changing thread reached the owner";

    f.tick();
    // Sorted because the order within one tick is not under test.
    std::sort (f.told.begin(), f.told.end());
    EXPECT_EQ (f.told, (std::vector<int> { P::alpha, P::pitch })) << "beta is not followed";

    f.told.clear();
    // The first tick used up the marks, so this one has nothing to tell.
    f.tick();
    EXPECT_TRUE (f.told.empty());
}

TEST (ParameterFollower, AChangeOnTheMessageThreadIsToldAtOnceOrAtTheNextTickAsAsked)
{
    for (const auto changes : { Changes::toldAtOnce, Changes::toldAtNextTick })
    {
        const auto atOnce = changes == Changes::toldAtOnce;
        SCOPED_TRACE (atOnce ? "at once" : "at the next tick");

        ControlRig rig;
        Follower f (changes);
        f.follower.follow ({ rig.parameter (P::mode) });

        rig.hostSets (P::mode, 0.5f);
        EXPECT_EQ (f.told, atOnce ? std::vector<int> { P::mode } : std::vector<int> {});

        f.tick();
        // If telling at once left the mark standing, the tick would add a second entry.
        EXPECT_EQ (f.told, std::vector<int> { P::mode }) << "told once in either case";
    }
}

TEST (ParameterFollower, NothingIsToldAfterStopNotEvenAChangeMarkedBeforeIt)
{
    ControlRig rig;
    Follower f;
    f.follower.follow ({ rig.parameter (P::alpha) });

    // Leaves alpha marked, and stop() must drop that mark too.
    rig.hostSetsOnAnotherThread (P::alpha, 0.3f);
    f.follower.stop();
    EXPECT_FALSE (f.follower.isFollowing());

    rig.hostSets (P::alpha, 0.4f);
    rig.hostSetsOnAnotherThread (P::alpha, 0.5f);
    f.tick();
    EXPECT_TRUE (f.told.empty());

    // Following anew starts from nothing marked, and only the new parameters count.
    f.follower.follow ({ rig.parameter (P::beta) });
    rig.hostSetsOnAnotherThread (P::alpha, 0.6f);
    rig.hostSetsOnAnotherThread (P::beta, 0.6f);
    f.tick();
    EXPECT_EQ (f.told, std::vector<int> { P::beta });
}
} // namespace
