/*
 * Runs the combiner over one short block holding a period in channel 0 and a ratio in channel 1,
 * and checks that channel 0 comes back as period divided by ratio. Each table row is one such pair
 * with a fresh combiner, prepared before its only block. Rows with unusable operands expect either
 * the untouched period or -1, the mark for unvoiced.
 */
#include "pitch/PitchCorrectionSignalCombiner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

struct CombineCase
{
    const char* name;
    float period, ratio, expected;
};

std::ostream& operator<< (std::ostream& stream, const CombineCase& c)
{
    return stream << c.name;
}

class PitchCorrectionSignalCombinerCases : public ::testing::TestWithParam<CombineCase>
{
};

TEST_P (PitchCorrectionSignalCombinerCases, OutputsThePeriodOfTheCorrectedVoice)
{
    const auto& c = GetParam();
    PitchCorrectionSignalCombiner combiner;
    // Seven samples: four go through the combiner's four-wide loop, three through its tail.
    constexpr int blockSize = 7;
    combiner.prepareToPlay (44100.0, blockSize);

    // The same pair in every sample of a short block, after a sample that must not leak.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < blockSize; ++i)
    {
        buffer.setSample (0, i, i == 0 ? 300.0f : c.period);
        buffer.setSample (1, i, i == 0 ? 2.0f : c.ratio);
    }

    combiner.processBlock (buffer, midi);

    // 300 / 2 = 150 is exact in float, so plain equality holds.
    EXPECT_EQ (buffer.getSample (0, 0), 150.0f);

    for (int i = 1; i < blockSize; ++i)
    {
        EXPECT_FLOAT_EQ (buffer.getSample (0, i), c.expected);

        const float ratioAfter = buffer.getSample (1, i);
        // NaN never equals itself, so the row with a NaN ratio needs the second test.
        EXPECT_TRUE (ratioAfter == c.ratio || (std::isnan (ratioAfter) && std::isnan (c.ratio))) << "ratio channel unchanged";
    }

    EXPECT_EQ (combiner.getLatencySamples(), 0);
}

// In the overflow row 200 / 1e-38 would be 2e40, above the float maximum of about 3.4e38, so the
// expected output is -1 and not infinity.
INSTANTIATE_TEST_SUITE_P (
    PitchCorrectionSignalCombiner, PitchCorrectionSignalCombinerCases,
    ::testing::Values (CombineCase { "CorrectedDown", 200.0f, 1.25f, 160.0f },
                       CombineCase { "NoCorrection", 123.5f, 1.0f, 123.5f },
                       CombineCase { "UnvoicedStaysUnvoiced", -1.0f, 1.5f, -1.0f },
                       CombineCase { "ZeroPeriodIsUnvoicedAndUnchanged", 0.0f, 2.0f, 0.0f },
                       CombineCase { "ZeroRatioLeavesThePeriod", 200.0f, 0.0f, 200.0f },
                       CombineCase { "NegativeRatioLeavesThePeriod", 200.0f, -1.0f, 200.0f },
                       CombineCase { "NaNRatioLeavesThePeriod", 200.0f, nan, 200.0f },
                       CombineCase { "OverflowingResultIsUnvoiced", 200.0f, 1.0e-38f, -1.0f },
                       CombineCase { "NaNPeriodIsUnvoiced", nan, 1.0f, -1.0f },
                       CombineCase { "InfinitePeriodIsUnvoiced", infinity, 1.0f, -1.0f }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
