/*
 * Checks a processor after init from the outside: first its node tree, mapper ids and start-up
 * values, then what the correction stage and the whole plug-in do to audio. Presets and the
 * default mode arrive as posted work, so tests that depend on them pump messages until the
 * expected value shows. All but the start-up test reach the processor through a rig, and the
 * start-up test builds its own to read the values before a message has run. The sound tests share
 * a fixture that sings a synthetic vowel through the plug-in and compares the median pitch of the
 * output with the expected note.
 */
#include "graph/DryWetMixer.h"
#include "graph/IIRFilter.h"
#include "graph/ParamMapper.h"
#include "pitch/CycleAdjustPitchShifter.h"
#include "pitch/NotePlayer.h"
#include "pitch/PitchCorrectionSignalCombiner.h"
#include "pitch/PitchCorrector.h"
#include "pitch/PitchDetector2.h"
#include "pitch/PitchLookahead.h"
#include "pitch/PsolaShifter.h"
#include "pitch/VantrelKey.h"
#include "support/LumenoRig.h"
#include "support/MessageLoop.h"
#include "support/PitchDetectorSettings.h"
#include "support/PitchMeasure.h"

#include <gtest/gtest.h>

/*  The product's graph as init builds it: its nodes, their names, tags and parents, the
    mappers' ids, the first synchronisation with the host parameters, and the wiring shown
    by what comes out of the running graph. */
namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;

// Takes the direct children only, in the graph's own order, so the nodes inside a bypasser have to
// be listed by a second call on that bypasser.
juce::StringArray namesOf (kelp::Processor& graph)
{
    juce::StringArray names;

    for (auto* node : graph.getChildProcessors())
        names.add (node->getName());

    return names;
}

/** Median pitch of the voiced frames from `skipSeconds` on, 0 when none. */
double medianHz (const Signal& signal, double rate, double skipSeconds)
{
    // Clamped to the signal's length, so a skip beyond the end gives an empty range instead of an
    // iterator past end().
    const auto skip = juce::jmin (signal.size(), (size_t) (skipSeconds * rate));
    std::vector<double> hz;

    for (const auto& frame : trackPitch (Signal (signal.begin() + (std::ptrdiff_t) skip, signal.end()), rate, 60.0, 1500.0))
        if (frame.estimate.voiced)
            hz.push_back (frame.estimate.hz);

    // A result of 0 fails every pitch comparison made here, so an output without voiced frames
    // cannot pass as a match.
    return hz.empty() ? 0.0 : percentile (hz, 50.0);
}

//==============================================================================
TEST (LumenoGraphAssembly, ListsEveryNodeInOrderNamedTaggedAndParentedByTheProcessor)
{
    LumenoRig rig;
    auto& p = *rig.processor;

    EXPECT_EQ (p.getGraph().getName(), "graph");
    EXPECT_EQ (namesOf (p.getGraph()).joinIntoString (" "),
               "pitchPreLPF pitchPreHPF pitchDetector pitchCorrectionBypasser pitchShiftBypasser pitchLookahead "
               "dryWetMixer vantrelKey notePlayer mapperSpeed mapperStrength mapperHumanize mapperMix mapperVantrelAmount");
    EXPECT_EQ (namesOf (*p.getNodes().pitchCorrectionBypasser).joinIntoString (" "),
               "pitchCorrector cycleAdjustPitchShifter pitchCorrectionSignalCombiner");
    EXPECT_EQ (namesOf (*p.getNodes().pitchShiftBypasser).joinIntoString (" "), "psolaShifter");

    const std::vector<std::pair<kelp::Processor*, const char*>> pointers {
        { p.getNodes().pitchPreLPF, "pitchPreLPF" }, { p.getNodes().pitchPreHPF, "pitchPreHPF" }, { p.getNodes().pitchDetector, "pitchDetector" },
        { p.getNodes().pitchCorrector, "pitchCorrector" }, { p.getNodes().cycleAdjustPitchShifter, "cycleAdjustPitchShifter" },
        { p.getNodes().pitchCorrectionSignalCombiner, "pitchCorrectionSignalCombiner" }, { p.getNodes().pitchLookahead, "pitchLookahead" },
        { p.getNodes().psolaShifter, "psolaShifter" }, { p.getNodes().vantrelKey, "vantrelKey" }, { p.getNodes().notePlayer, "notePlayer" },
        { p.getNodes().dryWetMixer, "dryWetMixer" }, { p.getNodes().mapperSpeed, "mapperSpeed" }, { p.getNodes().mapperVantrelAmount, "mapperVantrelAmount" }
    };

    for (const auto& [node, name] : pointers)
        EXPECT_EQ (node->getName(), name);

    // A std::function, because the lambda calls itself to go down into the nodes nested in the
    // bypassers.
    std::function<void (kelp::Processor&)> check = [&] (kelp::Processor& node)
    {
        EXPECT_EQ (node.getPresetTag(), "Global") << node.getName();
        // The expected parent is the processor at every depth, so a node inside a bypasser must
        // not name the bypasser as its parent.
        EXPECT_EQ (node.getParent(), &p) << node.getName();

        for (auto* child : node.getChildProcessors())
            check (*child);
    };

    check (p.getGraph());
}

