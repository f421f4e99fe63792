/*
 * Checks the kelp graph by pushing known signals through it and comparing the output with values
 * worked out by hand, often bit for bit. GraphRig does the wiring: it joins one node between input
 * and output, prepares the graph and feeds it a signal in blocks, while the tests switch bypass,
 * mute and fade time between runs. Later tests bring in worker and render threads, and there the
 * main thread has to pump messages before a latency change or a rebuild can take effect. Graph
 * state lasts from one run to the next on the same rig, so the order of switches and runs is part
 * of each case.
 */
#include "graph/KelpGraph.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"
#include "signals/Signals.h"
#include "support/TestNodes.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;

/** A graph "in -> node -> out" owned by a parent processor, fed block by block. */
struct GraphRig
{
    // The node is added before connectSeries refers to its nodeId, and the latency is read last,
    // once everything is wired and prepared. numChannels sizes only the buffer: the graph is
    // configured for 2 in and 2 out whatever it is, so passing 4 gives the graph more channels
    // than it was set up for.
    GraphRig (kelp::Processor* node, double sampleRate, int blockSize, int numChannels = 2)
        : graph (1, 1), rate (sampleRate), block (blockSize)
    {
        graph.addProcessor (node);
        graph.connectSeries ({ graph.getInputNodeId(), node->nodeId, graph.getOutputNodeId() });
        graph.setParent (&parent, true);
        graph.setPlayConfigDetails (2, 2, rate, block);
        graph.prepareToPlay (rate, block);
        graph.updateLatency (true);
        buffer.setSize (numChannels, block);
    }

    /** Runs the signal through in blocks and returns channel `channel` of the output. */
    Signal run (const Signal& input, int channel = 0)
    {
        Signal output (input.size());

        // The last block is shorter when the input is not a multiple of the block size: 2000
        // samples at 128 make 15 full blocks and one of 80. The buffer keeps that short length
        // after the run.
        for (size_t start = 0; start < input.size(); start += (size_t) block)
        {
            const auto n = (int) std::min ((size_t) block, input.size() - start);
            buffer.setSize (buffer.getNumChannels(), n, false, false, true);

            // Channels from 2 upwards carry the input negated, so a test can tell a passed-through
            // extra channel from a copy of channel 0 or 1.
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.copyFrom (ch, 0, input.data() + start, n, ch < 2 ? 1.0f : -1.0f);

            processCurrentBuffer();
            std::copy (buffer.getReadPointer (channel), buffer.getReadPointer (channel) + n, output.begin() + (long) start);
        }

        return output;
    }

    // Works in place on whatever the buffer holds, at its present length, under the parent's lock.
    // Tests call it directly when run's own output vector would upset an allocation count.
    void processCurrentBuffer()
    {
        const juce::ScopedLock sl (parent.stateLock);
        graph.processBlock (buffer, midi);
    }

