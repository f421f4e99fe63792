/*
 * Streams audio through a processor on a worker thread while the calling thread keeps dispatching
 * messages, and shifts the result back by the processor's latency. prepare() has to succeed first,
 * because it fixes the channel count, block size and latency that render() works with. The
 * streaming render() pulls input from one callback and hands output to another; the buffer version
 * calls it with callbacks that copy from and to memory.
 */
#include "OfflineRenderer.h"

#include "MessagePump.h"

#include <atomic>
#include <thread>

namespace lumeno::render
{
namespace
{
// Far beyond the 100 ms after which the processor reports its latency, so that only a
// processor that never settles runs into it, even in a sanitiser build.
constexpr int settleTimeoutMilliseconds = 20000;
} // namespace

OfflineRenderer::~OfflineRenderer()
{
    if (prepared)
        processor.releaseResources();
}

// prepare() polls this between runs of the message loop. All four conditions must hold in the same
// call.
bool OfflineRenderer::isSettled() const
{
    return processor.isProcessorPrepared()
           && processor.getPendingLatency() == -1
           && processor.getFadeState() == OrvoAudioProcessor::idle
           && ! processor.getGraph().hasPendingRebuild();
}

juce::String OfflineRenderer::prepare (double sampleRate, int channels, int samplesPerBlock)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    if (channels != 1 && channels != 2)
        return "only mono and stereo audio can be rendered, not " + juce::String (channels) + " channels";

    numChannels = channels;
    blockSize = samplesPerBlock;

    // Offline mode and the bus layout are in place before prepareToPlay(), so that the processor
    // prepares for the way it will be run.
    processor.setNonRealtime (true);

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (! processor.setBusesLayout (layout))
        return "the processor does not accept " + set.getDescription().toLowerCase() + " audio";

    // A mode switch queued before preparation runs now, without a fade, rather than fading
    // the first blocks out and in.
    if (! drainMessageQueue (settleTimeoutMilliseconds))
        return "the message thread did not respond";

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    // Set before the waiting below, so that the destructor releases the processor even when
    // settling times out.
    prepared = true;

    // Settled twice over: what the last check's messages set off must settle as well.
    for (int check = 0; check < 2; ++check)
        if (! pumpMessagesUntil ([this] { return isSettled(); }, settleTimeoutMilliseconds) || ! drainMessageQueue())
            return "the processor did not report its latency after preparation";

    latencySamples = processor.getLatencySamples();
    return {};
}

juce::String OfflineRenderer::render (juce::int64 length, const Source& source, const Sink& sink, const Progress& progress)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    if (! prepared)
        return "the renderer was not prepared";

    const auto latency = (juce::int64) latencySamples;
    // Extra samples push the delayed end of the input out. With length 1000, latency 300 and
    // blocks of 512, total is 1300: the blocks hold 512, 512 and 276 samples, the first drops 300,
    // and the sink gets 212 + 512 + 276 = 1000.
    const auto total = length + latency;
    std::atomic<juce::int64> done { 0 };
    std::atomic<bool> finished { false };
    // Written by the worker alone and read after join(), so it needs no lock. The two values above
    // are read while the worker runs and are therefore atomic.
    juce::String workerError;

    std::thread worker ([&]
    {
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (juce::int64 position = 0; position < total;)
        {
            const auto numSamples = (int) juce::jmin ((juce::int64) blockSize, total - position);
            // The last block may be shorter; the final argument lets the buffer keep its memory.
            // Clearing matters because the source fills numInput samples only, and the rest must
            // be silence.
            block.setSize (numChannels, numSamples, false, false, true);
            block.clear();

            const auto numInput = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, length - position);

            if (numInput > 0 && ! source (block, position, numInput))
            {
                workerError = "reading the input failed";
                break;
            }

            midi.clear();
            processor.processBlock (block, midi);

            // Output sample i of the processor belongs to input sample i - latency.
            const auto skip = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, latency - position);

            // While a block lies wholly within the latency, skip equals numSamples and the sink is
            // not called.
            if (skip < numSamples && ! sink (block, skip, numSamples - skip))
            {
                workerError = "writing the output failed";
                break;
            }

            position += numSamples;
            done = position;
        }

        finished = true;
    });

    while (! finished.load())
    {
        // Dispatches for about 20 ms per pass, which also paces the progress reports. The last
        // report can be below 1, as the worker may finish just after it.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        if (progress != nullptr && total > 0)
            progress ((double) done.load() / (double) total);
    }

    worker.join();

    latencyChanged = processor.getLatencySamples() != latencySamples;
    return workerError;
}

juce::AudioBuffer<float> OfflineRenderer::render (const juce::AudioBuffer<float>& input, juce::String& error)
{
    if (input.getNumChannels() != numChannels)
    {
        error = "the renderer was prepared for " + juce::String (numChannels) + " channels, not "
                + juce::String (input.getNumChannels());
        return {};
    }

    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    // The sink is called in output order, so a running count is enough to place each piece.
    juce::int64 written = 0;

    // Success assigns an empty string, which clears an error left from an earlier call. The
    // callbacks may hold references to locals because render() joins the worker before it returns.
    error = render (
        input.getNumSamples(),
        [&input] (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)
        {
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                block.copyFrom (ch, 0, input, ch, (int) position, numSamples);

            return true;
        },
        [&output, &written] (const juce::AudioBuffer<float>& block, int startSample, int numSamples)
        {
            for (int ch = 0; ch < output.getNumChannels(); ++ch)
                output.copyFrom (ch, (int) written, block, ch, startSample, numSamples);

            written += numSamples;
            return true;
        });

    if (error.isNotEmpty())
        output.setSize (0, 0);

    return output;
}
} // namespace lumeno::render
