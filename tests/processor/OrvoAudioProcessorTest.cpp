/*
 * Checks with GoogleTest how the processor sets itself up, filters and routes samples, fades
 * around queued state changes, and passes bypass, offline mode and latency on. Most tests go
 * through a ProcessorRig, whose probe node sits inside the graph and records what reaches it while
 * also letting a test alter its gain, offset or delay. Time is driven by hand: rig.process()
 * stands for the audio callback, rig.tick() for the timer and the pumpMessages helpers for the
 * message loop, so the order of these calls is the scenario being tested. A fade cycle runs idle,
 * fadingOut, waitingForMessageThread, holdingSilence, fadingIn, idle; blocks drive every step
 * except the first, made by enqueueing a change, and the one from waiting to holding, which needs
 * pumped messages.
 */
#include "processor/OrvoAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"
#include "support/ProcessorRig.h"
#include "signals/Signals.h"
#include "support/TestProcessor.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;
using State = OrvoAudioProcessor::StateChangeFadeState;

// Number of samples in one 100 ms ramp, rounded down: 4410 at 44100 Hz and 4800 at 48000 Hz. The
// fade tests locate the end of a ramp with it, so it has to agree with the processor's own
// rounding.
int fadeLength (double sampleRate) { return (int) std::floor (0.1 * sampleRate); }

// Compares exactly, which suits ramps that must land on 0 or 1 without a rounding residue. A value
// that is absent gives -1, which can't match the expected index fadeLength - 1.
int firstIndexOf (const std::vector<float>& samples, float value)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] == value)
            return (int) i;

    return -1;
}

// An empty vector counts as all zero, and a NaN does not, because it compares unequal to 0. That
// second point lets the output filter tests detect a NaN that slipped through.
bool allZero (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float s) { return s == 0.0f; });
}

//==============================================================================
TEST (OrvoAudioProcessor, ConstructionLeavesABareProcessorForInit)
{
    TestProcessor processor;

    // Asserted rather than expected, because the lines below dereference bus 0 in each direction.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());

    EXPECT_TRUE (processor.getParameters().isEmpty());
    EXPECT_TRUE (processor.getGraph().getChildProcessors().isEmpty());
    EXPECT_EQ (processor.getPresetManager(), nullptr);
    EXPECT_FALSE (processor.isTimerRunning());
    EXPECT_FALSE (processor.isProcessorPrepared());
    // -1 means that no latency is waiting to be reported; 0 could not serve, as it is a valid
    // latency.
    EXPECT_EQ (processor.getPendingLatency(), -1);
    // Four ticks is also the lower limit that preparation applies, so the threshold is usable
    // before any block size is known.
    EXPECT_EQ (processor.getAudioStoppedTickThreshold(), 4);
    EXPECT_EQ (processor.getFadeState(), State::idle);
}

TEST (OrvoAudioProcessor, AnswersTheHostsFixedQuestions)
{
    TestProcessor processor;

    EXPECT_EQ (processor.getName(), "Lumeno");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Selecting and renaming programs must have no effect: there is one program, and its index and
    // name stay as they were.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    EXPECT_EQ (processor.getProgramName (0), "Default");

    // Indices on both sides of the valid range, plus a distant one, must give an empty name rather
    // than "Default".
    for (int index : { -1, 1, 99 })
        EXPECT_EQ (processor.getProgramName (index), juce::String()) << index;
}

//==============================================================================
struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet in, out;
    // Separates a layout with no input bus at all from one whose input bus exists but is disabled;
    // both have to be refused.
    bool withInputBus;
    bool accepted;
};

class BusLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P (BusLayouts, OnlyMonoToMonoAndStereoToStereoAreAccepted)
{
    const auto& c = GetParam();
    TestProcessor processor;

    // Starts with no buses in either direction, so the case decides whether an input bus is
    // present.
    juce::AudioProcessor::BusesLayout layout;

    if (c.withInputBus)
        layout.inputBuses.add (c.in);

    layout.outputBuses.add (c.out);

    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
}

