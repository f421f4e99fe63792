#include "pitch/CycleAdjustPitchShifter.h"
#include "support/AllocationCounter.h"
#include "support/PitchMeasure.h"
#include "signals/Signals.h"
#include "support/TestNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <atomic>
#include <limits>
#include <thread>

namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;

constexpr double sampleRate = 48000.0;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

enum Interpolation { nearest = 0, linear = 1, lagrange = 2 };

struct Settings
{
    const char* name;
    int latency, crossfade;
    Interpolation interpolation;
};

// The three pitch-shift modes' settings.
const Settings lowLatency { "LowLatency", 16, 32, lagrange };
const Settings highQuality { "HighQuality", 64, 48, lagrange };
const Settings realtime { "Realtime", 5, 16, lagrange };

/** A prepared shifter fed whole signals block by block: the voice on both channels (the
    right one inverted, so a channel mix-up shows), the period and the ratio per sample. */
struct Harness
{
    explicit Harness (const Settings& settings, int blockSize = 256) : block (blockSize)
    {
        *shifter.getLatencyParameter() = settings.latency;
        *shifter.getCrossfadeParameter() = settings.crossfade;
        *shifter.getInterpolationParameter() = (int) settings.interpolation;
        shifter.prepareToPlay (sampleRate, block);
    }

    /** Returns the left output; checks that the right one mirrors it. */
    Signal run (const Signal& voice, const Signal& periods, const Signal& ratios)
    {
        const auto length = (int) voice.size();
        Signal out ((size_t) length);
        juce::AudioBuffer<float> buffer (4, block);
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += block)
        {
            const auto n = juce::jmin (block, length - start);
            buffer.setSize (4, n, false, false, true);

            for (int i = 0; i < n; ++i)
            {
                buffer.setSample (0, i, voice[(size_t) (start + i)]);
                buffer.setSample (1, i, -voice[(size_t) (start + i)]);
                buffer.setSample (2, i, periods[(size_t) (start + i)]);
                buffer.setSample (3, i, ratios[(size_t) (start + i)]);
            }

            shifter.processBlock (buffer, midi);

            for (int i = 0; i < n; ++i)
            {
                out[(size_t) (start + i)] = buffer.getSample (0, i);
                mirrored = mirrored && (buffer.getSample (1, i) == -buffer.getSample (0, i)
                                        || (std::isnan (buffer.getSample (0, i)) && std::isnan (buffer.getSample (1, i))));
            }
        }

        return out;
    }

    CycleAdjustPitchShifter shifter;
    int block;
    bool mirrored = true;
};

Signal constant (int length, float value) { return Signal ((size_t) length, value); }

// A ramp turns every output sample into the delay it was read at: y = slope * (n - delay).
constexpr double rampSlope = 1.0 / 1024.0;

Signal ramp (int length)
{
    Signal s ((size_t) length);
    for (int n = 0; n < length; ++n)
        s[(size_t) n] = (float) (n * rampSlope);
    return s;
}

double delayAt (const Signal& out, int n) { return n - out[(size_t) n] / rampSlope; }

//==============================================================================
struct ExactDelayCase
{
    const char* name;
    int latency;
    Interpolation interpolation;
};

class ShifterAtRatioOne : public ::testing::TestWithParam<ExactDelayCase> {};

TEST_P (ShifterAtRatioOne, IsAnExactDelayOfItsReportedLatency)
{
    const auto& c = GetParam();
    Harness h ({ c.name, c.latency, 48, c.interpolation });
    const auto length = 4000;
    const auto voice = noise (sampleRate, length, 0.3f);

    const auto out = h.run (voice, constant (length, 100.0f), constant (length, 1.0f));

    EXPECT_EQ (h.shifter.getLatencySamples(), c.latency);
    EXPECT_TRUE (h.mirrored);

    for (int n = 0; n < length; ++n)
        ASSERT_EQ (out[(size_t) n], n >= c.latency ? voice[(size_t) (n - c.latency)] : 0.0f) << "sample " << n;
}

