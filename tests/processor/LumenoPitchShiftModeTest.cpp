/*
 * Runs a LumenoRig, or its processor directly, through three modes and compares node parameters,
 * reported latency and output audio with fixed expectations. The table modeCases feeds the preset
 * and correction suites, and the helpers above the tests flatten a preset document into text pairs
 * and look up live nodes by name, so that document and graph can be compared as text. A mode
 * change is finished on the message thread, so tests have to pump messages or settle the rig
 * before they read the result. Tests that measure sound first prepare the rig, then switch the
 * mode if needed, and only then run audio.
 */
#include "LumenoBinaryData.h"
#include "graph/DryWetMixer.h"
#include "graph/ParamMapper.h"
#include "pitch/PitchCorrector.h"
#include "pitch/PitchDetector2.h"
#include "pitch/PitchLookahead.h"
#include "pitch/PsolaShifter.h"
#include "support/LumenoRig.h"
#include "support/MessageLoop.h"
#include "support/PitchDetectorSettings.h"
#include "support/PitchMeasure.h"

#include <gtest/gtest.h>

#include <map>

/*  The three pitch-shift modes: their embedded graph presets, the switch between them
    under audio, the latency each reports against the latency the audio shows, and the
    correction each applies to a sung voice. */
namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;

// One row per mode. The pointers are not owned: they refer to string literals and to the embedded
// binary data, which live as long as the program.
struct ModeCase
{
    // Becomes the suffix of the generated test name, so it has to be unique in the table and made
    // of letters, digits or underscores.
    const char* name;
    int mode;
    // The name given to applyBackgroundPreset, while resource holds the embedded bytes that the
    // same preset is expected to come from.
    const char* document;
    const char* resource;
    int resourceSize;
};

// The row order matters: each row sits at the index equal to its mode number, and
// DifferOnlyInTheModeSettings picks rows 0, 1 and 2 by position.
const ModeCase modeCases[] {
    { "LowLatency", 0, "Lumeno-LowLatency", LumenoBinaryData::LumenoLowLatency_xml, LumenoBinaryData::LumenoLowLatency_xmlSize },
    { "HighQuality", 1, "Lumeno-HQ", LumenoBinaryData::LumenoHQ_xml, LumenoBinaryData::LumenoHQ_xmlSize },
    { "Realtime", 2, "Lumeno-Realtime", LumenoBinaryData::LumenoRealtime_xml, LumenoBinaryData::LumenoRealtime_xmlSize },
};

// Parses a new tree on each call, which the caller owns. The result is null when the text is not
// well-formed XML, so ModePreset asserts on it before use.
std::unique_ptr<juce::XmlElement> documentOf (const ModeCase& c)
{
    return juce::parseXML (juce::String::fromUTF8 (c.resource, c.resourceSize));
}

// Depth-first search that tests a node before its children and returns the first match, so a
// duplicate name deeper or later in the graph is not reached. The pointer still belongs to the
// graph, and null means that no node has the name.
kelp::Processor* findNode (kelp::Processor& root, const juce::String& name)
{
    if (root.getName() == name)
        return &root;

    for (auto* child : root.getChildProcessors())
        if (auto* found = findNode (*child, name))
            return found;

    return nullptr;
}

/** (node, parameter id) -> value text, in document order. */
std::vector<std::pair<juce::String, juce::String>> entriesOf (const juce::XmlElement& document)
{
    // A vector and not a map, so that order and duplicates survive: DifferOnlyInTheModeSettings
    // compares documents index by index. A key is the node name, a space and the parameter id, as
    // in "pitchLookahead paramLookahead".
    std::vector<std::pair<juce::String, juce::String>> entries;

    for (auto* processor : document.getChildIterator())
        for (auto* parameter : processor->getChildIterator())
            entries.emplace_back (processor->getStringAttribute ("name") + " " + parameter->getStringAttribute ("id"),
                                  parameter->getStringAttribute ("value"));

    return entries;
}

