/*
 * Delays audio with one ring of delay + 1 samples per channel, all sharing one write position.
 * Preparing, changing the delay, processing and resetting take the parent's lock, as they touch
 * the same rings.
 */
#include "support/TestNodes.h"

namespace lumeno::test
{
DelayNode::DelayNode (int latencySamples, int numBuses)
    : kelp::Processor (numBuses, numBuses), delay (latencySamples)
{
    setLatencySamples (delay);
}

void DelayNode::setDelay (int newLatency)
{
    {
        const ScopedParentLock sl (*this);
        delay = newLatency;
        for (auto& h : history)
            h.assign ((size_t) delay + 1, 0.0f);
        writeIndex = 0;
    }

    // Outside the scope above, so that whatever the report sets off does not run under the lock
    // taken there.
    setLatencySamples (newLatency);
}

void DelayNode::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    const ScopedParentLock sl (*this);
    ++prepareCount;
    lastSampleRate = sampleRate;
    lastBlockSize = maximumBlockSize;
    history.assign ((size_t) getNumNodeOutputChannels(), std::vector<float> ((size_t) delay + 1, 0.0f));
    processedBlockSizes.reserve (1 << 16);
    writeIndex = 0;
}

void DelayNode::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ScopedParentLock sl (*this);

    // Recording stops at the reserved capacity, so this never allocates while processing.
    if (processedBlockSizes.size() < processedBlockSizes.capacity())
        processedBlockSizes.push_back (buffer.getNumSamples());

    const auto length = delay + 1;
    const auto numChannels = juce::jmin ((int) history.size(), buffer.getNumChannels());

    for (int s = 0; s < buffer.getNumSamples(); ++s)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& h = history[(size_t) ch];
            h[(size_t) writeIndex] = buffer.getSample (ch, s);
            // The slot after the one just written is the oldest. With a delay of 2 the ring has 3
            // slots: sample 2 goes to slot 2 and slot 0, holding sample 0, comes out.
            buffer.setSample (ch, s, gain * h[(size_t) ((writeIndex + 1) % length)]);
        }

        writeIndex = (writeIndex + 1) % length;
    }
}

void DelayNode::reset()
{
    const ScopedParentLock sl (*this);
    ++resetCount;

    for (auto& h : history)
        std::fill (h.begin(), h.end(), 0.0f);
}
} // namespace lumeno::test