// Equal input and output sets are not enough: 5.1 to 5.1 and quad to quad match on both sides and
// are still refused, as are the two mixed mono and stereo pairs.
INSTANTIATE_TEST_SUITE_P (Table, BusLayouts, ::testing::Values (
    LayoutCase { "MonoMono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true, true },
    LayoutCase { "StereoStereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true, true },
    LayoutCase { "MonoStereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), true, false },
    LayoutCase { "StereoMono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), true, false },
    LayoutCase { "NoInputBus", {}, juce::AudioChannelSet::stereo(), false, false },
    LayoutCase { "DisabledStereoIn", juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), true, false },
    LayoutCase { "Surround", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), true, false },
    LayoutCase { "Quadraphonic", juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(), true, false }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (OrvoAudioProcessor, InitBuildsParametersGraphPresetManagerAndTimer)
{
    TestProcessor processor (300);
    processor.init();

    const auto& parameters = processor.getParameters();
    // Stops the test here on a wrong count, since the lines below index into the list. The global
    // enable parameter comes first and "alpha" follows at index 1.
    ASSERT_EQ (parameters.size(), 3);

    auto* power = dynamic_cast<juce::AudioParameterBool*> (parameters[0]);
    ASSERT_NE (power, nullptr);
    EXPECT_EQ (power, processor.getGlobalEnableParameter());
    // Plug-in hosts tie automation to the parameter ID, so a changed ID would cut existing
    // sessions off from this switch, while the display name is free to change.
    EXPECT_EQ (power->getParameterID(), "globalEnable");
    EXPECT_EQ (power->getName (100), "Global Enable");
    EXPECT_EQ (power->getVersionHint(), 1);
    EXPECT_TRUE (power->get());
    EXPECT_EQ (processor.parameter (1)->getParameterID(), "alpha");

    ASSERT_NE (processor.getParameterState(), nullptr);
    EXPECT_EQ (processor.getParameterState()->state.getType().toString(), "Orvo");
    EXPECT_EQ (processor.getParameterState()->undoManager, nullptr);

    EXPECT_EQ (processor.getGraph().getName(), "graph");
    EXPECT_EQ (processor.getGraph().getParent(), &processor);
    ASSERT_EQ (processor.getGraph().getChildProcessors().size(), 1);
    // The parent of the node is the outer processor and not the graph that contains it.
    EXPECT_EQ (processor.probe->getParent(), &processor);

    // JUCE's graph knows its latency only once prepared: nothing to report yet.
    EXPECT_EQ (processor.getPendingLatency(), -1);
    EXPECT_EQ (processor.getLatencySamples(), 0);

    ASSERT_NE (processor.getPresetManager(), nullptr);
    EXPECT_EQ (processor.getPresetManager()->getCurrentPresetId(), 1);
    // Building the parameters and selecting the first preset during init must not count as an edit
    // by the user.
    EXPECT_FALSE (processor.getPresetManager()->isPresetModified());

    EXPECT_TRUE (processor.isTimerRunning());
    // The interval is in milliseconds. The tick counts expected in the threshold table follow from
    // it.
    EXPECT_EQ (processor.getTimerInterval(), 25);
}

// A graph inside the main graph must be walked too: the leaf's parent has to be the outer
// processor, not the inner graph. A pass over the direct children alone would satisfy the check on
// inner and fail the one on leaf.
TEST (OrvoAudioProcessor, InitMakesTheProcessorParentOfNestedNodes)
{
    struct NestedProcessor : TestProcessor
    {
        void buildGraph() override
        {
            inner = new kelp::Graph (1, 1);
            leaf = new GainNode (1.0f);
            // The leaf is already inside when inner joins the main graph, so init meets a complete
            // nested tree.
            inner->addProcessor (leaf);
            graph.addProcessor (inner);
        }

        // Plain pointers kept for the assertions; the test deletes neither node itself.
        kelp::Graph* inner = nullptr;
        GainNode* leaf = nullptr;
    };

    NestedProcessor processor;
    processor.init();

    EXPECT_EQ (processor.inner->getParent(), &processor);
    EXPECT_EQ (processor.leaf->getParent(), &processor);
}

//==============================================================================
struct BadSampleCase
{
    const char* name;
    float value;
    // The value the probe must see in place of the one fed in: 0 for a rejected sample, the same
    // number for one that is kept.
    float reachesGraphAs;
};

class BadInputSamples : public ::testing::TestWithParam<BadSampleCase> {};

TEST_P (BadInputSamples, BecomeZeroBeforeTheGraph)
{
    const auto& c = GetParam();
    ProcessorRig rig;
    rig.prepareAndSettle (48000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // The bad value goes to a different index in each channel, so a filter that handled one
    // channel alone would be caught. The good sample at index 20 shares channel 0 with a bad one
    // and shows that replacement is per sample, not per block.
    buffer.setSample (0, 3, c.value);
    buffer.setSample (1, 10, c.value);
    buffer.setSample (0, 20, 0.25f);

    rig.processor->processBlock (buffer, rig.midi);

    const auto& seen = rig.processor->probe->lastInput;
    EXPECT_EQ (seen.getSample (0, 3), c.reachesGraphAs);
    EXPECT_EQ (seen.getSample (1, 10), c.reachesGraphAs);
    EXPECT_EQ (seen.getSample (0, 20), 0.25f);   // good samples untouched
    // The output has to be finite for every case, including the kept value of one million.
    EXPECT_TRUE (allFinite (buffer.getReadPointer (0), 64));
    EXPECT_TRUE (allFinite (buffer.getReadPointer (1), 64));
}

// The limit itself is allowed: 1.0e6 passes unchanged while 2.0e6 of either sign becomes 0. NaN
// needs its own row because every ordered comparison with it is false, so a plain magnitude test
// would let it through.
INSTANTIATE_TEST_SUITE_P (Table, BadInputSamples, ::testing::Values (
    BadSampleCase { "NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f },
    BadSampleCase { "PlusInfinity", std::numeric_limits<float>::infinity(), 0.0f },
    BadSampleCase { "MinusInfinity", -std::numeric_limits<float>::infinity(), 0.0f },
    BadSampleCase { "TwoMillion", 2.0e6f, 0.0f },
    BadSampleCase { "MinusTwoMillion", -2.0e6f, 0.0f },
    BadSampleCase { "OneMillionIsKept", 1.0e6f, 1.0e6f }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (OrvoAudioProcessor, OutputSamplesBeyondOneMillionOrNotFiniteAreZeroed)
{
    ProcessorRig rig;
    rig.prepareAndSettle (48000.0, 64);

    for (int b = 0; b < 20; ++b)   // past the graph's start-up cross-fade
        rig.process (0.5f);

    // The input of 0.5 is valid, so the zeros can only come from the check after the graph. With a
    // gain of 1.0e7 the node produces 5.0e6, which is over the limit, and with a NaN gain it
    // produces NaN.
    for (const auto gain : { 1.0e7f, std::numeric_limits<float>::quiet_NaN() })
    {
        rig.processor->probe->gain = gain;
        EXPECT_TRUE (allZero (rig.process (0.5f))) << gain;
    }
}

//==============================================================================
TEST (OrvoAudioProcessor, MonoInputFeedsBothGraphChannelsAndMonoOutputTakesTheLeft)
{
    ProcessorRig rig;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // The layout is changed before the processor is prepared, because preparation sizes things for
    // the channel count in force at that moment.
    ASSERT_TRUE (rig.processor->setBusesLayout (mono));
    rig.prepareAndSettle (48000.0, 32);
    // Different offsets per graph channel reveal which one reaches the mono output: the left gives
    // +0.25, the right would give +0.75 and an average of both +0.5.
    rig.processor->probe->addToOutput = { 0.25f, 0.75f };

    juce::AudioBuffer<float> buffer (1, 32);

    for (int block = 0; block < 50; ++block)   // past the graph's start-up cross-fade
    {
        // Refilled for every block, since processBlock writes its output over the input. Without
        // this the offset would pile up from block to block.
        for (int s = 0; s < 32; ++s)
            buffer.setSample (0, s, 0.01f * (float) s);

        rig.processor->processBlock (buffer, rig.midi);
    }

    const auto& seen = rig.processor->probe->lastInput;

    for (int s = 0; s < 32; ++s)
    {
        // A ramp rather than a constant, so a shifted or swapped sample shows. At s = 10 both
        // graph channels must see 0.1 and the output must be 0.35.
        EXPECT_EQ (seen.getSample (0, s), 0.01f * (float) s) << s;
        EXPECT_EQ (seen.getSample (1, s), 0.01f * (float) s) << s;
        EXPECT_FLOAT_EQ (buffer.getSample (0, s), 0.01f * (float) s + 0.25f) << s;
    }
}

TEST (OrvoAudioProcessor, StereoChannelsStayApart)
{
    ProcessorRig rig;
    rig.prepareAndSettle (48000.0, 32);
    rig.processor->probe->addToOutput = { 0.25f, 0.75f };

    juce::AudioBuffer<float> buffer (2, 32);

    for (int block = 0; block < 50; ++block)
    {
        buffer.clear();
        // The two channels carry pulses at different indices, so any leak between them shows up at
        // an index where the other channel should be silent.
        buffer.setSample (0, 5, 0.5f);
        buffer.setSample (1, 6, -0.5f);
        rig.processor->processBlock (buffer, rig.midi);
    }

    EXPECT_EQ (rig.processor->probe->lastInput.getSample (0, 5), 0.5f);
    EXPECT_EQ (rig.processor->probe->lastInput.getSample (1, 5), 0.0f);
    EXPECT_EQ (rig.processor->probe->lastInput.getSample (1, 6), -0.5f);
    // Left gives 0.5 + 0.25 = 0.75 at index 5 and the bare offset 0.25 at index 6. Right gives the
    // bare offset 0.75 at index 5 and -0.5 + 0.75 = 0.25 at index 6.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 5), 0.75f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 5), 0.75f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 6), 0.25f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 6), 0.25f);
}

//==============================================================================
struct ThresholdCase
{
    const char* name;
    double sampleRate;
    int blockSize;
    int ticks;
};

class TickThreshold : public ::testing::TestWithParam<ThresholdCase> {};

// Probes both sides of the threshold, because two decisions hang on it with different comparisons.
// A block restarts the graph once the tick count has reached the threshold, while a queued change
// skips the fade only once the count has passed it.
TEST_P (TickThreshold, IsFourBlocksOfTicksAndNeverBelowFour)
{
    const auto& c = GetParam();
    ProcessorRig rig;
    rig.prepareAndSettle (c.sampleRate, c.blockSize);
    EXPECT_EQ (rig.processor->getAudioStoppedTickThreshold(), c.ticks);

    auto& resets = rig.processor->probe->resetCount;
    // A block sets the tick count back to zero, so each rig.tick below starts counting from here
    // or from the block before it.
    rig.process();

    // One tick short of the threshold: audio still counts as running.
    rig.tick (c.ticks - 1);
    auto before = resets.load();
    rig.process();
    EXPECT_EQ (resets.load(), before);

    // At the threshold the next block restarts the graph.
    rig.tick (c.ticks);
    before = resets.load();
    rig.process();
    EXPECT_EQ (resets.load(), before + 1);

    // A change waits for a fade at the threshold, and is posted one tick later.
    rig.tick (c.ticks);
    rig.processor->enqueueStateChangeWithFade ([] {});
    EXPECT_EQ (rig.processor->getFadeState(), State::fadingOut);

    // A second rig, because the first one is now in the middle of a fade and would not show how a
    // change behaves from idle.
    ProcessorRig stopped;
    stopped.prepareAndSettle (c.sampleRate, c.blockSize);
    stopped.process();
    stopped.tick (c.ticks + 1);
    stopped.processor->enqueueStateChangeWithFade ([] {});
    EXPECT_EQ (stopped.processor->getFadeState(), State::idle);
    // Nothing pending and still idle: the change went straight to the message loop instead of into
    // the fade queue.
    EXPECT_EQ (stopped.processor->getNumPendingStateChanges(), 0);
}

// The threshold is four block lengths in 25 ms ticks, rounded up, with a minimum of 4. For 2048
// samples at 48000 Hz a block lasts 42.67 ms, four last 170.7 ms, and 6.83 ticks become 7. For 512
// at 44100 Hz the result would be 2, so the minimum applies.
INSTANTIATE_TEST_SUITE_P (Table, TickThreshold, ::testing::Values (
    ThresholdCase { "Block512At44100", 44100.0, 512, 4 },
    ThresholdCase { "Block1024At44100", 44100.0, 1024, 4 },
    ThresholdCase { "Block2048At48000", 48000.0, 2048, 7 },
    ThresholdCase { "Block4096At44100", 44100.0, 4096, 15 },
    ThresholdCase { "Block8192At48000", 48000.0, 8192, 28 }),
    [] (const auto& info) { return std::string (info.param.name); });

struct GateCase
{
    const char* name;
    int ticks;
    float inputLevel;
    bool silenced;
};

class SilenceGate : public ::testing::TestWithParam<GateCase> {};

// The first block after a stop is muted if its input is nearly silent, so that leftovers in the
// graph are not heard. The probe adds 0.25 to its output, which makes an open gate visible even
// when the input is 0.
TEST_P (SilenceGate, SilencesOnlyAQuietFirstBlockAfterAStop)
{
    const auto& c = GetParam();
    ProcessorRig rig;
    rig.prepareAndSettle (44100.0, 256);
    rig.processor->probe->addToOutput = { 0.25f, 0.25f };

    for (int b = 0; b < 10; ++b)
        rig.process (0.0f);

    rig.tick (c.ticks);
    const auto out = rig.process (c.inputLevel);

    EXPECT_EQ (allZero (out), c.silenced);

    if (! c.silenced)
    {
        // The bar sits just under the 0.25 offset, so the block has to contain the node's output
        // and not merely a trace of the input.
        EXPECT_GT (*std::max_element (out.begin(), out.end()), 0.2f);
    }
}

// This block size has a threshold of 4 ticks. Three ticks therefore still count as running audio,
// and the same quiet input that is muted after 4 ticks goes through.
INSTANTIATE_TEST_SUITE_P (Table, SilenceGate, ::testing::Values (
    GateCase { "QuietAfterStop", 4, 5.0e-6f, true },
    GateCase { "SilentAfterStop", 10, 0.0f, true },
    GateCase { "LoudAfterStop", 4, 0.5f, false },
    GateCase { "QuietWhileRunning", 3, 5.0e-6f, false }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct FadeCase
{
    const char* name;
    double sampleRate;
    int blockSize;
    int latency;
    // The change itself sets this as the node's delay, so the fade has to deal with a latency that
    // differs before and after.
    int newLatency;
};

class StateChangeFade : public ::testing::TestWithParam<FadeCase> {};

// Follows one change through the whole cycle. The settled output is exactly 1, so during the fades
// each output sample can be read directly as the gain applied to it.
TEST_P (StateChangeFade, FadesOutRunsTheChangeHoldsForTheLatencyAndFadesIn)
{
    const auto& c = GetParam();
    ProcessorRig rig (c.latency);
    rig.prepareAndSettle (c.sampleRate, c.blockSize);
    auto& p = *rig.processor;
    ASSERT_EQ (p.getLatencySamples(), c.latency);

    // Settle: the delay line full, the graph's start-up cross-fade over.
    for (int b = 0; b < (c.latency + 4800) / c.blockSize + 2; ++b)
        rig.process();

    ASSERT_EQ (rig.process().back(), 1.0f);

    bool ran = false;
    p.enqueueStateChangeWithFade ([&]
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        EXPECT_EQ (p.getFadeState(), State::waitingForMessageThread);
        ran = true;
        p.probe->setDelay (c.newLatency);
    });

    std::vector<float> fadeOut;
    ASSERT_TRUE (rig.processUntil (State::waitingForMessageThread, fadeOut));
    // Reaching the waiting state only posts the apply step. The change must not have run inside an
    // audio block, and no messages have been pumped yet.
    EXPECT_FALSE (ran);

    // The ramp reaches 0 on its last sample, falling all the way.
    EXPECT_EQ (firstIndexOf (fadeOut, 0.0f), fadeLength (c.sampleRate) - 1);
    // Ascending when read backwards means that the ramp doesn't rise at any point. The next line
    // builds a temporary vector from the two iterators to check the silent tail.
    EXPECT_TRUE (std::is_sorted (fadeOut.rbegin(), fadeOut.rend()));
    EXPECT_TRUE (allZero ({ fadeOut.begin() + fadeLength (c.sampleRate) - 1, fadeOut.end() }));

    // Waiting for the message thread: silent, and the graph is not run.
    const auto processed = p.probe->processCount.load();
    EXPECT_TRUE (allZero (rig.process()));
    EXPECT_EQ (p.probe->processCount.load(), processed);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.getFadeState() == State::holdingSilence; }));
    EXPECT_TRUE (ran);
    // The hold covers the longer of the old and new latencies, here for instance 3000 both when
    // going from 1000 to 3000 and when going from 3000 to 1000.
    EXPECT_EQ (p.getHoldSamples(), std::max (c.latency, c.newLatency));

    int silentBlocks = 0;

    // The limit of 1000 turns a hold that doesn't end into a failed count instead of a hanging
    // test.
    while (p.getFadeState() == State::holdingSilence && silentBlocks < 1000)
    {
        EXPECT_TRUE (allZero (rig.process()));
        ++silentBlocks;
    }

    const auto hold = std::max (c.latency, c.newLatency);
    // The hold ends on a block boundary, so the length is rounded up: 700 samples in blocks of 333
    // take 3 blocks. A latency of 0 still gives one silent block.
    EXPECT_EQ (silentBlocks, std::max (1, (hold + c.blockSize - 1) / c.blockSize));

    std::vector<float> fadeIn;
    ASSERT_TRUE (rig.processUntil (State::idle, fadeIn));
    EXPECT_EQ (firstIndexOf (fadeIn, 1.0f), fadeLength (c.sampleRate) - 1);
    EXPECT_TRUE (std::is_sorted (fadeIn.begin(), fadeIn.end()));
    // The first sample of the fade-in is audible, which needs the delay line to be full again. A
    // hold shorter than the new latency would start the ramp on empty, silent samples.
    EXPECT_GT (fadeIn.front(), 0.0f);

    // After the fade the gain has to be exactly 1 for the whole block, with no residue of the
    // ramp.
    EXPECT_EQ (rig.process(), std::vector<float> ((size_t) c.blockSize, 1.0f));
}

INSTANTIATE_TEST_SUITE_P (Table, StateChangeFade, ::testing::Values (
    FadeCase { "At44100NoLatency", 44100.0, 512, 0, 0 },
    FadeCase { "At44100", 44100.0, 512, 1000, 1000 },
    FadeCase { "At48000", 48000.0, 480, 1000, 1000 },
    FadeCase { "At48000UnevenBlocks", 48000.0, 333, 700, 700 },
    FadeCase { "LatencyGrows", 44100.0, 512, 1000, 3000 },
    FadeCase { "LatencyShrinks", 48000.0, 512, 3000, 1000 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (StateChangeFadeQueue, ChangesDuringTheFadeOutJoinTheQueueAndShareOneFade)
{
    ProcessorRig rig;
    rig.prepareAndSettle (44100.0, 512);
    auto& p = *rig.processor;

    for (int b = 0; b < 20; ++b)
        rig.process();

    std::vector<char> order;
    p.enqueueStateChangeWithFade ([&] { order.push_back ('A'); });

    std::vector<float> out;

    // Three blocks cover 1536 of the 4410 fade samples, so B arrives well inside the ramp. A ramp
    // restarted by B would reach 0 later than index 4409.
    for (int b = 0; b < 3; ++b)
    {
        const auto block = rig.process();
        out.insert (out.end(), block.begin(), block.end());
    }

    p.enqueueStateChangeWithFade ([&] { order.push_back ('B'); });
    ASSERT_TRUE (rig.processUntil (State::waitingForMessageThread, out));
    // C arrives after the apply step was posted but before it has run. It must join the queue
    // without moving the state, and the same step then runs all three.
    p.enqueueStateChangeWithFade ([&] { order.push_back ('C'); });
    EXPECT_EQ (p.getFadeState(), State::waitingForMessageThread);

    // One uninterrupted ramp, as long as a single change's.
    EXPECT_EQ (firstIndexOf (out, 0.0f), fadeLength (44100.0) - 1);
    EXPECT_TRUE (std::is_sorted (out.rbegin(), out.rend()));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.getFadeState() == State::holdingSilence; }));
    EXPECT_EQ (order, (std::vector<char> { 'A', 'B', 'C' }));
    EXPECT_EQ (p.getNumPendingStateChanges(), 0);
}

TEST (StateChangeFadeQueue, AChangeDuringTheFadeInRampsDownFromTheCurrentGain)
{
    ProcessorRig rig;
    rig.prepareAndSettle (44100.0, 512);
    auto& p = *rig.processor;

    for (int b = 0; b < 20; ++b)
        rig.process();

    p.enqueueStateChangeWithFade ([] {});
    std::vector<float> out;
    ASSERT_TRUE (rig.processUntil (State::waitingForMessageThread, out));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.getFadeState() == State::holdingSilence; }));
    ASSERT_TRUE (rig.processUntil (State::fadingIn, out));

    // Three blocks into the fade-in the gain is about 1536 / 4410 = 0.35, which the two limits
    // below confirm before the fade is reversed.
    for (int b = 0; b < 3; ++b)
        out = rig.process();

    const auto gainBefore = out.back();
    ASSERT_GT (gainBefore, 0.2f);
    ASSERT_LT (gainBefore, 0.5f);

    p.enqueueStateChangeWithFade ([] {});
    EXPECT_EQ (p.getFadeState(), State::fadingOut);

    const auto step = 1.0f / (float) fadeLength (44100.0);
    const auto next = rig.process();
    // The new ramp starts from the current gain, so its first sample lies just below the last one,
    // by about 0.35 / 4410. A ramp starting from full gain would jump up to almost 1 and be heard
    // as a click.
    EXPECT_NEAR (next.front(), gainBefore - gainBefore / (float) fadeLength (44100.0), step);
    EXPECT_LT (next.front(), gainBefore);
}

TEST (StateChangeFadeQueue, AChangeQueuedWhileTheApplyStepRunsIsNotLost)
{
    // The apply step's reset queues a second change after the queue was drained and
    // before the hold starts: it found the state waiting, so it started no fade itself.
    ProcessorRig rig;
    rig.prepareAndSettle (44100.0, 512);
    auto& p = *rig.processor;

    for (int b = 0; b < 20; ++b)
        rig.process();

    std::vector<char> order;
    // The node is also reset at other times, so the hook does nothing until change A arms it.
    // Exchanging the flag disarms it at once, which limits B to being queued a single time.
    bool armed = false;

    p.probe->onReset = [&]
    {
        if (! std::exchange (armed, false))
            return;

        p.enqueueStateChangeWithFade ([&] { order.push_back ('B'); });
    };

    p.enqueueStateChangeWithFade ([&] { order.push_back ('A'); armed = true; });

    std::vector<float> out;
    ASSERT_TRUE (rig.processUntil (State::waitingForMessageThread, out));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.getFadeState() == State::holdingSilence; }));
    ASSERT_TRUE (rig.processUntil (State::idle, out));
    // Gives anything still posted a chance to run, so that a change run twice would show in the
    // order below.
    pumpMessagesFor (20);

    EXPECT_EQ (order, (std::vector<char> { 'A', 'B' }));
    EXPECT_EQ (p.getNumPendingStateChanges(), 0);
}

