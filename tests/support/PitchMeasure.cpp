/*
 * Measures pitch by comparing a signal with delayed copies of itself, and condenses measurement
 * errors into a few statistics. trackPitch slides a frame over the signal and hands each position
 * to estimatePitch, which first picks a whole-sample lag and then sharpens it to a fraction of a
 * sample. The remaining functions convert between notes, frequencies and cents, or sort errors
 * into percentiles. No state is held between frames.
 */
#include "support/PitchMeasure.h"

#include "pitch/MusicalNotes.h"

#include <algorithm>
#include <cmath>

namespace lumeno::test
{
namespace
{
// Sum of squared differences between the window and its copy lag samples later; zero means an
// exact repeat. It reads up to x[window + lag - 1], so callers must keep window + lag within the
// frame.
double differenceAt (const float* x, int window, int lag)
{
    double sum = 0.0;

    for (int j = 0; j < window; ++j)
    {
        const double d = (double) x[j] - (double) x[j + lag];
        sum += d * d;
    }

    return sum;
}

/** Vertex of the parabola through (-1, a), (0, b), (1, c), as an offset from the centre. */
double parabolicOffset (double a, double b, double c)
{
    // The denominator is positive only when the points curve upwards; a flat or peaked triple
    // gives no offset. For (4, 1, 2) it is 4 and the offset is 0.5 * 2 / 4 = 0.25, towards the
    // lower neighbour.
    const auto denominator = a - 2.0 * b + c;
    return denominator > 0.0 ? 0.5 * (a - c) / denominator : 0.0;
}
} // namespace

PitchEstimate estimatePitch (const float* x, int n, double sampleRate, double minHz, double maxHz, float silenceRms)
{
    PitchEstimate result;

    // The longest lag is capped near half the frame. With 48000 Hz, 50 to 1000 Hz and 2048
    // samples, the lags run from 48 to 960.
    const auto maxLag = std::min ((int) std::ceil (sampleRate / minHz), n / 2 - 2);
    const auto minLag = std::max (2, (int) std::floor (sampleRate / maxHz));

    // Too few candidate lags or a quiet frame returns the defaults: 0 Hz, unvoiced.
    if (maxLag <= minLag + 2 || signals::rmsOf (x, n) < silenceRms)
        return result;

    // One window serves every lag so their sums are comparable. It leaves room for maxLag + 1,
    // which the interpolation needs as a right-hand neighbour.
    const auto window = n - maxLag - 2;
    std::vector<double> cmnd ((size_t) maxLag + 2, 1.0);
    double runningSum = 0.0;

    for (int lag = 1; lag <= maxLag + 1; ++lag)
    {
        const auto d = differenceAt (x, window, lag);
        runningSum += d;
        // Divides the difference by its mean over lags 1 to lag. Differences of 4 and 2 give 1 at
        // lag 1 and 2 * 2 / 6 = 0.67 at lag 2. A constant signal has a zero sum and stays at 1.
        cmnd[(size_t) lag] = runningSum > 0.0 ? d * lag / runningSum : 1.0;
    }

    // First dip below the threshold, walked down to its minimum; else the global minimum.
    int best = -1;

    // The search stops at the first dip because multiples of the period dip about as low, and
    // choosing one would report a pitch octaves or more too low.
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        if (cmnd[(size_t) lag] < 0.15)
        {
            while (lag + 1 <= maxLag && cmnd[(size_t) lag + 1] < cmnd[(size_t) lag])
                ++lag;

            best = lag;
            break;
        }
    }

    if (best < 0)
        best = (int) (std::min_element (cmnd.begin() + minLag, cmnd.begin() + maxLag + 1) - cmnd.begin());

    result.aperiodicity = cmnd[(size_t) best];
    result.voiced = result.aperiodicity < 0.35;

    // The parabola is fitted to the raw differences, not the normalised ones, whose divisor
    // changes with the lag.
    auto period = best + parabolicOffset (differenceAt (x, window, best - 1),
                                          differenceAt (x, window, best),
                                          differenceAt (x, window, best + 1));

    // Refine at the largest multiple of the period that still leaves half the frame.
    const auto multiple = std::max (1, (int) std::floor ((n / 2 - 2) / period));

    // With 2048 samples and a period near 100, the multiple is 10 and the centre 1000. An error of
    // 0.1 samples there becomes 0.01 in the period. The refining window leaves room for centre +
    // 3, the furthest lag read.
    if (multiple > 1)
    {
        const auto centre = (int) std::lround (multiple * period);
        const auto refineWindow = n - centre - 3;
        int bestLag = centre;
        double bestValue = differenceAt (x, refineWindow, centre);

        for (int lag = centre - 2; lag <= centre + 2; ++lag)
        {
            const auto value = differenceAt (x, refineWindow, lag);

            if (value < bestValue)
            {
                bestValue = value;
                bestLag = lag;
            }
        }

        const auto refined = bestLag + parabolicOffset (differenceAt (x, refineWindow, bestLag - 1), bestValue,
                                                        differenceAt (x, refineWindow, bestLag + 1));
        period = refined / multiple;
    }

    result.hz = sampleRate / period;
    return result;
}

std::vector<PitchFrame> trackPitch (const Signal& signal, double sampleRate, double minHz, double maxHz,
                                    int frameSize, int hopSize)
{
    std::vector<PitchFrame> frames;

    // Only whole frames are measured, so a shorter signal gives an empty list. 4096 samples with
    // the default sizes give five frames. hopSize must be positive for the loop to end.
    for (int start = 0; start + frameSize <= (int) signal.size(); start += hopSize)
    {
        PitchFrame frame;
        frame.timeSeconds = (start + 0.5 * frameSize) / sampleRate;
        frame.estimate = estimatePitch (signal.data() + start, frameSize, sampleRate, minHz, maxHz);
        frames.push_back (frame);
    }

    return frames;
}

double centsBetween (double hz, double referenceHz)
{
    return 1200.0 * std::log2 (hz / referenceHz);
}

double noteToHz (double midiNote, double referenceHz)
{
    return MusicalNotes::hzFromNoteNumber (midiNote, referenceHz);
}

double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    // For {1, 2, 3, 4} and p = 50 the position is 1.5, giving 2 + 0.5 * 1 = 2.5. Capping the upper
    // index covers p = 100.
    const auto position = std::clamp (p, 0.0, 100.0) / 100.0 * (double) (values.size() - 1);
    const auto lower = (size_t) std::floor (position);
    const auto upper = std::min (lower + 1, values.size() - 1);
    return values[lower] + (position - (double) lower) * (values[upper] - values[lower]);
}

ErrorStatistics summariseAbsolute (std::vector<double> errors)
{
    // The errors arrive by value, so dropping their signs leaves the caller's list as it was.
    for (auto& e : errors)
        e = std::abs (e);

    ErrorStatistics stats;
    stats.count = (int) errors.size();

    if (errors.empty())
        return stats;

    stats.median = percentile (errors, 50.0);
    stats.p95 = percentile (errors, 95.0);
    stats.maximum = *std::max_element (errors.begin(), errors.end());
    return stats;
}
} // namespace lumeno::test
