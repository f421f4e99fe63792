/*
 * Feeds a VantrelKey node synthetic pitch signals and checks which of the twelve pitch classes it
 * counts and reports. A signal holds one period per sample, measured in samples at 48 kHz, with -1
 * for unvoiced stretches. Most tests go through KeyDetector, which sets up the node and passes the
 * signal on in blocks; they then read the histogram, the detected set as a bit mask, or the change
 * messages. Node state carries over from one run to the next, and several tests build on that. The
 * later tests cover odd periods, allocation, the display and use from two threads.
 */
#include "pitch/VantrelKey.h"
#include "pitch/VantrelKeyDisplay.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"
#include "support/PitchMeasure.h"
#include "signals/Signals.h"
#include "support/TestNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <limits>
#include <thread>

namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;

// Used both to turn notes into periods and to prepare the node, so the two agree. The sample
// counts in the run-length table hold for this rate alone.
constexpr double sampleRate = 48000.0;

// Takes the value in the parameter's own units and normalises it, because setValueNotifyingHost
// expects 0 to 1.
void set (juce::RangedAudioParameter* parameter, float value)
{
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Gives the period in samples, so a higher note yields a smaller number: note 69 is 440 Hz, or
// 48000 / 440 = 109.09.
float periodOf (double note, double reference = 440.0)
{
    return (float) (sampleRate / noteToHz (note, reference));
}

Signal constant (int length, float value) { return Signal ((size_t) length, value); }

int samplesOf (double ms) { return (int) std::lround (ms / 1000.0 * sampleRate); }

/** A prepared key detector with the settings the product's modes use, fed whole period
    signals block by block. */
struct KeyDetector
{
    KeyDetector()
    {
        // These are starting values that a test may override after construction. The threshold
        // isn't set here, so tests that depend on it choose their own.
        set (node.getMovingAverageParameter(), 20.0f);
        set (node.getMinLengthParameter(), 60.0f);
        set (node.getToleranceParameter(), 30.0f);
        node.prepareToPlay (sampleRate, 256);
    }

    /** Returns channel 0 as it leaves the node. */
    Signal run (const Signal& periods)
    {
        Signal out (periods.size());
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (size_t start = 0; start < periods.size(); start += 256)
        {
            // The last block may be short: 1000 samples go in as 256, 256, 256 and 232.
            const auto n = (int) juce::jmin ((size_t) 256, periods.size() - start);
            // The final true keeps the storage already allocated, so a shorter block changes the
            // reported length without reallocating.
            buffer.setSize (2, n, false, false, true);
            buffer.copyFrom (0, 0, periods.data() + start, n);
            buffer.copyFrom (1, 0, periods.data() + start, n);
            node.processBlock (buffer, midi);
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, out.begin() + (std::ptrdiff_t) start);
        }

        return out;
    }

    std::array<int64_t, 12> counts() const
    {
        std::array<int64_t, 12> c {};
        for (int i = 0; i < 12; ++i)
            c[(size_t) i] = node.getHistogramCount (i);
        return c;
    }

    VantrelKey node;
};

uint16_t maskOf (std::initializer_list<int> pitchClasses)
{
    // Bit n stands for pitch class n, counted from C, so { 0, 9 } (C and A) gives 1 + 512 = 513.
    uint16_t mask = 0;
    for (auto n : pitchClasses)
        mask = (uint16_t) (mask | (1u << n));
    return mask;
}

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

