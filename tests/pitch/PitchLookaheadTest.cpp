#include "pitch/PitchLookahead.h"
#include "support/AllocationCounter.h"
#include "support/PeriodTrack.h"
#include "support/PitchDetectorSettings.h"
#include "support/TestNodes.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;

/** A period channel in segments: (value, number of samples). */
Signal periodTrack (std::initializer_list<std::pair<float, int>> segments)
{
    Signal s;

    for (auto [value, count] : segments)
        s.insert (s.end(), (size_t) count, value);

    return s;
}

std::unique_ptr<PitchLookahead> makeLookahead (const char* milliseconds, double rate)
{
    auto node = std::make_unique<PitchLookahead>();
    setParameterText (*node, "paramLookahead", milliseconds);
    node->prepareToPlay (rate, 512);
    return node;
}

//==============================================================================
struct SizeCase
{
    const char* name;
    const char* milliseconds;
    double rate; // 0: never prepared
    int expectedSamples;
};

std::ostream& operator<< (std::ostream& stream, const SizeCase& c)
{
    return stream << c.name;
}

class PitchLookaheadSize : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P (PitchLookaheadSize, DelaysByTheLookaheadTimeAndReportsItAsLatency)
{
    const auto& c = GetParam();
    PitchLookahead node;
    setParameterText (node, "paramLookahead", c.milliseconds);
    EXPECT_EQ (findParameter (node, "paramLookahead")->getCurrentValueAsText(), c.milliseconds);

    if (c.rate > 0.0)
        node.prepareToPlay (c.rate, 512);

    EXPECT_EQ (node.getLatencySamples(), c.expectedSamples);

    // An unvoiced stretch, then a voiced one: the onset is back-dated as far as the delay
    // allows, so the output turns voiced one sample after the input does.
    const auto input = periodTrack ({ { -1.0f, 2000 }, { 150.0f, 2000 } });
    const auto output = runInBlocks (node, input, 64);

    EXPECT_EQ (firstVoicedIndex (output.channel[0]), c.expectedSamples == 0 ? 2000 : 2001);
    EXPECT_EQ (output.channel[1], input); // channel 1 untouched

    if (c.expectedSamples == 0)
    {
        EXPECT_EQ (output.channel[0], input);
    }
}

INSTANTIATE_TEST_SUITE_P (PitchLookahead, PitchLookaheadSize,
                          ::testing::Values (SizeCase { "Zero", "0.00", 44100.0, 0 },
                                             SizeCase { "HighQuality", "40.00", 44100.0, 1764 },
                                             SizeCase { "HighQuality96k", "40.00", 96000.0, 3840 },
                                             SizeCase { "LowLatencyRoundsToNearest", "0.75", 44100.0, 33 },
                                             SizeCase { "Default", "10.00", 48000.0, 480 },
                                             SizeCase { "BeforePreparation", "40.00", 0.0, 0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
class PitchLookaheadRing : public ::testing::TestWithParam<int> // host block size
{
protected:
    /** A ring of 40 samples: 1 ms at 40 kHz. */
    std::unique_ptr<PitchLookahead> node = makeLookahead ("1.00", 40000.0);
};

TEST_P (PitchLookaheadRing, BackFillsOnsetsAndDelaysEverythingElse)
{
    ASSERT_EQ (node->getLatencySamples(), 40);

    // Note 1 at 100, a gap shorter than the ring, note 2 at 170, unvoiced from 300 on.
    const auto input = periodTrack ({ { -1.0f, 100 }, { 120.0f, 50 }, { -1.0f, 20 }, { 90.0f, 130 }, { -1.0f, 100 } });
    const auto output = runInBlocks (*node, input, GetParam()).channel[0];

    // Onset 1 fills the 39 waiting samples (inputs 61..99); onset 2 fills the gap and
    // stops at note 1's last sample; the end of note 2 arrives exactly 40 samples late.
    const auto expected = periodTrack ({ { -1.0f, 101 }, { 120.0f, 89 }, { 90.0f, 150 }, { -1.0f, 60 } });
    EXPECT_EQ (output, expected);
}

TEST_P (PitchLookaheadRing, ZeroAndBadValuesAreUnvoiced)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    // A zero stretch neither starts a note nor stops a back-fill; NaN leaves as -1.
    const auto input = periodTrack ({ { -1.0f, 100 }, { 0.0f, 20 }, { nan, 5 }, { 75.0f, 100 }, { nan, 100 } });
    const auto output = runInBlocks (*node, input, GetParam()).channel[0];

    const auto expected = periodTrack ({ { -1.0f, 126 }, { 75.0f, 139 }, { -1.0f, 60 } });
    EXPECT_EQ (output, expected);
}

INSTANTIATE_TEST_SUITE_P (PitchLookahead, PitchLookaheadRing, ::testing::Values (1, 7, 512));

TEST (PitchLookahead, ChangingTheTimeRestartsTheDelay)
{
    TestParent parent;
    auto node = makeLookahead ("1.00", 40000.0);
    node->setParent (&parent, false);
    runInBlocks (*node, periodTrack ({ { 100.0f, 200 } }), 64);

    setParameterText (*node, "paramLookahead", "2.00");
    EXPECT_EQ (node->getLatencySamples(), 80);

    // The old note's values are gone: the new delay starts unvoiced.
    const auto output = runInBlocks (*node, periodTrack ({ { 100.0f, 200 } }), 64).channel[0];
    EXPECT_EQ (firstVoicedIndex (output), 1);
    EXPECT_EQ (output[0], -1.0f);
}

TEST (PitchLookahead, WithoutLookaheadBadValuesStillLeaveAsUnvoiced)
{
    auto node = makeLookahead ("0.00", 44100.0);
    const auto input = periodTrack ({ { 100.0f, 3 }, { std::numeric_limits<float>::infinity(), 2 }, { -1.0f, 3 } });
    EXPECT_EQ (runInBlocks (*node, input, 4).channel[0], periodTrack ({ { 100.0f, 3 }, { -1.0f, 5 } }));
}

TEST (PitchLookahead, TheAudioThreadNeverAllocates)
{
    TestParent parent;
    auto node = makeLookahead ("40.00", 44100.0);
    node->setParent (&parent, false);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const ScopedAllocationCounter allocations;

    for (int block = 0; block < 50; ++block)
    {
        buffer.clear();
        buffer.getWritePointer (0)[block % 512] = block % 3 == 0 ? 200.0f : -1.0f;
        node->processBlock (buffer, midi);

        if (block % 10 == 0)
            node->reset();
    }

    EXPECT_EQ (allocations.getCount(), 0u);
}
} // namespace