TEST (StateChangeFadeQueue, WithoutRunningAudioChangesArePostedAndRunInOrderWithoutAFade)
{
    // Not prepared yet.
    {
        ProcessorRig rig;
        auto& p = *rig.processor;
        std::vector<char> order;

        p.enqueueStateChangeWithFade ([&] { order.push_back ('A'); });
        p.enqueueStateChangeWithFade ([&] { order.push_back ('B'); });
        // Even though the caller is already on the message thread, the changes are posted and not
        // run inside the enqueue call.
        EXPECT_TRUE (order.empty());
        EXPECT_EQ (p.getFadeState(), State::idle);

        ASSERT_TRUE (pumpMessagesUntil ([&] { return order.size() == 2; }));
        EXPECT_EQ (order, (std::vector<char> { 'A', 'B' }));
        EXPECT_EQ (p.getFadeState(), State::idle);
    }

    // Audio stopped in the middle of a fade-out: the queued change runs first.
    {
        ProcessorRig rig;
        rig.prepareAndSettle (44100.0, 512);
        auto& p = *rig.processor;
        std::vector<char> order;

        rig.process();
        p.enqueueStateChangeWithFade ([&] { order.push_back ('X'); });
        rig.process();
        // One tick past the threshold of 4 is enough for Y to be posted, but too early for the
        // timer to run X by itself. X therefore depends on the enqueueing of Y, and has to run
        // before it.
        rig.tick (5);
        p.enqueueStateChangeWithFade ([&] { order.push_back ('Y'); });

        ASSERT_TRUE (pumpMessagesUntil ([&] { return order.size() == 2; }));
        EXPECT_EQ (order, (std::vector<char> { 'X', 'Y' }));
        // The interrupted fade-out is abandoned, so that audio doesn't resume in the middle of a
        // ramp with nothing left to apply.
        EXPECT_EQ (p.getFadeState(), State::idle);
    }
}

