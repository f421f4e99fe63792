/*
 * Creates the product's host parameters in a fixed order and answers, by index, which of them
 * presets hold and groups share. The order of the calls in createIn sets the indexes, and the note
 * switch test relies on the twelve switches lying next to each other. Both membership tests work
 * by exclusion: a parameter added later is saved and linked unless it is put on the lists.
 */
#include "processor/LumenoParameters.h"

#include "graph/ParameterText.h"
#include "pitch/MusicalNotes.h"
#include "processor/LumenoParameterText.h"
#include "processor/SwitchParameter.h"

namespace
{
// A null pointer matches no index, so the tests can be asked before createIn has run; they then
// exclude nothing.
bool hasIndex (const juce::AudioProcessorParameter* parameter, int parameterIndex)
{
    return parameter != nullptr && parameter->getParameterIndex() == parameterIndex;
}

// The parameters hold fractions and show percentages, 0.5 standing for 50 %. The caller picks just
// the way of writing; reading typed text is the same for each of them.
juce::AudioParameterFloatAttributes percentAttributes (juce::String (*valueToText) (float, int))
{
    return kelp::floatAttributes()
        .withLabel ("%")
        .withStringFromValueFunction (valueToText)
        .withValueFromStringFunction (&kelp::percentFromText);
}

// The raw pointer is taken before the move and stays good afterwards, because only ownership
// changes hands, not the object.
template <typename Parameter, typename... Args>
Parameter* appendParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout, Args&&... args)
{
    auto parameter = std::make_unique<Parameter> (std::forward<Args> (args)...);
    auto* raw = parameter.get();
    layout.add (std::move (parameter));
    return raw;
}
} // namespace

// Append new parameters at the end: one inserted in the middle would shift the index of those
// after it. The number beside each id is JUCE's version hint for the parameter.
void LumenoParameters::createIn (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    using juce::ParameterID;
    using Bool = lumeno::SwitchParameter;
    using Float = juce::AudioParameterFloat;
    using Choice = juce::AudioParameterChoice;
    using Range = juce::NormalisableRange<float>;

    const auto notAutomatableBool = juce::AudioParameterBoolAttributes().withAutomatable (false);
    const auto semitoneAttributes = kelp::floatAttributes()
                                        .withLabel ("semitones")
                                        .withStringFromValueFunction (&lumeno::signedSemitoneText)
                                        .withValueFromStringFunction (&kelp::numberFromText);

    paramScaleDisplayFlats = appendParameter<Bool> (layout, ParameterID { "paramScaleDisplayFlats", 1 },
                                                    "Display flats in scale UI", false, notAutomatableBool);
    paramPitchCorrectionOn =
        appendParameter<Bool> (layout, ParameterID { "paramPitchCorrectionOn", 1 }, "Pitch Correction Module On", true);
    paramSpeed = appendParameter<Float> (layout, ParameterID { "paramSpeed", 1 }, "Transition", Range (0.0f, 1.0f),
                                         defaultTransition, percentAttributes (&kelp::percentOneDecimalText));
    paramStrength = appendParameter<Float> (layout, ParameterID { "paramStrength", 1 }, "Strength", Range (0.0f, 1.0f),
                                            1.0f, percentAttributes (&lumeno::percentIntegerText));
    paramHumanize = appendParameter<Float> (layout, ParameterID { "paramHumanize", 1 }, "Sustain", Range (-1.0f, 1.0f),
                                            0.0f, percentAttributes (&lumeno::signedPercentText));
    paramPitchShiftOn =
        appendParameter<Bool> (layout, ParameterID { "paramPitchShiftOn", 1 }, "Pitch Shift Module On", true);
    // The names must stand in the order of PitchShiftMode, since getPitchShiftMode casts the
    // chosen index straight to the enum.
    paramPitchShiftMode = appendParameter<Choice> (layout, ParameterID { "paramPitchShiftMode", 1 }, "Pitch Shift Mode",
                                                   juce::StringArray { "Low Latency", "High Quality", "Realtime" },
                                                   (int) PitchShiftMode::highQuality);
    // Steps of 0.1 from -24 to 24 give 481 positions.
    paramPitchShift = appendParameter<Float> (layout, ParameterID { "paramPitchShift", 1 }, "Pitch Shift",
                                              Range (-24.0f, 24.0f, 0.1f), 0.0f, semitoneAttributes);
    paramFormantShift = appendParameter<Float> (layout, ParameterID { "paramFormantShift", 1 }, "Formant Shift",
                                                Range (-24.0f, 24.0f, 0.1f), 0.0f, semitoneAttributes);
    paramLinkPitchAndFormant = appendParameter<Bool> (layout, ParameterID { "paramLinkPitchAndFormant", 1 },
                                                      "Link Pitch and Formant Shift", false, notAutomatableBool);
    paramMix = appendParameter<Float> (layout, ParameterID { "paramMix", 1 }, "Mix", Range (0.0f, 1.0f), 1.0f,
                                       percentAttributes (&lumeno::percentIntegerText));
    // Whole hertz only: 21 positions from 430 to 450, which is why the text can be an integer.
    paramPitchReference =
        appendParameter<Float> (layout, ParameterID { "paramPitchReference", 1 }, "Pitch Reference",
                                Range (430.0f, 450.0f, 1.0f), 440.0f,
                                kelp::floatAttributes()
                                    .withLabel ("Hz")
                                    .withStringFromValueFunction (&kelp::integerText)
                                    .withValueFromStringFunction (&kelp::numberFromText));
    paramVantrelAmount =
        appendParameter<Float> (layout, ParameterID { "paramVantrelAmount", 1 }, "Vantrel Amount", Range (-1.0f, 1.0f),
                                0.0f, percentAttributes (&lumeno::signedPercentText).withAutomatable (false));

    // Thirteen product parameters and the framework's one come before, so n = 0 gets index 14 and
    // n = 11 gets 25. All switches start on, in agreement with the chromatic default of the scale
    // type below.
    for (int n = 0; n < numNotes; ++n)
        paramNoteEnable[(size_t) n] =
            appendParameter<Bool> (layout, ParameterID { "paramNoteEnable_" + juce::String (n), 1 },
                                   "Enable note " + juce::String (MusicalNotes::sharpNames[(size_t) n]), true);

    // The meta flag tells the host that changing one of these two can change other parameters,
    // here the note switches.
    const auto meta = juce::AudioParameterChoiceAttributes().withMeta (true);

    paramScaleRoot = appendParameter<Choice> (layout, ParameterID { "paramScaleRoot", 2 }, "Key",
                                              juce::StringArray { "C", "C#/Db", "D", "D#/Eb", "E", "F", "F#/Gb", "G",
                                                                  "G#/Ab", "A", "A#/Bb", "B" },
                                              0, meta);
    // The default is a PackedScales type number used as a list index, so the names must keep the
    // order of those numbers.
    paramScaleType =
        appendParameter<Choice> (layout, ParameterID { "paramScaleType", 2 }, "Scale",
                                 juce::StringArray { "Major", "Minor", "Harmonic Minor", "Major Pentatonic",
                                                     "Minor Pentatonic", "Chromatic", "Custom" },
                                 PackedScales::chromatic, meta);
}

