/*
 * Runs one set of checks against three interpolation kinds of the delay line, each built by a
 * factory and used through the shared base pointer. Each test prepares a fresh two-channel line
 * and pushes a sample before popping one, since a delay of 0 must return the sample just pushed.
 * The third argument of popSample decides whether the read position advances, so a test passes
 * true once per channel for a pushed sample and false for extra taps.
 */
#include "pitch/DelayLineGeneric.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using Line = DelayLineGeneric<double>;
namespace Types = juce::dsp::DelayLineInterpolationTypes;

struct LineKind
{
    const char* name;
    // A factory rather than an object: test parameters are copied, which a unique_ptr forbids, and
    // each test needs a line with untouched history.
    std::function<std::unique_ptr<Line>()> make;
    int exactPolynomialDegree;   // fractional delays are exact on polynomials up to this degree; -1: none
};

std::unique_ptr<Line> preparedLine (const LineKind& kind, int maximumDelay = 64)
{
    auto line = kind.make();
    line->setMaximumDelayInSamples (maximumDelay);
    line->prepare ({ 48000.0, 512, 2 });
    return line;
}

double polynomial (int degree, double t)
{
    return degree <= 0 ? 1.0 : 0.5 + 0.01 * t + (degree >= 2 ? 1.0e-4 * t * t : 0.0) + (degree >= 3 ? -2.0e-6 * t * t * t : 0.0);
}

class DelayLineKinds : public ::testing::TestWithParam<LineKind> {};

TEST_P (DelayLineKinds, IntegerDelaysReturnTheSamplePushedThatManySamplesAgo)
{
    auto line = preparedLine (GetParam());
    juce::Random random (7);
    std::vector<double> pushed;

    for (int n = 0; n < 300; ++n)
    {
        pushed.push_back (random.nextDouble() * 2.0 - 1.0);
        line->pushSample (0, pushed.back());
        // Channel 1 carries the negated signal, so reading the wrong channel flips the sign. At n
        // = 85 the delay is 5 and the channels must give back sample 80 and its negative.
        line->pushSample (1, -pushed.back());

        const auto delay = n % 40;
        const auto expected = n >= delay ? pushed[(size_t) (n - delay)] : 0.0;
        ASSERT_EQ (line->popSample (0, (double) delay, true), expected) << "sample " << n << ", delay " << delay;
        ASSERT_EQ (line->popSample (1, (double) delay, true), -expected) << "sample " << n << ", delay " << delay;
    }
}

TEST_P (DelayLineKinds, FractionalDelaysInterpolateAsTheKindPromises)
{
    const auto& kind = GetParam();
    // Degree -1 is raised to 1, because the constant from degree 0 would match at any delay and
    // prove nothing.
    const auto degree = juce::jmax (kind.exactPolynomialDegree, 1);
    auto line = preparedLine (kind);

    for (int n = 0; n < 200; ++n)
    {
        line->pushSample (0, polynomial (degree, n));
        const auto delay = 4.0 + 0.37 * (n % 7);
        const auto value = line->popSample (0, delay, true);

        // The first reads reach back before sample 0, where the line holds zeros and not the
        // polynomial.
        if (n < 20)
            continue;

        if (kind.exactPolynomialDegree < 0) // no interpolation: the sample at the integer part
            ASSERT_EQ (value, polynomial (degree, n - std::floor (delay))) << "sample " << n;
        else
            ASSERT_NEAR (value, polynomial (degree, n - delay), 1.0e-9) << "sample " << n;
    }
}

TEST_P (DelayLineKinds, NegativeDelayKeepsThePreviousOneAndLongDelaysStopAtTheMaximum)
{
    auto line = preparedLine (GetParam(), 16);

    for (int n = 0; n < 39; ++n)
    {
        line->pushSample (0, n);
        line->popSample (0, 0.0, true);
    }

    line->pushSample (0, 39.0);

    // Taps within one sample: the read pointer moves only with the last.
    EXPECT_EQ (line->popSample (0, 3.0, false), 36.0);
    // The negative delay leaves 3 in force, hence 39 - 3 = 36 again; both later requests end at 39
    // - 16 = 23.
    EXPECT_EQ (line->popSample (0, -2.5, false), 36.0);
    EXPECT_EQ (line->popSample (0, 16.0, false), 23.0);
    EXPECT_EQ (line->popSample (0, 1.0e6, true), 23.0);
}

TEST_P (DelayLineKinds, ResetClearsTheHistory)
{
    auto line = preparedLine (GetParam());

    for (int n = 0; n < 50; ++n)
    {
        line->pushSample (0, 1.0);
        line->popSample (0, 0.0, true);
    }

    line->reset();
    line->pushSample (0, 0.25);
    EXPECT_EQ (line->popSample (0, 0.0, false), 0.25);
    EXPECT_EQ (line->popSample (0, 5.0, true), 0.0);
}

INSTANTIATE_TEST_SUITE_P (Interpolations, DelayLineKinds,
    ::testing::Values (
        LineKind { "None",        [] { return std::make_unique<DelayLineImpl<double, Types::None>>(); }, -1 },
        LineKind { "Linear",      [] { return std::make_unique<DelayLineImpl<double, Types::Linear>>(); }, 1 },
        LineKind { "Lagrange3rd", [] { return std::make_unique<DelayLineImpl<double, Types::Lagrange3rd>>(); }, 3 }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
