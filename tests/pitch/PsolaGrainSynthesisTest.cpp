/*
 * Feeds noise and hand-made period values into PsolaGrainSynthesis and checks the marks, grains,
 * window and dry copy it exposes. A rig repeats one cycle for each block: place marks and start
 * grains, write the history, overlap-add into the same buffers, then let the test look at the
 * result. Marks are stored relative to the end of the latest block, so a test adds the number of
 * samples processed to get absolute positions. The dry copy tests skip the grains: they write
 * numbered samples to the history and compare the delayed copy bit for bit.
 */
#include "pitch/PsolaGrainSynthesis.h"
#include "signals/Signals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>

namespace
{
using Settings = PsolaGrainSynthesis::Settings;

/** Feeds period values and noise through the synthesis the way the shifter does, block by
    block, and remembers what the caller wants to look at after each block. */
struct SynthesisRig
{
    // The formant ratio is constant over a whole run, held as maxChunkLength copies. A block must
    // not be longer than that, because overlapAdd receives this array together with the block
    // length.
    explicit SynthesisRig (Settings s, double formant = 1.0)
        : settings (s), formantRatio (PsolaGrainSynthesis::maxChunkLength, formant)
    {
        synthesis->resetMarks();
        synthesis->resetRecentIncrements (4410);
    }

    template <typename AfterBlock>
    void run (const std::vector<float>& period, int blockSize, AfterBlock&& afterBlock)
    {
        const auto input = lumeno::signals::noise (44100.0, (int) period.size(), 0.1f);
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);

        // A remainder shorter than a block is dropped: 3000 values in blocks of 64 give 46 blocks,
        // and the last 56 values go unused.
        for (int start = 0; start + blockSize <= (int) period.size(); start += blockSize)
        {
            std::copy (input.begin() + start, input.begin() + start + blockSize, left.begin());
            std::copy (input.begin() + start, input.begin() + start + blockSize, right.begin());

            // The order matters: the history has to take the input before overlapAdd, which is
            // handed the same two buffers, puts its output there.
            synthesis->placeMarksAndStartGrains (period.data() + start, blockSize, settings, formantRatio[0]);
            synthesis->writeHistory (left.data(), right.data(), blockSize, settings.latency);
            synthesis->overlapAdd (left.data(), right.data(), blockSize, formantRatio.data());
            afterBlock (start + blockSize);
        }
    }

    Settings settings;
    std::vector<double> formantRatio;
    std::unique_ptr<PsolaGrainSynthesis> synthesis = std::make_unique<PsolaGrainSynthesis>();
};

Settings accurate (double pitchRatio, int latency = 880)
{
    Settings s;
    s.pitchRatio = pitchRatio;
    s.latency = latency;
    s.accurate = true;
    return s;
}

//==============================================================================
struct OverlapCase { const char* name; double pitchRatio, formantRatio; double markSpacing, meanActiveGrains; };

void PrintTo (const OverlapCase& c, std::ostream* os) { *os << c.name; }

class GrainOverlap : public ::testing::TestWithParam<OverlapCase> {};

// With a steady period of 100 samples: synthesis marks every 100 / pitch ratio samples,
// grains spanning 200 input samples read in 200 / formant ratio output samples, so
// 2 x pitch ratio / formant ratio of them sound at once.
TEST_P (GrainOverlap, MarksAndGrainsFollowThePitchAndFormantRatios)
{
    const auto& c = GetParam();
    SynthesisRig rig (accurate (c.pitchRatio), c.formantRatio);

    double activeSum = 0.0;
    int activeCount = 0;
    std::vector<double> spans;

    // Blocks of one sample let the callback see the grain count at each output sample, so the
    // average is a true time average. The first 4999 samples are left out, while the overlap is
    // still building up.
    rig.run (std::vector<float> (20000, 100.0f), 1, [&] (int processed)
    {
        if (processed < 5000)
            return;

        activeSum += rig.synthesis->getNumActiveGrains();
        ++activeCount;

        for (auto& g : rig.synthesis->getGrains())
            if (g.active)
                spans.push_back (g.endMark - g.startMark);
    });

    EXPECT_NEAR (activeSum / activeCount, c.meanActiveGrains, 0.02);

    // Two periods of 100 samples, whatever the ratios: a formant shift changes how fast a grain is
    // read, not how much input it covers. An empty list would pass here, but the mean above is at
    // least 1 in each case.
    for (auto span : spans)
        ASSERT_NEAR (span, 200.0, 1.0e-6);

    const auto& marks = rig.synthesis->getSynthesisMarks();
    ASSERT_GE (marks.size(), 3);

    for (int i = 1; i < marks.size(); ++i)
        EXPECT_NEAR (marks[i] - marks[i - 1], c.markSpacing, 1.0e-6);
}