TEST (StateChangeFadeQueue, TheTimerRunsChangesStrandedByStoppedAudio)
{
    ProcessorRig rig;
    rig.prepareAndSettle (44100.0, 512);
    auto& p = *rig.processor;

    for (int b = 0; b < 20; ++b)
        rig.process();

    int runs = 0;
    p.enqueueStateChangeWithFade ([&] { ++runs; });
    rig.process();

    rig.tick (5);
    EXPECT_EQ (runs, 0);
    // The timer waits two ticks beyond the threshold of 4 before it runs the queue itself.
    rig.tick();   // the sixth tick without a block
    EXPECT_EQ (runs, 1);
    // The timer runs the changes but leaves the fade state alone; the blocks that follow complete
    // the cycle.
    EXPECT_EQ (p.getFadeState(), State::fadingOut);

    // Audio resumes: the fade-out finishes, an empty apply step holds and fades back in.
    const auto resets = p.probe->resetCount.load();
    std::vector<float> out;
    ASSERT_TRUE (rig.processUntil (State::waitingForMessageThread, out));
    // After six ticks the first block counts as a restart, which resets the graph once audio is
    // back.
    EXPECT_GT (p.probe->resetCount.load(), resets);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.getFadeState() == State::holdingSilence; }));
    ASSERT_TRUE (rig.processUntil (State::idle, out));
    // The apply step posted by the resumed fade finds the queue empty, so the change must not run
    // a second time.
    EXPECT_EQ (runs, 1);
}

