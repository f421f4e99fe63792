/*
 * Sets host parameters as a host would and reads back what the nodes hold, without rendering sound
 * for most checks. Tables drive the routing, mode-switch and scale cases: each starts from a
 * processor that has finished its start-up mode change, applies an edit and compares nodes and
 * parameters with the row's expected values. The scale tests share one helper that holds the
 * packed scale against the host's key, type and note switches and the corrector's switches. The
 * last tests change the scale from two threads and apply the same helper once the writers have
 * stopped.
 */
#include "graph/KelpGraph.h"
#include "pitch/NotePlayer.h"
#include "pitch/PitchCorrector.h"
#include "pitch/PsolaShifter.h"
#include "pitch/VantrelKey.h"
#include "support/LumenoRig.h"
#include "support/MessageLoop.h"
#include "support/TestProcessor.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

/*  How host parameter changes reach the nodes, and the scale: the packed word, the key,
    scale type and note switches that follow it, key detection, and changes made from
    several threads at once. */
namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;
using P = LumenoAudioProcessor;
using Scales = PackedScales;

/** A processor whose start-up mode change has run. */
struct Started
{
    // The shifter's latency becomes 1064 only when the posted start-up mode change has run, so it
    // serves as the signal to wait for. That mode is High Quality, which is where every test
    // begins that does not call setMode first.
    Started() { pumpMessagesUntil ([this] { return p.getNodes().psolaShifter->getLatencyParameter()->get() == 1064; }); }

    void setMode (int mode)
    {
        // Draining before returning lets the caller read the nodes straight away; without it they
        // would still hold the previous mode's values.
        LumenoRig::set (p.getHostParameters().paramPitchShiftMode, (float) mode);
        EXPECT_TRUE (drainMessages());   // not prepared: the mode change is posted, not faded
    }

    // The rig has to be declared before p, since members are initialised in declaration order and
    // p refers to the processor the rig owns.
    LumenoRig rig;
    LumenoAudioProcessor& p = *rig.processor;
};

//==============================================================================
struct RoutingCase
{
    // Used as the test's name, so it must be unique in the table and hold only letters, digits and
    // underscores.
    const char* name;
    int mode;
    bool shiftOn, linked;
    float pitchShift, formantShift;
    // From here on the fields are expected results; those above are the settings to apply.
    bool shiftBypassed;
    float psolaPitch, psolaFormant;
};

class Routing : public ::testing::TestWithParam<RoutingCase> {};

TEST_P (Routing, ModeShiftSwitchAndLinkDecideWhatTheShifterGets)
{
    const auto& c = GetParam();
    Started s;
    auto& p = s.p;

    s.setMode (c.mode);
    // The link is set before the two shifts, so that in the linked rows the formant value is
    // written while the link is already on.
    LumenoRig::set (p.getHostParameters().paramLinkPitchAndFormant, c.linked ? 1.0f : 0.0f);
    LumenoRig::set (p.getHostParameters().paramPitchShift, c.pitchShift);
    LumenoRig::set (p.getHostParameters().paramFormantShift, c.formantShift);   // ignored while linked
    LumenoRig::set (p.getHostParameters().paramPitchShiftOn, c.shiftOn ? 1.0f : 0.0f);

    // The shifter's own parameters are checked even when it is bypassed. Switching the shift off
    // leaves them alone: in High Quality the pitch stays at 7 and only the bypass keeps it from
    // being heard.
    EXPECT_EQ (p.getNodes().pitchShiftBypasser->getBypassParameter()->get(), c.shiftBypassed);
    EXPECT_FLOAT_EQ (p.getNodes().psolaShifter->getPitchShiftParameter()->get(), c.psolaPitch);
    EXPECT_FLOAT_EQ (p.getNodes().psolaShifter->getFormantShiftParameter()->get(), c.psolaFormant);
    // No combination of the shift settings may touch the correction stage's bypass.
    EXPECT_FALSE (p.getNodes().pitchCorrectionBypasser->getBypassParameter()->get());
}

