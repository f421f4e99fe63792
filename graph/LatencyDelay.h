#pragma once

#include <vector>

namespace kelp
{
/*  The dry path's delay in a graph: the input held back by the inner graph's latency, for
    bypass, mute and their cross-fades. Every block is written in one copy per channel; it
    is read only when the dry path is heard.

    Reads give exactly what juce::dsp::DelayLine<float, Linear> gives when pushed and popped
    sample by sample (value1 + frac * (value2 - value1), the sign of a zero included), so a
    bypassed graph sounds the same bit for bit. Like it, the history is cleared by prepare,
    reset and a larger maximum delay; samples from before a clear read as zeros.

    prepare and setMaximumDelay allocate: message thread. The rest: audio thread. */
class LatencyDelay
{
public:
    /** Room for `numChannels` channels and blocks of up to `maximumBlockSize` samples at
        the current maximum delay; clears the history. */
    void prepare (int numChannels, int maximumBlockSize);

    /** Grows the room to delays of up to `maximumDelaySamples`; clears the history. */
    void setMaximumDelay (int maximumDelaySamples);
    int getMaximumDelay() const noexcept { return maximumDelay; }

    /** Clamped to 0..maximum delay. */
    void setDelay (float delaySamples) noexcept;
    float getDelay() const noexcept { return delay; }

    void clear() noexcept;

    /** The most samples one write may add: a longer block is written and read in pieces. */
    int getMaximumBlock() const noexcept { return maximumBlock; }

    /** Appends `numSamples` (at most getMaximumBlock()) to a channel's history. */
    void write (int channel, const float* samples, int numSamples) noexcept;

    /** The last written block's samples `delay` samples late: what popSample after each
        pushSample returned. */
    void readDelayed (int channel, float* destination, int numSamples) const noexcept;

    /** The `numSamples` samples written last, oldest first, read as popSample (channel,
        numSamples - i, false) reads them between blocks. */
    void readRecent (int channel, float* destination, int numSamples) const noexcept;

private:
    /** destination[i] = the sample written `age - i` writes before the newest, in the
        interpolation's arithmetic; `age` at most the room. */
    void readFrom (int channel, int newestAge, float* destination, int numSamples, float fraction) const noexcept;
    void resize();

    int numChannels = 0, maximumBlock = 1, maximumDelay = 0, capacity = 1;
    float delay = 0.0f, delayFraction = 0.0f;
    int delayWhole = 0;
    std::vector<std::vector<float>> history;
    std::vector<int> writePosition; // per channel: where the next sample goes
};
} // namespace kelp
