#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

/*  Spectral envelope of steady voiced sounds, sampled at their harmonics: enough to see
    where the formants sit and how far a formant shift moved them. One fundamental samples
    the envelope too coarsely to place a low formant; gathering the harmonics of the same
    vowel sung at several nearby fundamentals fills it in. Header-only so that the
    benchmarks can use it too. */
namespace lumeno::test
{
/** Amplitudes of harmonics 1 .. count of f0 in a Hann-windowed frame (index 0 is
    harmonic 1). The frame should hold a few dozen periods. */
inline std::vector<double> harmonicAmplitudes (const float* samples, int numSamples, double f0, double sampleRate, int count)
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    std::vector<double> window ((size_t) numSamples);
    double windowSum = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        window[(size_t) i] = 0.5 - 0.5 * std::cos (twoPi * i / (numSamples - 1));
        windowSum += window[(size_t) i];
    }

    std::vector<double> amplitudes;

    for (int k = 1; k <= count; ++k)
    {
        const auto w = twoPi * k * f0 / sampleRate;
        double re = 0.0, im = 0.0;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto v = samples[i] * window[(size_t) i];
            re += v * std::cos (w * i);
            im -= v * std::sin (w * i);
        }

        amplitudes.push_back (2.0 * std::sqrt (re * re + im * im) / windowSum);
    }

    return amplitudes;
}

/** One sample of an envelope: a harmonic's frequency and amplitude. */
struct EnvelopePoint
{
    double hz = 0.0, amplitude = 0.0;
};

/** The harmonics of one steady frame as envelope samples. */
inline std::vector<EnvelopePoint> envelopePoints (const float* samples, int numSamples, double f0, double sampleRate, double maximumHz)
{
    std::vector<EnvelopePoint> points;
    const auto amplitudes = harmonicAmplitudes (samples, numSamples, f0, sampleRate, (int) (maximumHz / f0));

    for (size_t k = 0; k < amplitudes.size(); ++k)
        points.push_back ({ (double) (k + 1) * f0, amplitudes[k] });

    return points;
}

/** Frequency of the envelope's highest point between lowHz and highHz. The envelope is the
    decibel level of the points smoothed with a triangle 40 Hz wide, so points gathered at
    several fundamentals sample it finely enough to place a formant peak within a few
    percent. Returns 0 when no point lies near the range. */
inline double envelopePeakHz (const std::vector<EnvelopePoint>& points, double lowHz, double highHz)
{
    constexpr double halfWidth = 20.0;
    double best = -1.0e300, bestHz = 0.0;

    for (double hz = lowHz; hz <= highHz; hz += 1.0)
    {
        double sum = 0.0, weights = 0.0;

        for (auto& p : points)
        {
            const auto distance = std::abs (p.hz - hz);

            if (distance < halfWidth)
            {
                const auto w = 1.0 - distance / halfWidth;
                sum += w * 20.0 * std::log10 (std::max (p.amplitude, 1.0e-12));
                weights += w;
            }
        }

        if (weights > 0.0 && sum / weights > best)
        {
            best = sum / weights;
            bestHz = hz;
        }
    }

    return bestHz;
}
} // namespace lumeno::test
