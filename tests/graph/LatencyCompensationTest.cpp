#include "graph/CompensationDelay.h"
#include "graph/KelpGraph.h"
#include "signals/Signals.h"
#include "support/MessageLoop.h"
#include "support/TestNodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <thread>

/*  A graph lines up paths of different latency with delays of its own. These tests hold it
    to what juce::AudioProcessorGraph's own compensation gives for the same nodes and links:
    the same output bit for bit and the same latency, while latencies change at run time. */
namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;

/** Bit-for-bit equality, so that a sign of zero counts. */
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    return std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) == 0;
}

/** Latencies of the three delay nodes in
        in -> A -> C -> out,  in -> B -> C,  in -> out
    (C sums A and B; the output sums C and the dry input), and where they change from. */
struct Step
{
    int a, b, c;
    bool fromWorker;   // set on another thread, as a node's reset on the audio thread does
};

/** The same nodes and links in a kelp::Graph and in a plain juce::AudioProcessorGraph. */
struct TwinGraphs
{
    TwinGraphs (const Step& first, double sampleRate, int blockSize)
        : graph (1, 1)
    {
        for (auto* nodes : { &kelpNodes, &juceNodes })
            *nodes = { new DelayNode (first.a), new DelayNode (first.b), new DelayNode (first.c) };

        for (auto* node : kelpNodes)
            graph.addProcessor (node);

        const auto in = graph.getInputNodeId(), out = graph.getOutputNodeId();
        graph.connectSeries ({ in, kelpNodes[0]->nodeId, kelpNodes[2]->nodeId, out });
        graph.connectSeries ({ in, kelpNodes[1]->nodeId, kelpNodes[2]->nodeId });
        graph.connectSeries ({ in, out });
        graph.setParent (&parent, true);
        graph.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        graph.prepareToPlay (sampleRate, blockSize);
        graph.updateLatency (true);

        using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
        using NodeID = juce::AudioProcessorGraph::NodeID;
        reference.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        const auto refIn = reference.addNode (std::make_unique<IO> (IO::audioInputNode))->nodeID;
        const auto refOut = reference.addNode (std::make_unique<IO> (IO::audioOutputNode))->nodeID;
        std::vector<NodeID> ids;

        for (auto* node : juceNodes)
            ids.push_back (reference.addNode (std::unique_ptr<juce::AudioProcessor> (node))->nodeID);

        for (const auto& [from, to] : { std::pair { refIn, ids[0] }, { ids[0], ids[2] }, { ids[2], refOut },
                                        { refIn, ids[1] }, { ids[1], ids[2] }, { refIn, refOut } })
            for (int ch = 0; ch < 2; ++ch)
                reference.addConnection ({ { from, ch }, { to, ch } });

        reference.prepareToPlay (sampleRate, blockSize);
    }

    /** Sets the latencies in both; the plain graph is rebuilt as its owner would have to. */
    void apply (const Step& step)
    {
        const auto set = [] (std::vector<DelayNode*>& nodes, const Step& s)
        {
            nodes[0]->setDelay (s.a);
            nodes[1]->setDelay (s.b);
            nodes[2]->setDelay (s.c);
        };

        if (step.fromWorker)
            std::thread ([&] { set (kelpNodes, step); }).join();
        else
            set (kelpNodes, step);

        set (juceNodes, step);
        reference.removeIllegalConnections (juce::AudioProcessorGraph::UpdateKind::sync);
    }

    /** One block of noise through both; returns false if the outputs differ in a bit. */
    ::testing::AssertionResult processBlock (int numSamples)
    {
        juce::AudioBuffer<float> input (2, numSamples);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto n = noise (48000.0, numSamples, 0.5f, seed++);
            input.copyFrom (ch, 0, n.data(), numSamples);
        }

        juce::AudioBuffer<float> ours (input), theirs (input);
        juce::MidiBuffer midi;
        {
            const juce::ScopedLock sl (parent.stateLock);
            graph.processBlock (ours, midi);
        }
        reference.processBlock (theirs, midi);

        for (int ch = 0; ch < 2; ++ch)
            if (! sameBits (ours, theirs, ch))
                return ::testing::AssertionFailure() << "channel " << ch << " differs";

        return ::testing::AssertionSuccess();
    }

    TestParent parent;
    kelp::Graph graph;
    juce::AudioProcessorGraph reference;
    std::vector<DelayNode*> kelpNodes, juceNodes;
    int seed = 1;
};

struct CompensationCase
{
    const char* name;
    int blockSize;
    std::vector<Step> steps;
};

void PrintTo (const CompensationCase& c, std::ostream* os) { *os << c.name; }