// Each row reads name, mode, shift on, linked, pitch, formant, then the expected bypass, pitch and
// formant. In the HighQualityLinked row the pitch of -5 reaches both shifter parameters and the
// formant setting of 3 is ignored.
INSTANTIATE_TEST_SUITE_P (Table, Routing, ::testing::Values (
    RoutingCase { "LowLatencyShiftsFormantsOnly", 0, true, false, 7.0f, 3.0f, false, 0.0f, 3.0f },
    RoutingCase { "HighQualityShiftsBoth", 1, true, false, 7.0f, 3.0f, false, 7.0f, 3.0f },
    RoutingCase { "RealtimeIsBypassed", 2, true, false, 7.0f, 3.0f, true, 0.0f, 3.0f },
    // Linked, the formants follow the pitch-shift value in every mode, pitch shifted or not.
    RoutingCase { "LowLatencyLinkedShiftsTheFormantsByThePitchShift", 0, true, true, 7.0f, 3.0f, false, 0.0f, 7.0f },
    RoutingCase { "RealtimeLinked", 2, true, true, 7.0f, 3.0f, true, 0.0f, 7.0f },
    RoutingCase { "HighQualityLinked", 1, true, true, -5.0f, 3.0f, false, -5.0f, -5.0f },
    RoutingCase { "ShiftOffBypassesLowLatency", 0, false, false, 7.0f, 3.0f, true, 0.0f, 3.0f },
    RoutingCase { "ShiftOffBypassesHighQuality", 1, false, false, 7.0f, 3.0f, true, 7.0f, 3.0f },
    RoutingCase { "ShiftOffBypassesRealtime", 2, false, false, 7.0f, 3.0f, true, 0.0f, 3.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
/*  A mode switch only queues the mode: no parameter moves, so a value set in one mode is
    still there in another, and what is heard stays wherever the new mode can produce it,
    since a linked formant follows the same value in every mode. Pitch +5 and formant -3
    are set in the first mode. */
struct Shifts
{
    bool bypassed;
    float pitch, formant;
};

struct ModeSwitchCase
{
    int from, to;
    bool linked;
};

// These are the indices of the mode parameter. The names in nameOf and the 0 to 2 loops in
// everyModeSwitch rely on the same numbering, so a new mode has to be added in all three places.
constexpr int ll = 0, hq = 1, rt = 2;

/** What the shifting stage applies in a mode for pitch +5 and formant -3. */
Shifts expectedShifts (int mode, bool linked)
{
    // High Quality linked gives pitch 5 and formant 5; Low Latency unlinked gives 0 and -3;
    // Realtime linked gives 0 and 5 with the bypass on.
    return { mode == rt, mode == hq ? 5.0f : 0.0f, linked ? 5.0f : -3.0f };
}

class ModeSwitch : public ::testing::TestWithParam<ModeSwitchCase> {};

TEST_P (ModeSwitch, MovesNoParameterAndTheShifterTakesTheNewModesShifts)
{
    const auto& c = GetParam();
    Started s;
    auto& p = s.p;
    const auto& h = p.getHostParameters();
    const auto expectShifts = [&p] (const Shifts& expected, const char* when)
    {
        SCOPED_TRACE (when);
        const auto& n = p.getNodes();
        EXPECT_EQ (n.pitchShiftBypasser->getBypassParameter()->get(), expected.bypassed);
        EXPECT_FLOAT_EQ (n.psolaShifter->getPitchShiftParameter()->get(), expected.pitch);
        EXPECT_FLOAT_EQ (n.psolaShifter->getFormantShiftParameter()->get(), expected.formant);
    };
    // Takes the normalised value of every parameter in the processor's order, the order that
    // getParameterIndex refers to below.
    const auto values = [&p]
    {
        std::vector<float> result;

        for (auto* parameter : p.getParameters())
            result.push_back (parameter->getValue());

        return result;
    };

    s.setMode (c.from);
    LumenoRig::set (h.paramPitchShift, 5.0f);
    LumenoRig::set (h.paramFormantShift, -3.0f);
    LumenoRig::set (h.paramLinkPitchAndFormant, c.linked ? 1.0f : 0.0f);
    expectShifts (expectedShifts (c.from, c.linked), "before");

    // The snapshot is taken before the switch and only the mode's own entry is replaced, so any
    // other parameter that moves shows up as a difference.
    auto expected = values();
    expected[(size_t) h.paramPitchShiftMode->getParameterIndex()] = h.paramPitchShiftMode->convertTo0to1 ((float) c.to);

    s.setMode (c.to);
    EXPECT_EQ (values(), expected);
    expectShifts (expectedShifts (c.to, c.linked), "after");
}

std::vector<ModeSwitchCase> everyModeSwitch()
{
    std::vector<ModeSwitchCase> cases;

    // Three modes give six ordered pairs, each linked and unlinked, so twelve cases. Equal pairs
    // are left out because nothing would switch.
    for (int from = 0; from < 3; ++from)
        for (int to = 0; to < 3; ++to)
            if (from != to)
                for (const auto linked : { true, false })
                    cases.push_back ({ from, to, linked });

    return cases;
}

std::string nameOf (const ModeSwitchCase& c)
{
    const char* const names[] { "LowLatency", "HighQuality", "Realtime" };
    // The first name is made a std::string because two character pointers cannot be added. From 0
    // to 2 with the link on gives "LowLatencyToRealtimeLinked".
    return std::string (names[c.from]) + "To" + names[c.to] + (c.linked ? "Linked" : "");
}

INSTANTIATE_TEST_SUITE_P (EveryPair, ModeSwitch, ::testing::ValuesIn (everyModeSwitch()),
                          [] (const auto& info) { return nameOf (info.param); });

// A plain TEST beside the parameterised suite of the same name does not clash, because the
// instantiated suite is registered as EveryPair/ModeSwitch.
TEST (ModeSwitch, AValueSetInOneModeIsStillThereInAnother)
{
    // Linked +5 in High Quality; in Low Latency the formant knob edits the pitch shift to 2;
    // back in High Quality the pitch is 2 and the older formant value is untouched.
    Started s;
    auto& p = s.p;
    const auto& h = p.getHostParameters();
    const auto& n = p.getNodes();

    LumenoRig::set (h.paramLinkPitchAndFormant, 1.0f);
    LumenoRig::set (h.paramPitchShift, 5.0f);
    s.setMode (ll);
    // The formant parameter has never been written, so it must still be at 0 although the shifter
    // now follows the pitch value of 5.
    EXPECT_FLOAT_EQ (h.paramFormantShift->get(), 0.0f);

    LumenoRig::set (h.paramPitchShift, 2.0f);
    // In Low Latency the linked value of 2 goes to the formants alone; the same value must reach
    // the pitch as well once High Quality is back.
    EXPECT_FLOAT_EQ (n.psolaShifter->getFormantShiftParameter()->get(), 2.0f);
    EXPECT_FLOAT_EQ (n.psolaShifter->getPitchShiftParameter()->get(), 0.0f);

    s.setMode (hq);
    EXPECT_FLOAT_EQ (h.paramPitchShift->get(), 2.0f);
    EXPECT_FLOAT_EQ (h.paramFormantShift->get(), 0.0f);
    EXPECT_FLOAT_EQ (n.psolaShifter->getPitchShiftParameter()->get(), 2.0f);
    EXPECT_FLOAT_EQ (n.psolaShifter->getFormantShiftParameter()->get(), 2.0f);
}

TEST (ModeSwitch, UnderAudioTheFadedSwitchMovesNoParameterEither)
{
    Started s;
    auto& p = s.p;
    const auto& h = p.getHostParameters();
    const auto& n = p.getNodes();

    LumenoRig::set (h.paramPitchShift, 5.0f);
    LumenoRig::set (h.paramFormantShift, -3.0f);
    LumenoRig::set (h.paramLinkPitchAndFormant, 1.0f);
    // Prepared only after the values are set, so from here on the mode changes go through the fade
    // instead of being posted straight away.
    s.rig.prepare (48000.0, 512);

    // Starting from High Quality, every entry differs from the mode before it, so each pass is a
    // real switch. Realtime is entered from Low Latency and left for High Quality.
    for (const auto mode : { ll, rt, hq, ll, hq })
    {
        SCOPED_TRACE (mode);
        ASSERT_TRUE (s.rig.switchModeUnderAudio (mode));
        EXPECT_FLOAT_EQ (h.paramPitchShift->get(), 5.0f);
        // The unlinked formant value survives every switch while the shifter is given the linked 5
        // instead.
        EXPECT_FLOAT_EQ (h.paramFormantShift->get(), -3.0f);
        EXPECT_EQ (n.pitchShiftBypasser->getBypassParameter()->get(), mode == rt);
        EXPECT_FLOAT_EQ (n.psolaShifter->getPitchShiftParameter()->get(), mode == hq ? 5.0f : 0.0f);
        EXPECT_FLOAT_EQ (n.psolaShifter->getFormantShiftParameter()->get(), 5.0f);
    }
}

TEST (Routing, LinkCorrectionSwitchAndReferencePitchReachTheirNodes)
{
    Started s;
    auto& p = s.p;

    LumenoRig::set (p.getHostParameters().paramPitchShift, 4.0f);
    LumenoRig::set (p.getHostParameters().paramFormantShift, -2.0f);
    LumenoRig::set (p.getHostParameters().paramLinkPitchAndFormant, 1.0f);
    EXPECT_FLOAT_EQ (p.getNodes().psolaShifter->getFormantShiftParameter()->get(), 4.0f);
    // Unlinking must bring back -2, which shows that the link hides the formant value and does not
    // overwrite it.
    LumenoRig::set (p.getHostParameters().paramLinkPitchAndFormant, 0.0f);
    EXPECT_FLOAT_EQ (p.getNodes().psolaShifter->getFormantShiftParameter()->get(), -2.0f);

    LumenoRig::set (p.getHostParameters().paramPitchCorrectionOn, 0.0f);
    EXPECT_TRUE (p.getNodes().pitchCorrectionBypasser->getBypassParameter()->get());
    LumenoRig::set (p.getHostParameters().paramPitchCorrectionOn, 1.0f);
    EXPECT_FALSE (p.getNodes().pitchCorrectionBypasser->getBypassParameter()->get());

    LumenoRig::set (p.getHostParameters().paramPitchReference, 432.0f);
    // All three nodes have to agree on the reference: one left at 440 Hz would place its notes
    // about 32 cents away from the others.
    EXPECT_EQ (p.getNodes().pitchCorrector->getReferencePitch(), 432.0);
    EXPECT_EQ (p.getNodes().vantrelKey->getReferencePitch(), 432.0);
    EXPECT_EQ (p.getNodes().notePlayer->getReferencePitch(), 432.0);
}

//==============================================================================
void expectScaleInForce (P& p, PackedScale expected)
{
    // A fatal failure here leaves only this helper; the calling test goes on, so callers that loop
    // have to look for failures themselves.
    ASSERT_EQ (p.getScale(), expected);
    EXPECT_TRUE (p.isScaleSyncFromParameters());
    EXPECT_EQ (p.getHostParameters().paramScaleRoot->getIndex(), Scales::getRoot (expected));
    EXPECT_EQ (p.getHostParameters().paramScaleType->getIndex(), Scales::getScaleType (expected));

    for (int n = 0; n < 12; ++n)
    {
        // Bit n of the mask stands for note n counted from C, whatever the root: 0xAB5 has bits 0,
        // 2, 4, 5, 7, 9 and 11 set, the notes of C major.
        const auto inScale = ((Scales::getNoteMask (expected) >> n) & 1) != 0;
        EXPECT_EQ (p.getHostParameters().paramNoteEnable[(size_t) n]->get(), inScale) << "host note " << n;
        // During key detection the corrector has all twelve notes on, while the host's switches
        // above still show the scale.
        EXPECT_EQ (p.getNodes().pitchCorrector->getNoteEnableParameter (n)->get(), inScale || p.isKeyDetectionActive()) << "corrector note " << n;
    }
}

struct ScaleCase
{
    const char* name;
    // The scale put in force and checked before the edit; expected is what the edit must turn it
    // into.
    PackedScale start;
    std::function<void (P&)> edit;
    PackedScale expected;
};

const PackedScale cMajor = Scales::packScale (0xAB5, 0, Scales::major);

class ScaleEdits : public ::testing::TestWithParam<ScaleCase> {};

TEST_P (ScaleEdits, GiveTheExpectedScaleEverywhere)
{
    const auto& c = GetParam();
    Started s;
    s.p.setScale (c.start);
    // Checked first, so that a failure to set up the start is not taken for a failure of the edit.
    expectScaleInForce (s.p, c.start);

    c.edit (s.p);
    expectScaleInForce (s.p, c.expected);
}

// The edits use the scale type's indices, from 0 for major to 6 for custom. A key change rotates
// the template within twelve bits: minor on C is 0x5AD, and two steps up bit 10 wraps round to bit
// 0, giving 0x6B5 for D minor. Changing a single note switch keeps the root and makes the type
// custom, as when C major loses bit 4 and becomes 0xAA5.
INSTANTIATE_TEST_SUITE_P (Table, ScaleEdits, ::testing::Values (
    ScaleCase { "CMajorWithoutEIsCustom", cMajor,
                [] (P& p) { LumenoRig::set (p.getHostParameters().paramNoteEnable[4], 0.0f); }, Scales::packScale (0xAA5, 0, Scales::custom) },
    ScaleCase { "AddingFToGMajorIsCustom", Scales::packScale (0xAD5, 7, Scales::major),
                [] (P& p) { LumenoRig::set (p.getHostParameters().paramNoteEnable[5], 1.0f); }, Scales::packScale (0xAF5, 7, Scales::custom) },
    ScaleCase { "TypeCustomKeepsTheMask", cMajor,
                [] (P& p) { LumenoRig::set (p.getHostParameters().paramScaleType, 6.0f); }, Scales::packScale (0xAB5, 0, Scales::custom) },
    ScaleCase { "DMinorRotatesTheTemplate", Scales::initialScale,
                [] (P& p) { LumenoRig::set (p.getHostParameters().paramScaleRoot, 2.0f); LumenoRig::set (p.getHostParameters().paramScaleType, 1.0f); },
                Scales::packScale (0x6B5, 2, Scales::minor) },
    ScaleCase { "AMinorWrapsAroundTheOctave", cMajor,
                [] (P& p) { LumenoRig::set (p.getHostParameters().paramScaleType, 1.0f); LumenoRig::set (p.getHostParameters().paramScaleRoot, 9.0f); },
                Scales::packScale (0xAB5, 9, Scales::minor) },
    ScaleCase { "BHarmonicMinor", cMajor,
                [] (P& p) { LumenoRig::set (p.getHostParameters().paramScaleType, 2.0f); LumenoRig::set (p.getHostParameters().paramScaleRoot, 11.0f); },
                Scales::packScale (0xCD6, 11, Scales::harmonicMinor) },
    ScaleCase { "GMajorPentatonic", cMajor,
                [] (P& p) { LumenoRig::set (p.getHostParameters().paramScaleType, 3.0f); LumenoRig::set (p.getHostParameters().paramScaleRoot, 7.0f); },
                Scales::packScale (0xA94, 7, Scales::majorPentatonic) },
    ScaleCase { "EMinorPentatonic", cMajor,
                [] (P& p) { LumenoRig::set (p.getHostParameters().paramScaleType, 4.0f); LumenoRig::set (p.getHostParameters().paramScaleRoot, 4.0f); },
                Scales::packScale (0xA94, 4, Scales::minorPentatonic) },
    ScaleCase { "ChromaticOnAnyRootIsEveryNote", cMajor,
                [] (P& p) { LumenoRig::set (p.getHostParameters().paramScaleType, 5.0f); LumenoRig::set (p.getHostParameters().paramScaleRoot, 3.0f); },
                Scales::packScale (0xFFF, 3, Scales::chromatic) },
    ScaleCase { "ANoteAlreadyInTheScaleChangesNothing", cMajor,
                [] (P& p) { LumenoRig::set (p.getHostParameters().paramNoteEnable[0], 1.0f); LumenoRig::set (p.getHostParameters().paramNoteEnable[1], 0.0f); },
                cMajor },
    ScaleCase { "JoiningAGroupTakesTheMembersScale", cMajor,
                [] (P& p)
                {
                    // The other processor is destroyed when the lambda returns and the check comes
                    // after that, so p must hold the scale in its own right.
                    P other;
                    other.init();
                    other.setScale (Scales::packScale (0x0F0, 4, Scales::custom));
                    p.copyGroupStateFrom (other);
                },
                Scales::packScale (0x0F0, 4, Scales::custom) },
    ScaleCase { "AnotherKindOfProcessorHasNoScaleToGive", cMajor,
                [] (P& p)
                {
                    // A processor of another type, so there is no scale to copy and p must keep
                    // the one it has.
                    TestProcessor other;
                    other.init();
                    p.copyGroupStateFrom (other);
                },
                cMajor }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Scale, KeyDetectionCorrectsChromaticallyWhileTheHostKeepsTheScale)
{
    Started s;
    auto& p = s.p;
    p.setScale (cMajor);
    // Moved away from 0, so that the reset when detection starts can be seen.
    LumenoRig::set (p.getHostParameters().paramVantrelAmount, 0.5f);
    {
        // The key node is prepared and fed by hand, outside the processor's own processing, so the
        // state lock is held throughout.
        const juce::ScopedLock sl (p.getStateLock());
        juce::AudioBuffer<float> periods (2, 4096);
        juce::MidiBuffer midi;
        p.getNodes().vantrelKey->prepareToPlay (44100.0, 4096);
        // The node reads a period in samples: 44100 / 440 is about 100.2, a steady A. Twenty
        // blocks of 4096 hold it for nearly two seconds, enough to fill the histogram.
        juce::FloatVectorOperations::fill (periods.getWritePointer (0), 44100.0f / 440.0f, 4096);

        for (int block = 0; block < 20; ++block)
            p.getNodes().vantrelKey->processBlock (periods, midi);
    }
    // The histogram has to hold something first, or the zero expected after activation would prove
    // nothing.
    ASSERT_GT (p.getNodes().vantrelKey->getHistogramTotal(), 0);

    p.setKeyDetectionActive (true);
    EXPECT_EQ (p.getNodes().vantrelKey->getHistogramTotal(), 0);
    EXPECT_FLOAT_EQ (p.getHostParameters().paramVantrelAmount->get(), 0.0f);
    expectScaleInForce (p, cMajor);   // corrector: all twelve; host: the scale

    LumenoRig::set (p.getHostParameters().paramNoteEnable[6], 1.0f);   // edits still reach the scale
    expectScaleInForce (p, Scales::packScale (0xAF5, 0, Scales::custom));

    // Ending detection must give the corrector the scale as edited meanwhile, 0xAF5 with F sharp
    // added, and not the C major from before.
    p.setKeyDetectionActive (false);
    for (int n = 0; n < 12; ++n)
        EXPECT_EQ (p.getNodes().pitchCorrector->getNoteEnableParameter (n)->get(), ((0xAF5 >> n) & 1) != 0) << n;
}

TEST (Scale, SettingTheScaleInForceChangesNoParameterButStillAnnouncesIt)
{
    struct Counter : juce::AudioProcessorListener, juce::ChangeListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
        // The counter is declared before the processor and so outlives it.
        int parameterChanges = 0, messages = 0;
    } counter;

    Started s;
    auto& p = s.p;
    p.setScale (cMajor);
    // Delivers the announcement of the first setScale before the listener is attached; otherwise
    // it would be counted with the second one.
    pumpMessagesFor (5);

    p.addListener (&counter);
    p.getScaleChangeBroadcaster().addChangeListener (&counter);
    p.setScale (cMajor);
    // Parameter listeners are called during setScale, so their count can be read at once. The
    // broadcaster's message arrives through the message loop and has to be waited for.
    EXPECT_EQ (counter.parameterChanges, 0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return counter.messages == 1; }));

    p.setScale (Scales::packScale (0x6B5, 2, Scales::minor));
    EXPECT_GT (counter.parameterChanges, 0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return counter.messages == 2; }));

    // Both listener lists hold plain pointers to a local object, so it is taken off them before
    // the test ends.
    p.getScaleChangeBroadcaster().removeChangeListener (&counter);
    p.removeListener (&counter);
}