TEST (StateChangeFadeQueue, OfflineRenderingKeepsTheTickCountAtZero)
{
    ProcessorRig rig;
    rig.prepareAndSettle (44100.0, 512);
    // Offline blocks don't follow the clock, so ticks between them say nothing about whether audio
    // has stopped. Fifty ticks would be far beyond the threshold in real time.
    rig.processor->setNonRealtime (true);
    rig.process();

    rig.tick (50);
    EXPECT_EQ (rig.processor->getTimerTicksSinceLastBlock(), 0);

    rig.processor->enqueueStateChangeWithFade ([] {});
    EXPECT_EQ (rig.processor->getFadeState(), State::fadingOut);
}

TEST (StateChangeFadeQueue, PreparingWithChangesWaitingAppliesThemAndFadesIn)
{
    ProcessorRig rig;
    rig.prepareAndSettle (44100.0, 512);
    auto& p = *rig.processor;

    // Nothing waiting: the first blocks are not attenuated.
    for (int b = 0; b < 20; ++b)
        EXPECT_EQ (rig.process().back(), 1.0f);

    bool ran = false;
    p.enqueueStateChangeWithFade ([&] { ran = true; });
    rig.process();

    rig.prepare (44100.0, 256);   // the host re-prepares mid-fade
    // With a change waiting, preparation skips the rest of the fade-out: the very next block is
    // silent instead of continuing the ramp.
    EXPECT_TRUE (allZero (rig.process()));
    // Both conditions are needed, because the hold must follow the change and not merely the new
    // preparation.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ran && p.getFadeState() == State::holdingSilence; }));

    std::vector<float> out;
    ASSERT_TRUE (rig.processUntil (State::idle, out));
    EXPECT_EQ (rig.process().back(), 1.0f);
}

