/*
 * Shifts pitch by cutting two-period grains out of the recent input and overlapping them at a new
 * spacing. Periods become analysis marks on the input and synthesis marks on the output; each
 * synthesis mark that falls due picks three analysis marks and starts a grain, which reads the
 * history ring at the formant ratio. Mark and read positions count from the current chunk's first
 * sample until writeHistory() rebases them, so a chunk's marks must be placed before its input is
 * written. A grain's start sample is rebased separately, when the grains are run.
 */
#include "pitch/PsolaGrainSynthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

PsolaGrainSynthesis::PsolaGrainSynthesis()
{
    // Hann window scaled to a mean of 1: grains two periods long, one per period, then sum
    // to about 2, which the overlap-add's factor 0.5 brings to unity.
    double sum = 0.0;
    std::array<double, windowLength> hann {};

    for (int k = 0; k < windowLength; ++k)
    {
        hann[(size_t) k] = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * k / (windowLength - 1));
        sum += hann[(size_t) k];
    }

    for (int k = 0; k < windowLength; ++k)
        window[(size_t) k] = (float) (hann[(size_t) k] * windowLength / sum);

    // Reserved here so that marks and grains added during processing need no allocation up to
    // these counts; beyond them add() would still grow the arrays.
    analysisMarks.ensureStorageAllocated (markCapacity);
    synthesisMarks.ensureStorageAllocated (markCapacity);
    grains.ensureStorageAllocated (grainCapacity);
}

// Leaves the audio history and the recent increments alone. A previous period of -1 makes a voiced
// first sample count as a change of voicing.
void PsolaGrainSynthesis::resetMarks()
{
    // A reset may come on the audio thread: keep the storage.
    analysisMarks.clearQuick();
    synthesisMarks.clearQuick();
    grains.clearQuick();
    analysisPhase = synthesisPhase = 0.0;
    previousPeriod = -1.0f;
}

void PsolaGrainSynthesis::resetRecentIncrements (int capacity)
{
    // At least 1: with a capacity of 0, nextIncrement() would overwrite an element of an empty
    // array.
    recentCapacity = juce::jmax (1, capacity);
    recentIncrements.clearQuick();
    recentIncrements.ensureStorageAllocated (recentCapacity);
    medianScratch.clearQuick();
    medianScratch.ensureStorageAllocated (recentCapacity);
    recentWriteIndex = 0;
    cachedFallbackIncrement = -1.0;
}

// Finished grains stay in the array as free slots, so its size is not the number sounding.
int PsolaGrainSynthesis::getNumActiveGrains() const noexcept
{
    int count = 0;

    for (auto& g : grains)
        count += g.active ? 1 : 0;

    return count;
}

//==============================================================================
double PsolaGrainSynthesis::medianOfRecentIncrements (double whenEmpty)
{
    const auto count = recentIncrements.size();

    if (count == 0)
        return whenEmpty;

    // Sorted in a copy, because the order of recentIncrements decides which entry is overwritten
    // next.
    medianScratch.clearQuick();
    medianScratch.addArray (recentIncrements);
    std::sort (medianScratch.begin(), medianScratch.end());

    const auto middle = count / 2;
    return count % 2 == 1 ? medianScratch.getUnchecked (middle)
                          : 0.5 * (medianScratch.getUnchecked (middle - 1) + medianScratch.getUnchecked (middle));
}

// Gives the share of a period that one sample covers: a period of 100 samples gives 0.01. Voiced
// samples also feed the median that unvoiced ones may fall back on.
inline double PsolaGrainSynthesis::nextIncrement (float period, const Settings& settings)
{
    if (period > 0.0f)
    {
        const auto d = 1.0 / (double) period;

        if (recentIncrements.size() < recentCapacity)
        {
            recentIncrements.add (d);
        }
        else
        {
            // Once full, the array is a ring and the oldest increment is replaced.
            recentIncrements.setUnchecked (recentWriteIndex, d);

            if (++recentWriteIndex >= recentIncrements.size())
                recentWriteIndex = 0;
        }

        // The median's input has changed, so the next unvoiced sample must work it out again.
        cachedFallbackIncrement = -1.0;
        return d;
    }

    if (settings.fallback == Fallback::fixedFrequency)
        return settings.fixedFallbackIncrement;

    // Once per unvoiced stretch.
    if (cachedFallbackIncrement < 0.0)
        cachedFallbackIncrement = medianOfRecentIncrements (settings.fixedFallbackIncrement);

    return cachedFallbackIncrement;
}

