#pragma once

#include "support/PitchMeasure.h"
#include "signals/Signals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>

/*  Running nodes over whole signals, and measures of pitch-period channels (one period in
    samples per sample, <= 0 when unvoiced) against a known pitch. Header-only so that the
    benchmarks can use it too. */
namespace lumeno::test
{
using signals::Signal;
using signals::FrequencyCurve;

/** Output of a two-channel node run over a mono signal: channel 0 and channel 1. */
struct NodeOutput
{
    Signal channel[2];
};

/** Feeds the signal to both input channels of a prepared node in blocks of blockSize (the
    last one shorter) and collects both output channels. The node is not reset first. */
inline NodeOutput runInBlocks (juce::AudioProcessor& node, const Signal& input, int blockSize)
{
    NodeOutput out;
    const int total = (int) input.size();
    out.channel[0].resize ((size_t) total);
    out.channel[1].resize ((size_t) total);

    juce::AudioBuffer<float> buffer (2, juce::jmax (1, blockSize));
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        buffer.setSize (2, n, false, false, true);

        for (int c = 0; c < 2; ++c)
            std::copy (input.begin() + start, input.begin() + start + n, buffer.getWritePointer (c));

        node.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, out.channel[c].begin() + start);
    }

    return out;
}

/** The pitch-period channel contract: -1 (unvoiced) or a finite period of at least 2. */
inline bool isPeriodOrUnvoiced (float value)
{
    return value == -1.0f || (std::isfinite (value) && value >= 2.0f);
}

inline bool isVoiced (float period) { return period > 0.0f; }

/** Index of the first voiced sample at or after from, or -1. */
inline int firstVoicedIndex (const Signal& periods, int from = 0)
{
    for (int i = std::max (0, from); i < (int) periods.size(); ++i)
        if (isVoiced (periods[(size_t) i]))
            return i;

    return -1;
}

/** Index of the first unvoiced sample at or after from, or -1. */
inline int firstUnvoicedIndex (const Signal& periods, int from = 0)
{
    for (int i = std::max (0, from); i < (int) periods.size(); ++i)
        if (! isVoiced (periods[(size_t) i]))
            return i;

    return -1;
}

inline int countVoiced (const Signal& periods, int from = 0, int to = -1)
{
    const int end = to < 0 ? (int) periods.size() : std::min (to, (int) periods.size());
    int count = 0;

    for (int i = std::max (0, from); i < end; ++i)
        count += isVoiced (periods[(size_t) i]) ? 1 : 0;

    return count;
}

/** The delay (0 .. maxDelay samples) at which a delayed track best reproduces a reference
    track: the shift with the most samples where both are voiced and agree within
    tolerance (relative), minus those where exactly one is voiced. */
inline int measureTrackDelay (const Signal& delayed, const Signal& reference, int maxDelay, float tolerance = 1.0e-4f)
{
    int bestDelay = -1;
    long bestScore = std::numeric_limits<long>::min();

    for (int delay = 0; delay <= maxDelay; ++delay)
    {
        long score = 0;

        for (int i = delay; i < (int) delayed.size() && i - delay < (int) reference.size(); ++i)
        {
            const float a = delayed[(size_t) i], b = reference[(size_t) (i - delay)];

            if (isVoiced (a) && isVoiced (b))
                score += std::abs (a - b) <= tolerance * b ? 1 : 0;
            else if (isVoiced (a) != isVoiced (b))
                score -= 1;
        }

        if (score > bestScore)
        {
            bestScore = score;
            bestDelay = delay;
        }
    }

    return bestDelay;
}

struct PeriodAccuracy
{
    ErrorStatistics cents;   // absolute error of every voiced sample, octave errors included
    int voiced = 0;          // voiced samples in the measured range
    int measured = 0;        // samples in the measured range
    int octaveErrors = 0;    // voiced samples more than 600 cents off

    double voicedFraction() const { return measured > 0 ? (double) voiced / measured : 0.0; }
    double octaveErrorFraction() const { return voiced > 0 ? (double) octaveErrors / voiced : 0.0; }
};

/** Cents error of each voiced sample of a pitch-period channel in [from, to) against the
    pitch the input had delaySamples earlier. */
inline PeriodAccuracy measurePeriodAccuracy (const Signal& periods, double sampleRate, const FrequencyCurve& truthHz,
                                             int from, int to, int delaySamples)
{
    PeriodAccuracy result;
    std::vector<double> errors;
    const int end = std::min (to, (int) periods.size());

    for (int i = std::max (0, from); i < end; ++i)
    {
        ++result.measured;
        const float period = periods[(size_t) i];

        if (! isVoiced (period))
            continue;

        ++result.voiced;
        const double truth = truthHz ((i - delaySamples) / sampleRate);
        const double error = centsBetween (periodToHz (period, sampleRate), truth);
        errors.push_back (error);

        if (std::abs (error) > 600.0)
            ++result.octaveErrors;
    }

    result.cents = summariseAbsolute (std::move (errors));
    return result;
}
} // namespace lumeno::test
