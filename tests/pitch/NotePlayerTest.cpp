/*
 * Plays keys on a NotePlayer and checks the rendered samples, the voice list and the heap use. A
 * press or release is first queued; processBlock takes in the queue before it renders, while
 * applyQueuedKeys does so without rendering, which lets a test inspect ramps and counts before the
 * first envelope step. A released voice stays in the list, no longer sounding, until its fade is
 * over and a block removes it. The helpers share one path: makePlayer fixes gain and envelope
 * times and prepares the player, then render gathers channel 0 over successive blocks. One test
 * queues keys from a second thread.
 */
#include "pitch/NotePlayer.h"
#include "support/AllocationCounter.h"
#include "support/PitchMeasure.h"
#include "signals/Signals.h"
#include "support/TestNodes.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
using lumeno::signals::Signal;

void set (juce::RangedAudioParameter* p, float value)
{
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

/** A prepared player at unity gain (so samples are the voices' sum). */
std::unique_ptr<NotePlayer> makePlayer (double sampleRate, float attackMs = 15.0f, float releaseMs = 15.0f)
{
    auto p = std::make_unique<NotePlayer>();
    set (p->getGainParameter(), 1.0f);
    set (p->getAttackParameter(), attackMs);
    set (p->getReleaseParameter(), releaseMs);
    p->prepareToPlay (sampleRate, 512);
    return p;
}

/** Renders numSamples in blocks; returns channel 0 and checks that channel 1 matches it. */
Signal render (NotePlayer& player, int numSamples, int blockSize = 256)
{
    Signal out;
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;

    for (int done = 0; done < numSamples; done += blockSize)
    {
        const auto n = std::min (blockSize, numSamples - done);
        // Shrinks the last block to what is left: 600 samples come as 256, 256 and 88. The storage
        // is reused and not cleared, so the player meets its previous output and has to overwrite
        // it, not add to it.
        buffer.setSize (4, n, false, false, true);
        player.processBlock (buffer, midi);

        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i));
            out.push_back (buffer.getSample (0, i));
        }
    }

    return out;
}

//==============================================================================
TEST (NotePlayer, WithoutVoicesEveryChannelIsSilent)
{
    auto player = makePlayer (48000.0);
    juce::AudioBuffer<float> buffer (4, 128);
    juce::MidiBuffer midi;

    // Starts from a non-zero buffer, so a player that merely returned early with no voices would
    // leave 0.3 behind and fail.
    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < 128; ++i)
            buffer.setSample (ch, i, 0.3f);

    player->processBlock (buffer, midi);

    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ (buffer.getMagnitude (ch, 0, 128), 0.0f) << ch;
}

//==============================================================================
struct AttackCase { const char* name; float attackMs; double sampleRate; int expectedSamples; };

void PrintTo (const AttackCase& c, std::ostream* os) { *os << c.name; }

class Attack : public ::testing::TestWithParam<AttackCase> {};

TEST_P (Attack, VoiceRisesLinearlyOverTheAttackSamples)
{
    const auto& c = GetParam();
    auto player = makePlayer (c.sampleRate, c.attackMs);
    player->startNote (9);
    player->applyQueuedKeys();

    const auto& voice = player->getVoices().getReference (0);
    EXPECT_EQ (voice.rampSamplesLeft, c.expectedSamples);

    // Rendered sample i is the sine times the envelope after i + 1 steps.
    const auto out = render (*player, c.expectedSamples + 200, 64);
    const auto increment = voice.phaseIncrement;

    for (int i = 0; i < (int) out.size(); ++i)
    {
        // Phase and envelope are one step apart: sample 0 is sin(0) with the envelope already at
        // 1/661 for a 661-sample attack, and sample 660 is the first at full level. With no attack
        // samples the division is skipped.
        const auto envelope = c.expectedSamples > 0 ? std::min (1.0, (i + 1.0) / c.expectedSamples) : 1.0;
        ASSERT_NEAR (out[(size_t) i], std::sin (i * increment) * envelope, 2.0e-4) << i;
    }

    EXPECT_EQ (player->getVoices().getReference (0).level, 1.0f) << "the ramp lands exactly";
}

