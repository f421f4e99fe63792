#pragma once

#include "processor/OrvoAudioProcessor.h"

#include <array>
#include <atomic>

namespace kelp
{
class IIRFilter;
class ParamMapper;
class DryWetMixer;
} // namespace kelp

class PitchDetector2;
class PitchCorrector;
class CycleAdjustPitchShifter;
class PitchCorrectionSignalCombiner;
class PitchLookahead;
class PsolaShifter;
class VantrelKey;
class NotePlayer;

/** The packed scale word: note mask in bits 0..11 (bit n = pitch class n, C = 0), root in
    bits 16..23, scale type in bits 24..31. */
using PackedScale = juce::uint32;

/*  The product's processor: one plug-in instance.

    Host parameters, in index order (index 0, "globalEnable", is the framework's):
      1 paramScaleDisplayFlats  2 paramPitchCorrectionOn  3 paramSpeed  4 paramStrength
      5 paramHumanize  6 paramPitchShiftOn  7 paramPitchShiftMode  8 paramPitchShift
      9 paramFormantShift  10 paramLinkPitchAndFormant  11 paramMix  12 paramPitchReference
      13 paramVantrelAmount  14..25 paramNoteEnable_0..11  26 paramScaleRoot  27 paramScaleType
    Presets hold neither the display of flats, the shift mode, the reference pitch, the key
    detection amount, the note switches nor the key and scale; an instance group keeps all
    of them equal except the display of flats, the key detection amount, the note switches
    and the key and scale.

    The graph is wired straight through, input to output, until the processing nodes are
    assembled; the node pointers below stay null until then.

    Threads: construction and init on the creating thread; the membership tests read only
    parameter indexes and may be called from any thread.
*/
class LumenoAudioProcessor : public OrvoAudioProcessor
{
public:
    static constexpr PackedScale initialScale = 0x05000FFF;   // Chromatic, root C, all notes
    static constexpr int numNotes = 12;

    LumenoAudioProcessor() = default;
    ~LumenoAudioProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;

    void createParameterLayout (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void buildGraph() override;

    bool isParameterSavedInPreset (int parameterIndex) const override;
    bool isParameterLinkedInGroup (int parameterIndex) const override;

    //==============================================================================
    juce::ChangeBroadcaster scaleChangeBroadcaster;

    kelp::IIRFilter* pitchPreLPF = nullptr;
    kelp::IIRFilter* pitchPreHPF = nullptr;
    PitchDetector2* pitchDetector = nullptr;
    PitchCorrector* pitchCorrector = nullptr;
    CycleAdjustPitchShifter* cycleAdjustPitchShifter = nullptr;
    PitchCorrectionSignalCombiner* pitchCorrectionSignalCombiner = nullptr;
    PitchLookahead* pitchLookahead = nullptr;
    PsolaShifter* psolaShifter = nullptr;
    VantrelKey* vantrelKey = nullptr;
    kelp::Graph* pitchCorrectionBypasser = nullptr;
    kelp::Graph* pitchShiftBypasser = nullptr;
    NotePlayer* notePlayer = nullptr;
    kelp::DryWetMixer* dryWetMixer = nullptr;

    kelp::ParamMapper* mapperSpeed = nullptr;
    kelp::ParamMapper* mapperStrength = nullptr;
    kelp::ParamMapper* mapperHumanize = nullptr;
    kelp::ParamMapper* mapperMix = nullptr;
    kelp::ParamMapper* mapperVantrelAmount = nullptr;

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

    std::atomic<PackedScale> scale { initialScale };
    std::atomic<bool> scaleSyncFromParameters { true };
    std::atomic<bool> keyDetectionActive { false };

private:
    /** Whether the index is one of the twelve note switches. */
    bool isNoteEnableIndex (int parameterIndex) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumenoAudioProcessor)
};
