#include "pitch/PitchCorrectionSignalCombiner.h"

#include <cmath>

void PitchCorrectionSignalCombiner::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (buffer.getNumChannels() < 2)
        return;

    buffer.setNotClear();

    float* periods = buffer.getWritePointer (0);
    const float* ratios = buffer.getReadPointer (1);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float period = periods[i], ratio = ratios[i];

        // A tiny ratio would make the period overflow to infinity; garbage in either
        // channel must not leave the node as a non-finite period.
        const float combined = (period > 0.0f && ratio > 0.0f) ? period / ratio : period;
        periods[i] = std::isfinite (combined) ? combined : -1.0f;
    }
}
