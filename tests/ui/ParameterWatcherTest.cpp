/*
 * Checks the table in which a ParameterWatcher keeps reactions by parameter. A change on any
 * thread sets a mark, and flush(), called directly or by the shared poller's tick, runs each
 * reaction once per marked parameter and then the reactions for every tick. The tests also cover
 * which watcher a reaction ends up with, rebinding and deleting reactions between and during
 * ticks, and stopping the watcher or deleting the processor while marks are pending.
 */
#include "support/ControlTestProcessor.h"
#include "ui/ParameterWatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
using namespace lumeno::test;
using P = lumeno::test::ControlTestProcessor;

/** A reaction and what it has been told, in order. */
struct Told
{
    // Declared before the reaction, whose lambda writes here through this; so it is destroyed
    // after it, and a Told must not be moved.
    std::vector<int> indices;
    ParameterWatcher::Reaction reaction { [this] (int index) { indices.push_back (index); } };
};

// For results whose order within one tick is not under test.
std::vector<int> sorted (std::vector<int> v)
{
    std::sort (v.begin(), v.end());
    return v;
}

void tickSharedPoller()
{
    // The temporary pointer reaches the single poller of the process, so this ticks everything
    // registered with it, not just one watcher.
    juce::SharedResourcePointer<ParameterRefreshPoller>()->poll();
}

TEST (ParameterWatcher, ChangesOnAnyThreadAreOnlyMarkedAndRunOncePerReactionParameterAndTick)
{
    ControlRig rig;
    ParameterWatcher watcher (rig.reference->processor);
    // Both watch pitch, so one mark has to reach two reactions, each of them once.
    Told both, pitchOnly;
    both.reaction.watch (watcher, { rig.parameter (P::alpha), rig.parameter (P::pitch) });
    pitchOnly.reaction.watch (watcher, { rig.parameter (P::pitch) });

    std::thread ([&]
    {
        for (int i = 0; i < 1000; ++i)
            for (auto index : { P::alpha, P::pitch, P::beta })
                rig.hostSets (index, (float) (i % 10) / 10.0f);
    }).join();

    // The message thread too only marks: nothing runs inside the parameter's listener call.
    rig.hostSets (P::pitch, 0.25f);
    EXPECT_TRUE (both.indices.empty() && pitchOnly.indices.empty()) << "a reaction ran before the tick";

    watcher.flush();
    EXPECT_EQ (sorted (both.indices), (std::vector<int> { P::alpha, P::pitch })) << "beta is not watched";
    EXPECT_EQ (pitchOnly.indices, std::vector<int> { P::pitch });

    both.indices.clear();
    pitchOnly.indices.clear();
    watcher.flush();
    EXPECT_TRUE (both.indices.empty() && pitchOnly.indices.empty()) << "told again without a change";

    // The shared poller's tick is the watcher's flush.
    rig.hostSets (P::alpha, 0.75f);
    tickSharedPoller();
    EXPECT_EQ (both.indices, std::vector<int> { P::alpha });
}

TEST (ParameterWatcher, TheEveryTickRowRunsAtEveryTickAfterTheMarkedRows)
{
    ControlRig rig;
    ParameterWatcher watcher (rig.reference->processor);
    std::vector<int> order;
    ParameterWatcher::Reaction everyTick ([&] (int index) { order.push_back (index); });
    ParameterWatcher::Reaction alpha ([&] (int index) { order.push_back (index); });
    everyTick.watchEveryTick (watcher);
    alpha.watch (watcher, { rig.parameter (P::alpha) });

    rig.hostSets (P::alpha, 0.5f);
    watcher.flush();
    watcher.flush();
    // The first flush gives alpha and then -1, although the every-tick reaction was registered
    // first. The second has no marks and gives -1 alone, the index for a call that belongs to no
    // parameter.
    EXPECT_EQ (order, (std::vector<int> { P::alpha, -1, -1 }));
}

TEST (ParameterWatcher, NothingRunsAfterStopNotEvenAChangeMarkedBeforeIt)
{
    ControlRig rig;
    ParameterWatcher watcher (rig.reference->processor);
    Told told, everyTick;
    told.reaction.watch (watcher, { rig.parameter (P::alpha) });
    everyTick.reaction.watchEveryTick (watcher);
    // Found while it runs, so that the null after stop() below means something.
    ASSERT_EQ (ParameterWatcher::find (rig.reference->processor), &watcher);

    rig.hostSetsOnAnotherThread (P::alpha, 0.3f);
    watcher.stop();

    rig.hostSets (P::alpha, 0.4f);
    rig.hostSetsOnAnotherThread (P::alpha, 0.5f);
    // Neither a direct flush nor the shared tick may run anything now, not even the every-tick
    // reaction.
    watcher.flush();
    tickSharedPoller();
    EXPECT_TRUE (told.indices.empty() && everyTick.indices.empty());

    // A stopped watcher is found by nobody and takes nothing.
    EXPECT_EQ (ParameterWatcher::find (rig.reference->processor), nullptr);
    told.reaction.watch (watcher, { rig.parameter (P::beta) });
    EXPECT_FALSE (told.reaction.isWatching());
}

TEST (ParameterWatcher, AReactionWatchingAnewHearsOnlyItsNewParametersFromNothingMarked)
{
    ControlRig rig;
    ParameterWatcher watcher (rig.reference->processor);
    Told told;
    told.reaction.watch (watcher, { rig.parameter (P::alpha) });

    rig.hostSetsOnAnotherThread (P::alpha, 0.3f);
    // Watching again replaces the old set and drops alpha's pending mark with it; otherwise the
    // flush would report alpha as well.
    told.reaction.watch (watcher, { rig.parameter (P::beta) });
    rig.hostSetsOnAnotherThread (P::beta, 0.6f);
    watcher.flush();
    EXPECT_EQ (told.indices, std::vector<int> { P::beta });
}