    // Takes the value in the parameter's own units, such as 20.0f for 20 ms or 1.0f for on, and
    // converts it to the 0 to 1 form the setter expects.
    static void set (juce::RangedAudioParameter* p, float value)
    {
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Declared before the graph, which is given its address, so that it is destroyed after the
    // graph.
    TestParent parent;
    kelp::Graph graph;
    double rate;
    int block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// The division is done in float and the product in double, then rounded down, and this decides the
// result. 10 ms becomes the float just below 0.01, so 48000 Hz gives 479.99999 and hence 479, not
// 480. The time is read back from the parameter because its range may not hold the requested value
// exactly.
int expectedFadeSamples (const kelp::Graph& graph, double sampleRate)
{
    const auto seconds = graph.getFadeTimeParameter()->get() / 1000.0f;
    return (int) std::floor ((double) seconds * sampleRate);
}

// With a constant input, the output traces the gain curve itself, so ramps can be checked sample
// by sample.
Signal dc (int numSamples, float value = 1.0f) { return Signal ((size_t) numSamples, value); }

//==============================================================================
TEST (KelpGraph, UnswitchedOutputIsTheInnerGraphsOutputExactly)
{
    // The raw pointer is handed to the graph and no test deletes its node afterwards. A gain of
    // 0.25 is a power of two, so the product is exact and can be compared with ASSERT_EQ.
    auto* gain = new GainNode (0.25f);
    GraphRig rig (gain, 48000.0, 256);
    const auto input = noise (48000.0, 4096, 0.3f);
    const auto output = rig.run (input);

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (output[i], input[i] * 0.25f) << i;
}

// The parameter is the node's latency in samples. With blocks of 256, the values cover no delay,
// one sample, one less than a block, exactly a block, and 1500, which reaches back over more than
// five blocks.
class BypassDelay : public ::testing::TestWithParam<int> {};

TEST_P (BypassDelay, BypassOutputsTheInputDelayedByTheLatency)
{
    const auto latency = GetParam();
    auto* node = new DelayNode (latency);
    GraphRig rig (node, 48000.0, 256);
    ASSERT_EQ (rig.graph.getLatencySamples(), latency);

    // The fade time goes to zero before bypass is switched on. With the default fade, the first
    // samples would be a mix of wet and dry and would not match the delayed input.
    GraphRig::set (rig.graph.getFadeTimeParameter(), 0.0f);
    GraphRig::set (rig.graph.getBypassParameter(), 1.0f);

    const auto input = noise (48000.0, 6000, 0.3f, 7);
    const auto output = rig.run (input);

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (output[i], i >= (size_t) latency ? input[i - (size_t) latency] : 0.0f) << i;
}

INSTANTIATE_TEST_SUITE_P (Latencies, BypassDelay, ::testing::Values (0, 1, 100, 255, 256, 1500));

TEST (KelpGraph, ProcessedOutputIsInStepWithBypassedOutput)
{
    // The wet path of a delay node and the bypassed dry path line up sample for sample.
    auto* node = new DelayNode (300);
    GraphRig rig (node, 44100.0, 128);
    const auto input = noise (44100.0, 2000, 0.3f, 3);
    const auto wet = rig.run (input);

    for (size_t i = 300; i < input.size(); ++i)
        ASSERT_EQ (wet[i], input[i - 300]);
}

//==============================================================================
struct FadeCase { double sampleRate; float fadeMs; const char* name; };

// Each case pairs a sample rate with a fade time in milliseconds, and both tests below run for
// every pair.
class CrossFade : public ::testing::TestWithParam<FadeCase> {};

TEST_P (CrossFade, BypassRampIsLinearContinuousAndExactlyFadeSamplesLong)
{
    const auto [sampleRate, fadeMs, name] = GetParam();
    auto* gain = new GainNode (0.5f);
    GraphRig rig (gain, sampleRate, 512);

    GraphRig::set (rig.graph.getFadeTimeParameter(), fadeMs);
    const auto n = expectedFadeSamples (rig.graph, sampleRate);
    ASSERT_GT (n, 0);

    // Settles the graph on the wet level of 0.5. Bypass is then switched between two runs, so
    // sample 0 of the next run is the first sample of the ramp.
    rig.run (dc (1024));
    GraphRig::set (rig.graph.getBypassParameter(), 1.0f);
    const auto output = rig.run (dc (n + 2048));

    // wet 0.5 -> dry 1.0: sample k of the ramp is 0.5 + 0.5 (k + 1) / n.
    for (int k = 0; k < n; ++k)
        ASSERT_NEAR (output[(size_t) k], 0.5f + 0.5f * (float) (k + 1) / (float) n, 1.0e-5f) << k;

    // Pins the end of the ramp to the sample. With n = 440, sample 438 is 0.5 + 0.5 * 439 / 440 =
    // 0.99886 and sample 439 is exactly 1.0, where it must stay.
    EXPECT_LT (output[(size_t) n - 2], 1.0f);
    for (size_t k = (size_t) n - 1; k < output.size(); ++k)
        ASSERT_EQ (output[k], 1.0f) << k;
}

TEST_P (CrossFade, MuteRampsToSilenceAndBack)
{
    const auto [sampleRate, fadeMs, name] = GetParam();
    auto* gain = new GainNode (0.5f);
    GraphRig rig (gain, sampleRate, 100);

    GraphRig::set (rig.graph.getFadeTimeParameter(), fadeMs);
    const auto n = expectedFadeSamples (rig.graph, sampleRate);

    GraphRig::set (rig.graph.getMuteParameter(), 1.0f);
    auto output = rig.run (dc (n + 500));
    // The first step is from the steady wet level of 0.5 to output[0], which the loop below cannot
    // see because it compares neighbours within the output. Blocks of 100 make the longer ramps
    // cross block edges, so a jump or restart at an edge would show as a step larger than 0.5 / n.
    float largestStep = 0.5f - output[0];

    for (size_t k = 1; k < output.size(); ++k)
        largestStep = std::max (largestStep, std::abs (output[k] - output[k - 1]));

    EXPECT_NEAR (largestStep, 0.5f / (float) n, 1.0e-5f);
    EXPECT_GT (output[(size_t) n - 2], 0.0f);
    EXPECT_EQ (output[(size_t) n - 1], 0.0f);
    EXPECT_EQ (output.back(), 0.0f);

    // The mute ramp has finished by now, so the way back starts from silence and its first sample
    // is one step up, 0.5 / n.
    GraphRig::set (rig.graph.getMuteParameter(), 0.0f);
    output = rig.run (dc (n + 500));
    EXPECT_NEAR (output[0], 0.5f / (float) n, 1.0e-5f);
    EXPECT_EQ (output.back(), 0.5f);
}

INSTANTIATE_TEST_SUITE_P (RatesAndTimes, CrossFade, ::testing::Values (
    FadeCase { 44100.0, 10.0f, "default at 44.1 kHz: 440 samples" },
    FadeCase { 48000.0, 10.0f, "default at 48 kHz: 479 samples" },
    FadeCase { 44100.0, 20.0f, "graph presets' 20 ms: 881 samples" },
    FadeCase { 48000.0, 7.3f, "a value the skewed range cannot hold exactly" },
    FadeCase { 96000.0, 1.0f, "shorter than a block" }));

// The lengths are written out as numbers here because the CrossFade tests take n from
// expectedFadeSamples itself. 20 ms at 44100 Hz comes to 881.99998 and is cut to 881, even after
// the trip through the normalised parameter value.
TEST (KelpGraph, FadeLengthsMatchTheTable)
{
    kelp::Graph graph (1, 1);
    EXPECT_EQ (expectedFadeSamples (graph, 44100.0), 440);
    EXPECT_EQ (expectedFadeSamples (graph, 48000.0), 479);
    GraphRig::set (graph.getFadeTimeParameter(), 20.0f);
    EXPECT_EQ (expectedFadeSamples (graph, 44100.0), 881);
    EXPECT_EQ (graph.getFadeTimeParameter()->getCurrentValueAsText(), "20.0");
}

TEST (KelpGraph, ZeroFadeTimeSwitchesAtTheNextBlock)
{
    auto* gain = new GainNode (0.5f);
    GraphRig rig (gain, 48000.0, 64);
    GraphRig::set (rig.graph.getFadeTimeParameter(), 0.0f);
    GraphRig::set (rig.graph.getBypassParameter(), 1.0f);
    const auto output = rig.run (dc (64));

    for (auto x : output)
        ASSERT_EQ (x, 1.0f);
}

// After 64 of 479 samples the ramp has only reached about 0.567. A new fade time does not stretch
// or restart it: the next block is at the target of 1.0 from its first sample.
TEST (KelpGraph, ChangingFadeTimeEndsARampAtItsTarget)
{
    auto* gain = new GainNode (0.5f);
    GraphRig rig (gain, 48000.0, 64);
    GraphRig::set (rig.graph.getBypassParameter(), 1.0f);
    rig.run (dc (64));                          // part way through a 479-sample ramp
    GraphRig::set (rig.graph.getFadeTimeParameter(), 50.0f);
    const auto output = rig.run (dc (64));

    for (auto x : output)
        ASSERT_EQ (x, 1.0f);
}

TEST (KelpGraph, MuteWinsOverBypass)
{
    auto* node = new DelayNode (10);
    GraphRig rig (node, 48000.0, 64);
    GraphRig::set (rig.graph.getFadeTimeParameter(), 0.0f);
    GraphRig::set (rig.graph.getMuteParameter(), 1.0f);
    GraphRig::set (rig.graph.getBypassParameter(), 1.0f);
    // The temporary signal lives until the end of the whole expression, so its data pointer stays
    // valid while peakOf reads it.
    EXPECT_EQ (peakOf (rig.run (noise (48000.0, 640)).data(), 640), 0.0f);

    // Switching bypass while muted changes nothing audible, even with a fade time.
    GraphRig::set (rig.graph.getFadeTimeParameter(), 10.0f);
    GraphRig::set (rig.graph.getBypassParameter(), 0.0f);
    EXPECT_EQ (peakOf (rig.run (noise (48000.0, 640)).data(), 640), 0.0f);
}

TEST (KelpGraph, UnbypassPrimesTheInnerGraphWithRecentInputWithoutAllocating)
{
    // After the switch back, the wet path continues the delayed input seamlessly: the
    // inner node was reset and then fed the last L input samples in pieces of at most the
    // block size.
    constexpr int latency = 100, blockSize = 64;
    auto* node = new DelayNode (latency);
    GraphRig rig (node, 48000.0, blockSize);
    GraphRig::set (rig.graph.getFadeTimeParameter(), 0.0f);
    GraphRig::set (rig.graph.getBypassParameter(), 1.0f);

    // 40 blocks make 2560 samples, split in the middle: the first 1280 are played bypassed and the
    // rest after the switch back. Together they form one continuous signal, so the seam can be
    // checked.
    const auto input = noise (48000.0, 40 * blockSize, 0.3f, 11);
    const Signal first (input.begin(), input.begin() + 20 * blockSize);
    const Signal second (input.begin() + 20 * blockSize, input.end());
    auto output = rig.run (first);

    // The reset has to be counted by the time the parameter call returns, while the replay of
    // recent input waits for the next processed block.
    const auto resetsBefore = node->resetCount.load();
    GraphRig::set (rig.graph.getBypassParameter(), 0.0f);
    EXPECT_EQ (node->resetCount.load(), resetsBefore + 1);

    // Cleared after the switch and before the next block, so that the first entries are the replay
    // pieces.
    node->processedBlockSizes.clear();
    Signal after (second.size());
    {
        // Feed the first block by hand so that only processing is counted.
        rig.buffer.setSize (2, blockSize, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            rig.buffer.copyFrom (ch, 0, second.data(), blockSize);

        // The replay runs in pieces of 64 and 36 samples, then the block of 64: JUCE's graph
        // reallocates its output buffer at each change of length, so only our own
        // allocations are counted here.
        const ScopedAllocationCounter allocations (lumeno::test::AllocationSources::operatorNewOnly);
        rig.processCurrentBuffer();
        EXPECT_EQ (allocations.getCount(), 0u);
    }
    std::copy (rig.buffer.getReadPointer (0), rig.buffer.getReadPointer (0) + blockSize, after.begin());

    ASSERT_GE (node->processedBlockSizes.size(), 3u);
    // A latency of 100 is replayed as 64 + 36, and the third entry is the live block of 64.
    EXPECT_EQ (node->processedBlockSizes[0], 64);
    EXPECT_EQ (node->processedBlockSizes[1], 36);
    EXPECT_EQ (node->processedBlockSizes[2], 64);

    const Signal rest (second.begin() + blockSize, second.end());
    const auto restOut = rig.run (rest);
    std::copy (restOut.begin(), restOut.end(), after.begin() + blockSize);
    output.insert (output.end(), after.begin(), after.end());

    // The comparison runs across the seam. Output sample 1280, the first after the switch, must be
    // input sample 1180, which arrived while the graph was still bypassed and can only come from
    // the replay.
    for (size_t i = latency; i < input.size(); ++i)
        ASSERT_EQ (output[i], input[i - latency]) << i;
}

TEST (KelpGraph, SteadyStateProcessingDoesNotAllocate)
{
    auto* node = new DelayNode (200);
    GraphRig rig (node, 48000.0, 256, 4);
    const auto input = noise (48000.0, 256, 0.3f);

    for (int ch = 0; ch < 4; ++ch)
        rig.buffer.copyFrom (ch, 0, input.data(), 256);

    rig.processCurrentBuffer(); // first block installs JUCE's render sequence

    {
        const ScopedAllocationCounter allocations;

        for (int i = 0; i < 20; ++i)
            rig.processCurrentBuffer();

        EXPECT_EQ (allocations.getCount(), 0u);
    }

    // Unbypassing replays recent input in a piece of another length than the blocks', at
    // which JUCE's graph reallocates its output buffer: only our own allocations count.
    const ScopedAllocationCounter allocations (lumeno::test::AllocationSources::operatorNewOnly);

    // Bypass goes on at blocks 0, 20 and 40 and off at 10 and 30, and mute stays on from block 35.
    // Ten blocks of 256 are far longer than the default fade of 479 samples, so each bypass ramp
    // can end before the next switch. The parameter calls fall within the counted span too.
    for (int i = 0; i < 50; ++i)
    {
        if (i % 10 == 0)
            GraphRig::set (rig.graph.getBypassParameter(), (i / 10) % 2 == 0 ? 1.0f : 0.0f);
        if (i == 35)
            GraphRig::set (rig.graph.getMuteParameter(), 1.0f);

        rig.processCurrentBuffer();
    }

    EXPECT_EQ (allocations.getCount(), 0u);
}

TEST (KelpGraph, ExtraChannelsPassThroughUndelayed)
{
    auto* node = new DelayNode (50);
    GraphRig rig (node, 48000.0, 128, 4);
    const auto input = noise (48000.0, 1024, 0.3f, 5);

    for (int channel : { 2, 3 })
    {
        // The node delays by 50 samples, yet the expected value is the negated input at the same
        // index, so these channels must bypass both the node and the dry delay.
        const auto output = rig.run (input, channel);

        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (output[i], -input[i]) << channel << " " << i;
    }
}

TEST (KelpGraph, NodeIsPreparedWithDefaultsUntilTheGraphIsPrepared)
{
    kelp::Graph graph (1, 1);
    auto* node = new DelayNode (0);
    // Adding the node is enough to prepare it, with 44100 Hz and 1024 samples. Preparing the graph
    // later prepares the node again with the real values.
    graph.addProcessor (node);
    EXPECT_EQ (node->lastSampleRate, 44100.0);
    EXPECT_EQ (node->lastBlockSize, 1024);

    graph.setPlayConfigDetails (2, 2, 96000.0, 333);
    graph.prepareToPlay (96000.0, 333);
    EXPECT_EQ (node->lastSampleRate, 96000.0);
    EXPECT_EQ (node->lastBlockSize, 333);
}

TEST (KelpGraph, ConnectStopsAtTheFirstPairThatCannotBeMade)
{
    kelp::Graph graph (1, 1);
    auto* node = new DelayNode (0);
    graph.addProcessor (node);

    graph.connect (graph.getInputNodeId(), node->nodeId, 0, 0, 1);   // left only
    // An existing connection counts as a failure and ends the call; it is not skipped. The right
    // channel is therefore never tried, although two pairs were asked for.
    graph.connect (graph.getInputNodeId(), node->nodeId, 0, 0, 2);   // first pair exists: nothing more
    graph.connect (node->nodeId, graph.getOutputNodeId(), 0, 0, 0);  // count 0: until one fails

    graph.setPlayConfigDetails (2, 2, 48000.0, 64);
    graph.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // One impulse in each channel shows which inputs are wired. The node has no delay, so a
    // connected channel gives it back at the same index, 3.
    buffer.setSample (0, 3, 1.0f);
    buffer.setSample (1, 3, 1.0f);
    juce::MidiBuffer midi;
    graph.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getSample (0, 3), 1.0f);  // left wired through
    EXPECT_EQ (buffer.getSample (1, 3), 0.0f);  // right input never connected
}

TEST (KelpGraph, UpdatingAnUnchangedLatencyKeepsTheDryDelay)
{
    // A bypassed graph must not drop out for L samples when its latency is merely re-read.
    auto* node = new DelayNode (400);
    GraphRig rig (node, 48000.0, 256);
    GraphRig::set (rig.graph.getFadeTimeParameter(), 0.0f);
    GraphRig::set (rig.graph.getBypassParameter(), 1.0f);

    const auto input = noise (48000.0, 8 * 256, 0.3f, 9);
    const Signal first (input.begin(), input.begin() + 4 * 256), second (input.begin() + 4 * 256, input.end());
    auto output = rig.run (first);
    // Falls between blocks four and five, at sample 1024. If this call cleared the dry delay,
    // samples 1024 to 1423 would be silent instead of repeating input 624 to 1023.
    rig.graph.updateLatency (true);
    const auto tail = rig.run (second);
    output.insert (output.end(), tail.begin(), tail.end());

    for (size_t i = 400; i < input.size(); ++i)
        ASSERT_EQ (output[i], input[i - 400]) << i;
}

//==============================================================================
struct LatencyRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& d) override
    {
        if (d.latencyChanged)
        {
            reports.push_back (p->getLatencySamples());
            // Once false, it stays false, so a single report from another thread is remembered. It
            // is also true when nothing was reported, which is why the reports are checked
            // alongside it.
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }
    }