INSTANTIATE_TEST_SUITE_P (Settings, ShifterAtRatioOne,
    ::testing::Values (ExactDelayCase { "NearestLatency5", 5, nearest },
                       ExactDelayCase { "LinearLatency64", 64, linear },
                       ExactDelayCase { "LagrangeLatency16", 16, lagrange },
                       ExactDelayCase { "LagrangeLatency1024", 1024, lagrange }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// The read delay, sample by sample, around the moment the ratio leaves 1.
struct JumpCase
{
    const char* name;
    float ratio, period;
    int crossfade;
    std::vector<std::pair<int, double>> expectedDelays; // (samples after the ratio change, delay)
};

class ShifterJumps : public ::testing::TestWithParam<JumpCase> {};

TEST_P (ShifterJumps, ReadPositionDriftsAndJumpsByWholePeriodsWithACrossfade)
{
    const auto& c = GetParam();
    Harness h ({ c.name, 64, c.crossfade, linear });
    const int change = 200, length = 600;
    auto ratios = constant (length, 1.0f);
    std::fill (ratios.begin() + change, ratios.end(), c.ratio);

    const auto out = h.run (ramp (length), constant (length, c.period), ratios);

    for (auto [after, delay] : c.expectedDelays)
        EXPECT_NEAR (delayAt (out, change + after), delay, 1.0e-3) << after << " samples after the change";
}

INSTANTIATE_TEST_SUITE_P (Cases, ShifterJumps,
    ::testing::Values (
        // Offset -0.5 jumps to 99.5; the first sample after is all old position, the new one
        // takes over in 4 steps, then the delay falls by 0.5 per sample.
        JumpCase { "UpCrossfade4", 1.5f, 100.0f, 4,
                   { { 0, 64.0 }, { 1, 63.5 }, { 2, 0.25 * 163.0 + 0.75 * 63.0 }, { 4, 0.75 * 162.0 + 0.25 * 62.0 },
                     { 5, 161.5 }, { 100, 114.0 }, { 199, 64.5 }, { 200, 64.0 } } },
        JumpCase { "UpHardJump", 1.5f, 100.0f, 1,
                   { { 0, 64.0 }, { 1, 163.5 }, { 2, 163.0 }, { 5, 161.5 }, { 200, 64.0 }, { 201, 163.5 } } },
        // Lowering: the offset rises by 0.5 and falls back by one period once it passes it.
        JumpCase { "DownHardJump", 0.5f, 10.0f, 1,
                   { { 0, 64.0 }, { 1, 64.5 }, { 20, 74.0 }, { 21, 64.5 }, { 41, 64.5 } } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
/*  The Lagrange line runs a block with its state held in locals and writes it back at the
    block's end. However the blocks fall, through steep ratios, cross-fades at a short
    latency (where a faded-out delay can fall below 0) and unvoiced stretches, the output
    must be the same bits as with one block for the whole signal. */
TEST (CycleAdjustPitchShifter, LagrangeOutputDoesNotDependOnTheBlockSize)
{
    const int length = 4000;
    const auto voice = noise (sampleRate, length, 0.3f);
    auto periods = constant (length, 100.0f), ratios = constant (length, 1.0f);

    // Ratio 3 drifts the offset by -2 per sample: the faded-out position falls below the
    // latency of 5 within the 16-sample fade. Stretches of ratio 1 and unvoiced ones between.
    for (int n = 0; n < length; ++n)
    {
        const auto phase = n % 500;
        ratios[(size_t) n] = phase < 200 ? 3.0f : (phase < 300 ? 0.4f : 1.0f);

        if (phase >= 450)
            periods[(size_t) n] = -1.0f;
    }

    const Settings shortLatency { "ShortLatency", 5, 16, lagrange };
    Harness whole (shortLatency, length);
    const auto expected = whole.run (voice, periods, ratios);

    for (const auto blockSize : { 1, 7, 256 })
    {
        Harness split (shortLatency, blockSize);
        const auto out = split.run (voice, periods, ratios);

        for (int n = 0; n < length; ++n)
            ASSERT_EQ (std::memcmp (&out[(size_t) n], &expected[(size_t) n], sizeof (float)), 0)
                << "block size " << blockSize << ", sample " << n;
    }

    EXPECT_TRUE (allFinite (expected.data(), length));
}

//==============================================================================
// Samples that must leave the read position where it is: unvoiced ones, and ones whose
// period or ratio is not a number. Afterwards the shifter must carry on from there.
struct FrozenCase
{
    const char* name;
    float period, ratio;
};

class ShifterFreezes : public ::testing::TestWithParam<FrozenCase> {};

TEST_P (ShifterFreezes, KeepsTheOffsetThroughTheStretchAndResumesAfterIt)
{
    const auto& c = GetParam();
    Harness h ({ c.name, 64, 8, linear });
    // Ratio 1 until the history is full, 20 samples of drift, then the stretch.
    const int start = 300, drift = 20, frozen = 300, length = 700;
    const int stretch = start + drift, resume = stretch + frozen;
    auto periods = constant (length, 100.0f), ratios = constant (length, 1.5f);
    std::fill (ratios.begin(), ratios.begin() + start, 1.0f);
    std::fill (periods.begin() + stretch, periods.begin() + resume, c.period);
    std::fill (ratios.begin() + stretch, ratios.begin() + resume, c.ratio);

    const auto out = h.run (ramp (length), periods, ratios);

    // 20 steps of -0.5 from 0: one jump to 99.5 at the first, then 19 more steps.
    const auto frozenDelay = 64.0 + 99.5 - 0.5 * 19;

    for (int n = stretch; n <= resume; ++n)
        ASSERT_NEAR (delayAt (out, n), frozenDelay, 1.0e-3) << "sample " << n;

    EXPECT_NEAR (delayAt (out, resume + 1), frozenDelay - 0.5, 1.0e-3);
    EXPECT_NEAR (delayAt (out, resume + 50), frozenDelay - 25.0, 1.0e-3);
    EXPECT_TRUE (allFinite (out.data(), length));
}

INSTANTIATE_TEST_SUITE_P (Cases, ShifterFreezes,
    ::testing::Values (FrozenCase { "UnvoicedMinusOne", -1.0f, 1.5f },
                       FrozenCase { "PeriodZero", 0.0f, 1.5f },
                       FrozenCase { "PeriodNaN", nan, 1.5f },
                       FrozenCase { "PeriodInfinite", inf, 1.5f },
                       FrozenCase { "RatioNaN", 100.0f, nan },
                       FrozenCase { "RatioInfinite", 100.0f, -inf }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (CycleAdjustPitchShifter, UnplayableAudioBecomesSilence)
{
    Harness h (highQuality);
    const int length = 400;
    auto voice = sine (220.0, sampleRate, length);
    voice[50] = nan;
    voice[60] = inf;
    voice[70] = 3.0e7f;

    const auto out = h.run (voice, constant (length, sampleRate / 220.0f), constant (length, 1.2f));

    EXPECT_TRUE (allFinite (out.data(), length));
    EXPECT_LT (peakOf (out.data(), length), 1.0f);
}

//==============================================================================
TEST (CycleAdjustPitchShifter, LatencyChangeMovesReadDelayAndReportedLatencyAtOnce)
{
    Harness h (highQuality);
    const int length = 300;
    const auto input = ramp (2 * length);
    const Signal first (input.begin(), input.begin() + length), second (input.begin() + length, input.end());

    const auto before = h.run (first, constant (length, 100.0f), constant (length, 1.0f));
    EXPECT_NEAR (delayAt (before, length - 1), 64.0, 1.0e-3);

    *h.shifter.getLatencyParameter() = 16;
    EXPECT_EQ (h.shifter.getLatencySamples(), 16);

    const auto after = h.run (second, constant (length, 100.0f), constant (length, 1.0f));
    EXPECT_NEAR (length - after[0] / rampSlope, 16.0, 1.0e-3);

    h.shifter.reset();
    EXPECT_EQ (h.shifter.getLatencySamples(), 16);
}

TEST (CycleAdjustPitchShifter, InterpolationChangeStartsAnEmptyLineAtTheSameReadPosition)
{
    // The new line has no history: silence until latency + offset samples have gone in, then
    // exactly the delayed input again; nothing else is disturbed.
    Harness h (highQuality);
    const int length = 2000, change = 1000;
    const auto voice = sawtooth (constantHz (330.0), sampleRate, 2 * length);
    const Signal first (voice.begin(), voice.begin() + change), second (voice.begin() + change, voice.end());
    const auto periods = constant (2 * length, (float) (sampleRate / 330.0));

    h.run (first, periods, constant (change, 1.0f));
    *h.shifter.getInterpolationParameter() = (int) nearest;
    const auto out = h.run (second, periods, constant ((int) second.size(), 1.0f));

    for (int n = 0; n < (int) out.size(); ++n)
        ASSERT_EQ (out[(size_t) n], n >= 64 ? voice[(size_t) (change + n - 64)] : 0.0f) << "sample " << n;
}

TEST (CycleAdjustPitchShifter, ProcessingNeverAllocates)
{
    Harness h (highQuality);
    const int length = 4096;
    const auto voice = sawtooth (constantHz (200.0), sampleRate, length);
    auto ratios = constant (length, 1.3f);
    std::fill (ratios.begin() + length / 2, ratios.end(), 0.8f);

    juce::AudioBuffer<float> buffer (4, 256);
    juce::MidiBuffer midi;
    const ScopedAllocationCounter allocations;

    for (int start = 0; start < length; start += 256)
    {
        for (int i = 0; i < 256; ++i)
        {
            buffer.setSample (0, i, voice[(size_t) (start + i)]);
            buffer.setSample (1, i, voice[(size_t) (start + i)]);
            buffer.setSample (2, i, 240.0f);
            buffer.setSample (3, i, ratios[(size_t) (start + i)]);
        }

        h.shifter.processBlock (buffer, midi);
    }

    EXPECT_EQ (allocations.getCount(), 0u);
}

TEST (CycleAdjustPitchShifter, DelayLineSwapsAndLatencyChangesNeverOverlapABlock)
{
    // Under the parent's lock the message thread's replacement of the line cannot free it
    // beneath a running block.
    TestParent parent;
    Harness h (highQuality);
    h.shifter.setParent (&parent, false);

    const int length = 512;
    const auto voice = sawtooth (constantHz (150.0), sampleRate, length);
    const auto periods = constant (length, (float) (sampleRate / 150.0)), ratios = constant (length, 1.4f);
    std::atomic<bool> stop { false }, allFiniteOutput { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (4, length);
        juce::MidiBuffer midi;

        while (! stop)
        {
            for (int i = 0; i < length; ++i)
            {
                buffer.setSample (0, i, voice[(size_t) i]);
                buffer.setSample (1, i, voice[(size_t) i]);
                buffer.setSample (2, i, periods[(size_t) i]);
                buffer.setSample (3, i, ratios[(size_t) i]);
            }

            const juce::ScopedLock sl (parent.stateLock);   // as the processor holds it for the block
            h.shifter.processBlock (buffer, midi);
            allFiniteOutput = allFiniteOutput && allFinite (buffer.getReadPointer (0), length);
        }
    });

    for (int i = 0; i < 300; ++i)
    {
        *h.shifter.getInterpolationParameter() = i % 3;
        *h.shifter.getLatencyParameter() = 5 + (i % 4) * 20;
        *h.shifter.getCrossfadeParameter() = 1 + i % 64;
    }

    stop = true;
    audio.join();
    EXPECT_TRUE (allFiniteOutput);
}

//==============================================================================
// Fed the exact period, the shifted tone must sit on the target pitch.
struct PitchCase
{
    Settings settings;
    double hz;
    int semitones;
};

std::string pitchCaseName (const ::testing::TestParamInfo<PitchCase>& info)
{
    const auto& c = info.param;
    return std::string (c.settings.name) + "_" + std::to_string ((int) c.hz) + "Hz_"
           + (c.semitones < 0 ? "down" : "up") + std::to_string (std::abs (c.semitones));
}

std::vector<PitchCase> pitchCases()
{
    std::vector<PitchCase> cases;

    for (auto settings : { lowLatency, highQuality, realtime })
        for (auto hz : { 100.0, 220.0, 440.0, 800.0 })
            for (auto semitones : { -6, -3, -1, 1, 3, 6 })
                cases.push_back ({ settings, hz, semitones });

    return cases;
}

class ShifterPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P (ShifterPitch, OutputIsWithinOneCentOfTheTarget)
{
    const auto& c = GetParam();
    Harness h (c.settings);
    const int length = (int) (0.6 * sampleRate);
    const auto voice = sawtooth (constantHz (c.hz), sampleRate, length);
    const auto ratio = (float) std::exp2 (c.semitones / 12.0);
    const auto target = c.hz * ratio;

    const auto out = h.run (voice, constant (length, (float) (sampleRate / c.hz)), constant (length, ratio));

    ASSERT_TRUE (allFinite (out.data(), length));

    // Several frames over the steady part, each spanning many jumps.
    const int frame = 8192;
    for (int start = (int) (0.1 * sampleRate); start + frame <= length; start += frame)
    {
        const auto estimate = estimatePitch (out.data() + start, frame, sampleRate, target / 1.3, target * 1.3);
        ASSERT_TRUE (estimate.voiced) << "frame at " << start;
        EXPECT_NEAR (centsBetween (estimate.hz, target), 0.0, 1.0) << "frame at " << start;
    }
}

INSTANTIATE_TEST_SUITE_P (Sawtooth, ShifterPitch, ::testing::ValuesIn (pitchCases()), pitchCaseName);

TEST (CycleAdjustPitchShifter, PitchShiftParameterScalesEveryRatio)
{
    struct Row { float shift, ratio; double expectedSemitones; };

    for (auto row : { Row { 3.0f, 1.0f, 3.0 }, Row { -5.0f, (float) std::exp2 (2.0 / 12.0), -3.0 } })
    {
        Harness h (highQuality);
        *h.shifter.getPitchShiftParameter() = row.shift;
        const int length = (int) (0.5 * sampleRate);
        const auto voice = sawtooth (constantHz (220.0), sampleRate, length);

        const auto out = h.run (voice, constant (length, (float) (sampleRate / 220.0)), constant (length, row.ratio));

        const auto target = 220.0 * std::exp2 (row.expectedSemitones / 12.0);
        const auto estimate = estimatePitch (out.data() + length / 2, 8192, sampleRate, target / 1.3, target * 1.3);
        EXPECT_NEAR (centsBetween (estimate.hz, target), 0.0, 1.0) << "shift " << row.shift;
    }
}
} // namespace
