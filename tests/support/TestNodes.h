#pragma once

#include "graph/KelpGraph.h"
#include "graph/NodeParent.h"

#include <atomic>
#include <vector>

/*  Small nodes and a parent processor for exercising graphs. */
namespace lumeno::test
{
/** The smallest owner of a graph's nodes: it lends them its state lock, which tests take
    the way the processor does around a block. */
class TestParent : public kelp::NodeParent
{
public:
    const juce::CriticalSection& getStateLock() const noexcept override { return stateLock; }

    juce::CriticalSection stateLock;
};

/** Delays every channel by a fixed number of samples and reports that as its latency.
    Takes the parent's lock like the product's nodes, and records what happens to it. */
class DelayNode : public kelp::Processor
{
public:
    explicit DelayNode (int latencySamples, int numBuses = 1);

    void setDelay (int newLatency);   // reports the new latency from the calling thread
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    void reset() override;

    std::atomic<int> resetCount { 0 }, prepareCount { 0 };
    double lastSampleRate = 0.0;
    int lastBlockSize = 0;
    std::vector<int> processedBlockSizes;   // lengths of the blocks processed, in order
    float gain = 1.0f;

private:
    int delay;
    std::vector<std::vector<float>> history;
    int writeIndex = 0;
};

/** Multiplies by a gain; no latency. */
class GainNode : public kelp::Processor
{
public:
    explicit GainNode (float gainToApply) : kelp::Processor (1, 1), gain (gainToApply) {}

    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const ScopedParentLock sl (*this);
        buffer.applyGain (gain);
    }
    void reset() override {}

    float gain;
};
} // namespace lumeno::test