juce::String textOf (kelp::Processor& node, const juce::String& id)
{
    // A missing parameter becomes the text "(none)", so the caller's comparison fails with a
    // readable message and no null pointer is followed.
    auto* parameter = findParameter (node, id);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String ("(none)");
}

//==============================================================================
class ModePreset : public ::testing::TestWithParam<ModeCase> {};

TEST_P (ModePreset, IsCollectedAndSetsEveryListedParameterToItsText)
{
    const auto& c = GetParam();
    auto document = documentOf (c);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "BackgroundPreset");
    EXPECT_EQ (document->getStringAttribute ("tag"), "Global");
    EXPECT_EQ (document->getNumChildElements(), 17);
    // The fixed counts catch an entry that is added or lost, which the loops below would not
    // notice because they visit only what the document lists.
    EXPECT_EQ (entriesOf (*document).size(), 79u);

    LumenoRig rig;
    auto& p = *rig.processor;
    pumpMessagesFor (5);   // the start-up mode change

    // Another mode's document first, so that every value below is set by this one.
    p.applyBackgroundPreset (c.mode == 1 ? "Lumeno-Realtime" : "Lumeno-HQ");
    // The lowered name differs in case from the one in the table. If this look-up failed, the
    // other mode's values would remain and the comparisons below would fail on the settings that
    // differ.
    p.applyBackgroundPreset (juce::String (c.document).toLowerCase());   // look-ups ignore case

    for (auto* processorElement : document->getChildIterator())
    {
        auto* node = findNode (p.getGraph(), processorElement->getStringAttribute ("name"));
        // Stops at the first unknown node, since the inner loop dereferences it.
        ASSERT_NE (node, nullptr) << processorElement->getStringAttribute ("name");

        for (auto* parameterElement : processorElement->getChildIterator())
        {
            const auto id = parameterElement->getStringAttribute ("id");
            EXPECT_EQ (textOf (*node, id), parameterElement->getStringAttribute ("value")) << node->getName() << " " << id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Modes, ModePreset, ::testing::ValuesIn (modeCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (ModePresets, DifferOnlyInTheModeSettings)
{
    // The parsed document is a temporary that dies at the end of the statement. The entries hold
    // their own strings, so they stay valid.
    const auto lowLatency = entriesOf (*documentOf (modeCases[0]));
    const auto highQuality = entriesOf (*documentOf (modeCases[1]));
    const auto realtime = entriesOf (*documentOf (modeCases[2]));
    ASSERT_EQ (lowLatency.size(), highQuality.size());
    ASSERT_EQ (realtime.size(), highQuality.size());

    // Columns follow the mode numbers: low latency, high quality, realtime. For example, the
    // lookahead reads 0.75, 40.00 and 0.00. The values are compared as text, so the number of
    // decimals counts too.
    const std::map<juce::String, std::array<const char*, 3>> modeSettings {
        { "pitchDetector paramOctaveSwitchLookahead", { "0.1", "50.0", "0.0" } },
        { "pitchDetector paramMinNoteLength[0]", { "3.0", "5.0", "3.0" } },
        { "pitchDetector paramMinNoteLength[1]", { "5.0", "15.0", "5.0" } },
        { "pitchDetector paramUseLatencyForMinNoteLength", { "Off", "On", "Off" } },
        { "cycleAdjustPitchShifter paramCrossfade", { "32", "48", "16" } },
        { "cycleAdjustPitchShifter paramLatency", { "16", "64", "5" } },
        { "psolaShifter paramLatencyMode", { "Accurate", "Accurate", "Low latency" } },
        { "psolaShifter paramLatency", { "64", "1064", "64" } },
        { "pitchLookahead paramLookahead", { "0.75", "40.00", "0.00" } },
    };

    // Works only if the three documents list the same keys in the same order, which the two key
    // checks establish for each index before the values are judged.
    for (size_t i = 0; i < highQuality.size(); ++i)
    {
        const auto& key = highQuality[i].first;
        EXPECT_EQ (lowLatency[i].first, key);
        EXPECT_EQ (realtime[i].first, key);

        if (const auto found = modeSettings.find (key); found != modeSettings.end())
        {
            EXPECT_EQ (lowLatency[i].second, found->second[0]) << key;
            EXPECT_EQ (highQuality[i].second, found->second[1]) << key;
            EXPECT_EQ (realtime[i].second, found->second[2]) << key;
        }
        else
        {
            // A key outside the table has to carry the same text in all three documents, so a new
            // difference between modes needs a row in modeSettings.
            EXPECT_EQ (lowLatency[i].second, highQuality[i].second) << key;
            EXPECT_EQ (realtime[i].second, highQuality[i].second) << key;
        }
    }
}

TEST (ModePresets, LeaveWhatTheyDoNotListAndUnknownNamesDoNothing)
{
    LumenoRig rig;
    auto& p = *rig.processor;
    pumpMessagesFor (5);

    auto* lookahead = findParameter (*p.getNodes().pitchLookahead, "paramLookahead");
    {
        // Node parameters are written under the state lock, as the processor writes them.
        const juce::ScopedLock sl (p.getStateLock());

        // A mapper re-maps its target when the document sets its range, unless it is off.
        p.getNodes().mapperMix->enableParameter->setValueNotifyingHost (0.0f);
        *p.getNodes().dryWetMixer->getWetMixParameter() = 0.25f;
        // None of these settings is expected to follow a preset, so each is moved to a value that
        // can be recognised after the LowLatency document has been applied.
        p.getNodes().pitchCorrectionBypasser->getMuteParameter()->setValueNotifyingHost (1.0f);
        p.getNodes().pitchShiftBypasser->getBypassParameter()->setValueNotifyingHost (1.0f);
        p.getNodes().pitchCorrector->getNoteEnableParameter (3)->setValueNotifyingHost (0.0f);
        p.getNodes().pitchCorrector->setReferencePitch (435.0);
        // No mode document uses 123, so finding it again after the unknown name proves that
        // nothing was written, and finding 0.75 later proves that the known one was applied.
        LumenoRig::set (lookahead, 123.0f);
    }

    p.applyBackgroundPreset ("Lumeno-Unknown");
    EXPECT_EQ (lookahead->getCurrentValueAsText(), "123.00");

    p.applyBackgroundPreset ("Lumeno-LowLatency");
    EXPECT_EQ (lookahead->getCurrentValueAsText(), "0.75");
    EXPECT_FLOAT_EQ (p.getNodes().dryWetMixer->getWetMixParameter()->get(), 0.25f);
    EXPECT_FALSE (p.getNodes().mapperMix->enableParameter->get());
    EXPECT_TRUE (p.getNodes().pitchCorrectionBypasser->getMuteParameter()->get());
    EXPECT_TRUE (p.getNodes().pitchShiftBypasser->getBypassParameter()->get());
    EXPECT_FALSE (p.getNodes().pitchCorrector->getNoteEnableParameter (3)->get());
    EXPECT_EQ (p.getNodes().pitchCorrector->getReferencePitch(), 435.0);
}

//==============================================================================
TEST (PitchShiftModes, SwitchUnderAudioFromHighQualityToRealtimeToLowLatencyAndBack)
{
    LumenoRig rig;
    rig.prepare (48000.0, 256);
    auto& p = *rig.processor;
    auto& psola = *p.getNodes().psolaShifter;
    // The host parameter stays at 5 for the whole test. What changes with the mode is whether that
    // amount reaches the PSOLA node.
    LumenoRig::set (p.getHostParameters().paramPitchShift, 5.0f);

    EXPECT_EQ (psola.getPitchShiftParameter()->get(), 5.0f);
    const auto highQualityLatency = p.getLatencySamples();
    EXPECT_EQ (highQualityLatency, p.getGraph().getLatencySamples());

    ASSERT_TRUE (rig.switchModeUnderAudio (2));
    // In Realtime the processor reports zero although the graph still has some latency of its own,
    // so the two numbers have to be checked separately here.
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_GT (p.getGraph().getLatencySamples(), 0);
    EXPECT_TRUE (p.getNodes().pitchShiftBypasser->getBypassParameter()->get());
    EXPECT_EQ (psola.getPitchShiftParameter()->get(), 0.0f);
    EXPECT_EQ (textOf (*p.getNodes().pitchDetector, "paramOctaveSwitchLookahead"), "0.0");
    EXPECT_EQ (textOf (*p.getNodes().pitchLookahead, "paramLookahead"), "0.00");

    ASSERT_TRUE (rig.switchModeUnderAudio (0));
    EXPECT_EQ (p.getLatencySamples(), p.getGraph().getLatencySamples());
    EXPECT_GT (p.getLatencySamples(), 0);
    EXPECT_LT (p.getLatencySamples(), highQualityLatency);
    EXPECT_FALSE (p.getNodes().pitchShiftBypasser->getBypassParameter()->get());
    EXPECT_EQ (psola.getPitchShiftParameter()->get(), 0.0f);   // only the formants shift
    EXPECT_EQ (textOf (psola, "paramLatencyMode"), "Accurate");
    EXPECT_EQ (textOf (psola, "paramLatency"), "64");

    ASSERT_TRUE (rig.switchModeUnderAudio (1));
    // Returning has to restore the exact latency and the shift of 5 from the untouched host
    // parameter, so nothing of the two modes in between may stick.
    EXPECT_EQ (p.getLatencySamples(), highQualityLatency);
    EXPECT_EQ (psola.getPitchShiftParameter()->get(), 5.0f);
    EXPECT_EQ (textOf (psola, "paramLatency"), "1064");
    EXPECT_EQ (p.getHostParameters().paramPitchShiftMode->getIndex(), 1);
}

TEST (PitchShiftModes, AModeChangeRunsUnderTheFadeAndOutputsNothingWhileItRuns)
{
    LumenoRig rig;
    rig.prepare (44100.0, 512);
    auto& p = *rig.processor;
    const auto tone = sine (220.0, 44100.0, 512, 0.5f);

    ASSERT_TRUE (rig.settle());
    LumenoRig::set (p.getHostParameters().paramPitchShiftMode, 2.0f);
    EXPECT_EQ (p.getFadeState(), OrvoAudioProcessor::fadingOut);

    // The change waits for the fade-out (4410 samples), and the audio thread stays away
    // from the graph until it has run.
    float previousPeak = 1.0f;

    // At 512 samples a block, the ninth block ends at sample 4608 and so passes the 4410 of the
    // fade. The limit of 20 keeps a fade that never ends from hanging the test.
    for (int block = 0; block < 20 && p.getFadeState() == OrvoAudioProcessor::fadingOut; ++block)
    {
        const auto out = rig.run (tone);
        previousPeak = peakOf (out.data(), 512);
    }

    EXPECT_EQ (p.getFadeState(), OrvoAudioProcessor::waitingForMessageThread);
    EXPECT_LT (previousPeak, 0.1f);
    EXPECT_EQ (peakOf (rig.run (tone).data(), 512), 0.0f);
    // The High Quality value is still in place: after the fade the graph waits unchanged until the
    // message thread is pumped.
    EXPECT_EQ (textOf (*p.getNodes().pitchLookahead, "paramLookahead"), "40.00");

    // Pumping lets the posted change run. The state then moves on to holding silence, and settling
    // the rig brings the audio back.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.getFadeState() == OrvoAudioProcessor::holdingSilence; }));
    EXPECT_EQ (textOf (*p.getNodes().pitchLookahead, "paramLookahead"), "0.00");
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (p.getLatencySamples(), 0);
}

//==============================================================================
struct LatencyCase
{
    const char* name;
    int mode;
    double rate;
};

class ModeLatency : public ::testing::TestWithParam<LatencyCase> {};

TEST_P (ModeLatency, TheReportedLatencyIsWhereAnImpulseComesOut)
{
    const auto& c = GetParam();
    LumenoRig rig;
    rig.prepare (c.rate, 512);

    // The rig is already in mode 1 after prepare, so only the other modes need a switch.
    if (c.mode != 1)
    {
        ASSERT_TRUE (rig.switchModeUnderAudio (c.mode));
    }

    ASSERT_TRUE (rig.settle());
    const auto measured = rig.measureImpulseDelay();
    // Without this, a measurement of zero or less would pass the Realtime branch, which sets only
    // an upper bound.
    ASSERT_GT (measured, 0);

    if (c.mode == 2)
    {
        // Realtime reports nothing, whatever its few samples of shifter delay.
        EXPECT_EQ (rig.processor->getLatencySamples(), 0);
        EXPECT_LT (measured, 64);
    }
    else
    {
        EXPECT_EQ (rig.processor->getLatencySamples(), measured);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, ModeLatency, ::testing::Values (
    LatencyCase { "HighQuality44k", 1, 44100.0 },
    LatencyCase { "HighQuality48k", 1, 48000.0 },
    LatencyCase { "HighQuality96k", 1, 96000.0 },
    LatencyCase { "LowLatency44k", 0, 44100.0 },
    LatencyCase { "LowLatency48k", 0, 48000.0 },
    LatencyCase { "LowLatency96k", 0, 96000.0 },
    LatencyCase { "Realtime48k", 2, 48000.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
class ModeCorrection : public ::testing::TestWithParam<ModeCase> {};

TEST_P (ModeCorrection, AVoiceHeldOffKeyComesOutOnTheNearestEnabledNote)
{
    constexpr double rate = 48000.0;
    LumenoRig rig;
    rig.prepare (rate, 256);
    auto& p = *rig.processor;

    if (GetParam().mode != 1)
    {
        ASSERT_TRUE (rig.switchModeUnderAudio (GetParam().mode));
    }

    // Bit n of the mask enables pitch class n, counted from C. 0xAB5 has bits 0, 2, 4, 5, 7, 9 and
    // 11 set, which are C, D, E, F, G, A and B.
    p.setScale (PackedScales::packScale (0xAB5, 0, PackedScales::major));   // C major
    LumenoRig::set (p.getHostParameters().paramSpeed, 1.0f);

    // C#4 + 40 cents: C# is off, D is nearer than C. D#4 + 10 cents: E is nearer than D.
    for (const auto& [sung, expected] : { std::pair { 61.4, 62 }, std::pair { 63.1, 64 } })
    {
        const auto out = rig.run (voice (constantHz (noteToHz (sung)), rate, (int) (1.5 * rate), Vowel::a, 0.5f));
        // Drops the first half second, 24000 samples, plus the graph's delay, so that the onset
        // and the tail of the previous note are not judged. The graph's own latency is used
        // because Realtime reports zero to the host.
        const auto skip = (size_t) (0.5 * rate) + (size_t) p.getGraph().getLatencySamples();
        std::vector<double> cents;

        for (const auto& frame : trackPitch (Signal (out.begin() + (std::ptrdiff_t) skip, out.end()), rate, 100.0, 1000.0))
            if (frame.estimate.voiced)
                cents.push_back (std::abs (centsBetween (frame.estimate.hz, noteToHz (expected))));

        // Unvoiced frames are left out above, so a minimum count is needed: output with hardly any
        // detected pitch must not pass on a few lucky frames.
        ASSERT_GT (cents.size(), 10u) << sung;
        // The 95th percentile lets a few stray detector frames pass, while the rest have to lie
        // within 2 cents of the expected note.
        EXPECT_LT (percentile (cents, 95.0), 2.0) << sung;
    }
}

INSTANTIATE_TEST_SUITE_P (Modes, ModeCorrection, ::testing::ValuesIn (modeCases),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
