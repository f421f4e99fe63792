#include "pitch/PsolaShifter.h"
#include "support/LumenoRig.h"
#include "support/MessageLoop.h"
#include "support/PitchMeasure.h"
#include "support/StateInvariants.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

/*  The real engine in the shape of a live session: a voice processed on an audio thread,
    automation on a host thread, and on the message thread everything a user and a host do
    at once: mode switches, routing switches, scale edits, key detection and state restores.
    Nothing may deadlock, and when it all stops the processor must be whole. Run under
    ThreadSanitizer this also checks the order in which the threads take their locks. */
namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;

TEST (LiveSession, AudioAutomationAndEditsOnTheirOwnThreadsLeaveTheProcessorWhole)
{
    LumenoRig rig;
    rig.prepare (48000.0, 256);
    auto& p = *rig.processor;
    ASSERT_TRUE (rig.settle());

    juce::MemoryBlock savedState;
    p.getStateInformation (savedState);

    const Watchdog watchdog (std::chrono::seconds (120), "the live session");
    const auto sung = voice (withVibrato (constantHz (noteToHz (61.3)), 5.0, 30.0), 48000.0, 48000, Vowel::a, 0.5f);
    std::atomic<bool> stop { false }, outputFinite { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (size_t start = 0; ! stop; start = (start + 256) % (sung.size() - 256))
        {
            buffer.copyFrom (0, 0, sung.data() + start, 256);
            buffer.copyFrom (1, 0, sung.data() + start, 256);
            p.processBlock (buffer, midi);

            if (! allFinite (buffer.getReadPointer (0), 256) || ! allFinite (buffer.getReadPointer (1), 256))
                outputFinite = false;

            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    std::thread automation ([&]
    {
        for (int i = 0; ! stop; ++i)
        {
            LumenoRig::set (p.getHostParameters().paramPitchShift, (float) (i % 25) - 12.0f);
            LumenoRig::set (p.getHostParameters().paramFormantShift, (float) (i % 7) - 3.0f);
            LumenoRig::set (p.getHostParameters().paramNoteEnable[(size_t) (i % 12)], (float) (i % 2));
            LumenoRig::set (p.getHostParameters().paramScaleRoot, (float) (i % 12));
            LumenoRig::set (p.getHostParameters().paramSpeed, (float) (i % 10) / 10.0f);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    for (int i = 0; i < 30; ++i)
    {
        LumenoRig::set (p.getHostParameters().paramPitchShiftMode, (float) (i % 3));
        LumenoRig::set (p.getHostParameters().paramPitchShiftOn, (float) ((i / 3) % 2));
        LumenoRig::set (p.getHostParameters().paramPitchCorrectionOn, (float) ((i / 2) % 2));
        LumenoRig::set (p.getHostParameters().paramLinkPitchAndFormant, (float) (i % 2));
        LumenoRig::set (p.getHostParameters().paramPitchReference, 430.0f + (float) (i % 20));
        p.setScale (PackedScales::packScale (0xAB5, i % 12, PackedScales::major));
        p.setKeyDetectionActive (i % 4 == 1);

        if (i % 5 == 4)
            p.setStateInformation (savedState.getData(), (int) savedState.getSize());

        pumpMessagesFor (20);
    }

    stop = true;
    audio.join();
    automation.join();

    p.setKeyDetectionActive (false);
    ASSERT_TRUE (rig.settle());

    EXPECT_TRUE (outputFinite.load());
    EXPECT_EQ (brokenStateInvariant (p), "");

    // The last mode asked for is the one in force, and what is reported.
    const auto mode = p.getHostParameters().paramPitchShiftMode->getIndex();
    EXPECT_EQ (p.getLatencySamples(), mode == 2 ? 0 : p.getGraph().getLatencySamples());
    EXPECT_EQ (p.getNodes().psolaShifter->getLatencyParameter()->get(), mode == 1 ? 1064 : 64);
}
} // namespace