TEST (StateChangeFadeQueue, BlocksAllocateNothingOutsideTheEndOfTheFadeOut)
{
    ProcessorRig rig (200);
    rig.prepareAndSettle (48000.0, 480);
    auto& p = *rig.processor;
    rig.process();

    // Calls processBlock directly on the rig's buffer, because rig.process() returns a vector and
    // would add its own allocations to the count.
    const auto countAllocations = [&rig] (int numBlocks)
    {
        const ScopedAllocationCounter counter;

        for (int b = 0; b < numBlocks; ++b)
            rig.processor->processBlock (rig.buffer, rig.midi);

        return counter.getCount();
    };

    EXPECT_EQ (countAllocations (30), 0u);

    p.enqueueStateChangeWithFade ([] {});
    EXPECT_EQ (countAllocations (9), 0u);   // 4320 of the 4800 fade samples
    // The tenth block of 480 completes the 4800 samples. Posting a message allocates, and this is
    // the one block in the cycle that is allowed to do so.
    EXPECT_GT (countAllocations (1), 0u);   // posting the apply step
    ASSERT_EQ (p.getFadeState(), State::waitingForMessageThread);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.getFadeState() == State::holdingSilence; }));
    // Thirty blocks cover the single silent block for the latency of 200, the ten blocks of the
    // fade-in, and normal running after that.
    EXPECT_EQ (countAllocations (30), 0u);
    EXPECT_EQ (p.getFadeState(), State::idle);
}

TEST (StateChangeFadeQueue, ChangesWhileAudioRunsOnItsOwnThreadAllRunUnderTheirFades)
{
    // The shape of a live session: blocks on an audio thread, changes and apply steps on
    // the message thread. Run under ThreadSanitizer this also shows that what the two
    // threads share is atomic or locked.
    ProcessorRig rig (256);
    rig.prepareAndSettle (48000.0, 256);
    auto& p = *rig.processor;
    const Watchdog watchdog (std::chrono::seconds (60), "the threaded fade cycles");

    std::atomic<bool> stop { false }, outputFinite { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (! stop)
        {
            // Refilled on every pass, as processBlock overwrites the buffer and would otherwise be
            // fed its own faded output.
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 256);

            p.processBlock (buffer, midi);

            if (! allFinite (buffer.getReadPointer (0), 256))
                outputFinite = false;

            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    });

    // A plain int is enough: changes run on the message thread, which is the thread that pumps and
    // reads the counter here.
    int ran = 0;

    for (int i = 1; i <= 5; ++i)
    {
        p.enqueueStateChangeWithFade ([&] { ++ran; });

        if (i % 2 == 0)   // a second change into the same fade
            p.enqueueStateChangeWithFade ([&] { ++ran; });

        // Expected rather than asserted: a failed assertion would leave the function while the
        // audio thread is still joinable, and destroying a joinable std::thread terminates the
        // program.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return p.getFadeState() == State::idle && p.getNumPendingStateChanges() == 0; }, 10000));
    }

    stop = true;
    // The thread uses locals of this function by reference and must have finished before they go
    // away.
    audio.join();

    // Five changes, plus one extra for each of i = 2 and i = 4.
    EXPECT_EQ (ran, 7);
    EXPECT_TRUE (outputFinite.load());
}

