#include "pitch/PitchDetectorLagWindow.h"
#include "signals/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
using LagWindow = PitchDetectorLagWindow; // PitchDetector2::LagWindow
using namespace lumeno::signals;

void pushAll (LagWindow& window, const Signal& signal)
{
    for (auto x : signal)
        window.push (x);
}

/** Every running entry agrees with the direct evaluation of its lag, up to rounding. */
void expectMatchesDirectEvaluation (const LagWindow& window)
{
    ASSERT_EQ (window.getNumLags(), window.getMaxLag() - window.getMinLag() + 1);

    for (int j = 0; j < window.getNumLags(); ++j)
    {
        const int lag = window.getMinLag() + j;
        const double energy = window.directEnergy (lag);
        const double tolerance = 1.0e-9 * std::max (1.0, energy);

        EXPECT_NEAR (window.getEnergy (j), energy, tolerance) << "lag " << lag;
        EXPECT_NEAR (window.getCorrelation (j), window.directCorrelation (lag), tolerance) << "lag " << lag;
    }
}

class LagWindowFixture : public ::testing::Test
{
protected:
    LagWindowFixture()
    {
        window.setLagRange (10, 20);
        pushAll (window, noise (44100.0, 3000, 0.3f, 11));
    }

    /** The sums of a lag, if it is in range. */
    std::pair<double, double> sumsOf (int lag) const
    {
        const int j = lag - window.getMinLag();
        return { window.getEnergy (j), window.getCorrelation (j) };
    }

    LagWindow window;
};

TEST_F (LagWindowFixture, RunningSumsEqualDirectEvaluationAfterRandomInput)
{
    expectMatchesDirectEvaluation (window);

    // A periodic signal gives D = energy - 2 correlation = 0 at its period only.
    window.setLagRange (30, 50);
    pushAll (window, sawtooth (constantHz (44100.0 / 40.0), 44100.0, 4000));
    expectMatchesDirectEvaluation (window);

    for (int j = 0; j < window.getNumLags(); ++j)
    {
        const auto normalised = window.getDifference (j) / window.getEnergy (j);

        if (window.getMinLag() + j == 40)
            EXPECT_LT (normalised, 1.0e-6);
        else
            EXPECT_GT (normalised, 1.0e-3);
    }
}

//==============================================================================
struct RangeChange
{
    const char* name;
    int lo, hi;              // the new range, from 10..20
    int expectedLo, expectedHi;
    std::vector<int> kept;   // lags whose running sums must survive unchanged
};

std::ostream& operator<< (std::ostream& stream, const RangeChange& change)
{
    return stream << change.name;
}

class LagWindowRangeChange : public LagWindowFixture,
                             public ::testing::WithParamInterface<RangeChange>
{
};

TEST_P (LagWindowRangeChange, KeepsSurvivingSumsAndStaysEqualToDirectEvaluation)
{
    const auto& change = GetParam();

    std::map<int, std::pair<double, double>> before;

    for (int lag : change.kept)
        before[lag] = sumsOf (lag);

    window.setLagRange (change.lo, change.hi);

    EXPECT_EQ (window.getMinLag(), change.expectedLo);
    EXPECT_EQ (window.getMaxLag(), change.expectedHi);

    // Bit-identical: moved, not recomputed.
    for (int lag : change.kept)
        EXPECT_EQ (sumsOf (lag), before[lag]) << "lag " << lag;

    expectMatchesDirectEvaluation (window);

    // And they keep running correctly afterwards.
    pushAll (window, noise (44100.0, 1500, 0.3f, 12));
    expectMatchesDirectEvaluation (window);
}