    std::vector<int> reports;
    bool onMessageThread = true;
};

TEST (KelpGraph, LatencyChangeFromAWorkerIsAppliedOnTheMessageThread)
{
    auto* node = new DelayNode (100);
    GraphRig rig (node, 48000.0, 256);
    LatencyRecorder recorder;
    rig.graph.addListener (&recorder);

    std::thread worker ([node] { node->setDelay (700); });
    // Joining without pumping messages means the worker's change is complete but cannot have been
    // applied yet, so the next two checks do not depend on timing.
    worker.join();

    EXPECT_EQ (rig.graph.getLatencySamples(), 100);   // nothing applied off the message thread
    EXPECT_TRUE (rig.graph.hasPendingRebuild());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.graph.getLatencySamples() == 700; }));
    EXPECT_FALSE (rig.graph.hasPendingRebuild());
    // Exactly one report is expected: neither a repeat nor one with the old latency.
    EXPECT_EQ (recorder.reports, std::vector<int> { 700 });
    EXPECT_TRUE (recorder.onMessageThread);

    // The recorder is declared after the rig and so is destroyed first; the graph must let go of
    // it before that.
    rig.graph.removeListener (&recorder);
}

TEST (KelpGraph, NestedLatencyChangeReachesTheOuterGraph)
{
    // The inner graph is wired up first and then handed to the rig like any other node. Its
    // latency of 10 must already show in the outer graph once the rig is built.
    auto* sub = new kelp::Graph (1, 1);
    auto* node = new DelayNode (10);
    sub->addProcessor (node);
    sub->connectSeries ({ sub->getInputNodeId(), node->nodeId, sub->getOutputNodeId() });
    GraphRig rig (sub, 48000.0, 256);
    ASSERT_EQ (rig.graph.getLatencySamples(), 10);

    std::thread worker ([node] { node->setDelay (123); });
    worker.join();

    // Waits on the outer graph because the change has to pass through the inner one first.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.graph.getLatencySamples() == 123; }));
    EXPECT_EQ (sub->getLatencySamples(), 123);
}