TEST (LumenoGraphAssembly, MappersTakeTheirIdsFromTheirTargetsNamesAndTheGraphPresetsReachThem)
{
    LumenoRig rig;
    auto& p = *rig.processor;

    // The ids are matched letter for letter, shortened node names included. With "min" or "max"
    // added, "pitchCorrec/paramStrength/" and "pitch/paramHumanizeAmount/" both come to 29
    // characters, the same as the speed mapper's id with its full node name.
    const std::vector<std::pair<kelp::ParamMapper*, juce::String>> prefixes {
        { p.getNodes().mapperSpeed, "pitchCorrector/paramSpeed/" }, { p.getNodes().mapperStrength, "pitchCorrec/paramStrength/" },
        { p.getNodes().mapperHumanize, "pitch/paramHumanizeAmount/" }, { p.getNodes().mapperMix, "dryWetMixer/paramWetMix/" },
        { p.getNodes().mapperVantrelAmount, "vantrelKey/paramThreshold/" }
    };

    for (const auto& [mapper, prefix] : prefixes)
    {
        // Fatal, because the lines below index targets[0].
        ASSERT_EQ (mapper->targets.size(), 1);
        EXPECT_EQ (mapper->targets[0].minParameter->getParameterID(), prefix + "min");
        EXPECT_EQ (mapper->targets[0].maxParameter->getParameterID(), prefix + "max");
    }

    EXPECT_EQ (p.getNodes().mapperHumanize->targets[0].flags, kelp::ParamMapper::bipolarSkew);
    EXPECT_EQ (p.getNodes().mapperSpeed->sourceParameter, p.getHostParameters().paramSpeed);
    EXPECT_EQ (p.getNodes().mapperMix->targets[0].parameter, p.getNodes().dryWetMixer->getWetMixParameter());

    // Transition at full travel maps to the fastest correction once the preset's range
    // (400 ms down to 0 ms) is in force.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.getNodes().mapperSpeed->targets[0].minParameter->getCurrentValueAsText() == "400.00"; }));
    LumenoRig::set (p.getHostParameters().paramSpeed, 1.0f);
    EXPECT_NEAR (p.getNodes().pitchCorrector->getSpeedParameter()->get(), 0.0f, 1.0e-3f);
    LumenoRig::set (p.getHostParameters().paramSpeed, 0.0f);
    EXPECT_NEAR (p.getNodes().pitchCorrector->getSpeedParameter()->get(), 400.0f, 0.5f);
}

TEST (LumenoGraphAssembly, StartsChromaticAndAppliesTheDefaultModeOnlyOnceTheMessageThreadRuns)
{
    // No message is pumped between init and the wait near the end, so everything checked before
    // that wait is the state init itself leaves behind.
    LumenoAudioProcessor p;
    p.init();
    p.stopTimer();

    EXPECT_EQ (p.getScale(), PackedScales::initialScale);
    EXPECT_EQ (p.getHostParameters().paramScaleType->getCurrentValueAsText(), "Chromatic");
    EXPECT_EQ (p.getHostParameters().paramScaleRoot->getCurrentValueAsText(), "C");

    for (int n = 0; n < 12; ++n)
    {
        EXPECT_TRUE (p.getHostParameters().paramNoteEnable[(size_t) n]->get()) << n;
        EXPECT_TRUE (p.getNodes().pitchCorrector->getNoteEnableParameter (n)->get()) << n;
    }

    // The constructors' defaults until the posted mode change has run.
    auto* lookahead = findParameter (*p.getNodes().pitchLookahead, "paramLookahead");
    EXPECT_EQ (lookahead->getCurrentValueAsText(), "10.00");

    ASSERT_TRUE (pumpMessagesUntil ([&] { return lookahead->getCurrentValueAsText() == "40.00"; }));
    // Idle here means that the start-up mode change has left no fade under way.
    EXPECT_EQ (p.getFadeState(), OrvoAudioProcessor::idle);
    EXPECT_EQ (findParameter (*p.getNodes().psolaShifter, "paramLatency")->getCurrentValueAsText(), "1064");
    EXPECT_FALSE (p.getNodes().pitchShiftBypasser->getBypassParameter()->get());
    EXPECT_FALSE (p.getNodes().pitchCorrectionBypasser->getBypassParameter()->get());
}

