/*
 * Runs PsolaShifter as a whole on synthetic voice and noise, with the period channel a pitch
 * detector would supply. The first tests cover exact delay at zero shift, reported latency, and
 * how the shift parameters drive the two filters and the fallback period. The quality tests then
 * measure pitch, envelope peaks and level against the input. The last ones check independence of
 * block size, allocation, bad input and the parameter list. Most tests build a prepared shifter
 * from a settings struct and run a signal through it; some change a parameter between runs to see
 * what carries over.
 */
#include "pitch/PsolaShifter.h"
#include "support/AllocationCounter.h"
#include "support/PitchMeasure.h"
#include "support/ShifterRun.h"
#include "signals/Signals.h"
#include "support/SpectralEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;

constexpr double rate = 44100.0;

/** Median pitch of the voiced frames whose centres lie between the two times, searched
    within half an octave of the target: where a shift leaves the fundamental far below a
    formant the estimator would take the strongest harmonic, while the ear hears the
    harmonic spacing. */
double medianPitchHz (const Signal& s, double sampleRate, double targetHz, double fromSeconds, double toSeconds)
{
    // The search band is one octave wide in total: for a target of 440 Hz it runs from about 311
    // to 622 Hz. The result is 0 if no voiced frame lies between the two times.
    std::vector<double> values;

    for (auto& frame : trackPitch (s, sampleRate, targetHz / std::sqrt (2.0), targetHz * std::sqrt (2.0), 4096, 1024))
        if (frame.estimate.voiced && frame.timeSeconds >= fromSeconds && frame.timeSeconds <= toSeconds)
            values.push_back (frame.estimate.hz);

    return values.empty() ? 0.0 : percentile (values, 50.0);
}

double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

//==============================================================================
struct DelayCase { const char* name; bool accurate; int latency; int expectedLatency; };

void PrintTo (const DelayCase& c, std::ostream* os) { *os << c.name; }

class ZeroShift : public ::testing::TestWithParam<DelayCase> {};

TEST_P (ZeroShift, OutputIsTheInputDelayedByTheReportedLatencyExactly)
{
    // Pitch and formant shift stay at their defaults, so the output has to be a pure delay even
    // though a period is supplied.
    const auto& c = GetParam();
    ShifterSettings settings;
    settings.accurate = c.accurate;
    settings.latency = c.latency;

    auto shifter = makeShifter (settings, rate, 100);
    ASSERT_EQ (shifter->getLatencySamples(), c.expectedLatency);

    const auto input = voice (constantHz (180.0), rate, 20000);
    // The right channel gets a signal of its own, so that a swap or mix of channels cannot pass.
    const auto right = noise (rate, 20000, 0.2f, 9);
    const auto out = runShifter (*shifter, input, steadyPeriod (180.0, rate, 20000), 100, &right);
    const auto latency = (size_t) c.expectedLatency;

    for (size_t i = 0; i < input.size(); ++i)
    {
        // The comparison is exact, without tolerance, and the samples before the latency has
        // passed must be plain zeros.
        ASSERT_EQ (out.left[i], i >= latency ? input[i - latency] : 0.0f) << i;
        ASSERT_EQ (out.right[i], i >= latency ? right[i - latency] : 0.0f) << i;
    }
}