//==============================================================================
TEST (OrvoAudioProcessor, HostBypassAndPowerSwitchDriveTheGraphsBypass)
{
    ProcessorRig rig;
    rig.prepareAndSettle (44100.0, 128);
    auto& p = *rig.processor;
    auto* bypass = p.getGraph().getBypassParameter();

    rig.process();
    EXPECT_FALSE (bypass->get());

    p.processBlockBypassed (rig.buffer, rig.midi);
    EXPECT_TRUE (bypass->get());

    rig.process();   // the host's bypass ended, power is on
    EXPECT_FALSE (bypass->get());

    p.getGlobalEnableParameter()->setValueNotifyingHost (0.0f);
    rig.process();
    EXPECT_TRUE (bypass->get());

    p.getGlobalEnableParameter()->setValueNotifyingHost (1.0f);
    rig.process();
    EXPECT_FALSE (bypass->get());
}

TEST (OrvoAudioProcessor, PreparationKeepsTheGraphBypassedWhilePowerIsOff)
{
    ProcessorRig rig;
    rig.prepareAndSettle (44100.0, 128);
    rig.processor->getGlobalEnableParameter()->setValueNotifyingHost (0.0f);
    rig.process();

    rig.prepare (48000.0, 256);
    // Read before any block has been processed, so preparation itself has to carry the power state
    // over to the graph.
    EXPECT_TRUE (rig.processor->getGraph().getBypassParameter()->get());
}

//==============================================================================
struct OfflineCase
{
    const char* name;
    bool offlineQuirk;
    std::vector<bool> calls;
    bool offline;
    // How many calls reach the node inside the graph, as opposed to how many the host made.
    int passedOn;
};

class NonRealtime : public ::testing::TestWithParam<OfflineCase> {};

TEST_P (NonRealtime, PassesOnOnlyChangesOfTheEffectiveValue)
{
    const auto& c = GetParam();
    HostQuirks quirks;
    quirks.offlineAlwaysOn = c.offlineQuirk;
    ProcessorRig rig (0, quirks);

    for (const auto offline : c.calls)
        rig.processor->setNonRealtime (offline);

    EXPECT_EQ (rig.processor->isNonRealtime(), c.offline);
    EXPECT_EQ (rig.processor->getGraph().isNonRealtime(), c.offline);
    EXPECT_EQ (rig.processor->probe->isNonRealtime(), c.offline);
    EXPECT_EQ (rig.processor->probe->nonRealtimeCalls.load(), c.passedOn);
}

// The first call goes through even when it says false, because there is no earlier value to
// compare with. With the quirk on the effective value is true for any argument, so only the first
// of the three calls in the last row is passed on.
INSTANTIATE_TEST_SUITE_P (Table, NonRealtime, ::testing::Values (
    OfflineCase { "Offline", false, { true }, true, 1 },
    OfflineCase { "RepeatedIsIgnored", false, { true, true, true }, true, 1 },
    OfflineCase { "BackToRealtime", false, { true, false }, false, 2 },
    OfflineCase { "FirstCallIsPassedOn", false, { false }, false, 1 },
    OfflineCase { "ForcedOffline", true, { false }, true, 1 },
    OfflineCase { "ForcedOfflineStays", true, { false, true, false }, true, 1 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
class ReleaseResources : public ::testing::TestWithParam<bool> {};

TEST_P (ReleaseResources, NotifiesAndReleasesTheGraphUnlessTheHostIgnoresIt)
{
    const auto ignores = GetParam();
    HostQuirks quirks;
    quirks.ignoresReleaseResources = ignores;
    ProcessorRig rig (0, quirks);
    rig.prepareAndSettle (44100.0, 256);

    LatencyRecorder recorder;
    rig.processor->addListener (&recorder);
    // Taken as a difference, so releases made while the rig was being prepared don't matter.
    const auto releasedBefore = rig.processor->probe->releaseCount.load();
    rig.processor->releaseResources();
    // The recorder is destroyed before the rig, so it has to be removed while it still exists.
    rig.processor->removeListener (&recorder);

    EXPECT_EQ (recorder.nonParameterStateChanges, ignores ? 0 : 1);
    EXPECT_EQ (rig.processor->probe->releaseCount.load() - releasedBefore, ignores ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P (Table, ReleaseResources, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? "HostIgnoresRelease" : "GeneralHost"; });

//==============================================================================
TEST (LatencyReporting, IsHeldUntilTheStepAfterPreparationThenReportedOnce)
{
    ProcessorRig rig (300);
    auto& p = *rig.processor;

    LatencyRecorder recorder;
    p.addListener (&recorder);

    // Lets the work posted by init run, to show that it reports nothing by itself.
    pumpMessagesFor (20);
    EXPECT_TRUE (recorder.reports.empty());

    // The step posted by the preparation finds the prepared graph's latency and leaves it
    // pending for the step that follows 100 ms later.
    rig.prepare (48000.0, 512);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.getPendingLatency() == 300; }));
    pumpMessagesFor (20);
    EXPECT_TRUE (recorder.reports.empty());
    EXPECT_FALSE (p.isProcessorPrepared());
    EXPECT_EQ (p.preparationStepsScheduled, 1);

    // The rig has held back the delayed step, so the test runs it by hand and can examine the
    // state just before it.
    p.runPreparationStep();
    EXPECT_EQ (recorder.reports, (std::vector<int> { 300 }));   // 0 while 0 tells nothing
    EXPECT_TRUE (p.isProcessorPrepared());
    EXPECT_EQ (p.getPendingLatency(), -1);

    // From now on each change reaches the host as 0, then the value; two changes before
    // the message thread runs give one report of the later one.
    recorder.reports.clear();
    p.probe->setDelay (600);
    p.probe->setDelay (700);
    EXPECT_TRUE (recorder.reports.empty());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return recorder.reports.size() >= 2; }));
    pumpMessagesFor (20);
    EXPECT_EQ (recorder.reports, (std::vector<int> { 0, 700 }));

    // A forced update tells the host again even when nothing changed.
    recorder.reports.clear();
    p.updateLatency (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return recorder.reports.size() >= 2; }));
    EXPECT_EQ (recorder.reports, (std::vector<int> { 0, 700 }));

    // Not reporting the graph's latency reports 0.
    recorder.reports.clear();
    p.setReportLatency (false);
    p.updateLatency (false);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! recorder.reports.empty(); }));
    pumpMessagesFor (20);
    // Going from 700 to 0 gives a single notification; the second half of the pair would repeat 0
    // and changes nothing.
    EXPECT_EQ (recorder.reports, (std::vector<int> { 0 }));

    p.removeListener (&recorder);
}

