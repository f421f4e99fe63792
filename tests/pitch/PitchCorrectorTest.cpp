/*
 * Drives a pitch corrector with synthetic period signals and checks the ratio it writes to channel
 * 1. A helper struct prepares one node, cuts a whole signal into blocks and gathers the outputs,
 * so the node's state carries over from one run to the next unless a test prepares or resets it.
 * On top of it sit tests of note choice, of inputs that need a ratio of exactly 1, of glide
 * timing, strength, change messages, allocation and concurrent parameter writes. Expected ratios
 * come from the frequency formulas in the helpers.
 */
#include "pitch/PitchCorrector.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"
#include "support/PitchMeasure.h"
#include "signals/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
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

// Takes the value in the parameter's own units, such as milliseconds, and maps it to the 0 to 1
// range that setValueNotifyingHost expects.
void set (juce::RangedAudioParameter* parameter, float value)
{
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The period channel's value for a fractional note number. */
float periodOf (double note, double reference = 440.0)
{
    // Periods are counted in samples at the test rate: 440 Hz gives 48000 / 440, about 109.09
    // samples.
    return (float) (sampleRate / noteToHz (note, reference));
}

/** The pitch that a ratio makes of a period, in fractional notes. */
double correctedNote (float period, float ratio, double reference = 440.0)
{
    // Rate over period is the sung frequency, and a ratio above 1 raises it. The distance to the
    // reference in cents, divided by 100, counts semitones from note 69, the note tuned to the
    // reference.
    return 69.0 + centsBetween (sampleRate / period * ratio, reference) / 100.0;
}

/** Exactly the ratio that moves a period onto a note. */
double exactRatio (float period, int note, double reference = 440.0)
{
    // Target frequency over sung frequency. Moving 69.4 down to 69 needs 2^(-0.4 / 12), about
    // 0.9772.
    return noteToHz (note, reference) / (sampleRate / period);
}

Signal constant (int length, float value) { return Signal ((size_t) length, value); }

/** A prepared corrector fed whole period signals block by block. */
struct Corrector
{
    // The speed is set before the node is prepared. The default of 0 ms removes the glide, so
    // tests that don't study timing can read the target ratio directly.
    explicit Corrector (float speedMs = 0.0f, int blockSize = 256) : block (blockSize)
    {
        set (node.getSpeedParameter(), speedMs);
        node.prepareToPlay (sampleRate, block);
    }

    /** The ratio channel; periodsOut receives channel 0. */
    Signal run (const Signal& periods, Signal* periodsOut = nullptr)
    {
        // The node is neither prepared nor reset here, so a second call continues the performance
        // where the last one stopped. Each call does begin with a new block, which keeps block
        // boundaries equal between two correctors given the same signal.
        Signal ratios (periods.size());
        if (periodsOut != nullptr)
            periodsOut->resize (periods.size());

        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;

        for (size_t start = 0; start < periods.size(); start += (size_t) block)
        {
            // The last block may be shorter: 600 periods in blocks of 256 are processed as 256,
            // 256 and 88.
            const auto n = (int) juce::jmin ((size_t) block, periods.size() - start);
            buffer.setSize (2, n, false, false, true);

            for (int i = 0; i < n; ++i)
            {
                buffer.setSample (0, i, periods[start + (size_t) i]);
                buffer.setSample (1, i, 12345.0f); // must be overwritten
            }

            node.processBlock (buffer, midi);

            for (int i = 0; i < n; ++i)
            {
                ratios[start + (size_t) i] = buffer.getSample (1, i);
                if (periodsOut != nullptr)
                    (*periodsOut)[start + (size_t) i] = buffer.getSample (0, i);
            }
        }

        return ratios;
    }

    void enableOnly (std::initializer_list<int> pitchClasses)
    {
        // All twelve switches are written, so a class that isn't listed is turned off, and an
        // empty list turns everything off.
        for (int n = 0; n < 12; ++n)
            *node.getNoteEnableParameter (n) = std::find (pitchClasses.begin(), pitchClasses.end(), n) != pitchClasses.end();
    }

    PitchCorrector node;
    int block;
};

//==============================================================================
// Which note a fractional note is corrected to, right at the boundaries.
struct NoteChoiceCase
{
    const char* name;
    // Bit n stands for pitch class n, counted from C. C, E and G are bits 0, 4 and 7, which makes
    // 0x0091.
    uint16_t enabledClasses;
    double fractionalNote;
    int expected;
    bool noNoteFlag = false;   // what the node believes about "every switch off"
};

constexpr uint16_t allNotes = 0x0fff;
// The class must lie in 0 to 11, since shifting by a negative count is undefined. The
// negative-note row depends on this: -5 has to reach the callback as class 7.
constexpr uint16_t classBit (int pitchClass) { return (uint16_t) (1u << pitchClass); }

class NoteChoice : public ::testing::TestWithParam<NoteChoiceCase> {};

TEST_P (NoteChoice, PicksTheExpectedNote)
{
    const auto& c = GetParam();
    // The choice is a static function that asks for each switch through a callback, so the table
    // can cover it without a node or any audio. The flag is passed separately because it may
    // disagree with the switches for a moment.
    const auto chosen = PitchCorrector::chooseNote (c.fractionalNote, c.noNoteFlag,
                                                    [&] (int pitchClass) { return (c.enabledClasses & classBit (pitchClass)) != 0; });
    EXPECT_EQ (chosen, c.expected);
}

// Distances decide, and ties go down. With only A enabled, 75.6 lies 6.6 above 69 and 5.4 below
// 81, so 81 wins, while 75.0 is 6 from both and takes 69. With C and G, -3.2 is 1.8 from -5 and
// 3.2 from 0, so -5 wins.
INSTANTIATE_TEST_SUITE_P (Table, NoteChoice,
    ::testing::Values (
        NoteChoiceCase { "HalfGoesToEvenBelow", allNotes, 60.5, 60 },
        NoteChoiceCase { "HalfGoesToEvenAbove", allNotes, 61.5, 62 },
        NoteChoiceCase { "JustUnderHalf", allNotes, 60.4999999, 60 },
        NoteChoiceCase { "JustOverHalf", allNotes, 60.5000001, 61 },
        NoteChoiceCase { "OwnClassEnabled", classBit (0) | classBit (4) | classBit (7), 64.45, 64 },
        NoteChoiceCase { "TieBetweenCandidatesTakesTheLower", classBit (0) | classBit (4), 62.0, 60 },
        NoteChoiceCase { "JustPastTheTieTakesTheUpper", classBit (0) | classBit (4), 62.01, 64 },
        // Both round to D (off); the distance is measured from the fractional note.
        NoteChoiceCase { "NearerMeasuredFromFractionalNoteBelow", classBit (0) | classBit (4), 61.6, 60 },
        NoteChoiceCase { "NearerMeasuredFromFractionalNoteAbove", classBit (0) | classBit (4), 62.4, 64 },
        NoteChoiceCase { "SingleClassAFromE", classBit (9), 75.6, 81 },
        NoteChoiceCase { "SingleClassTritoneTie", classBit (9), 75.0, 69 },
        NoteChoiceCase { "NegativeNoteUsesNonNegativeClasses", classBit (0) | classBit (7), -3.2, -5 },
        NoteChoiceCase { "AllOffGivesTheNearest", 0, 61.4, 61, true },
        NoteChoiceCase { "AllOffBeforeTheFlagCatchesUp", 0, 61.4, 61, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PitchCorrector, NoteSwitchesAndReferencePitchDriveTheCorrection)
{
    Corrector c;
    const auto length = 512;

    // The ratio is compared with the note that the node itself reports, and the caller then checks
    // that note. Together they prove that the reported note and the applied correction agree. The
    // last ratio is used, after both blocks have run.
    auto correctedTo = [&] (double note, double reference = 440.0)
    {
        const auto period = periodOf (note, reference);
        const auto ratios = c.run (constant (length, period));
        EXPECT_NEAR (ratios.back(), exactRatio (period, c.node.getCurrentNote(), reference), 1.0e-6);
        return c.node.getCurrentNote();
    };

    EXPECT_EQ (correctedTo (61.7), 62);

    c.enableOnly ({ 0, 4 });
    // 61.7 is 1.7 above C and 2.3 below E, so it goes down; 62.3 reverses the distances and goes
    // up.
    EXPECT_EQ (correctedTo (61.7), 60);
    EXPECT_EQ (correctedTo (62.3), 64);

    // All off: the nearest semitone; the first switch on brings snapping back.
    c.enableOnly ({});
    EXPECT_EQ (correctedTo (61.7), 62);
    *c.node.getNoteEnableParameter (4) = true;
    EXPECT_EQ (correctedTo (61.7), 64);

    // Switches flipped without telling the node (as another thread may be half-way through
    // doing): still the nearest semitone, never a note far away.
    for (int n = 0; n < 12; ++n)
        static_cast<juce::AudioProcessorParameter*> (c.node.getNoteEnableParameter (n))->setValue (0.0f);
    EXPECT_EQ (correctedTo (61.7), 62);

    c.enableOnly ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 });
    c.node.setReferencePitch (432.0);
    // The note alone would not tell the references apart: 69.3 at 432 Hz is about 439.55 Hz, which
    // is also nearest to 69 at 440 Hz. The ratio check inside the lambda does, as it expects a
    // move to 432 Hz.
    EXPECT_EQ (correctedTo (69.3, 432.0), 69);
}

//==============================================================================
// Inputs whose ratio must be exactly 1.
struct UnityCase
{
    const char* name;
    float period;
    float strength;
    double reference;
    float expectedPeriodOut;   // what channel 0 passes on
};

class UnityRatio : public ::testing::TestWithParam<UnityCase> {};

TEST_P (UnityRatio, IsExactlyOneAndNothingNonFiniteLeaves)
{
    const auto& c = GetParam();
    Corrector corrector;
    set (corrector.node.getStrengthParameter(), c.strength);
    corrector.node.setReferencePitch (c.reference);

    // A voiced, detuned lead-in first, so a stale ratio would show.
    auto periods = constant (600, periodOf (69.4));
    // Sample 300 lies inside the second block of 256, so the change comes in mid-block and the
    // ratio has to return to 1 on that very sample.
    std::fill (periods.begin() + 300, periods.end(), c.period);
    Signal periodsOut;
    const auto ratios = corrector.run (periods, &periodsOut);

    for (size_t i = 300; i < periods.size(); ++i)
    {
        ASSERT_EQ (ratios[i], 1.0f) << "sample " << i;
        ASSERT_EQ (periodsOut[i], c.expectedPeriodOut) << "sample " << i;
    }

    // With strength 0 or an unusable reference the reported note is left unchecked. In the
    // remaining rows the input has no usable period, so the note must have gone back to -1.
    if (c.strength > 0.0f && c.reference == 440.0)
    {
        EXPECT_EQ (corrector.node.getCurrentNote(), -1);
    }
}

// Two kinds of bad period differ on channel 0: NaN and infinity come out as -1, but 0 passes
// through as 0. An unusable reference changes only the ratio and leaves the voiced period alone.
INSTANTIATE_TEST_SUITE_P (Table, UnityRatio,
    ::testing::Values (
        UnityCase { "StrengthZeroVoiced", periodOf (69.4), 0.0f, 440.0, periodOf (69.4) },
        UnityCase { "StrengthZeroUnvoiced", -1.0f, 0.0f, 440.0, -1.0f },
        UnityCase { "UnvoicedMinusOne", -1.0f, 1.0f, 440.0, -1.0f },
        UnityCase { "PeriodZero", 0.0f, 1.0f, 440.0, 0.0f },
        UnityCase { "PeriodNaN", nan, 1.0f, 440.0, -1.0f },
        UnityCase { "PeriodInfinite", inf, 1.0f, 440.0, -1.0f },
        UnityCase { "ReferenceNotAFrequency", periodOf (69.4), 1.0f, 0.0, periodOf (69.4) }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PitchCorrector, UnvoicedStretchRestartsTheGlideFromRatioOneAtTheSpeedSetting)
{
    // Humanising on, so a glide that kept its relaxed half-life would differ.
    auto configure = [] (Corrector& c)
    {
        set (c.node.getHumanizeAmountParameter(), 1.0f);
        set (c.node.getHumanizePositiveDeltaParameter(), 250.0f);
        set (c.node.getHumanizeRateParameter(), 50.0f);
        // Preparing again after the parameters are set makes both correctors start their glide
        // under the same humanise settings.
        c.node.prepareToPlay (sampleRate, c.block);
    };

    Corrector fresh (30.0f), resumed (30.0f);
    configure (fresh);
    configure (resumed);

    const auto voiced = constant (4800, periodOf (69.4));
    const auto expected = fresh.run (voiced);

    // 200 ms at 68.8 aims at the same note, 69, as the later signal. Without the unvoiced gap the
    // resumed corrector would simply hold that note, with its ratio and half-life already moved
    // on.
    resumed.run (constant (9600, periodOf (68.8)));
    resumed.run (constant (100, -1.0f));
    const auto actual = resumed.run (voiced);

    // Exact equality of whole signals: any state that survived the 100 unvoiced samples would show
    // up as a different bit somewhere.
    EXPECT_EQ (actual, expected);
}

//==============================================================================
class HalfCorrectionTime : public ::testing::TestWithParam<float> {};

TEST_P (HalfCorrectionTime, EqualsTheTransitionSetting)
{
    const auto speedMs = GetParam();
    Corrector c (speedMs);
    const auto period = periodOf (69.4);
    const auto target = exactRatio (period, 69);
    // Three half-lives of input leave ample room to find the halfway point: 2 ms gives 288
    // samples, 400 ms gives 57600.
    const auto ratios = c.run (constant ((int) (speedMs / 1000.0 * sampleRate * 3), period));

    // Samples until half of the ratio's distance to the target is covered.
    const auto half = std::find_if (ratios.begin(), ratios.end(),
                                    [&] (float r) { return std::abs (r - target) <= 0.5 * std::abs (1.0 - target); });
    ASSERT_NE (half, ratios.end());
    // Adding one turns the index into a count of processed samples. At 2 ms the expected count is
    // 96, so the 2 % tolerance allows just under two samples.
    const auto measuredMs = (double) (half - ratios.begin() + 1) / sampleRate * 1000.0;

    EXPECT_NEAR (measuredMs / speedMs, 1.0, 0.02);
}

INSTANTIATE_TEST_SUITE_P (Speeds, HalfCorrectionTime, ::testing::Values (2.0f, 20.0f, 100.0f, 400.0f),
                          [] (const auto& info) { return std::to_string ((int) info.param) + "ms"; });

TEST (PitchCorrector, HalfLifeAtOrBelowOneMicrosecondSnapsAtOnce)
{
    Corrector c (0.0f);
    const auto period = periodOf (70.45);
    const auto ratios = c.run (constant (4, period));
    // Checked on the very first sample, so even a glide of one sample's length would fail.
    EXPECT_FLOAT_EQ (ratios[0], (float) exactRatio (period, 70));
}

//==============================================================================
struct StrengthCase
{
    const char* name;
    float strength;
    double detuneCents;
};

class Strength : public ::testing::TestWithParam<StrengthCase> {};

TEST_P (Strength, LeavesOneMinusStrengthOfTheDetune)
{
    const auto& c = GetParam();
    Corrector corrector;
    set (corrector.node.getStrengthParameter(), c.strength);
    // The detune has to stay within 50 cents, or a note other than 57 would be the nearest and the
    // remaining distance would be measured from the wrong target.
    const auto period = periodOf (57.0 + c.detuneCents / 100.0);

    const auto ratios = corrector.run (constant (1024, period));

    const auto remaining = (correctedNote (period, ratios.back()) - 57.0) * 100.0;
    // At strength 0.75 a detune of -45 cents must leave 0.25 * -45 = -11.25 cents.
    EXPECT_NEAR (remaining, (1.0 - c.strength) * c.detuneCents, 0.01);
}

INSTANTIATE_TEST_SUITE_P (Table, Strength,
    ::testing::Values (StrengthCase { "Full", 1.0f, 40.0 },
                       StrengthCase { "ThreeQuartersFlat", 0.75f, -45.0 },
                       StrengthCase { "Half", 0.5f, 30.0 },
                       StrengthCase { "Fifth", 0.2f, -35.0 },
                       StrengthCase { "None", 0.0f, 40.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// A held note's half-life starts at the speed setting and relaxes towards speed + amount *
// delta with the humanise rate as its own half-life. The test reads the half-life back from
// how fast the ratio's distance to its target shrinks, window by window, and compares it
// with that curve.
struct HumaniseCase
{
    const char* name;
    float amount;
    // Speed plus amount times delta, never below zero: 100 + 250 = 350, 100 + 125 = 225, and 100 -
    // 250 = -150 becomes 0.
    double relaxedMs;
    double lastWindowMs;   // later the remaining distance is below float resolution
};

class Humanise : public ::testing::TestWithParam<HumaniseCase> {};

TEST_P (Humanise, HalfLifeFollowsItsRelaxationCurve)
{
    const auto& c = GetParam();
    constexpr double speedMs = 100.0, rateMs = 400.0;
    Corrector corrector ((float) speedMs);
    set (corrector.node.getHumanizeAmountParameter(), c.amount);
    set (corrector.node.getHumanizePositiveDeltaParameter(), 250.0f);
    set (corrector.node.getHumanizeNegativeDeltaParameter(), 250.0f);
    set (corrector.node.getHumanizeRateParameter(), (float) rateMs);
    corrector.node.prepareToPlay (sampleRate, corrector.block);

    // Only A is on and E is sung: five semitones of distance to cover.
    corrector.enableOnly ({ 9 });
    const auto period = periodOf (64.0);
    const auto target = exactRatio (period, 69);
    const auto ratios = corrector.run (constant ((int) (1.0 * sampleRate), period));
    ASSERT_EQ (corrector.node.getCurrentNote(), 69);

    // Starts at the speed setting and covers half of the remaining way every 400 ms. With a
    // relaxed value of 350 ms it reads 100 ms at the start and 225 ms after 400 ms.
    const auto relaxationCurve = [&] (double ms) { return c.relaxedMs + (speedMs - c.relaxedMs) * std::exp2 (-ms / rateMs); };
    const auto distanceAfter = [&] (int n) { return std::abs ((double) ratios[(size_t) n] - target); };
    const auto window = (int) (0.010 * sampleRate);

    for (double startMs = 0.0; startMs <= c.lastWindowMs; startMs += 100.0)
    {
        const auto first = (int) (startMs / 1000.0 * sampleRate), last = first + window;
        double expectedNats = 0.0;

        // Each sample shrinks the distance by ln 2 divided by the half-life in samples, and the
        // half-life itself moves, so the shrinkage is summed sample by sample. The sum starts at
        // first + 1 because that is the first step taken after the distance at first. At 100 ms,
        // 480 samples make about 0.069.
        for (int n = first + 1; n <= last; ++n)
            expectedNats += std::log (2.0) / (relaxationCurve (n / sampleRate * 1000.0) / 1000.0 * sampleRate);

        // The logarithm of the quotient of two distances is the total decay between them, so the
        // size of the initial distance cancels out.
        const auto measuredNats = std::log (distanceAfter (first) / distanceAfter (last));
        EXPECT_NEAR (measuredNats / expectedNats, 1.0, 0.02) << "window at " << startMs << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P (Table, Humanise,
    ::testing::Values (HumaniseCase { "PositiveLengthens", 1.0f, 350.0, 900.0 },
                       HumaniseCase { "HalfwayPositive", 0.5f, 225.0, 900.0 },
                       HumaniseCase { "NegativeShortensToZero", -1.0f, 0.0, 600.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Processing only marks a change; the listeners hear of it, once however many blocks
// marked it, when the message thread asks for it.
TEST (PitchCorrector, ABlockWhoseNoteChangedMarksOneChangeMessageAndPostsNothing)
{
    Corrector c (20.0f);
    ChangeCounter counter;
    c.node.addChangeListener (&counter);
    c.node.sendPendingChangeMessage();   // the preparation's reset

    struct Step { const char* what; Signal periods; int expectedNote; int expectedMessages; };

    auto twoChanges = constant (256, periodOf (60.0));
    std::fill (twoChanges.begin() + 80, twoChanges.end(), periodOf (62.0));
    std::fill (twoChanges.begin() + 160, twoChanges.end(), periodOf (64.0));

    // The steps run in order on one node, and each expectation depends on the note left by the
    // step before. 60.2 and 59.8 both round to 60, which is why the second step expects no
    // message.
    const Step steps[] {
        { "first voiced block", constant (256, periodOf (60.2)), 60, 1 },
        { "same note held", constant (256, periodOf (59.8)), 60, 0 },
        { "two changes in one block", twoChanges, 64, 1 },
        { "two blocks with changes", concatenate ({ constant (256, periodOf (66.0)), constant (256, periodOf (67.0)) }), 67, 1 },
        { "voiced to unvoiced", constant (256, -1.0f), -1, 1 },
        { "still unvoiced", constant (256, -1.0f), -1, 0 },
    };

    for (const auto& step : steps)
    {
        counter.count = 0;
        c.run (step.periods);
        EXPECT_EQ (c.node.getCurrentNote(), step.expectedNote) << step.what;

        // Running the message loop first gives any asynchronously posted message the chance to
        // arrive, so a zero count really means nothing was posted.
        pumpMessagesFor (5);
        EXPECT_EQ (counter.count, 0) << step.what << ": nothing posted";

        EXPECT_EQ (c.node.sendPendingChangeMessage(), step.expectedMessages > 0) << step.what;
        EXPECT_EQ (counter.count, step.expectedMessages) << step.what;
    }

    counter.count = 0;
    // The last step left the note at -1 already, so this shows that a reset marks a change even
    // when the note stays the same.
    c.node.reset();
    EXPECT_TRUE (c.node.sendPendingChangeMessage()) << "a reset is a change";
    EXPECT_EQ (counter.count, 1);

    // The counter is destroyed before the corrector, so it has to leave the listener list while it
    // still exists.
    c.node.removeChangeListener (&counter);
}

TEST (PitchCorrector, ProcessingNeverAllocates)
{
    Corrector c (20.0f);
    c.enableOnly ({ 0, 2, 4, 5, 7, 9, 11 });
    const auto periods = [] 
    {
        auto p = constant (4096, periodOf (61.3));
        std::fill (p.begin() + 1000, p.begin() + 1100, -1.0f);
        std::fill (p.begin() + 2000, p.end(), periodOf (66.6));
        return p;
    }();

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Counting starts after the periods, buffer and node exist. The loop calls the node directly,
    // since the helper's run creates a vector and a buffer of its own and would be counted.
    const ScopedAllocationCounter allocations;

    // 4096 periods are exactly 16 blocks of 256, so each copy stays inside the signal.
    for (size_t start = 0; start < periods.size(); start += 256)
    {
        buffer.copyFrom (0, 0, periods.data() + start, 256);
        c.node.processBlock (buffer, midi);
    }

    EXPECT_EQ (allocations.getCount(), 0u);
}
TEST (PitchCorrector, ParameterChangesFromAnotherThreadNeverThrowTheRatioFar)
{
    // The node takes no lock: switches, times and the reference pitch change while blocks
    // run. Whatever mix of old and new values a sample sees, the ratio stays finite and
    // within half an octave, as the nearest enabled note is never further away.
    Corrector c (5.0f);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // These start values lie beyond any expected ratio, so the first sample replaces both. Only
    // the audio thread writes them, and they are read after it has been joined.
    std::atomic<float> lowest { 10.0f }, highest { 0.0f };

    std::thread audio ([&]
    {
        const auto periods = constant (256, periodOf (61.3));

        while (! stop)
        {
            for (auto r : c.run (periods))
            {
                if (! (r >= lowest)) lowest = r;
                if (! (r <= highest)) highest = r;
            }

            ++blocks;
        }
    });

    // Runs until both 2000 rounds of changes and 500 processed blocks are reached, so a slow audio
    // thread still overlaps with many changes.
    for (int i = 0; i < 2000 || blocks < 500; ++i)
    {
        // 7 and 12 share no factor, so twelve rounds visit all twelve classes. Each round enables
        // that class and the one five semitones above, except every fifth round, which turns all
        // switches off.
        const auto enabled = (i * 7) % 12;
        for (int n = 0; n < 12; ++n)
            *c.node.getNoteEnableParameter (n) = (i % 5 != 0) && (n == enabled || n == (enabled + 5) % 12);

        set (c.node.getSpeedParameter(), (float) (i % 50));
        set (c.node.getHumanizeAmountParameter(), (i % 3) - 1.0f);
        set (c.node.getHumanizeRateParameter(), (float) (i % 700));
        c.node.setReferencePitch (430.0 + i % 21);
    }

    stop = true;
    audio.join();
    // The nearest enabled note is at most six semitones away; the limit of seven leaves a semitone
    // of room. As ratios the limits are about 0.667 and 1.498.
    EXPECT_GE (lowest.load(), std::exp2 (-7.0 / 12.0));
    EXPECT_LE (highest.load(), std::exp2 (7.0 / 12.0));
}
} // namespace
