#include "pitch/LagrangeDelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

/*  The shifter's Lagrange line against the JUCE line it replaces: the same bits for every
    read, over drifting delays, repeated and negative (kept) delays, delays past the
    maximum, extra taps that leave the read position, and the wrap of the ring. */
namespace
{
using JuceLagrange = DelayLineImpl<double, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>;

bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }

void prepareStereo (std::initializer_list<DelayLineGeneric<double>*> lines, int maximumDelay)
{
    for (auto* l : lines)
    {
        l->setMaximumDelayInSamples (maximumDelay);
        l->prepare ({ 48000.0, 512, 2 });
    }
}

TEST (LagrangeDelayLine, ReadsWhatTheJuceLineReadsBitForBit)
{
    for (const auto maximumDelay : { 0, 3, 40, 1000 })
    {
        SCOPED_TRACE (maximumDelay);
        JuceLagrange reference;
        LagrangeDelayLine line;
        prepareStereo ({ &reference, &line }, maximumDelay);

        std::mt19937 random (3);
        std::uniform_real_distribution<double> values (-1.0, 1.0), drift (-0.3, 0.3);
        std::uniform_int_distribution<int> events (0, 9);
        auto delay = maximumDelay / 2.0;

        for (int n = 0; n < 5000; ++n)
        {
            const auto event = events (random);
            delay += event == 0 ? 7.3 * drift (random) : drift (random);
            // Now and then a request the JUCE line ignores (negative) or limits (too long).
            const auto requested = event == 1 ? -1.0 : (event == 2 ? maximumDelay + 5.5 : std::abs (delay));

            for (int channel = 0; channel < 2; ++channel)
            {
                const auto x = values (random);
                reference.pushSample (channel, x);
                line.pushSample (channel, x);

                if (event == 3)   // a second tap, as a cross-fade reads
                {
                    ASSERT_TRUE (sameBits (line.popSample (channel, requested * 0.5, false),
                                           reference.popSample (channel, requested * 0.5, false)));
                }

                const auto expected = reference.popSample (channel, requested, true);
                const auto actual = line.popSample (channel, requested, true);
                ASSERT_TRUE (sameBits (actual, expected)) << "sample " << n << " channel " << channel << " delay "
                                                          << requested << ": " << actual << " vs " << expected;
            }

            if (n == 2500)
            {
                reference.reset();
                line.reset();
            }
        }
    }
}
/** A JUCE line and ours, prepared alike for two channels, with the random values and
    delay drifts the stereo tests feed them. */
class LagrangeDelayLineStereo : public ::testing::Test
{
protected:
    void prepare (int maximumDelay, unsigned seed)
    {
        prepareStereo ({ &reference, &line }, maximumDelay);
        random.seed (seed);
    }

    JuceLagrange reference;
    LagrangeDelayLine line;
    std::mt19937 random;
    std::uniform_real_distribution<double> values { -1.0, 1.0 }, drift { -0.4, 0.4 };
};

TEST_F (LagrangeDelayLineStereo, StereoCallsReadWhatChannelByChannelCallsRead)
{
    prepare (300, 5);
    auto delay = 40.0, previous = 40.0;

    for (int n = 0; n < 20000; ++n)
    {
        delay = std::clamp (delay + drift (random), 0.0, 320.0);   // past the maximum at times
        const auto crossfading = n % 100 < 40;
        const double x[2] { values (random), values (random) };
        double expectedA[2] {}, expectedB[2] {};

        for (int k = 0; k < 2; ++k)
        {
            reference.pushSample (k, x[k]);
            expectedA[k] = reference.popSample (k, delay, ! crossfading);

            if (crossfading)
                expectedB[k] = reference.popSample (k, previous, true);
        }

        ASSERT_TRUE (line.inStep());
        double a[2] {}, b[2] {};

        if (crossfading)
            line.pushAndReadStereo (x, delay, previous, a, b);
        else
            line.pushAndReadStereo (x, delay, a);

        for (int k = 0; k < 2; ++k)
        {
            ASSERT_TRUE (sameBits (a[k], expectedA[k])) << n << " " << k;

            if (crossfading)
            {
                ASSERT_TRUE (sameBits (b[k], expectedB[k])) << n << " " << k;
            }
        }

        if (n % 100 == 39)
            previous = delay + 17.0 * drift (random);
    }
}

// A stereo run hands over to the line's own calls and back in mid-run, as the shifter does
// for a sample with a negative delay: both must go on from where the other left off.
TEST_F (LagrangeDelayLineStereo, StereoRunAndChannelCallsTakeTurnsWithoutLosingTheirPlace)
{
    prepare (200, 7);
    auto delay = 30.0;
    LagrangeDelayLine::StereoRun run (line);

    for (int n = 0; n < 5000; ++n)
    {
        delay = std::clamp (delay + drift (random), 0.0, 220.0);
        const double x[2] { values (random), values (random) };
        const auto handOver = n % 37 == 0;
        // Handed over, the sample asks for a negative delay: the last coefficients stand.
        const auto requested = handOver ? -1.0 : delay;
        double expected[2] {}, actual[2] {};

        for (int k = 0; k < 2; ++k)
        {
            reference.pushSample (k, x[k]);
            expected[k] = reference.popSample (k, requested, true);
        }

        if (handOver)
        {
            run.save();

            for (int k = 0; k < 2; ++k)
            {
                line.pushSample (k, x[k]);
                actual[k] = line.popSample (k, requested, true);
            }

            run.load();
        }
        else
        {
            run.pushAndRead (x, requested, actual);
        }

        for (int k = 0; k < 2; ++k)
            ASSERT_TRUE (sameBits (actual[k], expected[k])) << "sample " << n << " channel " << k;
    }
}
} // namespace