TEST (KelpGraph, LatencyChangePostedForADestroyedGraphDoesNothing)
{
    // Lives outside the block so that it outlasts the graph and can still be read after the
    // pumping.
    LatencyRecorder recorder;
    {
        auto* node = new DelayNode (100);
        GraphRig rig (node, 48000.0, 256);
        rig.graph.addListener (&recorder);

        std::thread worker ([node] { node->setDelay (700); });
        // No messages are pumped between here and the end of the block, so the update is still
        // queued when the graph is destroyed.
        worker.join();
        rig.graph.removeListener (&recorder);
    }

    pumpMessagesFor (200);   // the posted update finds no graph (ASan would see a stale one)
    EXPECT_TRUE (recorder.reports.empty());
}

TEST (KelpGraph, OfflineRenderAfterPreparationOffTheMessageThreadCompletes)
{
    // The render thread holds the parent's lock around each block, as the plug-in does.
    // JUCE defers the inner graph's rebuild to the message thread, and that rebuild prepares
    // the node, which takes the same lock: the graph must not wait for it under the lock.
    TestParent parent;
    // Built by hand because GraphRig prepares its graph on the thread that constructs it, and here
    // preparation has to happen on the render thread.
    kelp::Graph graph (1, 1);
    auto* node = new DelayNode (64);
    graph.addProcessor (node);
    graph.connectSeries ({ graph.getInputNodeId(), node->nodeId, graph.getOutputNodeId() });
    graph.setParent (&parent, true);
    graph.updateLatency (true);

    const auto input = sine (440.0, 48000.0, 20 * 512);
    Signal output (input.size());
    std::atomic<bool> finished { false };
    // Covers the join below, which would otherwise block forever on a deadlock. Its 20 seconds run
    // out before the 30 seconds allowed for pumping.
    const Watchdog watchdog (std::chrono::seconds (20), "the offline render");

    std::thread render ([&]
    {
        graph.setPlayConfigDetails (2, 2, 48000.0, 512);
        graph.prepareToPlay (48000.0, 512);
        graph.setNonRealtime (true);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int b = 0; b < 20; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input.data() + b * 512, 512);

            // Comes before the lock in every block. Waiting with the lock held would stop the
            // message thread from preparing the node, and the rebuild being waited for could not
            // finish. The lock taken next is released at the end of each pass, which leaves room
            // for that work.
            graph.waitForPendingRebuilds (5000);
            const juce::ScopedLock sl (parent.stateLock);
            graph.processBlock (buffer, midi);
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + 512, output.begin() + b * 512);
        }

        finished = true;
    });

    // This thread has to keep pumping while the render thread runs, because the deferred rebuild
    // is carried out here.
    pumpMessagesUntil ([&] { return finished.load(); }, 30000);
    render.join();

    for (size_t i = 64; i < input.size(); ++i)
        ASSERT_EQ (output[i], input[i - 64]) << i;
}
} // namespace
