#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/*  The one rule for samples that cannot be audio: not finite, or larger in magnitude than
    maximumSampleMagnitude. The processor applies it to the host's input and output, and
    every node whose state a bad sample would poison for good (filters, delay lines,
    running sums) applies it again to what it keeps. Real-time safe; any thread.
*/
namespace kelp
{
/** Far above any level a signal chain produces (full scale is 1). */
inline constexpr float maximumSampleMagnitude = 1.0e6f;

/** Finite and at most maximumSampleMagnitude in magnitude. */
inline bool isPlayableSample (float sample) noexcept
{
    return std::abs (sample) <= maximumSampleMagnitude; // false for NaN as well
}

/** Replaces every sample that cannot be played by 0. */
inline void silenceUnplayableSamples (float* samples, int numSamples) noexcept
{
    // An unconditional store lets the compiler vectorise the loop.
    for (int i = 0; i < numSamples; ++i)
        samples[i] = isPlayableSample (samples[i]) ? samples[i] : 0.0f;
}

/** The same for every channel of the buffer. */
inline void silenceUnplayableSamples (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        silenceUnplayableSamples (buffer.getWritePointer (ch), buffer.getNumSamples());
}
} // namespace kelp
