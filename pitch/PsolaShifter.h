#pragma once

#include "graph/IIRFilter.h"
#include "graph/KelpProcessor.h"
#include "pitch/PsolaGrainSynthesis.h"

#include <memory>
#include <vector>

/*  The graph node "psolaShifter": shifts the pitch and the formants of the voice
    independently by pitch-synchronous overlap-add of two-period grains (PsolaGrainSynthesis).

    Channels: inputs 0 and 1 are the voice, input 2 is the pitch period in samples (> 0
    voiced, anything else unvoiced), input 3 is unused; outputs 0 and 1 are the shifted
    voice.

    Parameters (in order): "paramLatencyMode" ("Low latency" / "Accurate"), "paramLatency"
    (32..4096 samples the accurate synthesis runs behind the input), "paramPitchShift" and
    "paramFormantShift" (-24..24 semitones), "paramShiftFilterMode" ("Off", "Down only",
    "Up only", "Both"), "paramShiftFilterCutoffRatio" (0.25..0.5 of the sample rate),
    "paramShiftFilterSlope" (6..60 dB/oct), "paramFallbackMode" ("Last pitch" / "Fixed
    freq"), "paramFallbackFrequency" (10..1000 Hz), "paramFallbackWindow" (0..1000 ms of
    voiced periods whose median serves unvoiced stretches), "paramResetPhase".

    Raising the formants low-passes the input before it is read faster (the pre-filter),
    lowering them low-passes the output (the post-filter), at the cutoff ratio times the
    sample rate times min(r, 1 / r). With both shifts exactly 0 the output cross-fades over
    10 ms to the plain input delayed by the latency. Reported latency: paramLatency + 5 in
    accurate mode, 5 in low-latency mode (the 5 samples are the interpolator's delay).

    Threads: every operation takes the parent's state lock for its whole run. Parameter
    changes come from the message thread or the host. Blocks longer than the synthesis's
    chunk length are processed in chunks, so the result does not depend on the host's block
    size. Non-finite or huge voice samples are treated as silence and non-finite periods as
    unvoiced.

    The object is large (two 65536-sample history rings): allocate it on the heap.
*/
class PsolaShifter : public kelp::Processor,
                     public juce::AudioProcessorParameter::Listener
{
public:
    PsolaShifter();
    ~PsolaShifter() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using kelp::Processor::processBlock;
    void reset() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    //==============================================================================
    juce::AudioParameterChoice* getLatencyModeParameter() const noexcept    { return latencyModeParameter; }
    juce::AudioParameterInt* getLatencyParameter() const noexcept           { return latencyParameter; }
    juce::AudioParameterFloat* getPitchShiftParameter() const noexcept      { return pitchShiftParameter; }
    juce::AudioParameterFloat* getFormantShiftParameter() const noexcept    { return formantShiftParameter; }
    juce::AudioParameterChoice* getShiftFilterModeParameter() const noexcept { return shiftFilterModeParameter; }
    juce::AudioParameterFloat* getShiftFilterCutoffRatioParameter() const noexcept { return shiftFilterCutoffRatioParameter; }
    juce::AudioParameterFloat* getShiftFilterSlopeParameter() const noexcept { return shiftFilterSlopeParameter; }
    juce::AudioParameterChoice* getFallbackModeParameter() const noexcept   { return fallbackModeParameter; }
    juce::AudioParameterFloat* getFallbackFrequencyParameter() const noexcept { return fallbackFrequencyParameter; }
    juce::AudioParameterFloat* getFallbackWindowParameter() const noexcept  { return fallbackWindowParameter; }
    juce::AudioParameterBool* getResetPhaseParameter() const noexcept       { return resetPhaseParameter; }

    kelp::IIRFilter& getPreFilter() noexcept   { return *preFilter; }
    kelp::IIRFilter& getPostFilter() noexcept  { return *postFilter; }
    const PsolaGrainSynthesis& getSynthesis() const noexcept { return *synthesis; }

    /** Clamps the value into the parameter's range and writes it, notifying the listeners,
        only when its normalised value differs. No change gesture. */
    static void setParameterIfChanged (juce::RangedAudioParameter* parameter, float value);

private:
    void processChunk (float* left, float* right, const float* period, int numSamples,
                       const PsolaGrainSynthesis::Settings& settings);
    void updateDryGainTarget();
    void updateShiftFilters();
    int rampSamples() const;

    juce::AudioParameterChoice* latencyModeParameter = nullptr;
    juce::AudioParameterInt* latencyParameter = nullptr;
    juce::AudioParameterFloat* pitchShiftParameter = nullptr;
    juce::AudioParameterFloat* formantShiftParameter = nullptr;
    juce::AudioParameterChoice* shiftFilterModeParameter = nullptr;
    juce::AudioParameterFloat* shiftFilterCutoffRatioParameter = nullptr;
    juce::AudioParameterFloat* shiftFilterSlopeParameter = nullptr;
    juce::AudioParameterChoice* fallbackModeParameter = nullptr;
    juce::AudioParameterFloat* fallbackFrequencyParameter = nullptr;
    juce::AudioParameterFloat* fallbackWindowParameter = nullptr;
    juce::AudioParameterBool* resetPhaseParameter = nullptr;

    double sampleRate = 44100.0;
    double pitchRatio = 1.0;
    double fixedFallbackIncrement = 0.01;
    int fallbackMode = 0;
    juce::SmoothedValue<double> formantRatio { 0.0 };
    std::vector<double> formantRatioBuffer;   // per-sample formant ratio of a chunk, sized once

    std::unique_ptr<kelp::IIRFilter> preFilter, postFilter;
    juce::SmoothedValue<float> dryGain { 0.0f };

    bool accurateMode = false;
    int latencySamples = 0;

    std::unique_ptr<PsolaGrainSynthesis> synthesis;
    juce::MidiBuffer noMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PsolaShifter)
};
