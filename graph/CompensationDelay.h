#pragma once

#include "graph/ProcessorDefaults.h"

#include <atomic>
#include <vector>

namespace kelp
{
/*  A whole-sample delay that a graph places on a link to line its paths up, in place of the
    per-sample delays juce::AudioProcessorGraph would insert: it reports its delay as its
    latency, so the graph sees the paths aligned and adds none of its own. Blocks move
    through a ring in runs of copies; the output is the input exactly, `delay` samples late.

    It keeps the old compensation's timing: each render sequence the graph builds starts the
    delay from silence, and the new delay takes effect with the first sequence that sees it.
    A new sequence shows itself by new channel memory, since the graph allocates a sequence's
    buffers while the previous one is still alive. reset() keeps the history, as node resets
    never touched the graph's own delays.

    setDelay: message thread, under the owner's state lock (it may allocate). prepareToPlay:
    where the graph prepares its nodes. processBlock: audio thread. */
class CompensationDelay : public ProcessorDefaults
{
public:
    explicit CompensationDelay (int numChannels);

    /** The delay in samples (0 or more) for the render sequences built from now on; reported
        as the latency at once. */
    void setDelay (int delaySamples);
    int getDelay() const noexcept { return pendingDelay.load(); }

    //==============================================================================
    const juce::String getName() const override { return "compensation delay"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    void reset() override {}

private:
    /** Grows the ring to hold `delay` samples plus a block, keeping its history in order. */
    void reserve (int delaySamples);

    const int numChannels;
    int maximumBlock = 1;
    int capacity = 0;          // samples per channel in the ring
    int writePosition = 0;     // where every channel's next sample goes
    int activeDelay = 0;       // the delay of the sequence being rendered
    std::atomic<int> pendingDelay { 0 };
    const float* lastChannelData = nullptr;
    std::vector<float> ring;   // channel after channel, `capacity` samples each

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompensationDelay)
};
} // namespace kelp
