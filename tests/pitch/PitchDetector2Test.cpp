/*
 * Checks a pitch detector that turns audio into two tracks of periods in samples, with -1 where no
 * pitch is found. Many tests build a detector from a preset plus text overrides, prepare it, run a
 * synthetic signal through it in blocks and compare the tracks with the known pitch or with a
 * second detector. That second one often has its output delay switched off, so its raw track shows
 * what the delay, note-length and octave stages change. The static search and interpolation
 * functions are called directly with small tables, and the searches run with both the AVX2 and the
 * plain loops.
 */
#include "pitch/PitchDetector2.h"
#include "pitch/CpuFeatures.h"
#include "support/AllocationCounter.h"
#include "support/PeriodTrack.h"
#include "support/PitchDetectorSettings.h"
#include "support/TestNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;

constexpr int defaultBlockSize = 512;

/** Names the rows of the parameterised tests in failure messages. */
template <typename Row>
auto operator<< (std::ostream& stream, const Row& row) -> decltype (row.name, stream)
{
    // The trailing return type mentions row.name, so this template drops out of overload
    // resolution for types without a name member and leaves their own printing alone.
    return stream << row.name;
}

/** A detector tuned like a graph preset (or left at its constructor defaults), prepared. */
std::unique_ptr<PitchDetector2> makeDetector (std::optional<DetectorMode> mode, double rate,
                                              const ParameterTexts& overrides = {})
{
    auto detector = std::make_unique<PitchDetector2>();

    if (mode.has_value())
        applyTexts (*detector, detectorPresetTexts (*mode));

    // Overrides come after the preset, so they win where both set the same parameter. Preparation
    // comes last, so the latency and windows that tests read already reflect the final settings.
    applyTexts (*detector, overrides);
    detector->prepareToPlay (rate, defaultBlockSize);
    return detector;
}

/** The same tuning without any output delay or minimum note length: the raw track. */
ParameterTexts withoutOutputDelay()
{
    // The look-ahead is zeroed together with both note lengths: with a length left in, notes would
    // be held back by the delay or cut at their start, and the track would no longer be the raw
    // one.
    return { { "paramOctaveSwitchLookahead", "0.0" }, { "paramUseLatencyForMinNoteLength", "Off" },
             { "paramMinNoteLength[0]", "0.0" }, { "paramMinNoteLength[1]", "0.0" } };
}

NodeOutput run (PitchDetector2& detector, const Signal& input, int blockSize = defaultBlockSize)
{
    return runInBlocks (detector, input, blockSize);
}

/** The pitch one period before t: what a difference function over the newest period sees. */
FrequencyCurve pitchOnePeriodAgo (FrequencyCurve hz)
{
    // At time t the newest period covers the last 1 / hz(t) seconds. With 200 Hz at 0.5 s, the
    // curve is therefore read at 0.495 s.
    return [hz] (double t) { return hz (t - 1.0 / hz (t)); };
}

//==============================================================================
struct ParameterRow
{
    const char* id;
    const char* name;
    const char* defaultText;
};

// Row i is compared with parameter i, so the table also fixes the registration order: inserting or
// moving a parameter shifts all rows after it.
TEST (PitchDetector2Parameters, IdsNamesAndDefaultTextsInIndexOrder)
{
    // Graph presets find parameters by these ids and store values in these text forms.
    const ParameterRow rows[] = {
        { "paramRunAt44100", "Lock internal sample rate to 44100", "On" },
        { "paramGateThreshold", "Gate threshold", "-40.00" },
        { "paramDownsampleRatio", "Downsample Ratio", "8" },
        { "paramMinL", "Minimum L", "2" },
        { "paramMaxL", "Maximum L", "110" },
        { "paramDetectionReqZC", "Detection requires zero crossing", "On" },
        { "paramDetectionValleyMode", "Detection valley-finding mode", "Local descent" },
        { "paramDetectionEpsilon", "Sensitivity - Detection", "0.200" },
        { "paramTrackingEpsilon", "Sensitivity - Tracking", "0.200" },
        { "paramOctaveEpsilon", "Sensitivity - Octave Tracking", "0.200" },
        { "paramN", "Pitch tracking range (N)", "9" },
        { "paramEnableSecondPeakDetection", "Enable second peak detection", "On" },
        { "paramEnableOctaveTracking", "Enable octave + 1 tracking", "On" },
        { "paramOctaveSwitchMinTime", "Minimum time between octave switches", "5.0" },
        { "paramOctaveSwitchThreshold", "Octave switch threshold", "0.500" },
        { "paramOctaveSwitchBias", "Octave switch bias", "1.000" },
        { "paramOctaveSwitchLookahead", "Octave switch lookahead", "5.0" },
        { "paramPitchTrackingInterval", "Pitch tracking interval", "5" },
        { "paramMinNoteLength[0]", "Minimum note length for correction", "5.0" },
        { "paramMinNoteLength[1]", "Minimum note length for shifting", "5.0" },
        { "paramUseLatencyForMinNoteLength", "Use latency for minimum note length", "On" },
    };

    PitchDetector2 detector;
    const auto parameters = detector.getParameters();
    // A fatal check, because the loop below uses the parameter index to read the table.
    ASSERT_EQ (parameters.size(), (int) std::size (rows));

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (rows[i].id);
        EXPECT_EQ (p->getParameterID(), rows[i].id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (100), rows[i].name);
        EXPECT_EQ (p->getText (p->getDefaultValue(), 0), rows[i].defaultText);
        // The declared default and the current value are checked apart, since a new detector could
        // start with a value other than the default it reports. The 0 asks for text without a
        // length limit.
        EXPECT_EQ (p->getText (p->getValue(), 0), rows[i].defaultText);
    }

    EXPECT_EQ (findParameter (detector, "paramOctaveSwitchLookahead")->getLabel(), "ms");
    EXPECT_EQ (findParameter (detector, "paramPitchTrackingInterval")->getLabel(), "samples");
    EXPECT_EQ (findParameter (detector, "paramGateThreshold")->getLabel(), "dB");
}

class PitchDetector2Modes : public ::testing::TestWithParam<DetectorMode>
{
};