//==============================================================================
TEST (VantrelKey, RecoversTheScaleOfASungMelody)
{
    // A melody in D major, sung with vibrato and 40 ms slides between the notes, so that
    // every slide passes through notes outside the scale; unvoiced gaps between phrases.
    KeyDetector k;
    set (k.node.getThresholdParameter(), 0.05f);

    const int melody[] { 62, 64, 66, 67, 69, 71, 73, 74, 73, 71, 69, 66, 62, 69, 67, 64, 61, 62,
                         74, 71, 67, 64, 66, 69, 62 };
    // Seven durations cycle against 25 notes, so a pitch that returns is usually held for a
    // different time.
    const double durationsMs[] { 250, 180, 320, 200, 400, 150, 220 };
    Signal periods;
    double phase = 0.0;

    for (size_t i = 0; i < std::size (melody); ++i)
    {
        const auto held = samplesOf (durationsMs[i % std::size (durationsMs)]);
        const auto slide = samplesOf (40.0);
        // The first note has no predecessor and "slides" from itself, which simply holds it 40 ms
        // longer.
        const double from = i == 0 ? melody[0] : melody[i - 1];

        for (int n = 0; n < slide + held; ++n)
        {
            // The slide is linear in semitones: from 62 to 64 it is at 63 halfway through. It
            // spends about 12 of its 40 ms within 30 cents of 63, far below the 60 ms minimum.
            const auto note = n < slide ? from + (melody[i] - from) * n / slide : (double) melody[i];
            // The phase runs on across notes, so the 5.5 Hz vibrato has no jump at a note change.
            // Its depth of 12 cents stays inside the 30 cent tolerance.
            phase += 2.0 * M_PI * 5.5 / sampleRate;
            periods.push_back (periodOf (note + 0.12 * std::sin (phase)));
        }

        if (i % 6 == 5)
            periods.insert (periods.end(), (size_t) samplesOf (150.0), -1.0f);
    }

    k.run (periods);

    EXPECT_EQ (k.node.getDetectedNotes(), maskOf ({ 2, 4, 6, 7, 9, 11, 1 }));
    // Stricter than the mask: notes touched by slides must not be counted at all, rather than
    // merely stay under the 5% threshold.
    for (int outside : { 0, 3, 5, 8, 10 })
        EXPECT_EQ (k.node.getHistogramCount (outside), 0) << "pitch class " << outside;
}

//==============================================================================
struct RunLengthCase
{
    const char* name;
    int heldSamples;
    // Count for one run: the sample that completes the minimum length is the first to count, so
    // 4000 held samples give 4000 - 2880 + 1 = 1121.
    int64_t expectedCount;
};

class KeyRunLength : public ::testing::TestWithParam<RunLengthCase> {};

TEST_P (KeyRunLength, CountsOnlySamplesFromTheMinimumLengthOn)
{
    // Min note length 60 ms at 48 kHz is 2880 samples; 440 Hz is a period of 109.09 samples.
    const auto& c = GetParam();
    KeyDetector k;
    auto periods = constant (c.heldSamples, (float) (sampleRate / 440.0));
    // The unvoiced gap must end the run, so the second one has to reach the minimum again. If the
    // two were joined, 2879 + 2879 samples would be counted as one long run instead of giving 0.
    periods.insert (periods.end(), 500, -1.0f);
    periods.insert (periods.end(), (size_t) c.heldSamples, (float) (sampleRate / 440.0));

    k.run (periods);

    EXPECT_EQ (k.node.getHistogramCount (9), 2 * c.expectedCount);
    EXPECT_EQ (k.node.getHistogramTotal(), 2 * c.expectedCount);
}