TEST (ParameterWatcher, AParameterReactionUsesTheEditorsWatcherOfItsInstanceElseOneOfItsOwn)
{
    ControlRig rig;
    auto& instance = rig.reference->processor;
    juce::AudioParameterFloat lone ("lone", "Lone", 0.0f, 1.0f, 0.0f);   // in no processor
    Told beforeEditor;
    // No watcher exists for the instance yet, so this reaction gets one of its own and keeps it
    // when the editor's appears.
    beforeEditor.reaction.watch (*rig.parameter (P::alpha), &instance);

    ParameterWatcher editorWatcher (instance);
    Told byInstance, byParameter, lonely;
    byInstance.reaction.watch (*rig.parameter (P::alpha), &instance);
    // Without an instance, the watcher is found through the processor that the parameter belongs
    // to.
    byParameter.reaction.watch (*rig.parameter (P::alpha), nullptr);
    lonely.reaction.watch (lone, nullptr);

    rig.hostSets (P::alpha, 0.5f);
    lone.setValueNotifyingHost (0.5f);
    // Flushes the editor's watcher only, which separates the reactions in its table from those
    // with a watcher of their own.
    editorWatcher.flush();
    EXPECT_EQ (byInstance.indices, std::vector<int> { P::alpha }) << "not in the editor's table";
    EXPECT_EQ (byParameter.indices, std::vector<int> { P::alpha }) << "its instance's editor not found by the parameter";
    EXPECT_TRUE (beforeEditor.indices.empty() && lonely.indices.empty()) << "in the editor's table";

    // Ticks the separate watchers as well. The editor's marks are already used up, so its
    // reactions are not told again.
    tickSharedPoller();
    EXPECT_EQ (beforeEditor.indices, std::vector<int> { P::alpha }) << "its own watcher does not tick";
    // A parameter in no processor has the index -1, and that is what its reaction is given.
    EXPECT_EQ (lonely.indices, std::vector<int> { -1 });
    EXPECT_EQ (byInstance.indices, std::vector<int> { P::alpha }) << "told twice";
}

TEST (ParameterWatcher, AReactionMayRebindOthersAndItselfDuringATick)
{
    ControlRig rig;
    ParameterWatcher watcher (rig.reference->processor);
    auto* alpha = rig.parameter (P::alpha);
    auto* beta = rig.parameter (P::beta);
    std::vector<juce::String> runs;
    const auto log = [&runs] (const char* name, int index) { runs.push_back (name + juce::String (" ") + juce::String (index)); };

    // Registered in this order on alpha: first, mover, last. On alpha the mover sends the
    // one before it, and itself, to beta: `last` moves up into the place already walked.
    ParameterWatcher::Reaction first ([&] (int i) { log ("first", i); });
    ParameterWatcher::Reaction mover ([&] (int i)
    {
        log ("mover", i);

        // Moves only on alpha. In the second round the mover is on beta and just logs.
        if (i == P::alpha)
        {
            first.watch (watcher, { beta });
            mover.watch (watcher, { beta });
        }
    });
    // On the heap, so that the test can delete it with a mark pending.
    auto last = std::make_unique<ParameterWatcher::Reaction> ([&] (int i) { log ("last", i); });
    ParameterWatcher::Reaction onBeta ([&] (int i) { log ("onBeta", i); });

    first.watch (watcher, { alpha });
    mover.watch (watcher, { alpha });
    last->watch (watcher, { alpha });
    onBeta.watch (watcher, { beta });

    // Both marks are set before one flush, so beta's row is still to come when the mover adds to
    // it.
    rig.hostSets (P::alpha, 0.5f);
    rig.hostSets (P::beta, 0.5f);
    watcher.flush();

    // The moved ones count as shown on beta in this tick (binding shows the value); none is
    // missed or run twice.
    EXPECT_EQ (runs, (std::vector<juce::String> { "first 1", "mover 1", "last 1", "onBeta 2" }));

    runs.clear();
    rig.hostSets (P::alpha, 0.7f);
    rig.hostSets (P::beta, 0.7f);
    // Alpha is marked and this was the last reaction on it, so its row is empty when the flush
    // comes.
    last.reset();
    watcher.flush();
    // Beta's row runs in the order of joining: onBeta from the start, then first and mover from
    // the earlier tick.
    EXPECT_EQ (runs, (std::vector<juce::String> { "onBeta 2", "first 2", "mover 2" })) << "a deleted reaction ran";
}

TEST (ParameterWatcher, ADeletedInstancesParametersAreNotTouchedAgain)
{
    ControlRig rig;
    // On the heap, so that it can outlive the processor and be deleted at a chosen moment.
    auto watcher = std::make_unique<ParameterWatcher> (rig.reference->processor);
    Told told, own;
    told.reaction.watch (*watcher, { rig.parameter (P::alpha) });
    own.reaction.watch (*rig.parameter (P::beta), &rig.reference->processor);
    // Leaves a mark pending when the instance goes; the flush below must not act on it.
    rig.hostSets (P::alpha, 0.5f);

    rig.reference.reset();
    rig.processor.reset();

    watcher->flush();
    tickSharedPoller();
    EXPECT_TRUE (told.indices.empty()) << "a reaction ran for a deleted instance";

    // Neither stopping nor deleting reaches the deleted parameters (the sanitizer build
    // sees any touch).
    own.reaction.stop();
    watcher.reset();
    // Deleting the watcher also releases the reactions still in it, though this one was never
    // stopped itself.
    EXPECT_FALSE (told.reaction.isWatching());
}
} // namespace