// For example, an octave up starts a 200-sample grain every 50 samples, so 200 / 50 = 4 overlap.
// With formants at half speed a grain lasts 200 / 0.5 = 400 samples and starts every 100, again
// giving 4.
INSTANTIATE_TEST_SUITE_P (
    Ratios, GrainOverlap,
    ::testing::Values (OverlapCase { "Unshifted", 1.0, 1.0, 100.0, 2.0 },
                       OverlapCase { "OctaveUpFourGrains", 2.0, 1.0, 50.0, 4.0 },
                       OverlapCase { "OctaveDownOneGrain", 0.5, 1.0, 200.0, 1.0 },
                       OverlapCase { "FormantsUpReadTwiceAsFast", 1.0, 2.0, 100.0, 1.0 },
                       OverlapCase { "FormantsDownReadHalfAsFast", 1.0, 0.5, 100.0, 4.0 },
                       OverlapCase { "BothUp", 2.0, 2.0, 50.0, 2.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (PsolaGrainSynthesis, ResetPhasePutsMarksOnTheFirstVoicedSample)
{
    auto settings = accurate (1.5, 600);
    settings.resetPhase = true;
    SynthesisRig rig (settings);

    std::vector<float> period (3000, -1.0f);
    std::fill (period.begin() + 1234, period.end(), 120.0f);

    // The flags are sticky because a mark is stored for a limited time. Sample 1234 falls in the
    // block that ends at 1280, so its analysis mark is stored as -46, and the synthesis mark 600
    // samples later as 554.
    bool sawAnalysis = false, sawSynthesis = false;

    rig.run (period, 64, [&] (int processed)
    {
        // Stored marks count from the end of the block just processed.
        for (auto m : rig.synthesis->getAnalysisMarks())
            sawAnalysis |= std::abs (processed + m - 1234.0) < 1.0e-9;

        for (auto m : rig.synthesis->getSynthesisMarks())
            sawSynthesis |= std::abs (processed + m - (1234.0 + 600.0)) < 1.0e-9;
    });

    EXPECT_TRUE (sawAnalysis);
    EXPECT_TRUE (sawSynthesis);
}

TEST (PsolaGrainSynthesis, UnvoicedFromTheStartRunsAtTheFixedFrequency)
{
    auto settings = accurate (1.0);
    settings.fixedFallbackIncrement = 440.0 / 44100.0;   // the ring is still empty
    SynthesisRig rig (settings);

    std::vector<double> marks;

    // A mark stays stored over several blocks, so one is added only if it lies more than a sample
    // beyond the last one collected. The margin absorbs rounding in the relative positions and is
    // far below the spacing of about 100.2 samples.
    rig.run (std::vector<float> (8192, -1.0f), 128, [&] (int processed)
    {
        for (auto m : rig.synthesis->getAnalysisMarks())
            if (marks.empty() || processed + m > marks.back() + 1.0)
                marks.push_back (processed + m);
    });

    ASSERT_GT (marks.size(), 50u);

    for (size_t i = 1; i < marks.size(); ++i)
        EXPECT_NEAR (marks[i] - marks[i - 1], 44100.0 / 440.0, 1.0e-6);
}

TEST (PsolaGrainSynthesis, LowLatencySkipsMarksThatFallBeforeTheirBlock)
{
    // With one-sample blocks every mark with an overshoot lies before its block.
    Settings settings;
    settings.accurate = false;
    settings.pitchRatio = 1.3;

    SynthesisRig oneSample (settings), longer (settings);
    int marksSeen = 0;

    // This counts blocks that hold a mark, to show that marks were placed even though no grain
    // came of them. The 64-sample run is the control: the same settings do start grains when a
    // mark can fall inside its block.
    oneSample.run (std::vector<float> (4000, 100.5f), 1, [&] (int) { marksSeen += oneSample.synthesis->getSynthesisMarks().size() > 0 ? 1 : 0; });
    longer.run (std::vector<float> (4000, 100.5f), 64, [] (int) {});

    EXPECT_GT (marksSeen, 0);
    EXPECT_EQ (oneSample.synthesis->getGrains().size(), 0);
    EXPECT_GT (longer.synthesis->getGrains().size(), 0);
}

TEST (PsolaGrainSynthesis, MarksOlderThanTheLatencyArePrunedToTwo)
{
    SynthesisRig rig (accurate (1.2, 300));

    rig.run (std::vector<float> (10000, 90.0f), 256, [&] (int)
    {
        for (auto* marks : { &rig.synthesis->getAnalysisMarks(), &rig.synthesis->getSynthesisMarks() })
        {
            // The limit of -300 is the latency given to the rig above; the two numbers have to
            // change together.
            const auto older = std::count_if (marks->begin(), marks->end(), [] (double m) { return m < -300.0; });
            ASSERT_LE (older, 2);
        }
    });

    // Guards against a pass by keeping too little: with a period of 90, the last 300 samples hold
    // at least three marks that must survive the pruning.
    EXPECT_GT (rig.synthesis->getAnalysisMarks().size(), 2);
}

TEST (PsolaGrainSynthesis, WindowIsAHannWithAMeanOfOne)
{
    PsolaGrainSynthesis synthesis;
    const auto& w = synthesis.getWindow();

    const auto mean = std::accumulate (w.begin(), w.end(), 0.0) / (double) w.size();
    // A plain Hann window averages about one half with a peak of 1, so a mean of one puts the peak
    // at about 2.
    EXPECT_NEAR (mean, 1.0, 1.0e-6);
    EXPECT_NEAR (*std::max_element (w.begin(), w.end()), 2.0001, 1.0e-3);
    EXPECT_EQ (w.front(), 0.0f);
    EXPECT_NEAR (w.back(), 0.0f, 1.0e-6f);

    for (size_t k = 0; k < w.size() / 2; ++k)
        ASSERT_NEAR (w[k], w[w.size() - 1 - k], 1.0e-5f);
}
} // namespace

//==============================================================================
/*  The dry shortcut: the copy is the input delayed by latency + 5 samples, and it is exact
    (the wet path may be skipped) unless a dry sample of the chunk is -0. Chunks are placed
    so that some read across the end of the history ring. */
struct DryCopyCase
{
    const char* name;
    int negativeZeroChannel;   // -1: none
    int negativeZeroAt;        // index within the chunk's dry samples
    int chunksBefore;          // chunks of history written before the one that is read
};

void PrintTo (const DryCopyCase& c, std::ostream* os) { *os << c.name; }

class DryCopy : public ::testing::TestWithParam<DryCopyCase> {};

TEST_P (DryCopy, CopiesTheDelayedInputAndRefusesANegativeZero)
{
    const auto& c = GetParam();
    constexpr int chunk = 1000, latency = 300;
    auto synthesis = std::make_unique<PsolaGrainSynthesis>();
    std::vector<float> writtenLeft, writtenRight;

    // Sample k of the input is k + 1 on the left and -(k + 1) on the right, except the -0.
    const auto delay = latency + PsolaGrainSynthesis::readDelay;
    // With 3 chunks before and a delay of 305, the dry chunk starts at input sample 3000 - 305 =
    // 2695, so index 999 is input sample 3694. With 65 chunks it starts at 64695 and passes the
    // ring's end at index 841, between the two positions tested there.
    const auto negativeZeroInput = c.chunksBefore * chunk - delay + c.negativeZeroAt;

    for (int block = 0; block <= c.chunksBefore; ++block)
    {
        std::vector<float> left (chunk), right (chunk);

        for (int i = 0; i < chunk; ++i)
        {
            const auto k = block * chunk + i;
            // Counting from 1 keeps ordinary zeros out of the signal, and distinct values expose a
            // read that is off by one. The opposite sign on the right exposes swapped channels.
            left[(size_t) i] = (c.negativeZeroChannel == 0 && k == negativeZeroInput) ? -0.0f : (float) (k + 1);
            right[(size_t) i] = (c.negativeZeroChannel == 1 && k == negativeZeroInput) ? -0.0f : -(float) (k + 1);
        }

        writtenLeft.insert (writtenLeft.end(), left.begin(), left.end());
        writtenRight.insert (writtenRight.end(), right.begin(), right.end());
        synthesis->writeHistory (left.data(), right.data(), chunk, latency);
    }

    std::vector<float> left (chunk, 7.0f), right (chunk, 7.0f);
    // The buffers are filled with 7 beforehand so that samples left unwritten show up. The copy is
    // checked below even when the result is false: a negative zero changes the return value, not
    // the samples delivered.
    const auto exact = synthesis->copyDryIfExact (left.data(), right.data(), chunk, latency);

    EXPECT_EQ (exact, c.negativeZeroChannel < 0);

    const auto first = c.chunksBefore * chunk - delay;

    for (int i = 0; i < chunk; ++i)
    {
        const auto k = (size_t) (first + i);
        // Compared as bytes because -0 and +0 are equal as floats.
        ASSERT_EQ (std::memcmp (&left[(size_t) i], &writtenLeft[k], sizeof (float)), 0) << i;
        ASSERT_EQ (std::memcmp (&right[(size_t) i], &writtenRight[k], sizeof (float)), 0) << i;
    }
}

// 65 chunks of 1000 put the read of the last across the ring's end (65536 samples).
INSTANTIATE_TEST_SUITE_P (Cases, DryCopy, ::testing::Values (
    DryCopyCase { "NoNegativeZero", -1, 0, 3 },
    DryCopyCase { "NegativeZeroFirstLeft", 0, 0, 3 },
    DryCopyCase { "NegativeZeroLastRight", 1, 999, 3 },
    DryCopyCase { "AcrossTheRingEnd", -1, 0, 65 },
    DryCopyCase { "NegativeZeroAfterTheRingEnd", 0, 900, 65 },
    DryCopyCase { "NegativeZeroBeforeTheRingEnd", 1, 100, 65 }),
    [] (const auto& info) { return std::string (info.param.name); });
