#pragma once

#include "graph/KelpProcessor.h"

#include <atomic>

namespace kelp
{
/*  Blends a dry and a wet stereo signal: out = dry × (1 − w) + wet × w.

    Channels: 0/1 dry in and out, 2/3 wet in (left untouched). The wet amount w follows
    "paramWetMix" (0..1, shown in percent) through a linear ramp of floor(0.01 × sample
    rate) samples (480 at 48 kHz); a change during a ramp starts a new full-length ramp
    from where w is. Before the first prepareToPlay, and on reset, w jumps to the
    parameter's value. At w = 0 the output is exactly the dry input, at w = 1 exactly the
    wet input.

    Threads: processBlock on the audio thread; "paramWetMix" may change on any thread while
    it runs. The change only raises an atomic flag; the audio thread reads the parameter's
    value (itself atomic) at the start of its next block and starts the ramp there, so the
    ramp state is touched by one thread only and no lock is taken. prepareToPlay and reset
    must not run concurrently with processBlock (the host's usual contract).
*/
class DryWetMixer : public Processor,
                    public juce::AudioProcessorParameter::Listener
{
public:
    DryWetMixer();
    ~DryWetMixer() override;

    juce::AudioParameterFloat* getWetMixParameter() const noexcept { return wetMixParameter; }

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

private:
    /** Starts a ramp towards the parameter's value when a change is waiting. Audio thread. */
    void takeWetMixChange();

    juce::AudioParameterFloat* wetMixParameter = nullptr;
    double sampleRate = 0.0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> wetGain;
    std::atomic<bool> wetMixChanged { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DryWetMixer)
};
} // namespace kelp
