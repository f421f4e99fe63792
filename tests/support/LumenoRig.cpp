/*
 * Drives the processor without a host by alternating audio blocks with turns of the message loop.
 * prepare must come first, since it sets the rate and block size and waits for the start-up work.
 * State changes need both sides: blocks advance the fade, and posted messages carry out the steps
 * between. run only processes audio and pumps no messages, so settle any change before measuring.
 */
#include "support/LumenoRig.h"

#include "support/MessageLoop.h"

#include <cmath>

namespace lumeno::test
{
LumenoRig::LumenoRig() : processor (std::make_unique<LumenoAudioProcessor>())
{
    processor->init();
    processor->stopTimer();
}

LumenoRig::~LumenoRig()
{
    // The processor goes first, so that messages still queued from its lifetime or its destruction
    // run here and not in the next test.
    processor.reset();
    drainMessages();
}

void LumenoRig::prepare (double sampleRate, int samplesPerBlock)
{
    rate = sampleRate;
    blockSize = samplesPerBlock;
    buffer.setSize (2, blockSize);
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
    // A pending latency of -1 means that none is waiting to be reported.
    pumpMessagesUntil ([this] { return processor->isProcessorPrepared() && processor->getPendingLatency() == -1; }, 5000);
}

void LumenoRig::set (juce::RangedAudioParameter* parameter, float plainValue)
{
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

bool LumenoRig::settle (int maximumBlocks)
{
    for (int block = 0; block < maximumBlocks; ++block)
    {
        // Tested before each block, so a processor already at rest returns true without processing
        // anything.
        if (processor->getFadeState() == OrvoAudioProcessor::idle && processor->getPendingLatency() == -1
            && ! processor->getGraph().hasPendingRebuild())
            return true;

        buffer.clear();
        processor->processBlock (buffer, midi);
        pumpMessagesFor (0);
    }

    return false;
}

bool LumenoRig::switchModeUnderAudio (int mode)
{
    // Finishing any earlier change first keeps its fade from being taken for the one started
    // below.
    if (! settle())
        return false;

    set (processor->getHostParameters().paramPitchShiftMode, (float) mode);

    // The change starts a fade-out; wait for it to have run before settling.
    for (int block = 0; block < 4000 && processor->getFadeState() != OrvoAudioProcessor::holdingSilence
                                     && processor->getFadeState() != OrvoAudioProcessor::fadingIn; ++block)
    {
        buffer.clear();
        processor->processBlock (buffer, midi);
        pumpMessagesFor (0);
    }

    return settle();
}

Signal LumenoRig::run (const Signal& input, Signal* right)
{
    // The output is as long as the input, so a delayed tail is cut off unless the caller pads the
    // input with silence.
    Signal output (input.size());

    if (right != nullptr)
        right->assign (input.size(), 0.0f);

    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        // The last block may be shorter: 1200 samples in blocks of 512 run as 512, 512 and 176.
        const auto n = (int) juce::jmin ((size_t) blockSize, input.size() - start);
        buffer.setSize (2, n, false, false, true);
        buffer.copyFrom (0, 0, input.data() + start, n);
        buffer.copyFrom (1, 0, input.data() + start, n);
        processor->processBlock (buffer, midi);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, output.begin() + (std::ptrdiff_t) start);

        if (right != nullptr)
            std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, right->begin() + (std::ptrdiff_t) start);
    }

    // Restores the full length after a short last block, because settle and switchModeUnderAudio
    // process the buffer at whatever size it has.
    buffer.setSize (2, blockSize, false, false, true);
    return output;
}

int LumenoRig::measureImpulseDelay()
{
    // With blocks of 512 the impulse sits at 1553, 17 samples into a block and not on its edge.
    const auto lead = 3 * blockSize + 17;
    Signal input ((size_t) (lead + processor->getGraph().getLatencySamples() + 8 * blockSize), 0.0f);
    input[(size_t) lead] = 1.0f;
    const auto output = run (input);

    int peakIndex = -1;
    // Output at or below this level counts as silence; of equal peaks the earliest is kept.
    float peak = 1.0e-3f;

    for (size_t i = 0; i < output.size(); ++i)
    {
        if (std::abs (output[i]) > peak)
        {
            peak = std::abs (output[i]);
            peakIndex = (int) i;
        }
    }

    return peakIndex < 0 ? -1 : peakIndex - lead;
}
} // namespace lumeno::test
