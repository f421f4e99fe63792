#pragma once

#include "graph/KelpProcessor.h"
#include "pitch/DelayLineGeneric.h"

#include <memory>

class LagrangeDelayLine;

/*  Applies a per-sample correction ratio to the voice with a pitch-synchronous delay line.

    The audio goes into a fractional delay line and is read back at latency + readOffset
    samples, where readOffset drifts by (1 - ratio * shift) samples per sample: reading
    faster or slower than writing resamples the voice by the ratio. When the drift has left
    the current pitch cycle (offset below 0 or above one period) the read position jumps by
    whole periods, so a cycle is repeated or dropped, and the jump is cross-faded: a
    delay-line shifter with pitch-synchronous splices (U. Zölzer, ed., DAFX, 2nd ed., Wiley
    2011, ch. 6, time-segment processing). Its latency is the fixed base delay.

    Channels: inputs 0 and 1 the voice, 2 the pitch period in samples (voiced when above 0
    and finite), 3 the correction ratio (1 = unchanged). Outputs 0 and 1 the shifted voice,
    processed in place.

    Parameters: "paramPitchShift" -24..24 semitones (an extra factor on every ratio),
    "paramCrossfade" 1..64 samples (1 = hard jumps), "paramLatency" 5..1024 samples (the base
    delay, also the reported latency), "paramInterpolation" Nearest Neighbour / Linear /
    Lagrange (replacing the delay line, whose history is then lost).

    Threads: every operation takes the parent's state lock once a parent is set, so the
    message thread's delay-line replacement never overlaps a block. Allocates only in
    prepareToPlay and in the replacement.
*/
class CycleAdjustPitchShifter : public kelp::Processor,
                                public juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int maximumDelaySamples = 32768;

    CycleAdjustPitchShifter();
    ~CycleAdjustPitchShifter() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    juce::AudioParameterFloat* getPitchShiftParameter() const noexcept      { return pitchShiftParameter; }
    juce::AudioParameterInt* getCrossfadeParameter() const noexcept         { return crossfadeParameter; }
    juce::AudioParameterInt* getLatencyParameter() const noexcept           { return latencyParameter; }
    juce::AudioParameterChoice* getInterpolationParameter() const noexcept  { return interpolationParameter; }

private:
    void replaceDelayLine (int interpolationIndex);

    template <typename Line>
    void processSamples (Line& line, juce::AudioBuffer<float>& buffer) noexcept;
    void processSamples (LagrangeDelayLine& line, juce::AudioBuffer<float>& buffer) noexcept;

    /** The read offsets and the cross-fade through a block; pass (audio, i, delay,
        previousDelay, crossfadePosition) writes sample i's output. */
    template <typename PassSample>
    void runSamples (juce::AudioBuffer<float>& buffer, PassSample&& pass) noexcept;

    juce::AudioParameterFloat* pitchShiftParameter = nullptr;
    juce::AudioParameterInt* crossfadeParameter = nullptr;
    juce::AudioParameterInt* latencyParameter = nullptr;
    juce::AudioParameterChoice* interpolationParameter = nullptr;

    std::unique_ptr<DelayLineGeneric<double>> delayLine;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };

    double readOffset = 0.0;           // samples behind the base delay
    double previousReadOffset = 0.0;   // the position faded out after a jump
    double crossfadePosition = 1.0;    // 1 or more: no cross-fade running
    double crossfadeIncrement = 1.0 / 64.0;
    int latencySamples = 64;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CycleAdjustPitchShifter)
};
