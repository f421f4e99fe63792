/*
 * Delays a stream of pitch periods through a ring whose length is the look-ahead time in samples,
 * and rewrites waiting entries when a note starts. reset() sets the ring's length, its fill and
 * the reported latency together; processBlock() then swaps one entry per sample. A parameter
 * change goes through the same reset(), so it drops the periods still waiting. The parent's lock
 * keeps the two from overlapping.
 */
#include "pitch/PitchLookahead.h"

#include "graph/ParameterText.h"

#include <cmath>

namespace
{
constexpr float maximumLookaheadMs = 500.0f;

int lookaheadSamples (float ms, double sampleRate)
{
    return juce::jmax (0, juce::roundToInt ((double) ms / 1000.0 * sampleRate));
}

float finiteOrUnvoiced (float period)
{
    return std::isfinite (period) ? period : -1.0f;
}
} // namespace

PitchLookahead::PitchLookahead()
    : kelp::Processor (1, 1)
{
    // The skew puts the middle of the control at a tenth of the range: 0.5^(1 / 0.30103) = 0.1, so
    // 50 ms.
    auto parameter = std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "paramLookahead", 1 }, "Lookahead time",
        juce::NormalisableRange<float> (0.0f, maximumLookaheadMs, 0.0f, 0.30103f), 10.0f,
        kelp::floatAttributes().withLabel ("ms").withStringFromValueFunction (&kelp::twoDecimalText));

    lookahead = parameter.get();
    addParameter (parameter.release());
    lookahead->addListener (this);
}

PitchLookahead::~PitchLookahead()
{
    lookahead->removeListener (this);
}

void PitchLookahead::prepareToPlay (double newSampleRate, int)
{
    const ScopedParentLock sl (*this);
    sampleRate = newSampleRate;

    // The longest delay, so that a later reset on the audio thread never allocates.
    ring.reserve ((size_t) lookaheadSamples (maximumLookaheadMs, sampleRate));
    reset();
}

void PitchLookahead::reset()
{
    const ScopedParentLock sl (*this);
    const int n = sampleRate > 0.0 ? lookaheadSamples (lookahead->get(), sampleRate) : 0;

    ring.assign ((size_t) n, -1.0f);
    setLatencySamples (n);
    ringWritePos = 0;
    previousInput = -1.0f;
}

void PitchLookahead::parameterValueChanged (int, float)
{
    reset();
}

void PitchLookahead::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ScopedParentLock sl (*this);

    if (buffer.getNumChannels() <= 0)
        return;

    float* periods = buffer.getWritePointer (0);
    const int numSamples = buffer.getNumSamples();
    const int n = (int) ring.size();

    if (n == 0)
    {
        for (int i = 0; i < numSamples; ++i)
            periods[i] = finiteOrUnvoiced (periods[i]);

        return;
    }

    buffer.setNotClear();

    for (int i = 0; i < numSamples; ++i)
    {
        const float b = finiteOrUnvoiced (periods[i]);
        // Must be read before the overwrite below: this slot holds the entry stored n samples ago.
        periods[i] = ring[(size_t) ringWritePos];

        // Onset: back-date the new note's period over the unvoiced samples still waiting,
        // back to the end of the previous note.
        if (b > 0.0f && previousInput <= 0.0f)
        {
            int index = ringWritePos;

            // The slot at ringWritePos has just been sent out and takes b below, so n - 1 entries
            // are waiting, visited newest first. With n = 4 and ringWritePos = 1 the order is 0,
            // 3, 2.
            for (int k = 0; k < n - 1; ++k)
            {
                index = (index == 0 ? n : index) - 1;

                if (ring[(size_t) index] > 0.0f)
                    break;

                ring[(size_t) index] = b;
            }
        }

        ring[(size_t) ringWritePos] = b;
        previousInput = b;
        ringWritePos = (ringWritePos + 1 == n) ? 0 : ringWritePos + 1;
    }
}