// Tests a range between the first and the last switch instead of comparing twelve pointers. With
// indexes 14 to 25, 20 is inside and 26, the key, is not; before createIn the answer is false.
bool LumenoParameters::isNoteEnableIndex (int parameterIndex) const
{
    const auto* first = paramNoteEnable.front();
    const auto* last = paramNoteEnable.back();

    return first != nullptr && last != nullptr && parameterIndex >= first->getParameterIndex()
           && parameterIndex <= last->getParameterIndex();
}

// The note switches are tested as a range after the list. Index 0, the framework's own switch, is
// on neither and so counts as saved.
bool LumenoParameters::isSavedInPreset (int parameterIndex) const
{
    const std::initializer_list<const juce::AudioProcessorParameter*> notInPresets {
        paramScaleDisplayFlats, paramPitchShiftMode, paramPitchReference,
        paramVantrelAmount,     paramScaleRoot,      paramScaleType
    };

    for (const auto* p : notInPresets)
        if (hasIndex (p, parameterIndex))
            return false;

    return ! isNoteEnableIndex (parameterIndex);
}

// The list is shorter than the one for presets: shift mode and reference pitch are left out of
// presets but shared in a group. Index 12, the reference pitch, gives false above and true here.
bool LumenoParameters::isLinkedInGroup (int parameterIndex) const
{
    const std::initializer_list<const juce::AudioProcessorParameter*> notLinked { paramScaleDisplayFlats,
                                                                                  paramVantrelAmount, paramScaleRoot,
                                                                                  paramScaleType };

    for (const auto* p : notLinked)
        if (hasIndex (p, parameterIndex))
            return false;

    return ! isNoteEnableIndex (parameterIndex);
}