TEST (Scale, SetScaleAndAStateRestoreOnTwoThreadsLeaveSyncOnAndTheSwitchesOnTheScale)
{
    Started s;
    auto& p = s.p;

    // Host states whose Scale elements the restoring thread cycles through.
    std::vector<std::unique_ptr<juce::XmlElement>> states;

    for (const auto* scaleText : { "root=\"2\" type=\"1\"", "root=\"5\" type=\"6\" notes=\"1234\"", "root=\"11\" type=\"3\"" })
    {
        auto state = p.createStateXml (StateXmlMode::hostState);
        // The rest of the state stays as the processor wrote it and only the Scale element is
        // exchanged. addChildElement takes ownership of the new element, hence the release().
        state->deleteAllChildElementsWithTagName ("Scale");
        state->addChildElement (juce::parseXML ("<Scale " + juce::String (scaleText) + "/>").release());
        states.push_back (std::move (state));
    }

    const PackedScale scales[] { cMajor, Scales::packScale (0x0F3, 1, Scales::custom), Scales::packScale (0x6B5, 2, Scales::minor) };

    // Rounds in which both threads start together, the setting thread a little later each
    // time, so that its writes overlap the restore's at every stage; after each round the
    // scale must be in force everywhere.
    constexpr int rounds = 200;
    // The main thread raises round to start both workers, and each worker adds one to finished
    // when its action is done.
    std::atomic<int> round { 0 }, finished { 0 };

    const auto worker = [&] (auto action)
    {
        // The action is captured by copy because worker's parameter is gone when it returns. The
        // counters are captured by reference and outlive the threads, which are joined below.
        return std::thread ([&, action]
        {
            for (int r = 1; r <= rounds; ++r)
            {
                while (round.load() < r)
                    std::this_thread::yield();

                action (r);
                ++finished;
            }
        });
    };

    auto setting = worker ([&] (int r)
    {
        const auto start = juce::Time::getHighResolutionTicks();
        // The delay runs from 0 to 475 microseconds in steps of 25; round 7, for example, waits
        // 175.
        const auto delay = juce::Time::secondsToHighResolutionTicks ((r % 20) * 25.0e-6);

        // Spins instead of sleeping, since a sleep may overshoot by more than one of these steps.
        while (juce::Time::getHighResolutionTicks() - start < delay) {}

        p.setScale (scales[r % 3]);
    });

    auto restoring = worker ([&] (int r) { p.loadStateXml (*states[(size_t) r % 3], StateXmlMode::hostState); });

    for (int r = 1; r <= rounds && ! ::testing::Test::HasFailure(); ++r)
    {
        round = r;

        // After round r both workers have finished r times each, so 2 * r means that neither is
        // writing while the scale is checked.
        while (finished.load() < 2 * r)
            std::this_thread::yield();

        // Either thread may have written last, so the check does not ask for a particular scale,
        // only that everything agrees with the one reported.
        expectScaleInForce (p, p.getScale());
    }

    // If the loop stopped early at a failure, the workers are still waiting for later rounds.
    // Raising round to the last one lets them run through, and without it the joins would never
    // return.
    round = rounds;
    setting.join();
    restoring.join();
    pumpMessagesFor (20);
}