// Works in two passes: the first turns every input sample into phase and drops marks where a phase
// reaches 1, the second starts grains for the synthesis marks due in this chunk. A null period
// pointer makes the whole chunk unvoiced.
void PsolaGrainSynthesis::placeMarksAndStartGrains (const float* period, int n, const Settings& settings,
                                                    double formantRatioNow)
{
    const auto latency = (double) settings.latency;

    for (int i = 0; i < n; ++i)
    {
        // A non-finite period is no period at all.
        auto m = period != nullptr ? period[i] : -1.0f;

        if (! std::isfinite (m))
            m = -1.0f;

        const auto d = nextIncrement (m, settings);
        const auto voiced = m > 0.0f;

        if (settings.resetPhase && (previousPeriod > 0.0f) != voiced)
        {
            // Both marks fall exactly on the sample where the voicing changed.
            analysisPhase = synthesisPhase = 1.0;
        }
        else
        {
            // With a period of 100 and a pitch ratio of 2, analysis marks come every 100 samples
            // and synthesis marks every 50.
            analysisPhase += d;
            synthesisPhase += settings.pitchRatio * d;
        }

        if (analysisPhase >= 1.0)
        {
            const auto overshoot = analysisPhase - 1.0;
            // Places the mark between samples, where the phase was exactly 1. For d = 0.01 and a
            // phase of 1.005, the mark lies 0.5 samples before i.
            analysisMarks.add (i - overshoot / d);
            analysisPhase -= 1.0;
        }

        if (synthesisPhase >= 1.0)
        {
            // The overshoot is converted to samples with the input increment.
            const auto overshoot = synthesisPhase - 1.0;
            // The added latency makes the mark fall due later, when the input around it has
            // arrived.
            synthesisMarks.add (i - overshoot / d + latency);
            synthesisPhase -= 1.0;
        }

        previousPeriod = m;
    }

    // A grain needs a start, a centre and an end mark.
    if (analysisMarks.size() < 3)
        return;

    const auto numMarks = analysisMarks.size();

    for (auto q : synthesisMarks)
    {
        if (q < 0.0)
            continue;       // belonged to an earlier chunk

        if (q >= (double) n)
            break;          // waits for a later chunk

        const auto s = (int) std::floor (q);

        // The first analysis mark after q - latency + 1.
        auto e = (int) (std::upper_bound (analysisMarks.begin(), analysisMarks.end(), q - latency + 1.0) - analysisMarks.begin());

        // With marks at 0, 100, 200, 300, 400 and a target of 250, the search gives e = 3.
        // Accurate mode then takes 200, 300, 400, and the other mode 0, 100, 200.
        if (settings.accurate)
            e = juce::jmin (e - 1, numMarks - 3);   // the last mark at or before it, never past the third-newest
        else
            e = e - 3;                              // the two periods ending at the last mark at or before q + 1

        // Too few older marks are held, so this synthesis mark gets no grain.
        if (e < 0)
            continue;

        auto slot = std::find_if (grains.begin(), grains.end(), [] (const Grain& g) { return ! g.active; });

        if (slot == grains.end())
        {
            grains.add ({});
            // add() may move the storage, so the iterator is taken afresh.
            slot = grains.end() - 1;
        }

        slot->active = true;
        slot->startMark = analysisMarks.getUnchecked (e);
        slot->centreMark = analysisMarks.getUnchecked (e + 1);
        slot->endMark = analysisMarks.getUnchecked (e + 2);
        slot->startSample = s;
        // The grain should be at its start mark at time q, but output begins on the whole sample s
        // just before. For q = 12.25 and a ratio of 1, reading starts 0.25 samples ahead of the
        // mark.
        slot->readPosition = analysisMarks.getUnchecked (e) - (q - s) * formantRatioNow;
    }
}

