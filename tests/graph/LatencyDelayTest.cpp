/*
 * Feeds the same random blocks to kelp::LatencyDelay, which takes a whole block per call, and to a
 * JUCE delay line pushed and popped one sample at a time. Each output sample must have the same
 * bits in both. Part way through both are emptied, and between some blocks the latest samples are
 * read back without moving either line on.
 */
#include "graph/LatencyDelay.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

/*  The graph's dry delay against the per-sample JUCE delay line it stands in for: the same
    bits out (zeros' signs included), over uneven blocks, a latency change and the recent
    samples that a preroll reads. */
namespace
{
using JuceDelay = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

// Comparing with == would take -0.0 and 0.0 as equal; comparing the bytes tells them apart.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

struct DelayCase
{
    const char* name;
    int delay, maximumBlock, numChannels;
};

void PrintTo (const DelayCase& c, std::ostream* os) { *os << c.name; }

class LatencyDelayMatchesJuce : public ::testing::TestWithParam<DelayCase> {};

TEST_P (LatencyDelayMatchesJuce, BitForBitOverUnevenBlocksAndAClear)
{
    const auto& c = GetParam();
    const auto maximumDelay = 2 * (c.maximumBlock + c.delay);

    JuceDelay reference;
    reference.prepare ({ 48000.0, (juce::uint32) c.maximumBlock, (juce::uint32) c.numChannels });
    reference.setMaximumDelayInSamples (maximumDelay);
    // The maximum has to be set first, as the JUCE line holds a delay to the maximum it has at
    // that moment.
    reference.setDelay ((float) c.delay);

    kelp::LatencyDelay delay;
    delay.prepare (c.numChannels, c.maximumBlock);
    delay.setMaximumDelay (maximumDelay);
    delay.setDelay ((float) c.delay);

    // The fixed seed gives each run the same blocks, so a failure can be repeated.
    std::mt19937 random (7);
    std::uniform_int_distribution<int> lengths (1, c.maximumBlock), kinds (0, 5);
    std::uniform_real_distribution<float> values (-1.0f, 1.0f);
    std::vector<float> input ((size_t) c.maximumBlock), ours ((size_t) c.maximumBlock);

    for (int block = 0; block < 200; ++block)
    {
        if (block == 120)
        {
            reference.reset();
            delay.clear();
        }

        const auto length = lengths (random);

        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            // Runs of signed zeros, where value1 + 0 * (value2 - value1) is not value1.
            for (auto& x : input)
            {
                const auto kind = kinds (random);
                x = kind == 0 ? -0.0f : (kind == 1 ? 0.0f : values (random));
            }

            // The block is written before it is read, so a delay of 3 in a block of 64 returns
            // samples of that same block.
            delay.write (ch, input.data(), length);
            delay.readDelayed (ch, ours.data(), length);

            for (int s = 0; s < length; ++s)
            {
                reference.pushSample (ch, input[(size_t) s]);
                const auto expected = reference.popSample (ch);
                ASSERT_TRUE (sameBits (ours[(size_t) s], expected))
                    << "block " << block << " channel " << ch << " sample " << s << ": " << ours[(size_t) s] << " vs " << expected;
            }
        }

        if (block % 37 == 5)
        {
            // What the graph's preroll reads between blocks.
            for (int ch = 0; ch < c.numChannels; ++ch)
            {
                std::vector<float> recent ((size_t) c.delay);
                delay.readRecent (ch, recent.data(), c.delay);

                // Oldest first: with a delay of 3 the reference is read 3, 2 and 1 samples back.
                // Passing false keeps its read position where it is.
                for (int s = 0; s < c.delay; ++s)
                    ASSERT_TRUE (sameBits (recent[(size_t) s], reference.popSample (ch, (float) (c.delay - s), false))) << s;
            }

            // Reading with an explicit delay also stores that delay in the JUCE line. The loop
            // leaves it at 1, which would shift all the blocks that follow.
            reference.setDelay ((float) c.delay);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, LatencyDelayMatchesJuce,
                          ::testing::Values (DelayCase { "ShortDelayStereo", 3, 64, 2 },
                                             DelayCase { "DelayLongerThanBlocks", 700, 128, 2 },
                                             DelayCase { "OneSampleBlocks", 5, 1, 1 },
                                             DelayCase { "BigBlocksMono", 1024, 2048, 1 }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