TEST_P (PitchDetector2Modes, PresetTextsLoadAndReadBackUnchanged)
{
    PitchDetector2 detector;
    applyTexts (detector, detectorPresetTexts (GetParam()));

    for (auto& [id, text] : detectorPresetTexts (GetParam()))
    {
        auto* p = findParameter (detector, id);
        ASSERT_NE (p, nullptr) << id;
        EXPECT_EQ (p->getText (p->getValue(), 0), text) << id;
    }

    // The text is in decibels, but the value behind it is linear, so the stored number is checked
    // as well as the text. All three presets must give the same 1e-4.
    EXPECT_NEAR (findParameter (detector, "paramGateThreshold")->convertFrom0to1 (
                     findParameter (detector, "paramGateThreshold")->getValue()), 1.0e-4f, 1.0e-8f);
    EXPECT_EQ (findParameter (detector, "paramN")->convertFrom0to1 (findParameter (detector, "paramN")->getValue()), 13.0f);
}

// Googletest accepts only letters, digits and underscores in these names, so spaces are removed
// from the mode names.
INSTANTIATE_TEST_SUITE_P (PitchDetector2, PitchDetector2Modes,
                          ::testing::Values (DetectorMode::highQuality, DetectorMode::lowLatency, DetectorMode::realtime),
                          [] (const auto& info) { return std::string (juce::String (detectorModeName (info.param)).removeCharacters (" ").toRawUTF8()); });

TEST (PitchDetector2Parameters, MaximumLagIsMovedAboveTheMinimum)
{
    PitchDetector2 detector;
    auto* maxL = findParameter (detector, "paramMaxL");

    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override { values.push_back (v); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    } recorder;

    maxL->addListener (&recorder);
    // The order matters: 60 is below the default maximum of 110 and causes no move, so the
    // following maximum of 50 is what has to be raised to 61, the minimum plus one.
    setParameterValue (detector, "paramMinL", 60.0f);
    setParameterValue (detector, "paramMaxL", 50.0f);
    maxL->removeListener (&recorder);

    EXPECT_EQ (maxL->convertFrom0to1 (maxL->getValue()), 61.0f);
    ASSERT_FALSE (recorder.values.empty());
    // The last value heard counts. A listener left with 50 would show a setting that the detector
    // doesn't use.
    EXPECT_EQ (maxL->convertFrom0to1 (recorder.values.back()), 61.0f); // listeners saw the move
    EXPECT_EQ (detector.getDetectionWindow().getMinLag(), 60);
    EXPECT_EQ (detector.getDetectionWindow().getMaxLag(), 61);

    // A maximum already above the minimum is taken as it is, so the earlier correction to 61
    // leaves nothing behind.
    setParameterValue (detector, "paramMaxL", 300.0f);
    EXPECT_EQ (detector.getDetectionWindow().getMaxLag(), 300);
}

//==============================================================================
struct LatencyCase
{
    const char* name;
    std::optional<DetectorMode> mode;
    double rate;
    bool lockedTo44100;
    int expectedLatency;
    // In these rows it is true only when the lock is on and the host runs at a rate other than
    // 44100 Hz.
    bool expectResampling;
};

class PitchDetector2Latency : public ::testing::TestWithParam<LatencyCase>
{
};

TEST_P (PitchDetector2Latency, ReportedLatencyEqualsTheDelayMeasuredOnAnOnset)
{
    const auto& c = GetParam();
    const ParameterTexts lock { { "paramRunAt44100", c.lockedTo44100 ? "On" : "Off" } };

    auto detector = makeDetector (c.mode, c.rate, lock);
    EXPECT_EQ (detector->getLatencySamples(), c.expectedLatency);
    EXPECT_EQ (detector->isResampling(), c.expectResampling);

    // The raw track of the same analysis, with no delay: the output must be it, delayed
    // by the reported latency (a glide makes every step of the track identifiable).
    auto overrides = withoutOutputDelay();
    // The lock setting has to match in both detectors. If one analysed at 44.1 kHz and the other
    // at 48 kHz, their tracks would differ in more than the delay.
    overrides.insert (overrides.begin(), lock.begin(), lock.end());
    auto reference = makeDetector (c.mode, c.rate, overrides);
    ASSERT_EQ (reference->getLatencySamples(), 0);

    const auto input = concatenate ({ silence ((int) (0.1 * c.rate)),
                                      sine (glideHz (150.0, 300.0, 0.5), c.rate, (int) (0.5 * c.rate)),
                                      silence ((int) (0.2 * c.rate)) });
    const auto delayed = run (*detector, input).channel[0];
    const auto raw = run (*reference, input).channel[0];

    // The tone lasts half a second. Requiring 0.4 s of voiced samples prevents a delay from being
    // read off a nearly empty track.
    ASSERT_GT (countVoiced (raw), (int) (0.4 * c.rate));
    EXPECT_EQ (measureTrackDelay (delayed, raw, 3000, 1.0e-5f), c.expectedLatency);
}