INSTANTIATE_TEST_SUITE_P (
    LagWindow, LagWindowRangeChange,
    ::testing::Values (
        RangeChange { "unchanged", 10, 20, 10, 20, { 10, 15, 20 } },
        RangeChange { "shiftUpByTwo", 12, 22, 12, 22, { 12, 16, 20 } },
        RangeChange { "shiftDownByFive", 5, 15, 5, 15, { 10, 12, 15 } },
        RangeChange { "noOverlapRecomputes", 30, 40, 30, 40, {} },
        RangeChange { "newWidthRecomputes", 10, 25, 10, 25, {} },
        RangeChange { "narrowerRecomputes", 12, 18, 12, 18, {} },
        RangeChange { "shiftDownStopsAtLagTwo", 1, 11, 2, 12, { 10, 11, 12 } },
        // Reached when a detection near the bottom of the range centres a window below
        // lag 1: those lags must never hold sums.
        RangeChange { "lagsOfZeroAndBelowStayEmpty", -6, 4, -6, 4, {} }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (LagWindowFixture, LagsOfZeroAndBelowNeverCarrySums)
{
    window.setLagRange (-3, 3);
    pushAll (window, sine (441.0, 44100.0, 9000));

    for (int lag = -3; lag <= 0; ++lag)
    {
        EXPECT_EQ (sumsOf (lag).first, 0.0) << "lag " << lag;
        EXPECT_EQ (sumsOf (lag).second, 0.0) << "lag " << lag;
    }

    expectMatchesDirectEvaluation (window);
}

TEST_F (LagWindowFixture, ShiftsStopAtTheirBounds)
{
    window.setLagRange (3, 13);
    window.shiftDown (3);
    EXPECT_EQ (window.getMinLag(), 2);
    EXPECT_EQ (window.getMaxLag(), 12);
    expectMatchesDirectEvaluation (window);

    window.setLagRange (4086, 4096);
    pushAll (window, noise (44100.0, 9000, 0.3f, 13));
    const auto before = sumsOf (4090);
    window.shiftUp (1);
    EXPECT_EQ (window.getMinLag(), 4086);
    EXPECT_EQ (sumsOf (4090), before);

    window.shiftDown (5);
    EXPECT_EQ (window.getMinLag(), 4081);
    expectMatchesDirectEvaluation (window);
}

TEST_F (LagWindowFixture, LagsBeyondTheHistoryStayInsideTheRing)
{
    // Meaningless sums, but every index must stay within the 8192-sample ring (ASan).
    window.setLagRange (5000, 5010);
    pushAll (window, noise (44100.0, 500, 0.3f, 14));
    window.setLagRange (16000, 16004);
    window.push (0.5f);

    for (int j = 0; j < window.getNumLags(); ++j)
        EXPECT_TRUE (std::isfinite (window.getEnergy (j)));
}

//==============================================================================
TEST_F (LagWindowFixture, AZeroRunLongerThanTwoLagsClearsThatLagOnly)
{
    // 2L + 1 zeros clear lag L = 10; lags with 2L >= 21 keep their sums.
    for (int i = 0; i < 21; ++i)
        window.push (0.0f);

    EXPECT_EQ (sumsOf (10), std::make_pair (0.0, 0.0));

    for (int lag = 11; lag <= 20; ++lag)
        EXPECT_NE (sumsOf (lag).first, 0.0) << "lag " << lag;

    // Values below 1e-10 and NaN count as zeros too.
    window.push (1.0e-11f);
    window.push (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (window.getZeroRun(), 23);
    EXPECT_EQ (sumsOf (11), std::make_pair (0.0, 0.0));
    EXPECT_NE (sumsOf (12).first, 0.0);

    for (int j = 0; j < window.getNumLags(); ++j)
        EXPECT_TRUE (std::isfinite (window.getEnergy (j)) && std::isfinite (window.getCorrelation (j)));
}

TEST (LagWindow, SignChangeCounterFollowsZeroCrossingsOnly)
{
    LagWindow window;

    for (int i = 0; i < 500; ++i)
        window.push (0.3f);

    EXPECT_EQ (window.getSamplesSinceSignChange(), 499); // the first push crosses from 0

    window.init();
    const auto s = sine (441.0, 44100.0, 400); // exactly 100 samples per period

    int resets = 0;

    for (size_t i = 1; i < s.size(); ++i)
    {
        window.push (s[i]);
        resets += window.getSamplesSinceSignChange() == 0 ? 1 : 0;
        EXPECT_LE (window.getSamplesSinceSignChange(), 50);
    }

    EXPECT_GE (resets, 7); // two crossings per period
}

TEST_F (LagWindowFixture, ResetSumsKeepsTheRangeAndTheDetectionSettings)
{
    window.requiresZeroCrossing = false;
    window.valleyMode = LagWindow::valleyLocalDescent;
    window.resetSums();

    EXPECT_EQ (window.getMinLag(), 10);
    EXPECT_EQ (window.getMaxLag(), 20);
    EXPECT_FALSE (window.requiresZeroCrossing);
    EXPECT_EQ (window.valleyMode, LagWindow::valleyLocalDescent);
    EXPECT_EQ (window.getZeroRun(), LagWindow::historySize);

    for (int j = 0; j < window.getNumLags(); ++j)
        EXPECT_EQ (window.getEnergy (j), 0.0);

    EXPECT_EQ (window.directEnergy (20), 0.0); // history cleared

    window.init();
    EXPECT_TRUE (window.requiresZeroCrossing);
    EXPECT_EQ (window.valleyMode, LagWindow::valleyOff);
    EXPECT_EQ (window.getMinLag(), 2);
    EXPECT_EQ (window.getNumLags(), 1);
}
//==============================================================================
/*  Pushing a run of samples at once must leave exactly (bit for bit) the state that
    pushing them one at a time leaves: the detector relies on it for byte-identical output. */
struct RunPush
{
    const char* name;
    int lo, hi;
    std::vector<int> runLengths;   // cycled through until the signal is used up
};

std::ostream& operator<< (std::ostream& stream, const RunPush& run)
{
    return stream << run.name;
}

/** Noise with everything the per-sample rules treat specially: zero runs of many lengths
    (which clear the shortest lags for a while), values below 1e-10, NaN, sign changes. */
Signal awkwardSignal (int numSamples)
{
    auto signal = noise (44100.0, numSamples, 0.3f, 21);
    const int zeroRuns[] = { 1, 2, 3, 4, 5, 9, 17, 40, 171, 300 };
    size_t start = 500;

    for (int k = 0; start < signal.size(); ++k)
    {
        const auto length = (size_t) zeroRuns[k % 10];

        for (size_t i = start; i < std::min (signal.size(), start + length); ++i)
            signal[i] = 0.0f;

        // In close pairs, so that one run of samples can hold a short run and a long one.
        start += length + (k % 2 == 0 ? 3 : 150 + (size_t) (k * 53) % 150);
    }

    for (size_t i = 777; i < signal.size(); i += 1013)
        signal[i] = (i / 1013) % 2 == 0 ? 1.0e-11f : std::numeric_limits<float>::quiet_NaN();

    return signal;
}

std::uint64_t bitsOf (double value)
{
    std::uint64_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

void expectSameState (const LagWindow& single, const LagWindow& run, size_t pushed)
{
    ASSERT_EQ (single.getNumLags(), run.getNumLags());
    EXPECT_EQ (single.getZeroRun(), run.getZeroRun()) << "after " << pushed;
    EXPECT_EQ (single.getSamplesSinceSignChange(), run.getSamplesSinceSignChange()) << "after " << pushed;

    for (int j = 0; j < single.getNumLags(); ++j)
    {
        ASSERT_EQ (bitsOf (single.getEnergy (j)), bitsOf (run.getEnergy (j))) << "lag " << single.getMinLag() + j << " after " << pushed;
        ASSERT_EQ (bitsOf (single.getCorrelation (j)), bitsOf (run.getCorrelation (j))) << "lag " << single.getMinLag() + j << " after " << pushed;
    }

    const int probe = std::clamp (single.getMaxLag(), 1, LagWindow::historySize / 2);
    EXPECT_EQ (bitsOf (single.directEnergy (probe)), bitsOf (run.directEnergy (probe))) << "history after " << pushed;
}

class LagWindowRunPush : public ::testing::TestWithParam<RunPush>
{
};

TEST_P (LagWindowRunPush, EqualsPushingOneSampleAtATime)
{
    const auto& param = GetParam();
    LagWindow single, run;

    for (auto* window : { &single, &run })
        window->setLagRange (param.lo, param.hi);

    // Two windows pushed together (as the tracking and octave windows are): the second on
    // half the lags, and while their zero runs differ, each on its own.
    LagWindow pairFirst, pairSecond, singleSecond;
    pairFirst.setLagRange (param.lo, param.hi);

    for (auto* window : { &pairSecond, &singleSecond })
    {
        window->setLagRange (param.lo / 2, param.hi / 2);
        window->push (0.25f);
    }

    // Long enough for the history ring to wrap during a run.
    const auto signal = awkwardSignal (20000);
    size_t pushed = 0;

    for (size_t k = 0; pushed < signal.size(); ++k)
    {
        const auto count = std::min ((size_t) param.runLengths[k % param.runLengths.size()], signal.size() - pushed);

        for (size_t i = 0; i < count; ++i)
            single.push (signal[pushed + i]);

        run.push (signal.data() + pushed, (int) count);

        for (size_t i = 0; i < count; ++i)
            singleSecond.push (signal[pushed + i]);

        LagWindow::push (pairFirst, pairSecond, signal.data() + pushed, (int) count);
        pushed += count;
        expectSameState (single, run, pushed);
        expectSameState (single, pairFirst, pushed);
        expectSameState (singleSecond, pairSecond, pushed);

        if (HasFatalFailure())
            return;

        // The sums survive a shift between runs the same way.
        if (k == 40)
        {
            for (auto* window : { &single, &run, &pairFirst, &pairSecond, &singleSecond })
                window->shiftUp (1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    LagWindow, LagWindowRunPush,
    ::testing::Values (
        RunPush { "trackingWindow", 180, 192, { 8 } },
        RunPush { "detectionWindowUnevenRuns", 2, 85, { 59, 1, 64, 65, 7, 300 } },
        RunPush { "lagsOfZeroAndBelow", -6, 6, { 5, 130 } },
        RunPush { "widthNotAMultipleOfFour", 30, 31, { 3, 50 } },
        RunPush { "wideRangeLongRuns", 100, 1100, { 1000, 13 } },
        // Runs longer than the ring allows for the longest lags: taken in small pieces.
        RunPush { "nearTheHistoryLimit", 4078, 4090, { 33 } },
        RunPush { "atTheHistoryLimit", 4084, 4096, { 20 } },
        RunPush { "beyondTheHistory", 5000, 5010, { 20 } }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
