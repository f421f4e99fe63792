#pragma once

#include <juce_dsp/juce_dsp.h>

namespace kelp
{
/*  Turns an IIRFilter's type, cutoff, slope, Q and gain into an ordered list of section
    coefficients, all made by juce::dsp's factories: the Audio EQ Cookbook biquads (R.
    Bristow-Johnson), bilinear-transform first-order sections and JUCE's high-order
    Butterworth designs.

    The slope (dB/oct) gives the order N = slope / 6 of the pass types: an odd order starts
    with a first-order section, then floor(N / 2) second-order sections follow. The plain
    pass types repeat one section with the node's Q (sharing one coefficient object); the
    Butterworth types spread Q over the sections; a band pass below 12 dB/oct is an empty
    list (the cascade then passes its input unchanged).

    The frequency is held a little below half the sample rate: a design exactly at Nyquist
    puts poles on (in single precision just outside) the unit circle.

    Pure functions of their arguments; they allocate the coefficient objects, so call them
    off the audio thread.
*/
struct IIRCoefficientDesign
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    using SectionList = juce::ReferenceCountedArray<Coefficients>;

    /** Highest design frequency as a fraction of the sample rate. */
    static constexpr float maximumFrequencyRatio = 0.49f;

    struct Input
    {
        int type = 0;            // kelp::IIRFilter::FilterType; anything unknown designs a Peak
        double sampleRate = 44100.0;
        float cutoff = 1000.0f;  // Hz
        float slope = 12.0f;     // dB per octave
        float q = 1.0f;
        float gainDecibels = 0.0f;
    };

    /** The cutoff limited to maximumFrequencyRatio times the sample rate. */
    static float designFrequency (float cutoff, double sampleRate);

    /** slope / 6 rounded, at least 1. */
    static int orderForSlope (float slope);

    static SectionList design (const Input& input);
};
} // namespace kelp