// High Quality reports 2205 samples at 44.1 kHz and 2400 at 48 kHz, both 50 ms. The latency is
// therefore counted in host samples, even where the analysis is locked to 44.1 kHz.
INSTANTIATE_TEST_SUITE_P (
    PitchDetector2, PitchDetector2Latency,
    ::testing::Values (
        LatencyCase { "HighQuality44k", DetectorMode::highQuality, 44100.0, true, 2205, false },
        LatencyCase { "HighQuality48k", DetectorMode::highQuality, 48000.0, true, 2400, true },
        LatencyCase { "HighQualityUnlocked48k", DetectorMode::highQuality, 48000.0, false, 2400, false },
        LatencyCase { "LowLatency44k", DetectorMode::lowLatency, 44100.0, true, 4, false },
        LatencyCase { "Realtime44k", DetectorMode::realtime, 44100.0, true, 0, false },
        LatencyCase { "Realtime96k", DetectorMode::realtime, 96000.0, true, 0, true },
        // 5 ms = 220.5 samples rounds to the even 220.
        LatencyCase { "Defaults44k", std::nullopt, 44100.0, true, 220, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PitchDetector2Latency, LookaheadCountsOnlyWhileOctaveTrackingIsOn)
{
    const ParameterTexts noNoteLengths { { "paramOctaveSwitchLookahead", "50.0" }, { "paramMinNoteLength[0]", "0.0" },
                                         { "paramMinNoteLength[1]", "0.0" }, { "paramUseLatencyForMinNoteLength", "On" } };
    auto detector = makeDetector (std::nullopt, 44100.0, noNoteLengths);
    EXPECT_EQ (detector->getLatencySamples(), 2205);

    // Changed after preparation, so this also shows that the reported latency follows a parameter
    // without another prepareToPlay.
    setParameterText (*detector, "paramEnableOctaveTracking", "Off");
    EXPECT_EQ (detector->getLatencySamples(), 0);

    // With a minimum note length in the latency, the look-ahead counts again.
    setParameterText (*detector, "paramMinNoteLength[1]", "15.0");
    // 15 ms alone would be about 662 samples, so 2205 can only come from the 50 ms look-ahead.
    EXPECT_EQ (detector->getLatencySamples(), 2205);
}

//==============================================================================
struct BlockSizeCase
{
    const char* name;
    double rate;
    bool bitIdentical;
};

class PitchDetector2BlockSize : public ::testing::TestWithParam<BlockSizeCase>
{
};

TEST_P (PitchDetector2BlockSize, OutputDoesNotDependOnTheHostBlockSize)
{
    const auto& c = GetParam();
    const auto input = concatenate ({ voice (withVibrato (constantHz (200.0), 5.0, 80.0), c.rate, (int) c.rate, Vowel::a),
                                      silence ((int) (0.3 * c.rate)),
                                      sine (glideHz (100.0, 800.0, 1.0), c.rate, (int) c.rate, 0.3f) });

    auto reference = makeDetector (DetectorMode::highQuality, c.rate);
    const auto expected = run (*reference, input, 512);
    // Two tracks that are unvoiced throughout would also be equal, so at least one second of
    // voiced output is required first.
    ASSERT_GT (countVoiced (expected.channel[1]), (int) c.rate);

    // The sizes run from a single sample through an odd 17 to 65536, far above the 512 that the
    // detector was prepared for.
    for (int blockSize : { 1, 17, 4096, 65536 })
    {
        SCOPED_TRACE ("block size " + std::to_string (blockSize));
        auto detector = makeDetector (DetectorMode::highQuality, c.rate);
        const auto actual = run (*detector, input, blockSize);

        for (int channel = 0; channel < 2; ++channel)
        {
            if (c.bitIdentical)
            {
                EXPECT_EQ (actual.channel[channel], expected.channel[channel]);
                continue;
            }

            // Voicing and values are counted apart, because a period against -1 is a different
            // error from a rounding difference. Periods may differ by 1e-5 of their size, which is
            // 0.002 samples at a period of 200. Resampling needs this room; without it the bits
            // must match.
            int voicingDifferences = 0, valueDifferences = 0;

            for (size_t i = 0; i < input.size(); ++i)
            {
                const float a = actual.channel[channel][i], e = expected.channel[channel][i];

                if (isVoiced (a) != isVoiced (e))
                    ++voicingDifferences;
                else if (isVoiced (a) && std::abs (a - e) > 1.0e-5f * e)
                    ++valueDifferences;
            }

            EXPECT_EQ (voicingDifferences, 0);
            EXPECT_EQ (valueDifferences, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (PitchDetector2, PitchDetector2BlockSize,
                          ::testing::Values (BlockSizeCase { "BitIdenticalAt44k", 44100.0, true },
                                             BlockSizeCase { "WithinRoundingAt48k", 48000.0, false },
                                             BlockSizeCase { "WithinRoundingAt96k", 96000.0, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
/** Restores the AVX2 choice when a test that switched it off ends, however it ends. */
struct PlainLoopsOnly
{
    // The switch is shared by the whole process. The destructor sets it to true instead of
    // restoring an earlier value, so guards must not be nested: the inner one would turn AVX2 back
    // on for the outer.
    PlainLoopsOnly() { lumeno::avx2Allowed() = false; }
    ~PlainLoopsOnly() { lumeno::avx2Allowed() = true; }
};

TEST (PitchDetector2, PlainLoopsGiveTheSameBitsAsTheAvx2Ones)
{
    if (! lumeno::hasAvx2())
        GTEST_SKIP() << "no AVX2 here: only the plain loops run";

    struct Case { const char* name; double rate; int blockSize; };
    const Case cases[] = { { "no resampling", 44100.0, 512 },
                           { "48 kHz, four-lane tails", 48000.0, 509 },
                           { "96 kHz, odd blocks", 96000.0, 17 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = concatenate ({ voice (withVibrato (constantHz (180.0), 5.0, 80.0), c.rate, (int) c.rate, Vowel::a),
                                          silence ((int) (0.2 * c.rate)),
                                          sine (glideHz (90.0, 700.0, 1.0), c.rate, (int) c.rate, 0.3f) });

        auto vectorised = makeDetector (DetectorMode::highQuality, c.rate);
        // The AVX2 result has to be computed before the guard below exists. The guard lives until
        // the end of the loop body, so the next case starts with AVX2 allowed again.
        const auto expected = run (*vectorised, input, c.blockSize);
        ASSERT_GT (countVoiced (expected.channel[0]), (int) c.rate);

        const PlainLoopsOnly plain;
        // Built as well as run under the guard, so the plain loops are used whether the choice is
        // made at construction or during processing.
        auto detector = makeDetector (DetectorMode::highQuality, c.rate);
        const auto actual = run (*detector, input, c.blockSize);

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (actual.channel[channel], expected.channel[channel]) << "channel " << channel;
    }
}

//==============================================================================
/*  The least-difference search over a window's entries, with every AVX2 lane layout and
    tie that real signals rarely produce. Entries are (energy, correlation) pairs, so the
    difference is energy - 2 correlation; three padding entries follow them. */
struct LeastDifferenceCase
{
    const char* name;
    // An entry qualifies when its difference is strictly below epsilon times its energy.
    double epsilon;
    std::vector<std::pair<double, double>> entries;
    int expectedIndex;
};

TEST (PitchDetector2, LeastDifferenceIsTheFirstOfTheLeastQualifyingEntries)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With energy 1 the differences are 0.8, 0.1 and 0.02. At epsilon 0.2 the first fails, the
    // other two qualify, and the last is the least.
    const std::pair<double, double> poor { 1.0, 0.1 }, good { 1.0, 0.45 }, best { 1.0, 0.49 };

    // Some rows test the limits of the comparison. With epsilon 2 an energy of 3e10 passes the
    // epsilon test, since 3e10 is below 6e10, but the difference is not below 1e10. All-zero sums
    // fail because 0 is not below 0.2 * 0, and NaN fails any such comparison.
    const LeastDifferenceCase cases[] = {
        { "a single entry", 0.2, { best }, 0 },
        { "none qualifies", 0.2, { poor, poor, poor, poor, poor }, -1 },
        { "first of equal minima in other lanes", 0.2, { poor, good, poor, poor, poor, best, best, poor, poor, best }, 5 },
        { "first of equal minima in one lane", 0.2, { poor, poor, best, poor, poor, poor, best, poor, poor }, 2 },
        { "first of equal minima in a higher lane", 0.2, { poor, poor, poor, best, best, poor }, 3 },
        { "a later lane holds the least", 0.2, { good, good, good, best, good, good, good, good, good, good, good, good, good }, 3 },
        { "the last entry of thirteen", 0.2, { good, good, good, good, good, good, good, good, good, good, good, good, best }, 12 },
        { "not a number never qualifies", 0.2, { { nan, 0.4 }, { 1.0, nan }, good, { nan, nan } }, 2 },
        { "differences of 1e10 and above never qualify", 2.0, { { 3.0e10, 0.0 }, { 1.0e10, 0.0 } }, -1 },
        { "all-zero sums never qualify", 0.2, { { 0.0, 0.0 }, { 0.0, 0.0 }, good }, 2 },
    };

    auto runCase = [] (const LeastDifferenceCase& c)
    {
        std::vector<double> energy, correlation;

        for (auto [e, cor] : c.entries)
        {
            energy.push_back (e);
            correlation.push_back (cor);
        }

        // Padding entries that would win if they were read as entries.
        for (int k = 0; k < 3; ++k)
        {
            energy.push_back (1.0);
            correlation.push_back (0.5);
        }

        // The count leaves out the padding. A four-wide read that starts at the last entry reaches
        // three further, so the padding keeps it inside the vectors.
        return PitchDetector2::findLeastDifference (energy.data(), correlation.data(), (int) c.entries.size(), c.epsilon);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto found = runCase (c);
        EXPECT_EQ (found.index, c.expectedIndex);

        if (c.expectedIndex >= 0)
        {
            const auto [e, cor] = c.entries[(size_t) c.expectedIndex];
            EXPECT_EQ (found.difference, e - 2.0 * cor);
        }
        else
        {
            // A search without a result gives index -1 and leaves the difference at 1e10, so
            // callers must look at the index before using the difference.
            EXPECT_EQ (found.difference, 1.0e10);
        }

        // Created only after the first result has been taken, and gone before the next case, so
        // each case compares both kinds of loop.
        const PlainLoopsOnly plain;
        const auto plainFound = runCase (c);
        EXPECT_EQ (plainFound.index, found.index);
        EXPECT_EQ (plainFound.difference, found.difference);
    }
}

TEST (PitchDetector2, FirstQualifyingEntryIsFoundFromAnyStart)
{
    // Entries 3, 4 and 9 qualify (difference below 0.2 x energy); of the three padding
    // entries, the second and third would qualify if they were read as entries.
    const std::vector<double> energy { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    // With energy 1 and epsilon 0.2 the condition 1 - 2c < 0.2 means a correlation above 0.4,
    // which 0.45 and 0.49 meet but 0.3 does not.
    const std::vector<double> correlation { 0, 0.1, 0.3, 0.45, 0.49, 0.2, 0.1, 0, 0.3, 0.45, 0.1, 0, 0.5, 0.5 };
    const int numLags = 11;

    struct Case { int from, expected; };
    // When nothing qualifies the result is the number of lags. The same goes for a start at or
    // beyond the end, and 40 lies past the vectors themselves, so the search must return before it
    // reads anything.
    const Case cases[] = { { 0, 3 }, { 3, 3 }, { 4, 4 }, { 5, 9 }, { 7, 9 }, { 10, numLags }, { numLags, numLags }, { 40, numLags } };

    for (const bool plainOnly : { false, true })
    {
        // An optional lets the guard exist in one pass only. It ends with the loop body, which
        // turns AVX2 back on.
        std::optional<PlainLoopsOnly> plain;

        if (plainOnly)
            plain.emplace();

        for (const auto& c : cases)
        {
            EXPECT_EQ (PitchDetector2::findFirstQualifying (energy.data(), correlation.data(), c.from, numLags, 0.2), c.expected)
                << "from " << c.from << (plainOnly ? " plain" : "");
        }
    }
}

//==============================================================================
struct ContractCase
{
    const char* name;
    // Given the rate and length instead of a finished signal, so one row can be made afresh for
    // each setup's sample rate.
    std::function<Signal (double rate, int length)> make;
};

class PitchDetector2Contract : public ::testing::TestWithParam<ContractCase>
{
};

TEST_P (PitchDetector2Contract, EverySampleIsUnvoicedOrAFinitePeriodOfAtLeastTwo)
{
    struct Setup
    {
        const char* name;
        std::optional<DetectorMode> mode;
        double rate;
        ParameterTexts overrides;
    };

    // The last two reach the smallest periods: full-rate detection from lag 2, and octave
    // votes that always win, so the output is half of a period of a few samples.
    const ParameterTexts smallestPeriods { { "paramDownsampleRatio", "1" }, { "paramN", "21" },
                                           { "paramOctaveSwitchBias", "0.000" }, { "paramOctaveSwitchThreshold", "0.000" },
                                           { "paramOctaveSwitchMinTime", "0.0" } };
    // The same input runs through two presets and two extreme tunings, since the smallest periods
    // need settings that the presets don't use.
    const Setup setups[] = {
        { "High Quality 44.1 kHz", DetectorMode::highQuality, 44100.0, {} },
        { "Realtime 48 kHz", DetectorMode::realtime, 48000.0, {} },
        { "smallest periods 44.1 kHz", std::nullopt, 44100.0, smallestPeriods },
        { "smallest periods 22.05 kHz", std::nullopt, 22050.0, smallestPeriods },
    };

    for (auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);
        const auto input = GetParam().make (setup.rate, (int) (0.5 * setup.rate));
        auto detector = makeDetector (setup.mode, setup.rate, setup.overrides);
        const auto output = run (*detector, input);

        for (int channel = 0; channel < 2; ++channel)
        {
            // Failures are counted and one example is kept, because a check per sample could print
            // thousands of lines for one bad track.
            int bad = 0;
            float example = 0.0f;

            for (auto v : output.channel[channel])
            {
                if (! isPeriodOrUnvoiced (v))
                {
                    ++bad;
                    example = v;
                }
            }

            EXPECT_EQ (bad, 0) << "channel " << channel << ", e.g. " << example;
        }
    }
}

// Takes the signal by value and overwrites 40 samples from one third onwards, leaving good input
// on both sides. The signal needs at least 60 samples for the burst to fit.
Signal withBursts (Signal s, float value)
{
    for (size_t i = s.size() / 3; i < s.size() / 3 + 40; ++i)
        s[i] = value;

    return s;
}

// Several rows lie outside the default lag range on purpose. 30 Hz at 44.1 kHz has a period of
// 1470 samples, above 110 * 8 = 880, and 9 kHz at 22.05 kHz has only 2.45. The detector may call
// them unvoiced or find another period, but each output value must be valid.
INSTANTIATE_TEST_SUITE_P (
    PitchDetector2, PitchDetector2Contract,
    ::testing::Values (
        ContractCase { "Sine30Hz", [] (double r, int n) { return sine (30.0, r, n); } },
        ContractCase { "Sine80Hz", [] (double r, int n) { return sine (80.0, r, n); } },
        ContractCase { "Sine1kHz", [] (double r, int n) { return sine (1000.0, r, n); } },
        ContractCase { "Sine3kHz", [] (double r, int n) { return sine (3000.0, r, n); } },
        ContractCase { "Sine5kHz", [] (double r, int n) { return sine (5000.0, r, n); } },
        ContractCase { "Sine9kHz", [] (double r, int n) { return sine (9000.0, r, n); } },
        ContractCase { "GlideFrom30HzTo5kHz", [] (double r, int n) { return sine (glideHz (30.0, 5000.0, n / r), r, n); } },
        ContractCase { "WhiteNoise", [] (double r, int n) { return noise (r, n, 0.3f, 3); } },
        ContractCase { "DirectCurrent", [] (double, int n) { return Signal ((size_t) n, 0.7f); } },
        ContractCase { "FullScaleSquare", [] (double r, int n) { return square (110.0, r, n, 1.0f); } },
        ContractCase { "Minus100dBFS", [] (double r, int n) { return sine (220.0, r, n, 1.0e-5f); } },
        ContractCase { "NaNBurst", [] (double r, int n) { return withBursts (sine (220.0, r, n), std::numeric_limits<float>::quiet_NaN()); } },
        ContractCase { "InfinityBurst", [] (double r, int n) { return withBursts (sine (220.0, r, n), std::numeric_limits<float>::infinity()); } },
        ContractCase { "HugeBurst", [] (double r, int n) { return withBursts (sine (220.0, r, n), -3.0e30f); } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PitchDetector2, NonFiniteInputDoesNotStopLaterDetection)
{
    // A single bad sample must not poison the decimation filter, whose output feeds every
    // later detection.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        auto first = sine (220.0, 44100.0, 8000);
        first[4000] = bad;
        const auto input = concatenate ({ first, silence (8000), sine (330.0, 44100.0, 8000) });

        auto detector = makeDetector (DetectorMode::realtime, 44100.0);
        const auto output = run (*detector, input).channel[0];
        // The second tone begins at sample 16000. Measuring from 18000 gives the windows 2000
        // samples to fill with it before accuracy counts.
        const auto accuracy = measurePeriodAccuracy (output, 44100.0, constantHz (330.0), 18000, 24000, 0);

        EXPECT_GT (accuracy.voicedFraction(), 0.95);
        EXPECT_LT (accuracy.cents.maximum, 20.0);
    }
}

//==============================================================================
struct NoteEndCase
{
    const char* name;
    DetectorMode mode;
    double rate;
};

class PitchDetector2NoteEnd : public ::testing::TestWithParam<NoteEndCase>
{
protected:
    /** Samples after which no lag of any window can hold sums of the note: twice the
        largest lag (detection range x ratio plus the tracking half-width), plus a step. */
    static int windowReach (double rate) { return (int) std::ceil ((2 * (85 * 8 + 6) + 8) * rate / 44100.0); }
};

TEST_P (PitchDetector2NoteEnd, SilenceAfterANoteIsUnvoicedOnceTheLatencyHasPassed)
{
    const auto& c = GetParam();
    auto detector = makeDetector (c.mode, c.rate);
    const int latency = detector->getLatencySamples();
    const int noteEnd = (int) (0.5 * c.rate);
    const auto input = concatenate ({ voice (constantHz (196.0), c.rate, noteEnd), silence ((int) c.rate) });
    const auto output = run (*detector, input);

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE ("channel " + std::to_string (channel));
        // 0.45 s of a note of 0.5 s: up to a tenth may be lost while the onset is being detected.
        EXPECT_GT (countVoiced (output.channel[channel], latency, noteEnd + latency), (int) (0.45 * c.rate));
        // At 44.1 kHz windowReach gives 2 * 686 + 8 = 1380 samples, about 31 ms. Until then a
        // window may still hold part of the note, so voiced samples are accepted; after that none
        // are.
        EXPECT_EQ (countVoiced (output.channel[channel], noteEnd + latency + windowReach (c.rate)), 0);

        // Where the track turns voiced or unvoiced, the rate conversion must not blend a
        // period with -1: every voiced sample is near the note.
        const auto accuracy = measurePeriodAccuracy (output.channel[channel], c.rate, constantHz (196.0), 0,
                                                     (int) input.size(), 0);
        // The note's period is 225 samples at 44.1 kHz. A halfway blend with -1 would give 112,
        // about an octave too high, which is far beyond 300 cents.
        EXPECT_LT (accuracy.cents.maximum, 300.0);
    }
}

TEST_P (PitchDetector2NoteEnd, AResetInTheMiddleOfANoteEndsIt)
{
    // A transport restart, a re-preparation or a mode switch resets the detector while a
    // note sounds; what follows is silence, and no trace of the old note may come out.
    const auto& c = GetParam();
    const auto note = voice (constantHz (196.0), c.rate, (int) (0.5 * c.rate));
    const auto quiet = silence ((int) c.rate);

    // Three routes to the same end: a direct reset, a new preparation, and parameter changes made
    // while the detector is running.
    const std::function<void (PitchDetector2&)> resets[] = {
        [] (PitchDetector2& d) { d.reset(); },
        [&] (PitchDetector2& d) { d.prepareToPlay (c.rate, defaultBlockSize); },
        [&] (PitchDetector2& d) { applyTexts (d, detectorPresetTexts (c.mode)); setParameterText (d, "paramOctaveSwitchLookahead", "1.0"); },
    };
    const char* names[] = { "reset", "prepareToPlay", "parameter change" };

    for (int r = 0; r < 3; ++r)
    {
        SCOPED_TRACE (names[r]);
        auto detector = makeDetector (c.mode, c.rate);
        const auto before = run (*detector, note);
        // Makes sure there is a note to end. Its last sample is voiced, or the detector has a
        // delay that may still hold some of it; the next check confirms that it is tracking and
        // not searching.
        ASSERT_TRUE (isVoiced (before.channel[0].back()) || detector->getLatencySamples() > 0);
        ASSERT_FALSE (detector->isDetecting());

        resets[r] (*detector);
        const auto after = run (*detector, quiet);

        EXPECT_EQ (countVoiced (after.channel[0]), 0);
        EXPECT_EQ (countVoiced (after.channel[1]), 0);
        // Besides the output, the internal period must be back at the unvoiced mark, so tracking
        // can't resume from the old note.
        EXPECT_EQ (detector->getCurrentPeriod(), -1.0);
    }
}

INSTANTIATE_TEST_SUITE_P (PitchDetector2, PitchDetector2NoteEnd,
                          ::testing::Values (NoteEndCase { "HighQuality44k", DetectorMode::highQuality, 44100.0 },
                                             NoteEndCase { "HighQuality48k", DetectorMode::highQuality, 48000.0 },
                                             NoteEndCase { "LowLatency96k", DetectorMode::lowLatency, 96000.0 },
                                             NoteEndCase { "Realtime44k", DetectorMode::realtime, 44100.0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct TrackingCase
{
    const char* name;
    double rate;
    FrequencyCurve hz;
    bool isVoice;
    // Several ranges allow a row to leave out stretches, such as the moment of a jump, where the
    // detector is expected to be searching.
    std::vector<std::pair<double, double>> measuredSeconds; // ranges of the input to measure
    double maxMedianCents, maxP95Cents;
};

class PitchDetector2Tracking : public ::testing::TestWithParam<TrackingCase>
{
};

TEST_P (PitchDetector2Tracking, FollowsThePitchOfTheInput)
{
    const auto& c = GetParam();
    const int length = (int) (1.0 * c.rate);
    const auto input = c.isVoice ? voice (c.hz, c.rate, length, Vowel::o) : sine (c.hz, c.rate, length);

    auto detector = makeDetector (DetectorMode::highQuality, c.rate);
    const int latency = detector->getLatencySamples();
    // The output trails the input by the latency, so that much silence is added to bring out the
    // track for the last input samples.
    const auto output = run (*detector, concatenate ({ input, silence (latency) }));

    for (int channel = 0; channel < 2; ++channel)
    {
        for (auto [from, to] : c.measuredSeconds)
        {
            SCOPED_TRACE ("channel " + std::to_string (channel) + " from " + std::to_string (from) + " s");
            // Both ends of the range move by the latency to address the output, and the latency is
            // passed on as well so that the expected pitch is taken at the matching input time.
            const auto a = measurePeriodAccuracy (output.channel[channel], c.rate, pitchOnePeriodAgo (c.hz),
                                                  (int) (from * c.rate) + latency, (int) (to * c.rate) + latency, latency);
            EXPECT_GT (a.voicedFraction(), 0.97);
            EXPECT_EQ (a.octaveErrors, 0);
            EXPECT_LT (a.cents.median, c.maxMedianCents);
            EXPECT_LT (a.cents.p95, c.maxP95Cents);
        }
    }
}

FrequencyCurve jumpHz (double fromHz, double toHz, double atSeconds)
{
    // Captured by value, since the returned curve outlives this call. At exactly atSeconds the new
    // pitch already applies.
    return [=] (double t) { return t < atSeconds ? fromHz : toHz; };
}

// In the jump row the period falls from about 200 to 134 samples, while tracking reaches only 6
// samples to either side. Measurement pauses for 50 ms after the jump so that the new detection
// can take place.
INSTANTIATE_TEST_SUITE_P (
    PitchDetector2, PitchDetector2Tracking,
    ::testing::Values (
        TrackingCase { "Steady220Hz44k", 44100.0, constantHz (220.0), false, { { 0.05, 1.0 } }, 0.5, 1.0 },
        TrackingCase { "Steady220Hz48k", 48000.0, constantHz (220.0), false, { { 0.05, 1.0 } }, 0.5, 1.0 },
        TrackingCase { "Steady880Hz96k", 96000.0, constantHz (880.0), false, { { 0.05, 1.0 } }, 0.5, 2.0 },
        TrackingCase { "GlideUpTwoOctaves", 44100.0, glideHz (110.0, 440.0, 1.0), false, { { 0.05, 1.0 } }, 3.0, 6.0 },
        TrackingCase { "GlideDownTwoOctaves48k", 48000.0, glideHz (600.0, 150.0, 1.0), false, { { 0.05, 1.0 } }, 3.0, 6.0 },
        TrackingCase { "SungVowelWithVibrato", 44100.0, withVibrato (constantHz (165.0), 5.5, 60.0), true, { { 0.1, 1.0 } }, 3.0, 8.0 },
        // A fifth is outside the tracking window: the pitch is lost and detected again.
        TrackingCase { "JumpUpAFifth", 44100.0, jumpHz (220.0, 330.0, 0.5), false, { { 0.05, 0.5 }, { 0.55, 1.0 } }, 0.5, 1.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PitchDetector2, ADetectionCentresTheTrackingAndOctaveWindowsOnThePeriod)
{
    // 220.5 Hz: 200 samples, 25 decimated samples at ratio 8. A strict detection threshold
    // keeps the onset's partial windows from being taken.
    auto detector = makeDetector (DetectorMode::highQuality, 44100.0, { { "paramDetectionEpsilon", "0.020" } });
    const auto input = sine (220.5, 44100.0, 10000);
    // One sample per block stops the loop on the exact sample that ends the search. A longer block
    // would go on tracking, and the note length and windows could move before they are read.
    juce::AudioBuffer<float> one (2, 1);
    juce::MidiBuffer midi;

    int i = 0;

    for (; i < (int) input.size() && detector->isDetecting(); ++i)
    {
        one.setSample (0, 0, input[(size_t) i]);
        detector->processBlock (one, midi);
    }

    ASSERT_FALSE (detector->isDetecting());
    EXPECT_EQ (detector->getNoteLength(), 1);
    EXPECT_NEAR (detector->getCurrentPeriod(), 200.0, 2.0); // the onset is still in the window
    // The tracking range of 13 lags gives 6 on each side of the period, 200 - 6 to 200 + 6. The
    // octave window has the same width around half the period, 100.
    EXPECT_EQ (detector->getTrackingWindow().getMinLag(), 194);
    EXPECT_EQ (detector->getTrackingWindow().getMaxLag(), 206);
    EXPECT_EQ (detector->getOctaveWindow().getMinLag(), 94);
    EXPECT_EQ (detector->getOctaveWindow().getMaxLag(), 106);
}

TEST (PitchDetector2, ZeroCrossingRequirementRejectsSignalsThatNeverCrossZero)
{
    // An amplitude of 0.2 on an offset of 0.5 keeps the tone between 0.3 and 0.7, so it stays
    // periodic but never reaches zero.
    auto offsetSine = sine (220.0, 44100.0, 22050, 0.2f);

    for (auto& x : offsetSine)
        x += 0.5f;

    for (const char* required : { "On", "Off" })
    {
        SCOPED_TRACE (required);
        auto overrides = withoutOutputDelay();
        overrides.push_back ({ "paramDetectionReqZC", required });
        auto detector = makeDetector (std::nullopt, 44100.0, overrides);
        const auto accuracy = measurePeriodAccuracy (run (*detector, offsetSine).channel[0], 44100.0, constantHz (220.0),
                                                     2000, 22050, 0);

        // Without the requirement the second valley of the offset tone is its period.
        if (juce::String (required) == "On")
        {
            EXPECT_EQ (accuracy.voiced, 0);
        }
        else
        {
            EXPECT_GT (accuracy.voicedFraction(), 0.99);
            EXPECT_LT (accuracy.cents.maximum, 5.0);
        }
    }
}

//==============================================================================
struct OffsetCase
{
    const char* name;
    double below, centre, above, expected;
};

class PitchDetector2Offset : public ::testing::TestWithParam<OffsetCase>
{
};

TEST_P (PitchDetector2Offset, ParabolicVertexIsFiniteAndWithinOneLag)
{
    const auto& c = GetParam();
    // The vertex lies at (below - above) / (2 * (below - 2 * centre + above)). For the first row
    // that is 1.2 / 4 = 0.3. The clamped row gives 19 / 2 = 9.5, limited to 1. A zero denominator
    // or a NaN yields 0, so the lag is left as it is.
    EXPECT_NEAR (PitchDetector2::interpolationOffset (c.below, c.centre, c.above), c.expected, 1.0e-12);
}

// (x - 0.3)^2 at -1, 0, 1 has its vertex at 0.3.
INSTANTIATE_TEST_SUITE_P (PitchDetector2, PitchDetector2Offset,
                          ::testing::Values (OffsetCase { "VertexOfAParabola", 1.69, 0.09, 0.49, 0.3 },
                                             OffsetCase { "SymmetricValley", 2.0, 1.0, 2.0, 0.0 },
                                             OffsetCase { "FlatIsZero", 1.0, 1.0, 1.0, 0.0 },
                                             OffsetCase { "ZeroDenominatorIsZero", 0.0, 1.0, 2.0, 0.0 },
                                             OffsetCase { "ClampedToOneLag", 10.0, 0.0, -9.0, 1.0 },
                                             OffsetCase { "NotANumberIsZero", std::nan (""), 0.0, 1.0, 0.0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
/** Voiced runs of a track: (first sample, length). */
std::vector<std::pair<int, int>> notesOf (const Signal& track)
{
    std::vector<std::pair<int, int>> notes;

    // Each round finds the next voiced sample and then the unvoiced one after it. A negative index
    // means nothing was found: it ends the loop at the start of a run, and at its end it means
    // that the run lasts to the end of the track.
    for (int i = firstVoicedIndex (track); i >= 0; i = firstVoicedIndex (track, i))
    {
        const int end = firstUnvoicedIndex (track, i);
        const int stop = end < 0 ? (int) track.size() : end;
        notes.emplace_back (i, stop - i);
        i = stop;
    }

    return notes;
}

TEST (PitchDetector2, ShortNotesVanishWithLatencyAndShrinkWithout)
{
    // A 10 ms tone burst is tracked for about 7 ms: longer than 5 ms, shorter than 15 ms
    // (plus a few ghost notes of under 1 ms as the burst leaves the windows).
    const auto input = concatenate ({ silence (3000), sine (441.0, 44100.0, 441), silence (6000) });

    auto reference = makeDetector (DetectorMode::highQuality, 44100.0, withoutOutputDelay());
    const auto raw = run (*reference, input).channel[0];
    const auto rawNotes = notesOf (raw);
    ASSERT_FALSE (rawNotes.empty());
    const auto [noteStart, noteLength] = rawNotes.front();
    // The limits are 5 ms and 15 ms at 44.1 kHz, 220.5 and 661.5 samples rounded up. The note must
    // lie between them to survive on one channel and vanish on the other.
    ASSERT_GT (noteLength, 221);
    ASSERT_LT (noteLength, 662);

    // 132 samples are 3 ms, the shortest minimum length used below, so these fragments must vanish
    // in both modes.
    for (size_t k = 1; k < rawNotes.size(); ++k)
        ASSERT_LT (rawNotes[k].second, 132) << "ghost note " << k;

    // High Quality: latency 2205, note lengths 5 ms and 15 ms erased inside the delay.
    auto highQuality = makeDetector (DetectorMode::highQuality, 44100.0);
    const auto delayed = run (*highQuality, input);
    const auto correctionNotes = notesOf (delayed.channel[0]);
    ASSERT_EQ (correctionNotes.size(), 1u);
    EXPECT_EQ (correctionNotes[0], std::make_pair (noteStart + 2205, noteLength)); // whole, from its first sample

    // Exact equality is possible because the output stage only delays or erases here and computes
    // no new values.
    for (int i = 0; i < noteLength; ++i)
        ASSERT_EQ (delayed.channel[0][(size_t) (noteStart + 2205 + i)], raw[(size_t) (noteStart + i)]);

    EXPECT_EQ (countVoiced (delayed.channel[1]), 0); // shorter than 15 ms: gone

    // Realtime: no latency, so the first 3 ms (132 samples) and 5 ms (220) of each note
    // are cut instead; the ghost notes vanish.
    auto realtime = makeDetector (DetectorMode::realtime, 44100.0);
    const auto direct = run (*realtime, input);
    // The note is let through from its 132nd sample, index 131, so 131 samples are missing at the
    // start. On the other channel the 220th is the first, and 219 are missing.
    EXPECT_EQ (notesOf (direct.channel[0]), (std::vector<std::pair<int, int>> { { noteStart + 131, noteLength - 131 } }));
    EXPECT_EQ (notesOf (direct.channel[1]), (std::vector<std::pair<int, int>> { { noteStart + 219, noteLength - 219 } }));
}

//==============================================================================
/** A 262 Hz tone whose fundamental fades out, leaving its octave: the octave window wins
    the votes some time after the fade. */
Signal fundamentalFadingOut (double rate, int length, double fadeStartSeconds)
{
    Signal s ((size_t) length);
    const double fadeSeconds = 0.01;
    double phase = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        // A raised cosine takes the fundamental from full level to nothing over 10 ms, which
        // avoids the click of a hard cut.
        const double g = t < fadeStartSeconds ? 1.0
                       : t > fadeStartSeconds + fadeSeconds ? 0.0
                       : 0.5 * (1.0 + std::cos (M_PI * (t - fadeStartSeconds) / fadeSeconds));
        // Both partials use one phase, so the octave stays locked to the fundamental. Once the
        // fundamental is gone only 524 Hz remains, and the true period falls from about 168
        // samples to 84.
        s[(size_t) i] = (float) (0.4 * g * std::sin (phase) + 0.4 * std::sin (2.0 * phase));
        phase += 2.0 * M_PI * 262.0 / rate;
    }

    return s;
}

class PitchDetector2OctaveSwitch : public ::testing::TestWithParam<double>
{
};

TEST_P (PitchDetector2OctaveSwitch, AnOctaveDecisionRescalesWhatTheLookaheadStillHolds)
{
    // The 4000 samples of silence at the end exceed the 2205 of latency, which leaves room to read
    // the delayed track at i + latency up to the end of the note.
    const auto input = concatenate ({ silence (2000), fundamentalFadingOut (44100.0, 17640, GetParam()), silence (4000) });

    // Same analysis, same octave decisions; only the output stage differs.
    auto reference = makeDetector (DetectorMode::highQuality, 44100.0, withoutOutputDelay());
    auto detector = makeDetector (DetectorMode::highQuality, 44100.0);
    const int latency = detector->getLatencySamples();
    ASSERT_EQ (latency, 2205);

    const auto raw = run (*reference, input).channel[0];
    const auto delayed = run (*detector, input).channel[0];

    const int noteStart = firstVoicedIndex (raw);
    int switchSample = -1;

    // An octave switch halves the period, so the first drop below 0.7 of the previous value marks
    // it. Normal tracking moves by a few samples at a time and stays above that limit.
    for (int i = noteStart + 1; i < (int) raw.size() && switchSample < 0; ++i)
        if (isVoiced (raw[(size_t) i - 1]) && raw[(size_t) i] < 0.7f * raw[(size_t) i - 1])
            switchSample = i;

    ASSERT_GT (switchSample, noteStart + 1000) << "the octave switch should come well into the note";
    // The first unvoiced sample after the start and after the switch must be the same one.
    // Otherwise the drop could be a new note with a shorter period instead of a switch within one
    // note.
    ASSERT_EQ (firstUnvoicedIndex (raw, noteStart), firstUnvoicedIndex (raw, switchSample)) << "one note";

    // Up to the look-ahead time before the decision, the delayed track is already an
    // octave up; before that and after it, it is the raw track.
    const int rescaledFrom = switchSample - std::min (switchSample - noteStart + 1, latency);

    // Compared up to the end of the note: the raw track also holds the ghost notes that the
    // minimum note length erases.
    const int noteEnd = firstUnvoicedIndex (raw, noteStart);

    for (int i = 0; i <= noteEnd; ++i)
    {
        // With a switch 1543 samples into the note, the rescaled range starts one sample before
        // the note; that sample is unvoiced and the isVoiced test leaves it at -1. With a switch
        // 5071 samples in, the range starts 2205 samples back. Halving a float is exact, so the
        // check below can ask for equality.
        const float expected = (i >= rescaledFrom && i < switchSample && isVoiced (raw[(size_t) i])) ? 0.5f * raw[(size_t) i]
                                                                                                   : raw[(size_t) i];
        ASSERT_EQ (delayed[(size_t) (i + latency)], expected) << "sample " << i << ", switch at " << switchSample;
    }
}

// Switching 35 ms into the note (the whole note is rescaled) and 115 ms into it (only the
// last 50 ms are).
INSTANTIATE_TEST_SUITE_P (PitchDetector2, PitchDetector2OctaveSwitch, ::testing::Values (0.03, 0.1));

//==============================================================================
TEST (PitchDetector2, TheAudioThreadNeverAllocates)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        // Declared before the detector, so the parent outlives the node that refers to it.
        TestParent parent;
        auto detector = makeDetector (DetectorMode::highQuality, rate);
        detector->setParent (&parent, false);
        // Prepared again with the largest block used below, so that buffers can reach their full
        // size before counting starts.
        detector->prepareToPlay (rate, 65536);

        const auto input = concatenate ({ voice (glideHz (90.0, 700.0, 1.0), rate, (int) rate), silence (5000),
                                          sine (330.0, rate, 20000) });
        // Sized by setSize, which later resizes measure against: JUCE's constructor counts a
        // few bytes fewer, and the first resize back up would reallocate.
        juce::AudioBuffer<float> buffer;
        buffer.setSize (2, 65536);
        juce::MidiBuffer midi;

        const ScopedAllocationCounter allocations;

        for (int blockSize : { 64, 65536 })
        {
            // Only whole blocks are processed and the remainder is left out. At 44.1 kHz the input
            // has 69100 samples, enough for one block of 65536.
            for (int start = 0; start + blockSize <= (int) input.size(); start += blockSize)
            {
                buffer.setSize (2, blockSize, false, false, true);
                buffer.copyFrom (0, 0, input.data() + start, blockSize);
                buffer.copyFrom (1, 0, input.data() + start, blockSize);
                detector->processBlock (buffer, midi);
            }

            // Inside the counted region, so the reset must do without allocation too. It also
            // gives the large block a fresh start after the small ones.
            detector->reset(); // a graph reset on the audio thread
        }

        EXPECT_EQ (allocations.getCount(), 0u);
    }
}
} // namespace
