/*
 * Checks the filter design maths on its own, without the graph node: a set of parameters goes in
 * as an Input, design() gives back a list of sections in series, and the tests measure that list.
 * Structure tests compare the orders of the sections, response tests multiply the sections'
 * magnitudes and compare decibels with closed formulas, and the last group runs noise through real
 * filters built from the sections, with the cutoff around half the sample rate. The helpers hold
 * no state, so the tests do not depend on one another. Each parameterised test takes its cases
 * from a table placed after it.
 */
#include "graph/IIRCoefficientDesign.h"
#include "graph/IIRFilter.h"
#include "signals/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kelp::IIRCoefficientDesign;
using kelp::IIRFilter;
using Input = IIRCoefficientDesign::Input;

// The defaults are neutral for tests that vary only one thing: a slope of 12 is one second-order
// section for the pass types, and 0 dB of gain leaves the peak and shelf types flat.
Input makeInput (int type, double sampleRate, float cutoff, float slope = 12.0f, float q = 1.0f, float gainDb = 0.0f)
{
    Input in;
    in.type = type;
    in.sampleRate = sampleRate;
    in.cutoff = cutoff;
    in.slope = slope;
    in.q = q;
    in.gainDecibels = gainDb;
    return in;
}

// Sections run in series, so their linear gains multiply before the one conversion to decibels;
// two sections of gain 0.5 give 0.25, or about -12 dB. An empty list gives 0 dB, which suits a
// design that passes its input through.
double magnitudeDb (const IIRCoefficientDesign::SectionList& sections, double hz, double sampleRate)
{
    double magnitude = 1.0;

    for (auto* c : sections)
        magnitude *= c->getMagnitudeForFrequency (hz, sampleRate);

    return 20.0 * std::log10 (magnitude);
}

// Keeps the list's order, so that a comparison also pins where a first-order section stands, not
// just how many there are.
std::vector<size_t> ordersOf (const IIRCoefficientDesign::SectionList& sections)
{
    std::vector<size_t> orders;

    for (auto* c : sections)
        orders.push_back (c->getFilterOrder());

    return orders;
}

//==============================================================================
struct StructureCase
{
    // Becomes the suffix of the test's name, so it must be unique within the table and hold only
    // characters googletest accepts there.
    const char* name;
    int type;
    float slope;
    // Expected order of each section from the front of the chain; an empty vector expects a design
    // without sections.
    std::vector<size_t> orders;
    // True demands one coefficient object for the whole chain. False demands nothing, so it does
    // not prove that the sections differ.
    bool sectionsShareCoefficients;
};

// googletest finds this overload by argument-dependent lookup and prints the name on a failure;
// without it the struct would be shown as raw bytes.
void PrintTo (const StructureCase& c, std::ostream* os) { *os << c.name; }

class DesignStructure : public ::testing::TestWithParam<StructureCase> {};

TEST_P (DesignStructure, SlopeBecomesTheExpectedSections)
{
    const auto& c = GetParam();
    const auto sections = IIRCoefficientDesign::design (makeInput (c.type, 48000.0, 1000.0f, c.slope, 2.0f));

    EXPECT_EQ (ordersOf (sections), c.orders);

    if (c.sectionsShareCoefficients)
    {
        // Compares the pointers, not the coefficient values: a chain of equal but separately made
        // objects would fail here.
        for (int i = 1; i < sections.size(); ++i)
            EXPECT_EQ (sections[i], sections[0]);
    }
}

