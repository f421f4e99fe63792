/*
 * Blends the wet signal on channels 2 and 3 into the dry signal on channels 0 and 1, in place. A
 * parameter change only raises a flag; the next block takes it and starts a ramp, so the smoother
 * is never touched from the listener callback. Each block mixes sample by sample while the ramp
 * runs and with constant gains after it.
 */
#include "graph/DryWetMixer.h"

#include "graph/ParameterText.h"

namespace kelp
{
DryWetMixer::DryWetMixer()
    : Processor (2, 1)
{
    auto parameter = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "paramWetMix", 1 }, "Wet mix",
                                                                  juce::NormalisableRange<float> (0.0f, 1.0f), 1.0f,
                                                                  kelp::floatAttributes()
                                                                      .withLabel ("%")
                                                                      .withStringFromValueFunction (&percentOneDecimalText)
                                                                      .withValueFromStringFunction (&percentFromText));
    // The raw pointer is kept because addParameter takes ownership from the unique_ptr.
    wetMixParameter = parameter.get();
    addParameter (parameter.release());
    wetMixParameter->addListener (this);
}

DryWetMixer::~DryWetMixer()
{
    // The base class owns the parameter and is destroyed after this body, so the pointer is still
    // valid here.
    wetMixParameter->removeListener (this);
}

void DryWetMixer::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    // A 10 ms ramp, 480 samples at 48 kHz. The reset that follows puts the gain on the parameter's
    // value without a ramp.
    wetGain.reset (sampleRate, 0.01);
    reset();
}

void DryWetMixer::reset()
{
    // Clear the flag before reading the value: a change landing in between is then either
    // read here or taken by the next block, never lost.
    wetMixChanged.store (false);
    wetGain.setCurrentAndTargetValue (wetMixParameter->get());
}

void DryWetMixer::parameterValueChanged (int parameterIndex, float)
{
    if (parameterIndex != wetMixParameter->getParameterIndex())
        return;

    wetMixChanged.store (true);
}

void DryWetMixer::takeWetMixChange()
{
    // Several changes between two blocks collapse into one, since only the latest value is read.
    if (! wetMixChanged.exchange (false))
        return;

    const auto target = wetMixParameter->get();

    // Unprepared, the smoother has no steps and jumps, as a change before preparation should.
    if (! juce::approximatelyEqual (target, wetGain.getTargetValue()))
        wetGain.setTargetValue (target);
}

void DryWetMixer::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numSamples = buffer.getNumSamples();

    if (numSamples < 1)
        return;

    // Taken before the channel check, so a ramp also starts in a block that has no wet channels.
    takeWetMixChange();

    if (buffer.getNumChannels() < 4)
    {
        // Without the wet channels there is nothing to mix; time still passes for the ramp.
        wetGain.skip (numSamples);
        return;
    }

    auto* dryLeft = buffer.getWritePointer (0);
    auto* dryRight = buffer.getWritePointer (1);
    const auto* wetLeft = buffer.getReadPointer (2);
    const auto* wetRight = buffer.getReadPointer (3);

    int sample = 0;

    // With w at 0.25, dry 0.8 and wet 0.2 give 0.6 + 0.05 = 0.65. If 100 ramp steps are left in a
    // block of 256, this loop handles 100 samples and the code below the other 156.
    for (; sample < numSamples && wetGain.isSmoothing(); ++sample)
    {
        const auto w = wetGain.getNextValue();
        dryLeft[sample] = dryLeft[sample] * (1.0f - w) + wetLeft[sample] * w;
        dryRight[sample] = dryRight[sample] * (1.0f - w) + wetRight[sample] * w;
    }

    const auto remaining = numSamples - sample;

    if (remaining == 0)
        return;

    const auto w = wetGain.getTargetValue();

    for (int channel = 0; channel < 2; ++channel)
    {
        // The dry part must be scaled before the wet part is added, or the wet would be scaled by
        // 1 - w as well.
        buffer.applyGain (channel, sample, remaining, 1.0f - w);
        buffer.addFrom (channel, sample, buffer, channel + 2, sample, remaining, w);
    }
}
} // namespace kelp