class LatencyCompensation : public ::testing::TestWithParam<CompensationCase> {};

TEST_P (LatencyCompensation, OutputAndLatencyMatchTheInnerGraphsOwnCompensationThroughChanges)
{
    const auto& c = GetParam();
    TwinGraphs twins (c.steps.front(), 48000.0, c.blockSize);

    for (size_t i = 0; i < c.steps.size(); ++i)
    {
        const auto& step = c.steps[i];
        SCOPED_TRACE (::testing::Message() << "step " << i << ": " << step.a << ", " << step.b << ", " << step.c);

        if (i > 0)
        {
            twins.apply (step);
            ASSERT_TRUE (pumpMessagesUntil ([&] { return ! twins.graph.hasPendingRebuild(); }));
        }

        EXPECT_EQ (twins.graph.getLatencySamples(), twins.reference.getLatencySamples());
        EXPECT_EQ (twins.graph.getLatencySamples(), std::max (step.a, step.b) + step.c);

        // Long enough for the longest path to show, with a short block to split the ring.
        for (int b = 0; b < 2000 / c.blockSize + 3; ++b)
            ASSERT_TRUE (twins.processBlock (b % 3 == 2 ? c.blockSize / 3 : c.blockSize)) << "block " << b;
    }
}

// Latencies that start at zero (no delay yet, added later), grow past a block, move the
// longer path from A to B and back, and fall to zero; changes made on the message thread
// and from a worker.
const std::vector<Step> changes { { 0, 0, 0, false }, { 5, 0, 3, false }, { 0, 700, 0, true },
                                  { 700, 700, 1, false }, { 300, 1, 0, true }, { 0, 0, 0, false } };

INSTANTIATE_TEST_SUITE_P (
    Table, LatencyCompensation,
    ::testing::Values (CompensationCase { "Blocks64", 64, changes },
                       CompensationCase { "Blocks300", 300, changes },
                       CompensationCase { "StartingWithLatency", 256, { { 40, 0, 9, false }, { 0, 40, 9, false }, { 40, 0, 9, true } } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
/** The delay node alone, fed blocks through one channel memory or, at chosen blocks, a
    new one (as a newly built render sequence hands it). */
struct DelayRun
{
    explicit DelayRun (int initialDelay, int maximumBlock = 64) : delay (1)
    {
        delay.setDelay (initialDelay);
        delay.prepareToPlay (48000.0, maximumBlock);
    }

    Signal run (const Signal& input, int blockSize, bool newMemory)
    {
        auto& memory = newMemory ? memories.emplace_back (1, 4096) : memories.back();
        Signal output;

        for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
        {
            const auto n = (int) std::min ((size_t) blockSize, input.size() - start);
            juce::AudioBuffer<float> view (memory.getArrayOfWritePointers(), 1, n);
            std::copy (input.begin() + (long) start, input.begin() + (long) start + n, view.getWritePointer (0));
            delay.processBlock (view, midi);
            output.insert (output.end(), view.getReadPointer (0), view.getReadPointer (0) + n);
        }

        return output;
    }

    kelp::CompensationDelay delay;
    std::list<juce::AudioBuffer<float>> memories;
    juce::MidiBuffer midi;
};

TEST (CompensationDelay, DelaysExactlyAndTakesANewDelayFromSilenceWithTheNextSequence)
{
    DelayRun run (3);
    const auto input = noise (48000.0, 1000, 0.5f, 3);
    const auto continued = [&input] (size_t i) { return i < 3 ? input[input.size() - 3 + i] : input[i - 3]; };

    // Blocks of the maximum size, of a size that splits the ring's wrap, and longer than the
    // maximum, in one sequence: the input three samples late throughout.
    const auto first = run.run (input, 64, true);
    const auto split = run.run (input, 41, false);
    const auto longer = run.run (input, 150, false);

    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_EQ (first[i], i < 3 ? 0.0f : input[i - 3]) << i;
        ASSERT_EQ (split[i], continued (i)) << i;
        ASSERT_EQ (longer[i], continued (i)) << i;
    }

    // A new delay, longer than the room prepared, waits for the next sequence, and a reset
    // keeps the history; the next sequence starts from silence.
    run.delay.setDelay (500);
    EXPECT_EQ (run.delay.getLatencySamples(), 500);
    run.delay.reset();
    const auto same = run.run (input, 64, false);
    const auto next = run.run (input, 64, true);

    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_EQ (same[i], continued (i)) << i;
        ASSERT_EQ (next[i], i < 500 ? 0.0f : input[i - 500]) << i;
    }
}
} // namespace
