#pragma once

#include "processor/PackedScale.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** The three pitch-shift modes, as the index of the host parameter "paramPitchShiftMode". */
enum class PitchShiftMode : int
{
    lowLatency = 0,
    highQuality = 1,
    realtime = 2
};

/*  The product's host parameters, appended after the framework's "globalEnable" (index 0)
    and named by their ids, in index order:
      1 paramScaleDisplayFlats  2 paramPitchCorrectionOn  3 paramSpeed  4 paramStrength
      5 paramHumanize  6 paramPitchShiftOn  7 paramPitchShiftMode  8 paramPitchShift
      9 paramFormantShift  10 paramLinkPitchAndFormant  11 paramMix  12 paramPitchReference
      13 paramVantrelAmount  14..25 paramNoteEnable_0..11  26 paramScaleRoot  27 paramScaleType
    Presets hold neither the display of flats, the shift mode, the reference pitch, the key
    detection amount, the note switches nor the key and scale; an instance group keeps all
    of them equal except the display of flats, the key detection amount, the note switches
    and the key and scale.

    The pointers are non-owning (the parameters belong to the processor through JUCE) and
    null until createIn has run; after that they never change. The membership tests read
    only parameter indexes: any thread.
*/
struct LumenoParameters
{
    static constexpr int numNotes = PackedScales::numNotes;

    /** "Transition" as the product starts: a moderately quick glide onto each note. */
    static constexpr float defaultTransition = 0.669f;

    /** Creates parameters 1 to 27, appends them to the layout in index order and keeps a
        pointer to each. Called once. */
    void createIn (juce::AudioProcessorValueTreeState::ParameterLayout& layout);

    /** Whether the index is one of the twelve note switches. */
    bool isNoteEnableIndex (int parameterIndex) const;

    bool isSavedInPreset (int parameterIndex) const;
    bool isLinkedInGroup (int parameterIndex) const;

    PitchShiftMode getPitchShiftMode() const { return (PitchShiftMode) paramPitchShiftMode->getIndex(); }

    juce::AudioParameterBool* paramScaleDisplayFlats = nullptr;
    juce::AudioParameterBool* paramPitchCorrectionOn = nullptr;
    juce::AudioParameterFloat* paramSpeed = nullptr;
    juce::AudioParameterFloat* paramStrength = nullptr;
    juce::AudioParameterFloat* paramHumanize = nullptr;
    juce::AudioParameterBool* paramPitchShiftOn = nullptr;
    juce::AudioParameterChoice* paramPitchShiftMode = nullptr;
    juce::AudioParameterFloat* paramPitchShift = nullptr;
    juce::AudioParameterFloat* paramFormantShift = nullptr;
    juce::AudioParameterBool* paramLinkPitchAndFormant = nullptr;
    juce::AudioParameterFloat* paramMix = nullptr;
    juce::AudioParameterFloat* paramPitchReference = nullptr;
    juce::AudioParameterFloat* paramVantrelAmount = nullptr;
    std::array<juce::AudioParameterBool*, numNotes> paramNoteEnable {};
    juce::AudioParameterChoice* paramScaleRoot = nullptr;
    juce::AudioParameterChoice* paramScaleType = nullptr;
};