void PsolaGrainSynthesis::writeHistory (const float* left, const float* right, int n, int latency)
{
    for (int i = 0; i < n; ++i)
    {
        const auto index = (historyWriteIndex + i) & historyMask;
        historyLeft[(size_t) index] = left[i];
        historyRight[(size_t) index] = right[i];
    }

    // The write index and the stored positions below move by the same n, so a grain's read
    // position still refers to the same sample in the ring.
    historyWriteIndex = (historyWriteIndex + n) & historyMask;

    const auto shift = (double) n;

    for (auto* marks : { &analysisMarks, &synthesisMarks })
    {
        for (auto& m : *marks)
            m -= shift;

        // Keep two marks older than the latency.
        const auto firstRecent = (int) (std::lower_bound (marks->begin(), marks->end(), (double) -latency) - marks->begin());
        // With a latency of 1000 and marks at -1300, -1200, -1100 and -950, firstRecent is 3 and
        // only -1300 goes.
        const auto toRemove = juce::jmax (0, firstRecent - 2);

        if (toRemove > 0)
            marks->removeRange (0, toRemove);
    }

    // startSample is left out here, because runGrains() moves it on.
    for (auto& g : grains)
    {
        if (g.active)
        {
            g.startMark -= shift;
            g.centreMark -= shift;
            g.endMark -= shift;
            g.readPosition -= shift;
        }
    }
}

void PsolaGrainSynthesis::readHistory (double x, float& left, float& right) const noexcept
{
    // Third-order Lagrange through the samples at I - 5 .. I - 2: the input at x - 5.
    const auto whole = std::floor (x);
    const auto f = (float) (x - whole);
    // floor() rounds down for negative positions too, so f stays in 0 .. 1 and the mask wraps a
    // negative base correctly.
    const auto base = historyWriteIndex + (int) whole - readDelay;

    const auto fm1 = f - 1.0f, fm2 = f - 2.0f, fm3 = f - 3.0f;
    // The four weights sum to 1. At f = 0 they are 1, 0, 0, 0, so a whole position returns the
    // stored sample itself; at f = 0.5 they are 0.3125, 0.9375, -0.3125, 0.0625.
    const auto c0 = -fm1 * fm2 * fm3 / 6.0f;
    const auto c1 = f * fm2 * fm3 / 2.0f;
    const auto c2 = -f * fm1 * fm3 / 2.0f;
    const auto c3 = f * fm1 * fm2 / 6.0f;

    const auto i0 = (size_t) (base & historyMask), i1 = (size_t) ((base + 1) & historyMask);
    const auto i2 = (size_t) ((base + 2) & historyMask), i3 = (size_t) ((base + 3) & historyMask);

    left = historyLeft[i0] * c0 + historyLeft[i1] * c1 + historyLeft[i2] * c2 + historyLeft[i3] * c3;
    right = historyRight[i0] * c0 + historyRight[i1] * c1 + historyRight[i2] * c2 + historyRight[i3] * c3;
}

// One loop serves both sounding and silent runs, so grains move and end identically whether or not
// their audio is wanted.
template <bool makeOutput>
void PsolaGrainSynthesis::runGrains (float* left, float* right, int n, const double* formantRatios) noexcept
{
    for (auto& g : grains)
    {
        // A grain carried over from an earlier chunk has a negative start and continues from
        // sample 0.
        for (int i = juce::jmax (g.startSample, 0); i < n && g.active; ++i)
        {
            if constexpr (makeOutput)
            {
                // Each half is scaled by its own period, which keeps the window's peak on the
                // centre mark when the periods differ. With marks at 100, 200 and 320, position
                // 150 gives 0.25 and 260 gives 0.75.
                const auto phase = g.centreMark > g.readPosition
                                     ? 0.5 * (g.readPosition - g.startMark) / (g.centreMark - g.startMark)
                                     : 0.5 + 0.5 * (g.readPosition - g.centreMark) / (g.endMark - g.centreMark);

                // Outside 0 .. 1 (or not a number) the grain contributes silence.
                const auto k = phase * windowLength;
                // These limits are the values that round to a valid window index; NaN fails the
                // comparison.
                const auto weight = (k >= -0.5 && k < windowLength - 0.5) ? window[(size_t) juce::roundToInt (k)] : 0.0f;

                if (weight != 0.0f)
                {
                    const auto scale = weight * 0.5f;
                    float l, r;
                    readHistory (g.readPosition, l, r);
                    left[i] += l * scale;
                    right[i] += r * scale;
                }
            }

            // A ratio above 1 reads faster and ends the grain sooner: 200 samples of input last
            // 160 samples of output at 1.25.
            g.readPosition += formantRatios[i];

            if (g.readPosition > g.endMark)
                g.active = false;
        }
    }

    // A grain that began at sample 40 of a 64-sample chunk goes on with a start of -24.
    for (auto& g : grains)
        if (g.active)
            g.startSample -= n;
}