TEST (LumenoGraphAssembly, CorrectionStageLeavesItsThirdOutputSilentAndHandsOnTheCorrectedShiftingPeriod)
{
    LumenoRig rig;
    rig.prepare (48000.0, 256);
    LumenoRig::set (rig.processor->getHostParameters().paramSpeed, 1.0f);

    // A voice 30 cents above A4 on both period tracks: the corrector pulls it to A4, so the
    // shifting period leaves as the period of 440 Hz.
    const auto period = (float) (48000.0 / noteToHz (69.3));
    const auto audio = sine (noteToHz (69.3), 48000.0, 256 * 200, 0.3f);
    juce::AudioBuffer<float> block (4, 256);
    juce::MidiBuffer midi;
    float maximumOnChannel2 = 0.0f;

    for (int b = 0; b < 200; ++b)
    {
        // All four channels are written again for every block, because processBlock works in place
        // and has replaced the previous input with its output.
        block.copyFrom (0, 0, audio.data() + b * 256, 256);
        block.copyFrom (1, 0, audio.data() + b * 256, 256);
        juce::FloatVectorOperations::fill (block.getWritePointer (2), period, 256);
        juce::FloatVectorOperations::fill (block.getWritePointer (3), period, 256);

        rig.processor->getNodes().pitchCorrectionBypasser->processBlock (block, midi);
        // Kept over all 200 blocks, so one non-zero sample anywhere in the run is enough to fail,
        // not just one in the last block.
        maximumOnChannel2 = juce::jmax (maximumOnChannel2, block.getMagnitude (2, 0, 256));
    }

    EXPECT_EQ (maximumOnChannel2, 0.0f);
    // The input period is about 107.2 samples and the period of 440 Hz about 109.1, so the
    // tolerance of 0.01 tells them clearly apart. Only the last sample is read, after 51200
    // samples or just over a second, when the correction has had time to settle.
    EXPECT_NEAR (block.getSample (3, 255), 48000.0f / 440.0f, 0.01f);
    // Rules out a stage that keeps its third output silent merely by putting out nothing at all.
    EXPECT_GT (block.getRMSLevel (0, 0, 256), 0.1f);
}

//==============================================================================
struct PathFixture : ::testing::Test
{
    static constexpr double rate = 48000.0;

    void SetUp() override
    {
        // GoogleTest builds a new fixture for each test, so parameters and node state set in one
        // test do not carry over into the next.
        rig.prepare (rate, 256);
        LumenoRig::set (rig.processor->getHostParameters().paramSpeed, 1.0f);
    }

    /** Sings the note (a fractional note number) for two seconds; returns the output's
        median pitch once the latency and the first half second have passed. */
    double sing (double note)
    {
        const auto out = rig.run (voice (constantHz (noteToHz (note)), rate, (int) (2.0 * rate), Vowel::a, 0.5f));
        // The latency is in samples and is divided by the rate to give seconds: 2400 samples would
        // add 0.05 s, and the first 0.55 s would be left out.
        return medianHz (out, rate, 0.5 + rig.processor->getGraph().getLatencySamples() / rate);
    }

    LumenoRig rig;
};

TEST_F (PathFixture, TheKeyDetectorCountsTheSungNotesFromTheCorrectionTrack)
{
    // Sung for its effect on the detector; the returned pitch is not needed.
    sing (64.0);   // E4

    auto& key = *rig.processor->getNodes().vantrelKey;
    ASSERT_GT (key.getHistogramTotal(), 0);
    // Bins are pitch classes counted from C, so note 64 falls in bin 64 % 12 = 4. More than half
    // the counts must be there, which leaves room for stray frames at the onset.
    EXPECT_GT (key.getHistogramCount (4), key.getHistogramTotal() / 2);
}

TEST_F (PathFixture, TheNotePlayerSoundsAtTheOutputOverSilence)
{
    {
        // The node is touched directly here, so the state lock is held for the call; the braces
        // release it before the rig starts to process.
        const juce::ScopedLock sl (rig.processor->getStateLock());
        rig.processor->getNodes().notePlayer->startNote (9);   // A in the preset's octave 5: 440 Hz
    }

    const auto out = rig.run (silence ((int) rate));
    EXPECT_NEAR (medianHz (out, rate, 0.2), 440.0, 1.0);
    // Measured over the second half of the output, so a note that only sounds at the start would
    // fail.
    EXPECT_GT (rmsOf (out.data() + (int) (rate / 2), (int) (rate / 2)), 0.01f);
}

TEST_F (PathFixture, MixBlendsTheCorrectedDrySideWithTheShiftedWetSide)
{
    auto& p = *rig.processor;
    LumenoRig::set (p.getHostParameters().paramPitchShift, 12.0f);

    // 40 cents above A3: corrected to 220 Hz, an octave up on the shifted side.
    EXPECT_NEAR (sing (57.4), 440.0, 1.0);

    // With the mix at 0 the dry side must still be at 220 Hz. A dry path taken from before the
    // correction would give about 225.1 Hz, the sung pitch.
    LumenoRig::set (p.getHostParameters().paramMix, 0.0f);
    EXPECT_NEAR (sing (57.4), 220.0, 0.5);
}

TEST_F (PathFixture, CorrectionOffLetsTheVoiceThroughAtItsOwnPitch)
{
    LumenoRig::set (rig.processor->getHostParameters().paramPitchCorrectionOn, 0.0f);
    // The sung pitch is about 225.1 Hz, so a tolerance of 0.5 Hz cannot mistake a corrected 220 Hz
    // for it.
    EXPECT_NEAR (sing (57.4), noteToHz (57.4), 0.5);

    // Switched back on in the same running graph, to show that the bypass can be undone without
    // preparing again.
    LumenoRig::set (rig.processor->getHostParameters().paramPitchCorrectionOn, 1.0f);
    EXPECT_NEAR (sing (57.4), 220.0, 0.5);
}
} // namespace