INSTANTIATE_TEST_SUITE_P (
    Times, Attack,
    ::testing::Values (AttackCase { "FifteenMsAt44k1", 15.0f, 44100.0, 661 },
                       AttackCase { "ThirtyMsAt48k", 30.0f, 48000.0, 1440 },
                       AttackCase { "ZeroStartsAtFullLevel", 0.0f, 44100.0, 0 },
                       AttackCase { "ShorterThanASample", 0.01f, 44100.0, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct PitchCase { const char* name; int octave, key; double reference, expectedHz; };

void PrintTo (const PitchCase& c, std::ostream* os) { *os << c.name; }

class KeyPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P (KeyPitch, SoundsTheNoteOfTheKeyInTheOctave)
{
    const auto& c = GetParam();
    constexpr double rate = 44100.0;
    auto player = makePlayer (rate, 0.0f);
    set (player->getOctaveParameter(), (float) c.octave);
    player->setReferencePitch (c.reference);
    player->startNote (c.key);

    const auto out = render (*player, 16384);
    const auto estimate = lumeno::test::estimatePitch (out.data(), 16384, rate, 20.0, 4000.0);
    ASSERT_TRUE (estimate.voiced);
    EXPECT_LT (std::abs (lumeno::test::centsBetween (estimate.hz, c.expectedHz)), 0.5) << estimate.hz;
}

// The expected pitch is reference * 2^((key + 12 * octave - 69) / 12). Key 9 in octave 5 lands on
// 69 and so on the reference itself; key 11 in octave 2 is 35, which is 34 semitones lower, about
// 61.7 Hz.
INSTANTIATE_TEST_SUITE_P (
    Keys, KeyPitch,
    ::testing::Values (PitchCase { "AInOctave5IsTheReference", 5, 9, 440.0, 440.0 },
                       PitchCase { "AInOctave4", 4, 9, 440.0, 220.0 },
                       PitchCase { "OtherReference", 5, 9, 432.0, 432.0 },
                       PitchCase { "CInOctave5", 5, 0, 440.0, 440.0 * std::exp2 (-9.0 / 12.0) },
                       PitchCase { "BInOctave2", 2, 11, 440.0, 440.0 * std::exp2 ((11.0 + 24.0 - 69.0) / 12.0) }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (NotePlayer, ReleaseFadesEveryVoiceToSilenceAndRemovesThem)
{
    constexpr double rate = 48000.0;
    auto player = makePlayer (rate, 10.0f, 20.0f);
    const auto release = (int) std::floor (0.02 * rate);

    player->startNote (0);
    render (*player, 300);              // the first voice is partway up its attack
    player->startNote (7);
    render (*player, 2000);

    const auto firstLevel = player->getVoices().getReference (0).level;
    EXPECT_EQ (firstLevel, 1.0f);

    player->releaseNotes();
    player->applyQueuedKeys();
    ASSERT_EQ (player->getVoices().size(), 2);

    for (auto& v : player->getVoices())
    {
        EXPECT_FALSE (v.isSounding());
        EXPECT_EQ (v.rampSamplesLeft, release);
    }

    // Blocks of 100 make the 960-sample fade end inside the tenth block, so silence must begin
    // mid-block. The last fade step falls on sample 959, which is why the loop below expects exact
    // zeros from index 960 on.
    const auto tail = render (*player, release + 512, 100);

    // Inside the fade the sum shrinks linearly; after it, nothing is heard again.
    EXPECT_GT (lumeno::signals::peakOf (tail.data(), 100), 0.5f);

    for (size_t i = (size_t) release; i < tail.size(); ++i)
        ASSERT_EQ (tail[i], 0.0f) << i;

    EXPECT_TRUE (player->getVoices().isEmpty());
}

TEST (NotePlayer, ReleaseDuringTheAttackStartsFromTheLevelReached)
{
    auto player = makePlayer (44100.0, 100.0f, 10.0f);
    player->startNote (4);
    render (*player, 1103, 1103);        // a quarter of the 4410-sample attack

    const auto level = player->getVoices().getReference (0).level;
    EXPECT_NEAR (level, 0.25f, 1.0e-3f);

    player->releaseNotes();
    player->applyQueuedKeys();
    const auto& v = player->getVoices().getReference (0);
    EXPECT_EQ (v.rampSamplesLeft, 441);
    // The fade takes the full 441 samples whatever the level, so its slope depends on where it
    // starts: from about 0.25 it is -0.00057 per sample, against -0.0023 from full level.
    EXPECT_FLOAT_EQ (v.levelStep, -level / 441.0f);

    // A second release leaves a voice that is already fading alone.
    player->releaseNotes();
    player->applyQueuedKeys();
    EXPECT_EQ (player->getVoices().getReference (0).rampSamplesLeft, 441);
}

TEST (NotePlayer, VoiceReleasedBeforeItSoundedIsSilentAndGoesAtTheNextBlock)
{
    auto player = makePlayer (44100.0, 15.0f, 15.0f);
    player->startNote (2);
    player->releaseNotes();
    player->applyQueuedKeys();

    // The press is applied before the release, so the voice exists but is at level 0 with nothing
    // to fade. The 15 ms release would be 661 samples, yet one block of 64 has to be enough to
    // remove it.
    ASSERT_EQ (player->getVoices().size(), 1);
    const auto out = render (*player, 64, 64);
    EXPECT_EQ (lumeno::signals::peakOf (out.data(), 64), 0.0f);
    EXPECT_TRUE (player->getVoices().isEmpty());
}

TEST (NotePlayer, ZeroReleaseStopsAtOnce)
{
    auto player = makePlayer (44100.0, 0.0f, 0.0f);
    player->startNote (5);
    render (*player, 500);
    player->releaseNotes();

    const auto out = render (*player, 256);
    EXPECT_EQ (lumeno::signals::peakOf (out.data(), 256), 0.0f);
    EXPECT_TRUE (player->getVoices().isEmpty());
}

TEST (NotePlayer, ResetAndPreparationSilenceEveryVoiceAtOnce)
{
    // The 200 ms release is 8820 samples, so a reset that merely faded the voices would still be
    // heard in the 512 samples rendered afterwards.
    auto player = makePlayer (44100.0, 0.0f, 200.0f);
    player->startNote (0);
    player->startNote (4);
    render (*player, 512);

    player->reset();
    EXPECT_TRUE (player->getVoices().isEmpty());
    EXPECT_EQ (lumeno::signals::peakOf (render (*player, 512).data(), 512), 0.0f);

    player->startNote (9);
    render (*player, 512);
    player->prepareToPlay (48000.0, 256);
    EXPECT_TRUE (player->getVoices().isEmpty());
    EXPECT_EQ (lumeno::signals::peakOf (render (*player, 512).data(), 512), 0.0f);

    // A press still queued goes with the voices.
    player->startNote (4);
    player->reset();
    EXPECT_EQ (lumeno::signals::peakOf (render (*player, 512).data(), 512), 0.0f);
}

TEST (NotePlayer, GainScalesTheOutput)
{
    auto loud = makePlayer (44100.0, 0.0f);
    auto quiet = makePlayer (44100.0, 0.0f);
    auto* gainParameter = quiet->getGainParameter();
    gainParameter->setValueNotifyingHost (gainParameter->getValueForText ("-16.00"));   // as the graph presets write it

    loud->startNote (9);
    quiet->startNote (9);
    const auto a = render (*loud, 4096), b = render (*quiet, 4096);

    // The text is in decibels but the parameter's range is a linear gain, so -16 dB must come back
    // as 10^(-0.8), about 0.158.
    const auto gain = quiet->getGainParameter()->convertFrom0to1 (quiet->getGainParameter()->getValue());
    EXPECT_NEAR (gain, std::pow (10.0f, -16.0f / 20.0f), 1.0e-4f);

    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR (b[i], a[i] * gain, 1.0e-6f);
}

TEST (NotePlayer, TwentyVoicesStayFiniteAndAllocateNothingWhileRendering)
{
    auto player = makePlayer (96000.0, 5.0f, 5.0f);
    set (player->getOctaveParameter(), 10.0f);   // up to about 16 kHz

    for (int k = 0; k < 20; ++k)
        player->startNote (k % 12);

    juce::AudioBuffer<float> buffer (4, 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;

    for (int block = 0; block < 200; ++block)
    {
        // The 5 ms release is 480 samples at 96 kHz, shorter than one block, so the 50 blocks from
        // here on also cover removing the voices and rendering an empty list.
        if (block == 150)
            player->releaseNotes();

        lumeno::test::ScopedAllocationCounter counter;
        player->processBlock (buffer, midi);
        EXPECT_EQ (counter.getCount(), 0u) << "the voices' storage is never given back: " << block;

        ASSERT_TRUE (lumeno::signals::allFinite (buffer.getReadPointer (0), 512)) << block;
        peak = std::max (peak, buffer.getMagnitude (0, 0, 512));
    }

    // Each voice is a sine of at most 1 at unity gain, so 20 of them cannot exceed 20; passing 1
    // shows that voices really add up.
    EXPECT_LE (peak, 20.0f);
    EXPECT_GT (peak, 1.0f);
    EXPECT_TRUE (player->getVoices().isEmpty());
}

TEST (NotePlayer, KeyPressesNeverAllocateEvenPastTheVoiceLimit)
{
    // The audio thread appends the pressed voices: the list must not grow there, not after
    // a reset, not when presses outrun the release.
    auto player = makePlayer (48000.0, 0.0f, 500.0f);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    for (int round = 0; round < 2; ++round)
    {
        lumeno::test::ScopedAllocationCounter counter;

        for (int press = 0; press < NotePlayerVoiceLimits::maxVoices + 8; ++press)
        {
            player->startNote (press % 12);
            // Releasing does not free a place soon: the fade is 24000 samples, or 375 blocks of
            // 64, so fading voices pile up until the limit and later presses have to displace old
            // ones.
            player->releaseNotes();
            player->processBlock (buffer, midi);
        }

        EXPECT_EQ (player->getVoices().size(), NotePlayerVoiceLimits::maxVoices) << "the oldest made room";
        player->reset();
        EXPECT_EQ (counter.getCount(), 0u) << round;
    }
}

TEST (NotePlayer, KeysFromAnotherThreadReachRenderingWithoutATornVoiceOrAToneLeftOn)
{
    // Declared before the player, so it is destroyed after the player that was given its address.
    lumeno::test::TestParent parent;
    auto player = makePlayer (44100.0, 1.0f, 1.0f);
    player->setParent (&parent, false);

    const lumeno::test::Watchdog watchdog (std::chrono::seconds (60), "note player keys against rendering");
    std::atomic<bool> stop { false };
    std::atomic<int> keyChanges { 0 };

    std::thread keys ([&]
    {
        for (int i = 0; ! stop; ++i, ++keyChanges)
        {
            if (i % 3 == 2)
                player->releaseNotes();
            else
                player->startNote (i % 12);

            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }

        // Whatever the loop queued last, a release ends the sequence; without it a press could
        // leave a voice sounding and the list would not empty.
        player->releaseNotes();
    });

    juce::AudioBuffer<float> buffer (4, 64);
    juce::MidiBuffer midi;

    // Render until the keys have queued a few hundred changes meanwhile.
    bool finite = true;

    // The result goes into a flag instead of an ASSERT, which would return while the thread is
    // still joinable and so end the program in std::terminate. Both minimums must be met, because
    // 2000 small blocks may finish before the key thread has done much.
    for (int block = 0; finite && (block < 2000 || keyChanges < 500); ++block)
    {
        player->processBlock (buffer, midi);
        finite = lumeno::signals::allFinite (buffer.getReadPointer (0), 64);
    }

    stop = true;
    keys.join();
    EXPECT_TRUE (finite);

    render (*player, 512);
    EXPECT_TRUE (player->getVoices().isEmpty()) << "the last release reached every voice";
}

//==============================================================================
// Key events queued with no block between them: how many voices the next block starts
// with, and how many of them still sound. The queue holds NotePlayer::keyQueueCapacity
// events; a release must survive any flood.
struct QueueCase
{
    const char* name;
    std::vector<int> keys;   // pitch classes; -1 a release
    int expectedVoices, expectedSounding;
};

void PrintTo (const QueueCase& c, std::ostream* os) { *os << c.name; }

std::vector<int> repeated (std::initializer_list<int> pattern, int times, std::initializer_list<int> tail = {})
{
    std::vector<int> keys;

    for (int i = 0; i < times; ++i)
        keys.insert (keys.end(), pattern);

    keys.insert (keys.end(), tail);
    return keys;
}

class KeyQueue : public ::testing::TestWithParam<QueueCase> {};

TEST_P (KeyQueue, AppliesKeysInTheirOrderAndNeverLosesARelease)
{
    const auto& c = GetParam();
    auto player = makePlayer (48000.0, 0.0f, 100.0f);

    for (auto key : c.keys)
    {
        if (key < 0)
            player->releaseNotes();
        else
            player->startNote (key);
    }

    // No block has run, so no fade has moved: released voices still count in the list, and
    // isSounding tells them apart.
    player->applyQueuedKeys();
    const auto& voices = player->getVoices();
    EXPECT_EQ (voices.size(), c.expectedVoices);
    EXPECT_EQ (std::count_if (voices.begin(), voices.end(), [] (const auto& v) { return v.isSounding(); }),
               c.expectedSounding);

    // The queue takes keys again once drained.
    render (*player, 48000);
    // One second outlasts the 100 ms fade; the new voice is appended, so getLast finds it even
    // where an earlier key is still held.
    player->startNote (9);
    player->applyQueuedKeys();
    EXPECT_TRUE (player->getVoices().getLast().isSounding());
}

// In the first row order decides: key 0 is released before key 7 arrives, so two voices exist and
// one sounds. In the last row 200 releases must not use up the queue, or the press of key 3 that
// follows would be dropped and the list stay empty.
INSTANTIATE_TEST_SUITE_P (Table, KeyQueue, ::testing::Values (
    QueueCase { "PressReleasePress",           { 0, -1, 7 },                        2, 1 },
    QueueCase { "ReleaseBeforeAnyPress",       { -1, -1, 4 },                       1, 1 },
    QueueCase { "TwoPressesOneRelease",        { 0, 4, -1 },                        2, 0 },
    // Far more clicks than the queue holds while no block runs (a stopped transport): the
    // presses that find no room are dropped, the last release still comes.
    QueueCase { "ClicksBeyondTheQueue",        repeated ({ 2, -1 }, 200),           31, 0 },
    QueueCase { "PressesBeyondTheQueue",       repeated ({ 5 }, 200, { -1 }),       NotePlayerVoiceLimits::maxVoices, 0 },
    QueueCase { "HoverReleasesBeyondTheQueue", repeated ({ -1 }, 200, { 3, -1 }),   1, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
