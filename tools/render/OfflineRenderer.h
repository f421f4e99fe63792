#pragma once

#include "processor/OrvoAudioProcessor.h"

#include <functional>

/*  Renders audio through a processor offline, the way a host bounces a track: the
    processor is told it runs offline, prepared, and given time on the message thread to
    report its latency (the report comes from there, 100 ms after preparation); then the
    blocks run on a worker thread while this thread keeps the message loop going.

    Latency compensation: the first reported-latency samples of the output are dropped and
    as many samples of silence are fed after the input to flush the tail, so output sample n
    lines up with input sample n and the output is exactly as long as the input.

    Threads: construct and call everything on the message thread. The processor must outlive
    the renderer, which releases its resources when destroyed.
*/
namespace lumeno::render
{
class OfflineRenderer
{
public:
    explicit OfflineRenderer (OrvoAudioProcessor& processorToUse) : processor (processorToUse) {}
    ~OfflineRenderer();

    /** Switches the processor to offline mode and to a mono or stereo layout, runs the
        changes it posted so far (a mode switch), prepares it and waits for its latency.
        Returns an error, or empty. */
    juce::String prepare (double sampleRate, int numChannels, int blockSize);

    /** The latency that the processor reported after preparation, which render() drops. */
    int getLatencySamples() const noexcept { return latencySamples; }

    /** Fills numSamples samples of the block from the input, starting at the input
        position given; false on a read error. Called on the worker thread. */
    using Source = std::function<bool (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)>;

    /** Takes numSamples latency-compensated output samples from the block, starting at
        startSample; false on a write error. Called on the worker thread. */
    using Sink = std::function<bool (const juce::AudioBuffer<float>& block, int startSample, int numSamples)>;

    /** The fraction of the render done, 0..1, called on this thread now and then. */
    using Progress = std::function<void (double fractionDone)>;

    /** Renders `length` input samples after prepare(). Returns an error, or empty. */
    juce::String render (juce::int64 length, const Source& source, const Sink& sink, const Progress& progress = {});

    /** Renders a whole buffer with the channel count prepared; the result has the input's
        length. On failure the result is empty and `error` says why. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, juce::String& error);

    /** True when the processor's latency differed from the compensated one at the end of
        the last render: its start is then misaligned. */
    bool latencyChangedDuringRender() const noexcept { return latencyChanged; }

private:
    bool isSettled() const;

    OrvoAudioProcessor& processor;
    int numChannels = 0, blockSize = 0, latencySamples = 0;
    bool prepared = false, latencyChanged = false;
};
} // namespace lumeno::render
