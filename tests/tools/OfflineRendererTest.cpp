/*
 * Runs an OfflineRenderer around a TestProcessor and checks that the processor's delay is gone
 * from the result. Each case prepares the renderer for a rate, channel count and block size, sends
 * noise through it and compares output with input at the same positions. A second test covers what
 * prepare and render must refuse. Both calls report errors as text, which is empty on success.
 */
#include "OfflineRenderer.h"

#include "signals/Signals.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

namespace lumeno::render
{
namespace
{
using test::TestProcessor;

struct CompensationCase
{
    const char* name;
    int latency;
    int blockSize;
    int numChannels;
    int length;
};

void PrintTo (const CompensationCase& c, std::ostream* os) { *os << c.name; }

class OfflineRendererCompensation : public ::testing::TestWithParam<CompensationCase> {};

// The test processor delays by its latency and reports that latency only after the step
// that follows preparation, as the product does: the output must be the input itself.
TEST_P (OfflineRendererCompensation, OutputLinesUpWithInputSampleForSample)
{
    const auto& c = GetParam();

    TestProcessor processor (c.latency);
    processor.init();

    OfflineRenderer renderer (processor);
    ASSERT_EQ (renderer.prepare (44100.0, c.numChannels, c.blockSize), "");
    EXPECT_EQ (renderer.getLatencySamples(), c.latency);
    EXPECT_TRUE (processor.isNonRealtime());

    juce::AudioBuffer<float> input (c.numChannels, c.length);

    for (int ch = 0; ch < c.numChannels; ++ch)
    {
        // A seed per channel makes the channels differ, so a swap or a copy from one to the other
        // would show.
        const auto noise = signals::noise (44100.0, c.length, 0.2f, 11 + ch);
        input.copyFrom (ch, 0, noise.data(), c.length);
    }

    juce::String error;
    const auto output = renderer.render (input, error);

    ASSERT_EQ (error, "");
    ASSERT_EQ (output.getNumChannels(), c.numChannels);
    ASSERT_EQ (output.getNumSamples(), c.length);
    EXPECT_FALSE (renderer.latencyChangedDuringRender());

    for (int ch = 0; ch < c.numChannels; ++ch)
    {
        // mismatches++ runs only for a sample beyond the tolerance, so first takes the position of
        // the earliest one and stays -1 when there is none.
        int mismatches = 0, first = -1;

        // The graph cross-fades between two identical paths when it starts: equal up to rounding.
        for (int s = 0; s < c.length; ++s)
            if (std::abs (output.getSample (ch, s) - input.getSample (ch, s)) > 1.0e-6f && mismatches++ == 0)
                first = s;

        EXPECT_EQ (mismatches, 0) << "channel " << ch << ", first at sample " << first;
    }
}

// A delay of 1500 in blocks of 256 reaches into the sixth block, as 5 * 256 = 1280. With a delay
// of 4000 and 1000 input samples, the processor returns the input long after it has ended.
INSTANTIATE_TEST_SUITE_P (
    Cases, OfflineRendererCompensation,
    ::testing::Values (CompensationCase { "NoLatency", 0, 512, 2, 10000 },
                       CompensationCase { "LatencyWithinOneBlock", 100, 512, 2, 10000 },
                       CompensationCase { "LatencyOverSeveralBlocks", 1500, 256, 2, 10000 },
                       CompensationCase { "BlocksThatDivideNothing", 777, 100, 2, 9999 },
                       CompensationCase { "Mono", 300, 512, 1, 5000 },
                       CompensationCase { "LatencyLongerThanInput", 4000, 512, 2, 1000 },
                       CompensationCase { "SingleSampleBlocks", 3, 1, 1, 50 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (OfflineRenderer, RefusesLayoutsOtherThanMonoAndStereo)
{
    TestProcessor processor;
    processor.init();

    OfflineRenderer renderer (processor);
    EXPECT_NE (renderer.prepare (44100.0, 3, 512), "");

    juce::String error;
    // The refusal above must leave the renderer usable, as the same one is now prepared for mono.
    ASSERT_EQ (renderer.prepare (44100.0, 1, 512), "");
    const auto output = renderer.render (juce::AudioBuffer<float> (2, 100), error);
    EXPECT_NE (error, "") << "a stereo buffer through a renderer prepared for mono";
    EXPECT_EQ (output.getNumSamples(), 0);
}
} // namespace
} // namespace lumeno::render