// The grains add to the output, so it has to be cleared first.
void PsolaGrainSynthesis::overlapAdd (float* left, float* right, int n, const double* formantRatios)
{
    juce::FloatVectorOperations::clear (left, n);
    juce::FloatVectorOperations::clear (right, n);
    runGrains<true> (left, right, n, formantRatios);
}

void PsolaGrainSynthesis::mixDry (float* left, float* right, int n, int latency, juce::SmoothedValue<float>& dryGain) const
{
    if (! dryGain.isSmoothing() && ! (dryGain.getCurrentValue() > 0.0f))
        return;

    for (int i = 0; i < n; ++i)
    {
        // Called once per sample and shared by both channels, so the ramp runs at the right speed.
        const auto g = dryGain.getNextValue();

        // The fade has ended at zero, so the rest of the chunk stays as the grains made it.
        if (std::abs (g) < std::numeric_limits<float>::min() && ! dryGain.isSmoothing())
            break;

        const auto index = dryIndex (i, n, latency);
        left[i] = historyLeft[index] * g + left[i] * (1.0f - g);
        right[i] = historyRight[index] * g + right[i] * (1.0f - g);
    }
}

// Keeps the grains in step through a chunk whose output comes from elsewhere.
void PsolaGrainSynthesis::advanceGrains (int n, const double* formantRatios) noexcept
{
    runGrains<false> (nullptr, nullptr, n, formantRatios);
}

// Fills the output with the delayed input in either case; the result tells whether it held no -0.
// Mixing at a gain of 1 adds a zero to each sample, which can turn -0 into +0, so only then could
// a plain copy differ in its bits.
bool PsolaGrainSynthesis::copyDryIfExact (float* left, float* right, int n, int latency) const noexcept
{
    // -0 is the only float whose bits are the sign bit alone.
    constexpr uint32_t negativeZero = 0x80000000u;
    uint32_t negativeZeros = 0;

    // The delayed input lies in at most two runs of the ring, each copied and checked in
    // plain loops.
    const auto start = dryIndex (0, n, latency);
    // If the start lies 10 samples before the ring's end and n is 64, the runs are 10 and 54 long.
    // Without a wrap the second run is empty.
    const auto firstRun = juce::jmin (n, historyLength - (int) start);

    for (int run = 0; run < 2; ++run)
    {
        const auto from = run == 0 ? start : 0;
        const auto offset = run == 0 ? 0 : firstRun;
        const auto length = run == 0 ? firstRun : n - firstRun;

        for (const auto* channel : { historyLeft.data(), historyRight.data() })
        {
            // Compared as bits because -0 equals 0 as a float. The buffer limits n to
            // maxChunkLength.
            uint32_t bits[maxChunkLength];
            std::memcpy (bits, channel + from, sizeof (float) * (size_t) length);

            for (int i = 0; i < length; ++i)
                negativeZeros |= (uint32_t) (bits[i] == negativeZero);
        }

        std::memcpy (left + offset, historyLeft.data() + from, sizeof (float) * (size_t) length);
        std::memcpy (right + offset, historyRight.data() + from, sizeof (float) * (size_t) length);
    }

    return negativeZeros == 0;
}
