/*
 * Types text into the editor's value boxes and checks that each box ends up showing what its
 * parameter holds. A single test walks the table: it sets the host parameter to the row's start
 * value, puts the text in the box, presses Return, flushes the rig, and compares the value and the
 * box's text with the row. Two switches map a Box to its text editor and to its host parameter,
 * and shownValueOf picks the value to compare. The rows share one rig, so setting the start value
 * is what keeps them independent.
 */
#include "pitch/PitchCorrector.h"
#include "support/EditorRig.h"
#include "ui/ValueEditor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace lumeno::test;

/** The editor's value boxes: the knobs' pop-ups, the value labels' inline boxes and the
    reference pitch's. */
enum class Box
{
    transition,
    strength,
    sustain,
    reference,
    pitch,
    formant,
    mix
};

const char* nameOf (Box box)
{
    // There is no default case, so a compiler can warn when a new Box has no name here; the return
    // below serves only values outside the enumeration.
    switch (box)
    {
        case Box::transition: return "Transition";
        case Box::strength:   return "Strength";
        case Box::sustain:    return "Sustain";
        case Box::reference:  return "Reference";
        case Box::pitch:      return "Pitch";
        case Box::formant:    return "Formant";
        case Box::mix:        return "Mix";
    }

    return "?";
}

// A finite number is clamped to the range: 900 in the reference box gives 450 Hz. Infinities, NaN,
// words and a wrong unit leave the start value, so "-inf" at a Transition of 400 ms has to stay at
// 400 ms, where clamping would give 0 ms. Units scale the number: 0.1 s is 100 ms and 0.442 kHz is
// 442 Hz.
struct BoxCase
{
    Box box;
    float start;        // the host parameter's plain value before typing
    const char* typed;
    // Strength, Sustain and Mix hold fractions although they are typed and shown as percentages,
    // so "80" gives 0.8.
    float expected;     // the shown parameter's plain value afterwards (Transition: the corrector's ms)
    // Checked apart from the value because clamping can land on the value already held: "150 %"
    // with Mix at 1 changes no parameter, yet the typed text has to give way to "100%".
    const char* shows;  // the box's text afterwards
};

// The Transition's host value runs from 400 ms (0) down to 0 ms (1).
const BoxCase cases[] = {
    { Box::transition, 1.0f, "250", 250.0f, "250ms" },
    { Box::transition, 1.0f, "0.1 s", 100.0f, "100ms" },
    { Box::transition, 1.0f, "900ms", 400.0f, "400ms" },   // clamped, and so changed
    { Box::transition, 0.0f, "2s", 400.0f, "400ms" },      // clamped to the value it had
    { Box::transition, 0.0f, "-5 ms", 0.0f, "0.00ms" },
    { Box::transition, 1.0f, "-1s", 0.0f, "0.00ms" },
    { Box::transition, 1.0f, "inf", 0.0f, "0.00ms" },
    { Box::transition, 0.0f, "-inf", 400.0f, "400ms" },
    { Box::transition, 1.0f, "nan", 0.0f, "0.00ms" },
    { Box::transition, 1.0f, "Infinity ms", 0.0f, "0.00ms" },
    { Box::transition, 0.0f, "fast", 400.0f, "400ms" },
    { Box::transition, 0.0f, "5 Hz", 400.0f, "400ms" },

    { Box::strength, 0.5f, "80", 0.8f, "80%" },
    { Box::strength, 0.5f, "150 %", 1.0f, "100%" },
    { Box::strength, 1.0f, "120%", 1.0f, "100%" },
    { Box::strength, 0.0f, "-5", 0.0f, "0%" },
    { Box::strength, 0.5f, "inf", 0.5f, "50%" },
    { Box::strength, 0.5f, "nan", 0.5f, "50%" },
    { Box::strength, 0.5f, "most", 0.5f, "50%" },

    { Box::sustain, 0.0f, "+50", 0.5f, "+50%" },
    { Box::sustain, 0.0f, "-300", -1.0f, "-100%" },
    { Box::sustain, -1.0f, "-300 %", -1.0f, "-100%" },
    { Box::sustain, 0.0f, "inf", 0.0f, "0%" },
    { Box::sustain, 0.0f, "-inf", 0.0f, "0%" },
    { Box::sustain, 0.0f, "nan", 0.0f, "0%" },

    { Box::reference, 440.0f, "445", 445.0f, "445 Hz" },
    { Box::reference, 440.0f, "0.442 kHz", 442.0f, "442 Hz" },
    { Box::reference, 440.0f, "900 Hz", 450.0f, "450 Hz" },
    { Box::reference, 450.0f, "900", 450.0f, "450 Hz" },
    { Box::reference, 440.0f, "10", 430.0f, "430 Hz" },
    { Box::reference, 430.0f, "0 Hz", 430.0f, "430 Hz" },
    { Box::reference, 440.0f, "inf", 440.0f, "440 Hz" },
    { Box::reference, 440.0f, "-inf", 440.0f, "440 Hz" },
    { Box::reference, 440.0f, "nan", 440.0f, "440 Hz" },
    { Box::reference, 440.0f, "A4", 440.0f, "440 Hz" },

    { Box::pitch, 0.0f, "7", 7.0f, "+7" },
    { Box::pitch, 0.0f, "-3.5 st", -3.5f, "-3.5" },
    { Box::pitch, 0.0f, "30", 24.0f, "+24" },
    { Box::pitch, 24.0f, "30 semitones", 24.0f, "+24" },
    { Box::pitch, 0.0f, "-100", -24.0f, "-24" },
    { Box::pitch, 0.0f, "inf", 0.0f, "0" },
    { Box::pitch, 0.0f, "-inf", 0.0f, "0" },
    { Box::pitch, 0.0f, "+INF", 0.0f, "0" },
    { Box::pitch, 0.0f, "nan", 0.0f, "0" },
    { Box::pitch, 0.0f, "up", 0.0f, "0" },

    { Box::formant, 0.0f, "5", 5.0f, "+5" },
    { Box::formant, 0.0f, "-30 st", -24.0f, "-24" },
    { Box::formant, -24.0f, "-30", -24.0f, "-24" },
    { Box::formant, 0.0f, "inf", 0.0f, "0" },
    { Box::formant, 0.0f, "-Infinity", 0.0f, "0" },
    { Box::formant, 0.0f, "nan", 0.0f, "0" },

    { Box::mix, 0.5f, "75", 0.75f, "75%" },
    { Box::mix, 0.5f, "25 %", 0.25f, "25%" },
    { Box::mix, 1.0f, "150 %", 1.0f, "100%" },
    { Box::mix, 0.5f, "-20", 0.0f, "0%" },
    { Box::mix, 0.5f, "inf", 0.5f, "50%" },
    { Box::mix, 0.5f, "-inf", 0.5f, "50%" },
    { Box::mix, 0.5f, "nan", 0.5f, "50%" },
    { Box::mix, 0.5f, "half", 0.5f, "50%" },
};