INSTANTIATE_TEST_SUITE_P (Table, KeyRunLength,
    ::testing::Values (RunLengthCase { "OneShort", 2879, 0 },
                       RunLengthCase { "Exactly", 2880, 1 },
                       RunLengthCase { "OneMore", 2881, 2 },
                       RunLengthCase { "Longer", 4000, 1121 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct ToleranceCase
{
    const char* name;
    double centsOff;
    float toleranceCents;
    bool counted;
};

class KeyTolerance : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P (KeyTolerance, CountsOnlyNotesWithinTheTolerance)
{
    const auto& c = GetParam();
    KeyDetector k;
    set (k.node.getToleranceParameter(), c.toleranceCents);

    // 200 ms is 9600 samples, well past the minimum length, so tolerance alone decides. An offset
    // of 40 cents becomes note 64.4.
    k.run (constant (samplesOf (200.0), periodOf (64.0 + c.centsOff / 100.0)));

    EXPECT_EQ (k.node.getHistogramTotal() > 0, c.counted);
    // Holds for rejected cases too, where both sides are 0; for accepted ones it shows that no
    // count went to a neighbouring pitch class.
    EXPECT_EQ (k.node.getHistogramCount (4), k.node.getHistogramTotal());
}

INSTANTIATE_TEST_SUITE_P (Table, KeyTolerance,
    ::testing::Values (ToleranceCase { "FortySharpOfThirty", 40.0, 30.0f, false },
                       ToleranceCase { "FortyFlatOfThirty", -40.0, 30.0f, false },
                       ToleranceCase { "JustOutside", 30.5, 30.0f, false },
                       ToleranceCase { "JustInside", -29.5, 30.0f, true },
                       ToleranceCase { "FortyWithinFifty", 40.0, 50.0f, true },
                       ToleranceCase { "OnPitchTightest", 0.5, 1.0f, true }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (VantrelKey, ThresholdIsExclusiveAndReadAtTheEndOfABlock)
{
    KeyDetector k;
    // With no minimum length and no smoothing, each voiced sample counts at once and the jump from
    // 60 to 69 passes through no notes between, which makes the total exactly 1000.
    set (k.node.getMinLengthParameter(), 0.0f);
    set (k.node.getMovingAverageParameter(), 0.0f);   // a window of one sample
    set (k.node.getThresholdParameter(), 0.25f);

    auto periods = constant (750, periodOf (60.0));
    periods.insert (periods.end(), 250, periodOf (69.0));
    k.run (periods);

    // 250 of 1000 is not more than a quarter.
    ASSERT_EQ (k.node.getHistogramTotal(), 1000);
    EXPECT_EQ (k.node.getDetectedNotes(), maskOf ({ 0 }));

    // One more sample makes 251 of 1001, about 0.2507, which is just over the threshold.
    k.run (constant (1, periodOf (69.0)));
    EXPECT_EQ (k.node.getDetectedNotes(), maskOf ({ 0, 9 }));

    // Changing the threshold leaves the published set alone until another block is processed.
    set (k.node.getThresholdParameter(), 0.9f);
    EXPECT_EQ (k.node.getDetectedNotes(), maskOf ({ 0, 9 }));
    // Even an unvoiced block re-evaluates the set. Class 0 holds 750 of 1001, about 0.75, which no
    // longer passes 0.9.
    k.run (constant (16, -1.0f));
    EXPECT_EQ (k.node.getDetectedNotes(), 0);
}

TEST (VantrelKey, ResetHistogramEmptiesTheSetWithOneMessageWhileResetKeepsWhatWasLearnt)
{
    KeyDetector k;
    ChangeCounter counter;
    k.node.addChangeListener (&counter);

    // A newly detected note and a reset are only marked (they may come on the audio
    // thread): nothing arrives until the message thread asks for it.
    k.run (constant (samplesOf (200.0), periodOf (67.0)));
    ASSERT_EQ (k.node.getDetectedNotes(), maskOf ({ 7 }));
    pumpMessagesFor (5);
    EXPECT_EQ (counter.count, 0) << "nothing posted";
    // Delivers the marked change synchronously, so the counter has moved by the next line without
    // any pumping.
    EXPECT_TRUE (k.node.sendPendingChangeMessage());
    EXPECT_EQ (counter.count, 1);

    counter.count = 0;
    k.node.reset();
    EXPECT_EQ (k.node.getDetectedNotes(), maskOf ({ 7 }));
    EXPECT_TRUE (k.node.sendPendingChangeMessage());
    EXPECT_FALSE (k.node.sendPendingChangeMessage()) << "once per mark";
    EXPECT_EQ (counter.count, 1);

    counter.count = 0;
    // Unlike the cases above, this message arrives through the message loop with no call to
    // sendPendingChangeMessage.
    k.node.resetHistogram();
    EXPECT_EQ (k.node.getDetectedNotes(), 0);
    EXPECT_EQ (k.node.getHistogramTotal(), 0);
    EXPECT_EQ (k.counts(), (std::array<int64_t, 12> {}));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return counter.count >= 1; }, 2000));
    // Keeps pumping after the first message so that a duplicate would show up in the count.
    pumpMessagesFor (30);
    EXPECT_EQ (counter.count, 1);

    // An unchanged set marks nothing.
    counter.count = 0;
    k.run (constant (256, -1.0f));
    EXPECT_FALSE (k.node.sendPendingChangeMessage());
    EXPECT_EQ (counter.count, 0);

    // The counter is declared after the detector and so destroyed first; the node must not keep a
    // pointer to it.
    k.node.removeChangeListener (&counter);
}

//==============================================================================
// Periods that must neither index the histogram out of bounds nor count, nor leave as
// something that is not a number.
struct OddPeriodCase
{
    const char* name;
    float period;
    // Finite periods, zero included, must leave unchanged, while infinity and NaN become the
    // unvoiced value -1.
    float expectedOut;
};

class KeyOddPeriods : public ::testing::TestWithParam<OddPeriodCase> {};

TEST_P (KeyOddPeriods, AreSkippedSafely)
{
    const auto& c = GetParam();

    for (bool prepared : { true, false })
    {
        VantrelKey node;
        // Without this, a count of zero could come from the run being too short rather than from
        // the period being rejected.
        set (node.getMinLengthParameter(), 0.0f);
        if (prepared)
            node.prepareToPlay (sampleRate, 256);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        buffer.clear();
        for (int i = 0; i < 256; ++i)
            buffer.setSample (0, i, c.period);

        node.processBlock (buffer, midi);

        EXPECT_EQ (node.getHistogramTotal(), 0) << (prepared ? "prepared" : "unprepared");
        EXPECT_EQ (node.getCurrentNote(), -1);
        EXPECT_EQ (buffer.getSample (0, 255), c.expectedOut);
    }
}


// Negative notes matter because % keeps the sign in C++: -1 % 12 is -1, an invalid index, while
// -12 % 12 is 0 and would pass for a real C.
INSTANTIATE_TEST_SUITE_P (Table, KeyOddPeriods,
    ::testing::Values (OddPeriodCase { "NoteMinusOne", periodOf (-1.0), periodOf (-1.0) },
                       OddPeriodCase { "NoteMinusFive", periodOf (-5.0), periodOf (-5.0) },
                       OddPeriodCase { "NoteMinusTwelve", periodOf (-12.0), periodOf (-12.0) },
                       OddPeriodCase { "OneHertzAndAHalf", (float) (sampleRate / 1.5), (float) (sampleRate / 1.5) },
                       OddPeriodCase { "HugePeriod", 1.0e30f, 1.0e30f },
                       OddPeriodCase { "LargestFloat", std::numeric_limits<float>::max(), std::numeric_limits<float>::max() },
                       OddPeriodCase { "Infinite", std::numeric_limits<float>::infinity(), -1.0f },
                       OddPeriodCase { "NaN", std::numeric_limits<float>::quiet_NaN(), -1.0f },
                       OddPeriodCase { "Zero", 0.0f, 0.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (VantrelKey, ProcessingNeverAllocates)
{
    KeyDetector k;
    auto periods = constant (4096, periodOf (62.0));
    std::fill (periods.begin() + 1000, periods.begin() + 1200, -1.0f);
    // 45 cents sharp of 62 is beyond the 30 cent tolerance, so the signal covers an in-tune note,
    // a gap and an out-of-tune note.
    std::fill (periods.begin() + 2000, periods.end(), periodOf (62.45));

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Created after the detector, signal and buffer so that their own allocations aren't counted.
    // KeyDetector::run is avoided here because it allocates its output.
    const ScopedAllocationCounter allocations;

    for (size_t start = 0; start < periods.size(); start += 256)
    {
        buffer.copyFrom (0, 0, periods.data() + start, 256);
        k.node.processBlock (buffer, midi);
    }

    EXPECT_EQ (allocations.getCount(), 0u);
}

TEST (VantrelKey, DisplayShowsOneOctaveAndItsButtonClearsTheHistogram)
{
    KeyDetector k;
    k.run (constant (samplesOf (200.0), periodOf (61.0)));
    // Guards the last check, which would pass trivially if the histogram were empty to begin with.
    ASSERT_GT (k.node.getHistogramTotal(), 0);

    auto component = k.node.createDisplayComponent();
    auto* display = dynamic_cast<VantrelKeyDisplay*> (component.get());
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (display->getBounds(), juce::Rectangle<int> (0, 0, 200, 100));

    // Sharps above the naturals, each key a seventh of the width; C# straddles C and D.
    const auto c = display->getKeyBounds (0), cSharp = display->getKeyBounds (1), d = display->getKeyBounds (2);
    EXPECT_FLOAT_EQ (c.getWidth(), 200.0f / 7.0f);
    EXPECT_LT (cSharp.getBottom(), c.getCentreY());
    EXPECT_FLOAT_EQ (cSharp.getCentreX(), c.getRight());
    EXPECT_FLOAT_EQ (d.getX(), c.getRight());
    EXPECT_FALSE (display->getResetButton().getBounds().toFloat().intersects (d));

    const auto image = display->createComponentSnapshot (display->getLocalBounds());
    EXPECT_TRUE (image.isValid());

    // triggerClick acts asynchronously, so messages must be pumped before the histogram can be
    // seen to empty.
    display->getResetButton().triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return k.node.getHistogramTotal() == 0; }, 2000));
}
TEST (VantrelKey, ResetsAndParameterChangesFromTheMessageThreadExcludeBlocks)
{
    // Declared before the detector so that it outlives the node that refers to it.
    TestParent parent;
    KeyDetector k;
    k.node.setParent (&parent, false);
    // 1 ms is 48 samples, so each 512-sample half of the signal is long enough to count.
    set (k.node.getMinLengthParameter(), 1.0f);
    set (k.node.getThresholdParameter(), 0.01f);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        auto periods = constant (1024, periodOf (64.0));
        std::fill (periods.begin() + 512, periods.end(), periodOf (67.0));

        while (! stop)
        {
            // Held for a whole run of four 256-sample blocks and released between runs, which lets
            // the other thread in.
            const juce::ScopedLock sl (parent.stateLock);   // as the processor holds it for the block
            k.run (periods);
            ++blocks;
        }
    });

    // Continues until both conditions are met: at least 300 changes here and 200 runs there. The
    // counter rises once per 1024-sample run, not per 256-sample block.
    for (int i = 0; i < 300 || blocks < 200; ++i)
    {
        // Readers take no lock: the set is only ever one of the sets the node computed.
        const auto notes = k.node.getDetectedNotes();
        // The empty set, either note or both are all acceptable, since resets and blocks
        // interleave unpredictably; a bit outside 4 and 7 is not.
        EXPECT_EQ (notes & ~maskOf ({ 4, 7 }), 0);

        set (k.node.getMovingAverageParameter(), (float) (i % 40));
        set (k.node.getToleranceParameter(), 10.0f + (float) (i % 30));
        if (i % 10 == 0)
            k.node.resetHistogram();
    }

    stop = true;
    // Joining first means no block is running, so the three counts read below belong to the same
    // state.
    audio.join();
    EXPECT_LE (k.node.getHistogramCount (4) + k.node.getHistogramCount (7), k.node.getHistogramTotal());
}
} // namespace
