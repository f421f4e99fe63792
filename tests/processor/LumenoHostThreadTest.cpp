#include "processor/LumenoAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

/*  An LV2 host's way with a plug-in: created, prepared, run and deleted on the host's own
    thread while the plug-in's message thread runs beside it. */
namespace
{
using namespace lumeno::test;

TEST (HostThread, AProcessorMadeAndDestroyedOffTheMessageThreadSurvivesItsOwnMessageThreadWork)
{
    const Watchdog watchdog (std::chrono::seconds (120), "the processors on a host thread");

    for (int round = 0; round < 10; ++round)
    {
        std::atomic<bool> done { false };

        std::thread host ([&]
        {
            auto processor = std::make_unique<LumenoAudioProcessor>();
            processor->init();
            processor->setRateAndBufferSizeDetails (48000.0, 512);
            processor->prepareToPlay (48000.0, 512);

            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            buffer.clear();
            processor->processBlock (buffer, midi);

            // Deleted at once, while the graph updates that preparing posted may be running.
            processor.reset();
            done = true;
        });

        EXPECT_TRUE (pumpMessagesUntil ([&] { return done.load(); }, 30000)) << round;
        host.join();
    }

    // The last preparation's delayed step is a timer of its own until it fires; one left at
    // the end of the process would be a leak. A yardstick of its period started after it
    // has ticked twice only once that step has fired.
    const TimerTicks yardstick (OrvoAudioProcessor::preparationDelayMilliseconds);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return yardstick.count >= 2; }, 30000));
    EXPECT_TRUE (drainMessages());
}
} // namespace
