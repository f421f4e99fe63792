#pragma once

#include "signals/Signals.h"

/*  An independent reference pitch estimator for tests and benchmarks, so that the product's
    detector and shifters are measured against something other than themselves.

    YIN's cumulative mean normalised difference picks the period; the estimate is then
    refined on the difference function at the largest multiple of the period that fits the
    frame, which divides the interpolation error by that multiple. Sub-cent accurate on
    clean periodic signals of a few dozen periods. */
namespace lumeno::test
{
using signals::Signal;

struct PitchEstimate
{
    double hz = 0.0;
    double aperiodicity = 1.0; // YIN's normalised difference at the chosen period, 0 = periodic
    bool voiced = false;
};

/** Estimates the pitch of one frame. The frame must hold at least two periods of minHz. */
PitchEstimate estimatePitch (const float* samples, int numSamples, double sampleRate,
                             double minHz, double maxHz, float silenceRms = 1.0e-4f);

struct PitchFrame
{
    double timeSeconds = 0.0; // centre of the frame
    PitchEstimate estimate;
};

/** Frame-by-frame estimates over a whole signal. */
std::vector<PitchFrame> trackPitch (const Signal& signal, double sampleRate, double minHz, double maxHz,
                                    int frameSize = 2048, int hopSize = 512);

/** 1200 * log2 (hz / referenceHz). */
double centsBetween (double hz, double referenceHz);

/** Frequency of a MIDI note number with A4 (69) at referenceHz. */
double noteToHz (double midiNote, double referenceHz = 440.0);

/** Pitch of a sample period at a sample rate. */
inline double periodToHz (double periodSamples, double sampleRate) { return sampleRate / periodSamples; }

struct ErrorStatistics
{
    double median = 0.0, p95 = 0.0, maximum = 0.0;
    int count = 0;
};

/** Order statistics of absolute errors. */
ErrorStatistics summariseAbsolute (std::vector<double> errors);

/** The p-th percentile (0..100) of values, linearly interpolated. */
double percentile (std::vector<double> values, double p);
} // namespace lumeno::test