// Accurate mode reports the latency setting plus 5 samples. Low latency mode ignores the setting:
// 1064 is asked for and 5 is reported. A latency of 64 is far shorter than the 245-sample period,
// and the delay must still be exact.
INSTANTIATE_TEST_SUITE_P (Modes, ZeroShift,
                          ::testing::Values (DelayCase { "AccurateDefault", true, 880, 885 },
                                             DelayCase { "HighQuality", true, 1064, 1069 },
                                             DelayCase { "AccurateShort", true, 64, 69 },
                                             DelayCase { "LowLatency", false, 1064, 5 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (PsolaShifter, ReturningToZeroShiftFadesToTheExactDelayWithinTenMilliseconds)
{
    ShifterSettings settings;
    settings.pitchShift = 5.0f;
    auto shifter = makeShifter (settings, rate, 128);

    const auto total = 44100;
    const auto input = voice (constantHz (200.0), rate, total);
    const auto period = steadyPeriod (200.0, rate, total);
    // The change falls after 150 whole blocks, so the first run ends on a block boundary.
    const auto change = 128 * 150;

    Signal out;
    {
        const Signal first (input.begin(), input.begin() + change), firstPeriod (period.begin(), period.begin() + change);
        out = runShifter (*shifter, first, firstPeriod, 128).left;
    }

    // The same shifter carries on without being prepared again, so its history has to survive the
    // change of shift.
    setPlainValue (shifter->getPitchShiftParameter(), 0.0f);
    const Signal rest (input.begin() + change, input.end()), restPeriod (period.begin() + change, period.end());
    const auto after = runShifter (*shifter, rest, restPeriod, 128).left;

    // The ramp is floor (441.0) = 441 samples. The first sample checked after it is input sample
    // 19200 + 441 - 1069 = 18572, which was fed in during the first run.
    const auto ramp = (int) std::floor (0.01 * rate);
    const auto latency = shifter->getLatencySamples();
    EXPECT_EQ (latency, 1069);

    // During the ramp the grain output is still heard; after it, only the delayed input.
    EXPECT_NE (after[(size_t) ramp / 2], input[(size_t) (change + ramp / 2 - latency)]);

    for (int i = ramp; i < (int) after.size(); ++i)
        ASSERT_EQ (after[(size_t) i], input[(size_t) (change + i - latency)]) << i;
}

TEST (PsolaShifter, LatencyFollowsModeAndSwitchingDropsPendingGrains)
{
    // Before any settings or preparation, the default latency of 880 already gives 885.
    auto shifter = std::make_unique<PsolaShifter>();
    EXPECT_EQ (shifter->getLatencySamples(), 885);

    ShifterSettings settings;
    settings.pitchShift = 7.0f;
    applySettings (*shifter, settings);
    shifter->prepareToPlay (rate, 256);
    EXPECT_EQ (shifter->getLatencySamples(), 1069);

    runShifter (*shifter, voice (constantHz (200.0), rate, 8192), steadyPeriod (200.0, rate, 8192), 256);
    // Makes sure there is something to drop; otherwise the empty lists below would prove nothing.
    EXPECT_GT (shifter->getSynthesis().getNumActiveGrains(), 0);

    // Mode 0 is low latency. The new latency and the emptied lists must be visible as soon as the
    // parameter is set, without another block being processed.
    setPlainValue (shifter->getLatencyModeParameter(), 0.0f);
    EXPECT_EQ (shifter->getLatencySamples(), 5);
    EXPECT_EQ (shifter->getSynthesis().getGrains().size(), 0);
    EXPECT_EQ (shifter->getSynthesis().getAnalysisMarks().size(), 0);
}

//==============================================================================
struct FilterCase
{
    const char* name;
    float formantShift;
    int filterMode;
    double sampleRate;
    bool preBypassed, postBypassed;
    // Left at 0 where both filters are bypassed, since it is not read then.
    float engagedCutoff;   // of the filter not bypassed
};

void PrintTo (const FilterCase& c, std::ostream* os) { *os << c.name; }

class ShiftFilters : public ::testing::TestWithParam<FilterCase> {};

// A shift up engages the filter before the shifter, a shift down the one after it. The filter mode
// decides which directions may do so: 0 neither, 1 down, 2 up, 3 both.
TEST_P (ShiftFilters, TheFormantDirectionEngagesOneFilter)
{
    const auto& c = GetParam();
    ShifterSettings settings;
    settings.formantShift = c.formantShift;
    settings.filterMode = c.filterMode;
    settings.filterSlope = 36.0f;
    auto shifter = makeShifter (settings, c.sampleRate, 256);

    auto& pre = shifter->getPreFilter();
    auto& post = shifter->getPostFilter();
    EXPECT_EQ (pre.getBypassParameter()->get(), c.preBypassed);
    EXPECT_EQ (post.getBypassParameter()->get(), c.postBypassed);

    if (! c.preBypassed)
    {
        // One percent of tolerance, because the cutoff is read back from the filter's own
        // parameter.
        EXPECT_NEAR (pre.getCutoffParameter()->get(), c.engagedCutoff, 0.01f * c.engagedCutoff);
        EXPECT_EQ (pre.getSlopeParameter()->get(), 36.0f);
    }

    if (! c.postBypassed)
    {
        EXPECT_NEAR (post.getCutoffParameter()->get(), c.engagedCutoff, 0.01f * c.engagedCutoff);
        EXPECT_EQ (post.getSlopeParameter()->get(), 36.0f);
    }
}

// Raising formants by an octave at 48 kHz gives 0.5 x 48000 / 2 = 12000 Hz; lowering them by an
// octave gives the same cutoff on the other filter. One semitone up at 96 kHz would give about
// 45300 Hz, which is held at 20000.
INSTANTIATE_TEST_SUITE_P (
    Directions, ShiftFilters,
    ::testing::Values (FilterCase { "UpBothAt48k", 12.0f, 3, 48000.0, false, true, 12000.0f },
                       FilterCase { "DownBothAt48k", -12.0f, 3, 48000.0, true, false, 12000.0f },
                       FilterCase { "DownWithUpOnly", -12.0f, 2, 48000.0, true, true, 0.0f },
                       FilterCase { "UpWithDownOnly", 12.0f, 1, 48000.0, true, true, 0.0f },
                       FilterCase { "UpWithUpOnly", 7.0f, 2, 44100.0, false, true, (float) (0.5 * 44100.0 / std::exp2 (7.0 / 12.0)) },
                       FilterCase { "NoShiftNoFilter", 0.0f, 3, 48000.0, true, true, 0.0f },
                       FilterCase { "FilterModeOff", 12.0f, 0, 48000.0, true, true, 0.0f },
                       FilterCase { "CutoffHeldInRange", 1.0f, 3, 96000.0, false, true, 20000.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

// The slope has to be passed on regardless of bypass, so that a filter engaged later already has
// the right one.
TEST (PsolaShifter, SlopeReachesBothFiltersEvenWhileBypassed)
{
    auto shifter = makeShifter ({}, rate, 256);
    ASSERT_TRUE (shifter->getPreFilter().getBypassParameter()->get());
    ASSERT_TRUE (shifter->getPostFilter().getBypassParameter()->get());

    setPlainValue (shifter->getShiftFilterSlopeParameter(), 24.0f);
    EXPECT_EQ (shifter->getPreFilter().getSlopeParameter()->get(), 24.0f);
    EXPECT_EQ (shifter->getPostFilter().getSlopeParameter()->get(), 24.0f);
}

TEST (PsolaShifter, SetParameterIfChangedClampsAndSkipsEqualValues)
{
    // The range ends at 20000, which the two values above it are meant to exceed.
    juce::AudioParameterFloat p (juce::ParameterID { "p", 1 }, "P", juce::NormalisableRange<float> (20.0f, 20000.0f), 1000.0f);

    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++count; }
        void parameterGestureChanged (int, bool) override { ++gestures; }
        int count = 0, gestures = 0;
    } counter;

    p.addListener (&counter);
    PsolaShifter::setParameterIfChanged (&p, 1000.0f);
    EXPECT_EQ (counter.count, 0);
    PsolaShifter::setParameterIfChanged (&p, 50000.0f);
    EXPECT_EQ (p.get(), 20000.0f);
    EXPECT_EQ (counter.count, 1);
    // 30000 is held at 20000, which the parameter already has, so listeners must not be told
    // again. The comparison therefore has to use the clamped value, not the one passed in.
    PsolaShifter::setParameterIfChanged (&p, 30000.0f);
    EXPECT_EQ (counter.count, 1);
    EXPECT_EQ (counter.gestures, 0);
    // The counter is declared after the parameter and is destroyed first, so it is taken off the
    // listener list while both still exist.
    p.removeListener (&counter);
}

//==============================================================================
// Unvoiced stretches keep the marks going: at the fixed frequency, or at the median of
// the voiced periods of the last window.
struct FallbackCase { const char* name; int mode; float windowMs; double expectedPeriod; };

void PrintTo (const FallbackCase& c, std::ostream* os) { *os << c.name; }

class Fallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P (Fallback, UnvoicedMarksRunAtTheFallbackPeriod)
{
    const auto& c = GetParam();
    ShifterSettings settings;
    settings.fallbackMode = c.mode;
    settings.fallbackWindowMs = c.windowMs;
    settings.fallbackHz = 300.0f;
    // The expected spacing ignores this shift: analysis marks follow the period of the input, and
    // the shift acts on the synthesis marks.
    settings.pitchShift = 3.0f;
    auto shifter = makeShifter (settings, rate, 64);

    // One second at period 100, 50 ms at period 200, then unvoiced. A 100 ms window holds
    // 2205 values of each: the median of an even count is the mean of the middle two.
    Signal period ((size_t) rate, 100.0f);
    period.insert (period.end(), 2205, 200.0f);
    const auto unvoicedFrom = (int) period.size();
    // Far more unvoiced samples than the 4410 values the window holds. The spacing can stay
    // constant to the end only if unvoiced samples do not push the voiced periods out.
    period.insert (period.end(), 20000, -1.0f);

    const auto input = noise (rate, (int) period.size(), 0.1f);
    juce::AudioBuffer<float> buffer (4, 64);
    juce::MidiBuffer midi;
    std::vector<double> marks;

    for (int start = 0; start + 64 <= (int) period.size(); start += 64)
    {
        // Audio goes in channels 0 and 1, the period in channel 2.
        buffer.copyFrom (0, 0, input.data() + start, 64);
        buffer.copyFrom (1, 0, input.data() + start, 64);
        buffer.copyFrom (2, 0, period.data() + start, 64);
        shifter->processBlock (buffer, midi);

        // Marks are stored relative to the end of the block just processed.
        const auto blockEnd = start + 64;

        // Marks from the first 1000 unvoiced samples are skipped, so that those still placed by a
        // voiced period do not count. The second condition keeps a mark that stays stored over
        // several blocks from being added again.
        for (auto m : shifter->getSynthesis().getAnalysisMarks())
            if (blockEnd + m > unvoicedFrom + 1000 && (marks.empty() || blockEnd + m > marks.back() + 1.0))
                marks.push_back (blockEnd + m);
    }

    ASSERT_GT (marks.size(), 10u);

    for (size_t i = 1; i < marks.size(); ++i)
        ASSERT_NEAR (marks[i] - marks[i - 1], c.expectedPeriod, 1.0e-4 * c.expectedPeriod) << i;
}

// The median is taken over frequencies, not periods: the mean of 1/100 and 1/200 is 0.0075, a
// period of 133.3 samples, where averaging the periods would give 150. A window of 0 ms still
// holds one value, the latest voiced period of 200. The fixed 300 Hz gives 147 samples.
INSTANTIATE_TEST_SUITE_P (
    Modes, Fallback,
    ::testing::Values (FallbackCase { "LastPitchMedianOfTheWindow", 0, 100.0f, 1.0 / (0.5 * (1.0 / 100.0 + 1.0 / 200.0)) },
                       FallbackCase { "LastPitchWindowOfOneValue", 0, 0.0f, 200.0 },
                       FallbackCase { "FixedFrequency", 1, 100.0f, rate / 300.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Quality on the synthetic voice, fed its exact period as the detector would.
struct ShiftCase { const char* name; float pitch, formant; };

void PrintTo (const ShiftCase& c, std::ostream* os) { *os << c.name; }

class PitchShift : public ::testing::TestWithParam<ShiftCase> {};

// Three cents is a ratio of about 1.0017, or some 0.76 Hz at 440 Hz.
TEST_P (PitchShift, LandsWithinThreeCentsOfTheTarget)
{
    const auto& c = GetParam();
    constexpr double f0 = 220.0;
    const auto total = (int) (2.0 * rate);

    ShifterSettings settings;
    settings.pitchShift = c.pitch;
    settings.formantShift = c.formant;
    auto shifter = makeShifter (settings, rate, 256);

    const auto input = voice (constantHz (f0), rate, total);
    const auto out = runShifter (*shifter, input, steadyPeriod (f0, rate, total), 256).left;

    const auto target = f0 * std::exp2 (c.pitch / 12.0);
    // The first half second and the last tenth are left out, so the start-up and the cut end of
    // the signal do not affect the median.
    const auto measured = medianPitchHz (out, rate, target, 0.5, 1.9);
    EXPECT_LT (std::abs (centsBetween (measured, target)), 3.0) << measured << " Hz for " << target << " Hz";
}

// The cases with a formant shift alone have the input's own 220 Hz as target: moving the formants
// must leave the pitch where it was.
INSTANTIATE_TEST_SUITE_P (Shifts, PitchShift,
                          ::testing::Values (ShiftCase { "Up12", 12.0f, 0.0f }, ShiftCase { "Down12", -12.0f, 0.0f },
                                             ShiftCase { "Up7", 7.0f, 0.0f }, ShiftCase { "Down7", -7.0f, 0.0f },
                                             ShiftCase { "Up12WithFormants", 12.0f, 12.0f },
                                             ShiftCase { "FormantOnlyUp", 0.0f, 5.0f },
                                             ShiftCase { "FormantOnlyDown", 0.0f, -7.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });

class FormantShift : public ::testing::TestWithParam<ShiftCase> {};

// A formant shift scales the spectral envelope: its peaks move by the shift's ratio. The
// envelopes are gathered from the same vowel at eleven fundamentals (100 to 130 Hz).
TEST_P (FormantShift, MovesTheEnvelopePeaksByTheRatio)
{
    const auto& c = GetParam();
    const auto total = (int) (1.5 * rate);
    // The analysis frame ends 1024 samples before the end of the signal and starts at about 1.1 s,
    // well after the start-up.
    const auto frame = 16384, start = total - frame - 1024;
    const auto ratio = std::exp2 (c.formant / 12.0);
    std::vector<EnvelopePoint> before, after;

    ShifterSettings settings;
    settings.formantShift = c.formant;

    // A single voice shows its envelope only at its harmonics, 100 Hz or more apart; points from
    // several fundamentals fill the gaps. The steps are exact in double, so 130 is reached and
    // there are eleven rounds.
    for (double f0 = 100.0; f0 <= 130.0; f0 += 3.0)
    {
        auto shifter = makeShifter (settings, rate, 256);
        const auto input = voice (constantHz (f0), rate, total, Vowel::e);
        const auto out = runShifter (*shifter, input, steadyPeriod (f0, rate, total), 256).left;

        for (auto p : envelopePoints (input.data() + start, frame, f0, rate, 6500.0))
            before.push_back (p);

        // The same frame position is used for input and output without allowing for the latency,
        // which is harmless because the vowel is steady.
        for (auto p : envelopePoints (out.data() + start, frame, f0, rate, 6500.0))
            after.push_back (p);
    }

    for (auto formant : formantsOf (Vowel::e))
    {
        // The input's peak is measured rather than taken from the nominal formant, so an error of
        // the envelope estimate tends to cancel in the comparison.
        const auto inPeak = envelopePeakHz (before, 0.8 * formant, 1.2 * formant);
        // The search is centred on where the peak should land and reaches 20 percent to either
        // side, twice the tolerance below, so a misplaced peak can still be found and reported.
        const auto outPeak = envelopePeakHz (after, 0.8 * inPeak * ratio, 1.2 * inPeak * ratio);

        EXPECT_NEAR (outPeak / (inPeak * ratio), 1.0, 0.10) << "formant at " << inPeak << " Hz moved to " << outPeak << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (Shifts, FormantShift,
                          ::testing::Values (ShiftCase { "Up5", 0.0f, 5.0f }, ShiftCase { "Down5", 0.0f, -5.0f },
                                             ShiftCase { "Up12", 0.0f, 12.0f }, ShiftCase { "Down12", 0.0f, -12.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });

struct LevelCase { const char* name; float pitch, formant, toleranceDb; };

void PrintTo (const LevelCase& c, std::ostream* os) { *os << c.name; }

class OutputLevel : public ::testing::TestWithParam<LevelCase> {};

// Grains are scaled for two overlapping at a time, which is exact when pitch and formants
// move together; other shifts change the overlap and with it the level (the benchmark
// report lists the level across shifts).
TEST_P (OutputLevel, FollowsTheInput)
{
    const auto& c = GetParam();
    constexpr double f0 = 196.0;
    const auto total = (int) (1.5 * rate);

    ShifterSettings settings;
    settings.pitchShift = c.pitch;
    settings.formantShift = c.formant;
    auto shifter = makeShifter (settings, rate, 512);

    const auto input = voice (constantHz (f0), rate, total, Vowel::o);
    const auto out = runShifter (*shifter, input, steadyPeriod (f0, rate, total), 512).left;

    const auto from = (int) (0.5 * rate);
    // Both levels are taken from 0.5 s to the end, leaving out the silence that the latency puts
    // at the start of the output.
    const auto level = decibels (rmsOf (out.data() + from, total - from) / rmsOf (input.data() + from, total - from));
    EXPECT_LT (std::abs (level), c.toleranceDb) << level << " dB";
}

// The linked cases keep two grains sounding and get 0.5 dB, a ratio of about 1.06. An octave up in
// pitch alone makes it four grains, so the others are allowed 3 dB, a ratio of about 1.41.
INSTANTIATE_TEST_SUITE_P (Shifts, OutputLevel,
                          ::testing::Values (LevelCase { "LinkedUp5", 5.0f, 5.0f, 0.5f }, LevelCase { "LinkedDown12", -12.0f, -12.0f, 0.5f },
                                             LevelCase { "LinkedUp24", 24.0f, 24.0f, 0.5f }, LevelCase { "LinkedDown24", -24.0f, -24.0f, 0.5f },
                                             LevelCase { "PitchUp12", 12.0f, 0.0f, 3.0f }, LevelCase { "PitchUp5", 5.0f, 0.0f, 3.0f },
                                             LevelCase { "PitchDown5", -5.0f, 0.0f, 3.0f }, LevelCase { "FormantUp5", 0.0f, 5.0f, 3.0f },
                                             LevelCase { "FormantDown5", 0.0f, -5.0f, 3.0f }, LevelCase { "FormantDown12", 0.0f, -12.0f, 3.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (PsolaShifter, ResultDoesNotDependOnTheHostBlockSize)
{
    // Three times 65536 samples plus a remainder, so that even the block size of 65536 ends with a
    // partial block.
    const auto total = 3 * 65536 + 1000;
    const auto input = voice (withVibrato (constantHz (210.0), 5.0, 80.0), rate, total);
    const auto right = noise (rate, total, 0.1f, 2);
    Signal period ((size_t) total);

    for (int i = 0; i < total; ++i)
        period[(size_t) i] = (float) (rate / withVibrato (constantHz (210.0), 5.0, 80.0) (i / rate));

    // One shift in each direction, since the direction decides which filter can engage.
    for (auto formant : { 4.0f, -3.0f })
    {
        ShifterSettings settings;
        settings.pitchShift = 7.0f;
        settings.formantShift = formant;

        StereoOutput reference;

        // The first size supplies the reference. Size 1 puts each sample in a call of its own;
        // 200000 is more than the whole signal, which then arrives in a single call.
        for (auto blockSize : { 4096, 1, 64, 65536, 200000 })
        {
            auto shifter = makeShifter (settings, rate, blockSize);
            const auto out = runShifter (*shifter, input, period, blockSize, &right);

            ASSERT_TRUE (allFinite (out.left.data(), total));

            if (reference.left.empty())
            {
                reference = out;
                continue;
            }

            float largest = 0.0f;

            for (size_t i = 0; i < out.left.size(); ++i)
                largest = std::max ({ largest, std::abs (out.left[i] - reference.left[i]), std::abs (out.right[i] - reference.right[i]) });

            // A small tolerance rather than equality, because relative mark positions round
            // differently when the blocks end elsewhere.
            EXPECT_LT (largest, 1.0e-5f) << "block size " << blockSize << ", formant " << formant;
        }
    }
}

TEST (PsolaShifter, SteadyProcessingDoesNotAllocate)
{
    ShifterSettings settings;
    settings.pitchShift = -5.0f;
    settings.formantShift = 3.0f;
    auto shifter = makeShifter (settings, rate, 512);

    const auto total = (int) (3 * rate);
    const auto input = voice (withVibrato (constantHz (180.0), 5.0, 50.0), rate, total);
    Signal period ((size_t) total);

    for (int i = 0; i < total; ++i)
        period[(size_t) i] = (float) (rate / withVibrato (constantHz (180.0), 5.0, 50.0) (i / rate));

    // Voiced, then unvoiced (the fallback median), then voiced again.
    std::fill (period.begin() + (long) rate, period.begin() + (long) (1.5 * rate), -1.0f);

    juce::AudioBuffer<float> buffer (4, 512);
    juce::MidiBuffer midi;
    size_t allocations = 0;

    for (int start = 0; start + 512 <= total; start += 512)
    {
        buffer.copyFrom (0, 0, input.data() + start, 512);
        buffer.copyFrom (1, 0, input.data() + start, 512);
        buffer.copyFrom (2, 0, period.data() + start, 512);

        // Created after the buffer is filled, so that it counts what processBlock does and not the
        // test's own work.
        ScopedAllocationCounter counter;
        shifter->processBlock (buffer, midi);

        // The first half second may still allocate. The unvoiced stretch from 1.0 to 1.5 s and
        // both of its edges lie in the counted part.
        if (start > (int) (0.5 * rate))
            allocations += counter.getCount();
    }

    EXPECT_EQ (allocations, 0u);
}

TEST (PsolaShifter, NonFiniteInputAndPeriodsNeverReachTheOutput)
{
    ShifterSettings settings;
    settings.pitchShift = 4.0f;
    settings.formantShift = -2.0f;
    // With the phase reset on, a return to voiced input restarts the marks, so the bad periods
    // exercise that path as well.
    settings.resetPhase = true;
    auto shifter = makeShifter (settings, rate, 256);

    const auto total = 30000;
    auto input = voice (constantHz (200.0), rate, total);
    auto period = steadyPeriod (200.0, rate, total);
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    // The damage repeats every 997 samples, which is not a multiple of the 256-sample block, so it
    // falls at changing places within a block. The spoiled audio alternates between NaN and a huge
    // finite value; each time, two neighbouring periods are spoiled too, one non-finite and one
    // zero.
    for (int i = 3000; i < total; i += 997)
    {
        input[(size_t) i] = (i / 997) % 2 == 0 ? nan : 1.0e12f;
        period[(size_t) i + 5] = (i / 997) % 3 == 0 ? inf : nan;
        period[(size_t) i + 6] = 0.0f;
    }

    const auto out = runShifter (*shifter, input, period, 256);
    EXPECT_TRUE (allFinite (out.left.data(), total));
    EXPECT_TRUE (allFinite (out.right.data(), total));
    // The value 1e12 is finite and would pass the checks above, so the peak has to be bounded
    // separately.
    EXPECT_LT (peakOf (out.left.data(), total), 4.0f);
}

// Order matters as well as names and defaults, because hosts can address parameters by index.
TEST (PsolaShifter, ParametersInOrderWithTheirDefaults)
{
    PsolaShifter shifter;
    const std::vector<std::pair<const char*, juce::String>> expected {
        { "paramLatencyMode", "Accurate" }, { "paramLatency", "880" }, { "paramPitchShift", "0.00" },
        { "paramFormantShift", "0.00" }, { "paramShiftFilterMode", "Both" }, { "paramShiftFilterCutoffRatio", "0.5000" },
        { "paramShiftFilterSlope", "12" }, { "paramFallbackMode", "Last pitch" }, { "paramFallbackFrequency", "100.00" },
        { "paramFallbackWindow", "100.00" }, { "paramResetPhase", "Off" }
    };

    const auto& params = shifter.getParameters();
    // Stops here on a mismatch, so that the loop does not index past the end of the shorter list.
    ASSERT_EQ ((size_t) params.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        EXPECT_EQ (p->getParameterID(), expected[i].first);
        EXPECT_EQ (p->getCurrentValueAsText(), expected[i].second) << expected[i].first;
    }

    // The window-length skew puts 100 ms at mid-travel.
    EXPECT_NEAR (shifter.getFallbackWindowParameter()->convertFrom0to1 (0.5f), 100.0f, 0.1f);
}
} // namespace
