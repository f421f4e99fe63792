#include "graph/LatencyDelay.h"

#include <algorithm>
#include <cmath>

namespace kelp
{
void LatencyDelay::prepare (int channels, int maximumBlockSize)
{
    numChannels = std::max (0, channels);
    maximumBlock = std::max (1, maximumBlockSize);
    resize();
}

void LatencyDelay::setMaximumDelay (int maximumDelaySamples)
{
    maximumDelay = std::max (0, maximumDelaySamples);
    resize();
}

void LatencyDelay::resize()
{
    // The oldest sample a read touches is the delay plus a block plus the interpolation's
    // second point behind it.
    capacity = maximumDelay + maximumBlock + 2;
    history.assign ((size_t) numChannels, std::vector<float> ((size_t) capacity, 0.0f));
    writePosition.assign ((size_t) numChannels, 0);
    setDelay (delay);
}

void LatencyDelay::setDelay (float delaySamples) noexcept
{
    delay = std::clamp (delaySamples, 0.0f, (float) maximumDelay);
    delayWhole = (int) std::floor (delay);
    delayFraction = delay - (float) delayWhole;
}

void LatencyDelay::clear() noexcept
{
    for (auto& channel : history)
        std::fill (channel.begin(), channel.end(), 0.0f);

    std::fill (writePosition.begin(), writePosition.end(), 0);
}

void LatencyDelay::write (int channel, const float* samples, int numSamples) noexcept
{
    auto* ring = history[(size_t) channel].data();
    auto& position = writePosition[(size_t) channel];
    const auto first = std::min (numSamples, capacity - position);

    std::copy (samples, samples + first, ring + position);
    std::copy (samples + first, samples + numSamples, ring);
    position = (position + numSamples) % capacity;
}

void LatencyDelay::readFrom (int channel, int newestAge, float* destination, int numSamples, float fraction) const noexcept
{
    const auto* ring = history[(size_t) channel].data();
    // Index of the sample `newestAge` writes before the newest; each later output sample
    // reads one index on, and its second point is one index back (one write older).
    auto index = writePosition[(size_t) channel] - 1 - newestAge;

    while (index < 0)
        index += capacity;

    for (int i = 0; i < numSamples;)
    {
        const auto older = index == 0 ? capacity - 1 : index - 1;
        auto value1 = ring[index];
        auto value2 = ring[older];
        destination[i++] = value1 + fraction * (value2 - value1);

        // The run up to the ring's end, where no index wraps.
        const auto run = std::min (numSamples - i, capacity - 1 - index);

        for (int k = 0; k < run; ++k)
        {
            value1 = ring[index + 1 + k];
            value2 = ring[index + k];
            destination[i + k] = value1 + fraction * (value2 - value1);
        }

        i += run;
        index = (index + run + 1) % capacity;
    }
}

void LatencyDelay::readDelayed (int channel, float* destination, int numSamples) const noexcept
{
    readFrom (channel, delayWhole + numSamples - 1, destination, numSamples, delayFraction);
}

void LatencyDelay::readRecent (int channel, float* destination, int numSamples) const noexcept
{
    // popSample (channel, d, false) between blocks reads d - 1 writes back, at a whole delay.
    readFrom (channel, numSamples - 1, destination, numSamples, 0.0f);
}
} // namespace kelp