class ProductValueBoxes : public ::testing::Test
{
protected:
    // Prepared as a host prepares it: the mode's graph preset shapes the Transition's mapping.
    void SetUp() override { rig.rig.prepare (44100.0, 512); }

    // The Transition box belongs to the speed knob and the Sustain box to the humanize knob.
    // hostParameterOf has to pair them the same way, or a row would set one parameter and type
    // into another's box.
    EditableParamValue& boxOf (Box box)
    {
        switch (box)
        {
            case Box::transition: return e.speedKnob.getValueEditor()->editor;
            case Box::strength:   return e.strengthKnob.getValueEditor()->editor;
            case Box::sustain:    return e.humanizeKnob.getValueEditor()->editor;
            case Box::reference:  return e.pitchReferenceValue.editor;
            case Box::pitch:      return e.pitchShiftValue.editor;
            case Box::formant:    return e.formantValue.editor;
            case Box::mix:        return e.mixValue.editor;
        }

        return e.mixValue.editor;
    }

    juce::RangedAudioParameter* hostParameterOf (Box box) const
    {
        switch (box)
        {
            case Box::transition: return p.paramSpeed;
            case Box::strength:   return p.paramStrength;
            case Box::sustain:    return p.paramHumanize;
            case Box::reference:  return p.paramPitchReference;
            case Box::pitch:      return p.paramPitchShift;
            case Box::formant:    return p.paramFormantShift;
            case Box::mix:        return p.paramMix;
        }

        return nullptr;
    }

    /** What the box shows: the corrector's time behind the Transition, else the host value. */
    float shownValueOf (Box box) const
    {
        // The host parameter runs from 0 to 1, against the direction of the time, so a typed 250
        // ms can only be compared with the corrector's own value.
        if (box == Box::transition)
            return rig.processor().getNodes().pitchCorrector->getSpeedParameter()->get();

        const auto* parameter = hostParameterOf (box);
        // getValue gives the normalised position from 0 to 1; the conversion turns it into the
        // plain units the table uses, such as 445 Hz.
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    // Has to stay ahead of the two references below, which are bound from it in declaration order.
    EditorRig rig;
    LumenoAudioProcessorEditor& e = rig.editor();
    const LumenoParameters& p = rig.parameters();
};

TEST_F (ProductValueBoxes, AfterTypingEachBoxShowsTheValueItsParameterHolds)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (nameOf (c.box)) + " from " + juce::String (c.start) + ", typed \"" + c.typed + "\"");
        auto& box = boxOf (c.box);
        rig.set (hostParameterOf (c.box), c.start);

        // Only fills the box; the Return key on the next line is what enters the text.
        box.setText (c.typed, false);
        box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // What the parameter watcher would show of the change by now.
        rig.flush();

        // The tolerance grows with the expected value: 0.04 at 400 ms, but 0.0001 for anything up
        // to 1, where a fixed 0.04 would blur the percentages.
        EXPECT_NEAR (shownValueOf (c.box), c.expected, 1.0e-4f * juce::jmax (1.0f, std::abs (c.expected)));
        EXPECT_EQ (box.getText(), c.shows);
    }
}
} // namespace
