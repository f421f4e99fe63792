/*
 * Picks the JUCE factory that suits a filter type and stacks its results into a section list. The
 * design step limits the frequency and converts the gain up front; the switch then uses the slope
 * as an order for the pass types, and the gain factor for the shelves and the peak. No state is
 * kept between calls.
 */
#include "graph/IIRCoefficientDesign.h"

#include "graph/IIRFilter.h"

namespace kelp
{
float IIRCoefficientDesign::designFrequency (float cutoff, double sampleRate)
{
    // At 44.1 kHz the limit is 21609 Hz, so a cutoff of 20000 Hz is kept; at 32 kHz it is held to
    // 15680 Hz.
    return juce::jmin (cutoff, (float) sampleRate * maximumFrequencyRatio);
}

int IIRCoefficientDesign::orderForSlope (float slope)
{
    // Out-of-range slopes still give a usable order: 0 gives 1 and 100 gives 10.
    return juce::jlimit (1, 10, juce::roundToInt (slope / 6.0f));
}

IIRCoefficientDesign::SectionList IIRCoefficientDesign::design (const Input& input)
{
    const auto fs = input.sampleRate;
    const auto f = designFrequency (input.cutoff, fs);
    const auto gainFactor = juce::Decibels::decibelsToGain (input.gainDecibels);

    SectionList sections;

    // The plain pass types repeat one section; one coefficient object serves them all.
    const auto addRepeated = [&sections] (Coefficients::Ptr c, int count)
    {
        for (int i = 0; i < count; ++i)
            sections.add (c);
    };

    switch (input.type)
    {
        case IIRFilter::LowPass:
        case IIRFilter::HighPass:
        {
            const auto n = orderForSlope (input.slope);
            const auto low = input.type == IIRFilter::LowPass;

            if (n % 2 == 1)
                sections.add (low ? Coefficients::makeFirstOrderLowPass (fs, f)
                                  : Coefficients::makeFirstOrderHighPass (fs, f));

            // A slope of 30 gives n = 5: one first-order section above, then two biquads here.
            // With n = 1 the first-order section stands alone.
            if (n >= 2)
                addRepeated (low ? Coefficients::makeLowPass (fs, f, input.q)
                                 : Coefficients::makeHighPass (fs, f, input.q),
                             n / 2);
            break;
        }

        case IIRFilter::BandPass:
        {
            const auto n = orderForSlope (input.slope);

            // An odd order loses its remainder: 18 dB/oct gives n = 3 and a single biquad.
            if (n >= 2)
                addRepeated (Coefficients::makeBandPass (fs, f, input.q), n / 2);
            break;
        }

        case IIRFilter::LowPassButterworth:
            sections = juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod (f, fs, orderForSlope (input.slope));
            break;

        case IIRFilter::HighPassButterworth:
            sections = juce::dsp::FilterDesign<float>::designIIRHighpassHighOrderButterworthMethod (f, fs, orderForSlope (input.slope));
            break;

        case IIRFilter::LowShelf:
            sections.add (Coefficients::makeLowShelf (fs, f, input.q, gainFactor));
            break;

        case IIRFilter::HighShelf:
            sections.add (Coefficients::makeHighShelf (fs, f, input.q, gainFactor));
            break;

        case IIRFilter::Peak:
        default:
            sections.add (Coefficients::makePeakFilter (fs, f, input.q, gainFactor));
            break;
    }

    return sections;
}
} // namespace kelp
