#pragma once

#include "support/MessageLoop.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lumeno::test
{
/** An initialised TestProcessor whose timer and preparation step the test drives by hand
    (tick(), prepareAndSettle()), fed with blocks of a constant value. */
struct ProcessorRig
{
    explicit ProcessorRig (int latencySamples = 0, HostQuirks quirks = {})
        : processor (std::make_unique<TestProcessor> (latencySamples))
    {
        processor->setHostQuirks (quirks);
        processor->holdPreparationStep = true;
        processor->init();
        processor->stopTimer();
    }

    void prepare (double sampleRate, int samplesPerBlock)
    {
        rate = sampleRate;
        blockSize = samplesPerBlock;
        processor->setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);
        processor->prepareToPlay (sampleRate, samplesPerBlock);
    }

    /** Prepared, and the step that follows preparation has run: the graph's latency is
        reported and the processor counts as prepared. */
    void prepareAndSettle (double sampleRate, int samplesPerBlock)
    {
        prepare (sampleRate, samplesPerBlock);
        processor->updateLatency (false);   // what the step posted by prepareToPlay does
        processor->runPreparationStep();
        pumpMessagesFor (5);
        ASSERT_TRUE (processor->isProcessorPrepared());
        ASSERT_EQ (processor->getPendingLatency(), -1);
    }

    /** Processes one block of the constant value on every channel; returns channel 0. */
    std::vector<float> process (float value = 1.0f)
    {
        buffer.setSize (2, blockSize, false, false, true);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, blockSize);

        processor->processBlock (buffer, midi);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize };
    }

    /** Processes blocks until the fade state is the one wanted (at most maxBlocks),
        appending channel 0 of every block to `output`. */
    bool processUntil (OrvoAudioProcessor::StateChangeFadeState wanted, std::vector<float>& output,
                       int maxBlocks = 1000, float value = 1.0f)
    {
        for (int b = 0; b < maxBlocks && processor->getFadeState() != wanted; ++b)
        {
            const auto block = process (value);
            output.insert (output.end(), block.begin(), block.end());
        }

        return processor->getFadeState() == wanted;
    }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            processor->timerCallback();
    }

    std::unique_ptr<TestProcessor> processor;
    double rate = 44100.0;
    int blockSize = 512;
    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::MidiBuffer midi;
};
} // namespace lumeno::test
