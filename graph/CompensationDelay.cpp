/*
 * Delays audio by whole samples through one ring per channel, all sharing a single write position.
 * setDelay makes room and publishes the delay; processBlock adopts it when the channel memory
 * changes, then writes each run into the ring and reads it back from activeDelay samples earlier.
 */
#include "graph/CompensationDelay.h"

#include <algorithm>

namespace kelp
{
CompensationDelay::CompensationDelay (int channels)
    : ProcessorDefaults (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::discreteChannels (channels), true)
                                .withOutput ("Output", juce::AudioChannelSet::discreteChannels (channels), true)),
      numChannels (channels)
{
    // Gives the ring one sample per channel, so capacity is never 0 when processBlock divides by
    // it.
    reserve (0);
}

void CompensationDelay::setDelay (int delaySamples)
{
    const auto delay = std::max (0, delaySamples);
    // Room is made before the delay is published, so the audio thread cannot adopt a delay the
    // ring is too small for.
    reserve (delay);
    pendingDelay.store (delay);
    setLatencySamples (delay);
}

void CompensationDelay::prepareToPlay (double, int maximumBlockSize)
{
    maximumBlock = std::max (1, maximumBlockSize);
    // Zero capacity makes reserve allocate a silent ring and copy no history. The larger delay is
    // used because activeDelay stays in force until new channel memory appears.
    capacity = 0;
    ring.clear();
    reserve (std::max (activeDelay, pendingDelay.load()));
}

void CompensationDelay::reserve (int delaySamples)
{
    // The extra block leaves at least one sample between capacity and delay, so the loop in
    // processBlock always advances.
    const auto wanted = delaySamples + maximumBlock;

    if (wanted <= capacity)
        return;

    std::vector<float> grown ((size_t) (numChannels * wanted), 0.0f);

    // The history, oldest first, ends just before the new write position.
    for (int ch = 0; ch < numChannels && capacity > 0; ++ch)
    {
        // With capacity 4 and writePosition 1, samples 1, 2, 3 and then 0 land in slots 0 to 3,
        // and the next write goes to slot 4.
        const auto* from = ring.data() + (size_t) (ch * capacity);
        auto* to = grown.data() + (size_t) (ch * wanted);
        to = std::copy (from + writePosition, from + capacity, to);
        std::copy (from, from + writePosition, to);
    }

    writePosition = capacity % wanted;
    capacity = wanted;
    ring.swap (grown);
}

void CompensationDelay::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto channels = std::min (numChannels, buffer.getNumChannels());

    if (channels <= 0)
        return;

    if (buffer.getReadPointer (0) != lastChannelData)
    {
        lastChannelData = buffer.getReadPointer (0);
        activeDelay = pendingDelay.load();
        std::fill (ring.begin(), ring.end(), 0.0f);
        writePosition = 0;
    }

    if (activeDelay == 0)
        return;

    const auto numSamples = buffer.getNumSamples();
    // Writing comes before reading, so a longer run would overwrite history not yet read. With
    // capacity 8, delay 3 and writePosition 6, a run of 5 writes slots 6, 7, 0, 1, 2 and reads 3
    // to 7, the last two just written.
    const auto longestRun = capacity - activeDelay;

    for (int start = 0; start < numSamples;)
    {
        const auto length = std::min (numSamples - start, longestRun);
        const auto firstWrite = std::min (length, capacity - writePosition);
        const auto readPosition = (writePosition + capacity - activeDelay) % capacity;
        const auto firstRead = std::min (length, capacity - readPosition);

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch, start);
            auto* history = ring.data() + (size_t) (ch * capacity);

            std::copy (samples, samples + firstWrite, history + writePosition);
            std::copy (samples + firstWrite, samples + length, history);

            std::copy (history + readPosition, history + readPosition + firstRead, samples);
            std::copy (history, history + (length - firstRead), samples + firstRead);
        }

        writePosition = (writePosition + length) % capacity;
        start += length;
    }
}
} // namespace kelp