// For low and high pass, slope / 6 is the total order, split into second-order sections with a
// first-order one in front when it is odd: 18 gives order 3 and { 1, 2 }, 54 gives order 9 and {
// 1, 2, 2, 2, 2 }. Band pass breaks this pattern, with nothing at 6 and a single section at 18.
// Peak and low shelf are given slope 60 to show that it adds no sections.
INSTANTIATE_TEST_SUITE_P (
    Types, DesignStructure,
    ::testing::Values (
        StructureCase { "LowPass6", IIRFilter::LowPass, 6.0f, { 1 }, false },
        StructureCase { "LowPass12", IIRFilter::LowPass, 12.0f, { 2 }, false },
        StructureCase { "LowPass18", IIRFilter::LowPass, 18.0f, { 1, 2 }, false },
        StructureCase { "LowPass24", IIRFilter::LowPass, 24.0f, { 2, 2 }, true },
        StructureCase { "HighPass60", IIRFilter::HighPass, 60.0f, { 2, 2, 2, 2, 2 }, true },
        StructureCase { "BandPass6IsEmpty", IIRFilter::BandPass, 6.0f, {}, false },
        StructureCase { "BandPass18", IIRFilter::BandPass, 18.0f, { 2 }, false },
        StructureCase { "Butterworth18", IIRFilter::LowPassButterworth, 18.0f, { 1, 2 }, false },
        StructureCase { "Butterworth24", IIRFilter::LowPassButterworth, 24.0f, { 2, 2 }, false },
        StructureCase { "HighButterworth54", IIRFilter::HighPassButterworth, 54.0f, { 1, 2, 2, 2, 2 }, false },
        StructureCase { "Peak", IIRFilter::Peak, 60.0f, { 2 }, false },
        StructureCase { "LowShelf", IIRFilter::LowShelf, 60.0f, { 2 }, false },
        StructureCase { "UnknownTypeIsPeak", 99, 12.0f, { 2 }, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (IIRCoefficientDesign, BandPassOf18IsTheSameSectionAs12)
{
    const auto at12 = IIRCoefficientDesign::design (makeInput (IIRFilter::BandPass, 44100.0, 800.0f, 12.0f, 3.0f));
    const auto at18 = IIRCoefficientDesign::design (makeInput (IIRFilter::BandPass, 44100.0, 800.0f, 18.0f, 3.0f));

    // An assertion rather than an expectation, as the comparison below dereferences the first
    // element of both lists.
    ASSERT_EQ (at12.size(), 1);
    ASSERT_EQ (at18.size(), 1);
    // Exact equality of floats is intended: both slopes have to give the same coefficients, not
    // merely a similar response.
    EXPECT_EQ (at12[0]->coefficients, at18[0]->coefficients);
}

TEST (IIRCoefficientDesign, PeakAndShelvesAtZeroGainAreFlat)
{
    for (auto type : { IIRFilter::Peak, IIRFilter::LowShelf, IIRFilter::HighShelf })
    {
        for (auto q : { 0.1f, 1.0f, 10.0f })
        {
            const auto sections = IIRCoefficientDesign::design (makeInput (type, 48000.0, 3000.0f, 12.0f, q, 0.0f));

            // Steps by a constant ratio to spread the points evenly over the octaves: 30
            // frequencies from 10 Hz to about 20 kHz, all below Nyquist.
            for (double hz = 10.0; hz < 24000.0; hz *= 1.3)
                EXPECT_NEAR (magnitudeDb (sections, hz, 48000.0), 0.0, 1.0e-4) << IIRFilter::getTypeName (type) << " q " << q << " at " << hz;
        }
    }
}

// The bilinear transform maps an analogue Butterworth response exactly onto the warped
// frequency axis: |H|^2 = 1 / (1 + (w / wc)^2N) with w = tan (pi f / fs). Matching it
// everywhere shows both the order and the spread of Q over the sections.
TEST (IIRCoefficientDesign, ButterworthDesignsMatchTheAnalogueResponseOfTheirOrder)
{
    constexpr double fs = 48000.0;
    const auto warped = [] (double hz) { return std::tan (juce::MathConstants<double>::pi * hz / fs); };

    // Steps of 6 are exact in float, so the loop does reach 60 and covers orders 1 to 10.
    for (float slope = 6.0f; slope <= 60.0f; slope += 6.0f)
    {
        const auto order = slope / 6.0;

        for (auto cutoff : { 500.0f, 4000.0f })
        {
            const auto low = IIRCoefficientDesign::design (makeInput (IIRFilter::LowPassButterworth, fs, cutoff, slope));
            const auto high = IIRCoefficientDesign::design (makeInput (IIRFilter::HighPassButterworth, fs, cutoff, slope));

            // At the cutoff the ratio is 1 and the formula gives -10 log10 (2) = -3.0103 dB
            // whatever the order, so one number serves for all ten slopes.
            EXPECT_NEAR (magnitudeDb (low, cutoff, fs), -3.0103, 0.01) << slope;
            EXPECT_NEAR (magnitudeDb (high, cutoff, fs), -3.0103, 0.01) << slope;

            for (double hz = 50.0; hz < 20000.0; hz *= 1.5)
            {
                const auto ratio = warped (hz) / warped (cutoff);
                // With order 2 and a warped ratio of 2 this is -10 log10 (1 + 2^4), about -12.3
                // dB. The high pass is the mirror image and uses the inverse ratio.
                const auto lowExpected = -10.0 * std::log10 (1.0 + std::pow (ratio, 2.0 * order));
                const auto highExpected = -10.0 * std::log10 (1.0 + std::pow (1.0 / ratio, 2.0 * order));

                // Points more than 90 dB down are left out: against so small a magnitude, rounding
                // in the single-precision coefficients weighs too much for a 0.05 dB tolerance.
                if (lowExpected > -90.0)
                {
                    EXPECT_NEAR (magnitudeDb (low, hz, fs), lowExpected, 0.05) << "slope " << slope << " at " << hz;
                }

                if (highExpected > -90.0)
                {
                    EXPECT_NEAR (magnitudeDb (high, hz, fs), highExpected, 0.05) << "slope " << slope << " at " << hz;
                }
            }
        }
    }
}

// The plain pass types repeat one section with the node's Q: their gain at the cutoff is Q
// per second-order section, times -3 dB for the odd order's first-order section.
TEST (IIRCoefficientDesign, PlainPassTypesRepeatTheNodesQ)
{
    for (auto type : { IIRFilter::LowPass, IIRFilter::HighPass })
    {
        for (auto q : { 0.5f, 0.7071f, 2.0f })
        {
            for (float slope = 6.0f; slope <= 60.0f; slope += 6.0f)
            {
                const auto n = juce::roundToInt (slope / 6.0f);
                // The integer division n / 2 counts the second-order sections. For Q 2 and slope
                // 18, n is 3: one such section adds 6.02 dB and the first-order one takes 3.01 dB,
                // so 3.01 dB is expected.
                const auto expected = 20.0 * std::log10 ((double) q) * (n / 2) + (n % 2 == 1 ? -3.0103 : 0.0);
                const auto sections = IIRCoefficientDesign::design (makeInput (type, 44100.0, 2000.0f, slope, q));

                EXPECT_NEAR (magnitudeDb (sections, 2000.0, 44100.0), expected, 0.01)
                    << IIRFilter::getTypeName (type) << " q " << q << " slope " << slope;
            }
        }
    }
}

TEST (IIRCoefficientDesign, BoostAndCutReachTheirGain)
{
    for (auto gain : { -24.0f, -6.0f, 12.0f, 24.0f })
    {
        const auto peak = IIRCoefficientDesign::design (makeInput (IIRFilter::Peak, 48000.0, 1000.0f, 12.0f, 2.0f, gain));
        const auto lowShelf = IIRCoefficientDesign::design (makeInput (IIRFilter::LowShelf, 48000.0, 1000.0f, 12.0f, 0.7071f, gain));
        const auto highShelf = IIRCoefficientDesign::design (makeInput (IIRFilter::HighShelf, 48000.0, 1000.0f, 12.0f, 0.7071f, gain));

        // A peak has its full gain at its centre frequency. A shelf only approaches its gain away
        // from the corner, so the shelves are measured at 20 Hz and 20 kHz, far from the 1 kHz
        // corner, and with wider tolerances.
        EXPECT_NEAR (magnitudeDb (peak, 1000.0, 48000.0), gain, 0.01);
        EXPECT_NEAR (magnitudeDb (lowShelf, 20.0, 48000.0), gain, 0.1);
        EXPECT_NEAR (magnitudeDb (highShelf, 20000.0, 48000.0), gain, 0.2);
    }
}

TEST (IIRCoefficientDesign, CutoffAtOrAboveNyquistIsDesignedJustBelowIt)
{
    // 20 kHz at a 32 kHz rate is designed at the highest allowed frequency, not at Nyquist.
    const auto limit = 32000.0f * IIRCoefficientDesign::maximumFrequencyRatio;
    // Together the two bounds hold maximumFrequencyRatio between 0.46875 and 0.5 of the sample
    // rate: under Nyquist, yet close to it.
    EXPECT_LT (limit, 16000.0f);
    EXPECT_GT (limit, 15000.0f);
    EXPECT_EQ (IIRCoefficientDesign::designFrequency (20000.0f, 32000.0), limit);
    EXPECT_EQ (IIRCoefficientDesign::designFrequency (16000.0f, 32000.0), limit);
    // A cutoff under the limit has to come back unchanged, so the clamp does not shift ordinary
    // settings.
    EXPECT_EQ (IIRCoefficientDesign::designFrequency (12000.0f, 32000.0), 12000.0f);

    const auto clamped = IIRCoefficientDesign::design (makeInput (IIRFilter::LowPass, 32000.0, 20000.0f));
    const auto atLimit = IIRCoefficientDesign::design (makeInput (IIRFilter::LowPass, 32000.0, limit));
    ASSERT_EQ (clamped.size(), 1);
    // A cutoff far above the limit and one exactly on it must end in the same coefficients, which
    // shows that design() applies the limit that designFrequency() reports.
    EXPECT_EQ (clamped[0]->coefficients, atLimit[0]->coefficients);
}

//==============================================================================
// Every type and slope stays stable with the cutoff at, near and above half the sample
// rate. Each design runs on 3 s of noise through the same juce::dsp filters the node
// uses (the node's own cutoff range stops at 20 kHz, below Nyquist at the higher rates):
// long enough for a section whose rounding lets it grow to show it, a second apart.
struct NyquistCase
{
    const char* name;
    double sampleRate;
    // Cutoff as a multiple of half the sample rate: 2.5 at 16 kHz is 2.5 x 8000 = 20 kHz.
    double cutoffOverNyquist;
};

void PrintTo (const NyquistCase& c, std::ostream* os) { *os << c.name; }

class NearNyquist : public ::testing::TestWithParam<NyquistCase> {};

/** Biquad and first-order stability: poles strictly inside the unit circle. */
bool sectionIsStable (const IIRCoefficientDesign::Coefficients& c)
{
    // JUCE stores the coefficients divided by a0, which is itself left out: b0, b1, a1 for first
    // order and b0, b1, b2, a1, a2 for a biquad.
    const auto* raw = c.getRawCoefficients();

    if (c.getFilterOrder() == 1)
        return std::abs ((double) raw[2]) < 1.0;

    // The two conditions form the biquad stability triangle, worked in double so that 1 + a2 is
    // not rounded to float. With a1 = -1.9 and a2 = 0.95, 1.9 is below 1.95 and the poles are
    // inside; a pole on the circle itself fails.
    const auto a1 = (double) raw[3], a2 = (double) raw[4];
    return std::abs (a2) < 1.0 && std::abs (a1) < 1.0 + a2;
}

// Largest linear gain on a grid of 4095 evenly spaced frequencies that leaves out DC and Nyquist.
// A narrow peak may fall between two grid points; the factor of 2 in the caller's bound leaves
// room for that.
double maximumMagnitude (const IIRCoefficientDesign::SectionList& sections, double sampleRate)
{
    double largest = 0.0;

    for (int k = 1; k < 4096; ++k)
        largest = std::max (largest, std::pow (10.0, magnitudeDb (sections, 0.5 * sampleRate * k / 4096.0, sampleRate) / 20.0));

    return largest;
}

TEST_P (NearNyquist, EveryTypeAndSlopeStaysFiniteAndBoundedOverSecondsOfNoise)
{
    const auto [name, sampleRate, cutoffOverNyquist] = GetParam();
    const auto cutoff = (float) (0.5 * sampleRate * cutoffOverNyquist);
    const auto numSamples = (int) (3.0 * sampleRate);
    const auto input = lumeno::signals::noise (sampleRate, numSamples, 0.1f, 11);
    const auto second = (int) sampleRate;
    const auto halfSecond = second / 2;

    int checked = 0;

    for (int type = 0; type < 8; ++type)
    {
        const auto mask = IIRFilter::getParameterMask (type);

        // A parameter missing from the type's mask is held at one value instead of being swept;
        // slope, Q and gain each follow this rule.
        for (float slope = 6.0f; slope <= ((mask & IIRFilter::slopeBit) != 0 ? 60.0f : 6.0f); slope += 6.0f)
        {
            for (auto q : (mask & IIRFilter::qBit) != 0 ? std::vector<float> { 0.1f, 1.0f, 10.0f } : std::vector<float> { 1.0f })
            {
                for (auto gain : (mask & IIRFilter::gainBit) != 0 ? std::vector<float> { -24.0f, 24.0f } : std::vector<float> { 0.0f })
                {
                    const auto sections = IIRCoefficientDesign::design (makeInput (type, sampleRate, cutoff, slope, q, gain));
                    const auto what = IIRFilter::getTypeName (type) + " slope " + juce::String (slope) + " q " + juce::String (q) + " gain " + juce::String (gain);

                    for (auto* c : sections)
                        ASSERT_TRUE (sectionIsStable (*c)) << what;

                    // One filter per section, each with its own memory even where sections share a
                    // coefficient object, and new ones for each design so that nothing carries
                    // over. A design without sections leaves the list empty and the noise passes
                    // unchanged.
                    std::vector<juce::dsp::IIR::Filter<float>> filters;

                    for (auto* c : sections)
                        filters.emplace_back (c);

                    auto output = input;

                    for (int start = 0; start < numSamples; start += 512)
                    {
                        float* block = output.data() + start;
                        // JUCE takes an array of channel pointers, hence the address of block,
                        // which must outlive this view. The last block may be short: 48000 samples
                        // leave 384 after 93 blocks of 512.
                        juce::dsp::AudioBlock<float> audio (&block, 1, (size_t) std::min (512, numSamples - start));

                        for (auto& f : filters)
                            f.process (juce::dsp::ProcessContextReplacing<float> (audio));
                    }

                    ASSERT_TRUE (lumeno::signals::allFinite (output.data(), numSamples)) << what;

                    // Bounded: white noise through a stable filter comes out no louder than
                    // the design's largest gain allows, and does not grow over time.
                    const auto bound = 2.0 * maximumMagnitude (sections, sampleRate) * 0.1 + 1.0e-6;
                    // The first half second is skipped so that the start-up transient does not
                    // count. The early peak covers 0.5 to 1.5 s and the late one 2 to 3 s, two
                    // windows of equal length that do not overlap.
                    const auto rms = lumeno::signals::rmsOf (output.data() + halfSecond, numSamples - halfSecond);
                    const auto earlyPeak = lumeno::signals::peakOf (output.data() + halfSecond, second);
                    const auto latePeak = lumeno::signals::peakOf (output.data() + numSamples - second, second);

                    EXPECT_LE (rms, bound) << what;
                    // Peaks of noise vary by chance, so only growth beyond a factor of 4 fails;
                    // the small constant keeps a nearly silent output from failing on rounding.
                    EXPECT_LE (latePeak, 4.0f * earlyPeak + 1.0e-6f) << what;
                    ++checked;
                }
            }
        }
    }

    // Guards the loops themselves, which would pass quietly if a mask lost a bit. A type with
    // slope and Q counts 10 x 3 = 30 designs, one with slope alone 10, one with Q and gain 3 x 2 =
    // 6; three of 30, two of 10 and three of 6 make 128.
    EXPECT_EQ (checked, 128);
}

// Each of six rates gets a cutoff a little below, almost at, exactly at and above Nyquist. At 16,
// 22.05 and 32 kHz the highest one lies at or near 20 kHz; at the other rates it is 10 % beyond
// Nyquist.
INSTANTIATE_TEST_SUITE_P (
    Rates, NearNyquist,
    ::testing::Values (NyquistCase { "Below16k", 16000.0, 0.97 }, NyquistCase { "Near16k", 16000.0, 0.999 }, NyquistCase { "At16k", 16000.0, 1.0 }, NyquistCase { "Above16k", 16000.0, 2.5 },
                       NyquistCase { "Below22k05", 22050.0, 0.97 }, NyquistCase { "Near22k05", 22050.0, 0.999 }, NyquistCase { "At22k05", 22050.0, 1.0 }, NyquistCase { "Above22k05", 22050.0, 1.8 },
                       NyquistCase { "Below32k", 32000.0, 0.97 }, NyquistCase { "Near32k", 32000.0, 0.999 }, NyquistCase { "At32k", 32000.0, 1.0 }, NyquistCase { "Above32k", 32000.0, 1.25 },
                       NyquistCase { "Below44k1", 44100.0, 0.97 }, NyquistCase { "Near44k1", 44100.0, 0.999 }, NyquistCase { "At44k1", 44100.0, 1.0 }, NyquistCase { "Above44k1", 44100.0, 1.1 },
                       NyquistCase { "Below48k", 48000.0, 0.97 }, NyquistCase { "Near48k", 48000.0, 0.999 }, NyquistCase { "At48k", 48000.0, 1.0 }, NyquistCase { "Above48k", 48000.0, 1.1 },
                       NyquistCase { "Below96k", 96000.0, 0.97 }, NyquistCase { "Near96k", 96000.0, 0.999 }, NyquistCase { "At96k", 96000.0, 1.0 }, NyquistCase { "Above96k", 96000.0, 1.1 }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