TEST (Scale, HostAutomationOfTheSwitchesBesideEditsOnTheMessageThreadNeverDeadlocks)
{
    // Each side changes a switch whose reaction moves the others: the automation thread's
    // note switches against the message thread's key and scale type.
    Started s;
    auto& p = s.p;
    // A deadlock would leave the loop or the join waiting for good, so the watchdog covers both.
    const Watchdog watchdog (std::chrono::seconds (240), "scale switches changed on two threads");
    std::atomic<bool> stop { false };

    std::thread automation ([&]
    {
        // Turns the twelve notes off one after the other, then on again: i from 0 to 11 writes 0,
        // and 12 to 23 writes 1.
        for (int i = 0; ! stop; ++i)
            LumenoRig::set (p.getHostParameters().paramNoteEnable[(size_t) (i % 12)], (float) ((i / 12) % 2));
    });

    for (int i = 0; i < 500; ++i)
    {
        // Seven types and twelve roots share no factor, so 84 passes go through every pairing and
        // 500 passes cover them all at least five times.
        LumenoRig::set (p.getHostParameters().paramScaleType, (float) (i % 7));
        LumenoRig::set (p.getHostParameters().paramScaleRoot, (float) (i % 12));

        if (i % 25 == 0)
            pumpMessagesFor (0);
    }

    stop = true;
    automation.join();
    pumpMessagesFor (20);

    // Checked only after the automation thread has been joined, when no writer is left to change a
    // switch between two comparisons.
    expectScaleInForce (p, p.getScale());
}
} // namespace