TEST (LatencyReporting, ThePreparationStepFollowsOnItsOwn)
{
    TestProcessor processor (300);
    processor.init();
    // The real timer would otherwise tick while messages are pumped, and this test depends on the
    // delayed step alone.
    processor.stopTimer();

    processor.prepareToPlay (44100.0, 512);
    EXPECT_FALSE (processor.isProcessorPrepared());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return processor.isProcessorPrepared(); }, 2000));
    EXPECT_EQ (processor.getLatencySamples(), 300);
}

TEST (LatencyReporting, AHostThatWantsItEarlyIsToldWithoutWaitingForTheStep)
{
    // JUCE's graph knows its latency once prepared, so "early" means as soon as the step
    // posted by the preparation runs.
    for (const auto early : { false, true })
    {
        HostQuirks quirks;
        quirks.reportsLatencyBeforePreparation = early;
        ProcessorRig rig (300, quirks);
        auto& p = *rig.processor;

        rig.prepare (44100.0, 512);
        // Covers both kinds of host: for the ordinary one the value becomes pending, for the early
        // one it has already been set.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return p.getPendingLatency() == 300 || p.getLatencySamples() == 300; }));
        pumpMessagesFor (20);
        EXPECT_FALSE (p.isProcessorPrepared());
        EXPECT_EQ (p.getLatencySamples(), early ? 300 : 0) << early;

        // The step forces a report for that host: it hears 0 and then the value again.
        LatencyRecorder recorder;
        p.addListener (&recorder);
        p.runPreparationStep();
        pumpMessagesFor (20);
        p.removeListener (&recorder);

        const auto expected = early ? std::vector<int> { 0, 300 } : std::vector<int> { 300 };
        EXPECT_EQ (recorder.reports, expected) << early;
    }
}

TEST (LatencyReporting, OnlyALatencyChangeOfTheMainGraphIsFollowed)
{
    ProcessorRig rig (300);
    rig.prepareAndSettle (44100.0, 512);
    auto& p = *rig.processor;
    // Setting the extra latency does not report anything yet, so the value works as a marker: 350
    // appears only when an update is really carried out.
    p.setExtraLatency (50);

    TestProcessor other;
    // Two notifications that must be ignored: a latency change from another processor, and a
    // change of the main graph that doesn't concern latency.
    p.audioProcessorChanged (&other, juce::AudioProcessorListener::ChangeDetails().withLatencyChanged (true));
    p.audioProcessorChanged (&p.getGraph(), juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
    pumpMessagesFor (20);
    EXPECT_EQ (p.getLatencySamples(), 300);
    EXPECT_EQ (p.getPendingLatency(), -1);

    p.audioProcessorChanged (&p.getGraph(), juce::AudioProcessorListener::ChangeDetails().withLatencyChanged (true));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return p.getLatencySamples() == 350; }));
}

//==============================================================================
TEST (OrvoAudioProcessor, DestroyingItRunsNoneOfItsQueuedOrPostedWork)
{
    auto ran = std::make_shared<int> (0);
    // Each closure holds a shared token whose local copy ends with its scope. An expired weak
    // pointer therefore proves that the closure was destroyed, which the counter alone could not
    // show.
    std::weak_ptr<int> queuedCapture, postedCapture;

    {
        ProcessorRig unprepared;
        auto token = std::make_shared<int> (0);
        postedCapture = token;
        unprepared.processor->enqueueStateChangeWithFade ([ran, token] { ++*ran; });
    }

    {
        ProcessorRig running (300);
        running.prepareAndSettle (44100.0, 512);
        running.processor->holdPreparationStep = false;
        running.prepare (44100.0, 512);   // posts a latency update and the delayed step
        running.process();

        auto token = std::make_shared<int> (0);
        queuedCapture = token;
        running.processor->enqueueStateChangeWithFade ([ran, token] { ++*ran; });
        // Confirms that the change sits in the fade queue and was not posted, as this block is
        // about the queue's own destruction.
        ASSERT_EQ (running.processor->getFadeState(), State::fadingOut);

        // Fade out completely so the apply step is posted too.
        std::vector<float> out;
        ASSERT_TRUE (running.processUntil (State::waitingForMessageThread, out));
    }

    EXPECT_TRUE (queuedCapture.expired());   // destroyed with the queue, never run

    pumpMessagesFor (200);                   // past the 100 ms preparation step
    EXPECT_EQ (*ran, 0);
    // Checked only after pumping, because the posted closure belongs to the message loop and can
    // outlive the processor until its message is delivered.
    EXPECT_TRUE (postedCapture.expired());
}
} // namespace
