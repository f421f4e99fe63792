/*
 * Measures the pitch period of channel 0 and writes it, in samples, as two period tracks over the
 * buffer. A block is analysed in place, or goes through rings to the analysis rate and back, and
 * is then cut into short runs. Within a run a detector searches a wide range of lags on a
 * decimated signal; once it finds a repeat, a tracker follows it at the full rate in narrow
 * windows until it is lost. Delay lines hold the periods back so that short notes and octave
 * switches can still be rewritten. The entry points take the parent's state lock, and reset
 * rebuilds whatever depends on rate, window or latency.
 */
#include "pitch/PitchDetector2.h"

#include "graph/ParameterText.h"
#include "graph/PlayableSamples.h"
#include "pitch/CpuFeatures.h"

#include <cmath>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 // This only says that the AVX2 functions can be compiled. Whether they run is decided by
 // hasAvx2() at each call, and their target attribute lets the rest of the code be built for a
 // plainer processor.
 #define LUMENO_DETECTOR_AVX2 1
#endif

namespace
{
// Masking wraps an index only because ringSize is a power of two. It also handles negative
// indexes: -3 becomes ringSize - 3.
constexpr int ringMask = PitchDetector2::ringSize - 1;
constexpr double fixedAnalysisRate = 44100.0;
constexpr int maximumTrackingLags = 21;   // "paramN" at most 21
constexpr int maximumDetectionLags = 998; // "paramMinL" 2 .. "paramMaxL" 1000
constexpr float maximumLookaheadMs = 100.0f, maximumNoteLengthMs = 500.0f;

juce::AudioParameterFloatAttributes threeDecimals()
{
    return kelp::floatAttributes().withStringFromValueFunction (&kelp::threeDecimalText);
}

juce::AudioParameterFloatAttributes milliseconds()
{
    return kelp::floatAttributes().withLabel ("ms").withStringFromValueFunction (&kelp::oneDecimalText);
}

/** The contract of a pitch-period channel: a finite period of at least 2 samples, else -1. */
float asPeriodOutput (float value) noexcept
{
    // NaN fails the first comparison and infinity the second, so neither needs a test of its own.
    return (value >= 2.0f && value <= std::numeric_limits<float>::max()) ? value : -1.0f;
}

/** asPeriodOutput() over an array; four at a time where SSE2 is the baseline. */
void toPeriodOutputs (float* values, int numValues) noexcept
{
    int i = 0;

#if defined(__SSE2__)
    const auto two = _mm_set1_ps (2.0f), largest = _mm_set1_ps (std::numeric_limits<float>::max()), minusOne = _mm_set1_ps (-1.0f);

    for (; i + 4 <= numValues; i += 4)
    {
        const auto v = _mm_loadu_ps (values + i);
        const auto isPeriod = _mm_and_ps (_mm_cmpge_ps (v, two), _mm_cmple_ps (v, largest)); // false for NaN
        _mm_storeu_ps (values + i, _mm_or_ps (_mm_and_ps (isPeriod, v), _mm_andnot_ps (isPeriod, minusOne)));
    }
#endif

    for (; i < numValues; ++i)
        values[i] = asPeriodOutput (values[i]);
}

//==============================================================================
/*  The resampler's two interpolators. Each has a plain loop and a four-lane one for AVX2
    with the same operations per lane (no fused multiply-add), so both give the same bits;
    the four-lane loops return how far they got and the plain ones finish. */

/** 4-point Lagrange interpolation of the input ring at readPos + k step host samples,
    about five samples behind writePos, for k in [k, end). */
void interpolateInput (const float* ring, int writePos, double readPos, double step, float* out, int k, int end) noexcept
{
    for (; k < end; ++k)
    {
        const double t = readPos + k * step;
        const double u = std::floor (t);
        const float d = (float) (t - u);
        // With writePos 100 and t = -3.25, u is -4 and d is 0.75, so the base is 91 and the value
        // is read at position 91.75. As t is below 0 for the samples asked for, the highest index
        // read is writePos - 3, which is already written.
        const int base = writePos + (int) u - 5;

        const float x0 = ring[(size_t) (base & ringMask)];
        const float x1 = ring[(size_t) ((base + 1) & ringMask)];
        const float x2 = ring[(size_t) ((base + 2) & ringMask)];
        const float x3 = ring[(size_t) ((base + 3) & ringMask)];

        const float dm1 = d - 1.0f, dm2 = d - 2.0f, dm3 = d - 3.0f;
        // The weights of the four points sum to 1, and d = 0 gives x0 itself. At d = 0.5 they are
        // 0.3125, 0.9375, -0.3125 and 0.0625.
        out[k] = -(dm1 * dm2 * dm3) / 6.0f * x0
                 + d * dm2 * dm3 / 2.0f * x1
                 - d * dm1 * dm3 / 2.0f * x2
                 + d * dm1 * dm2 / 6.0f * x3;
    }
}

/** Linear interpolation of one period track at t analysis samples (t + writePos in the
    ring), scaled to host samples; a pair with an unvoiced side is unvoiced, never a blend. */
float interpolateOutputAt (const float* ring, int writePos, double t, double periodScale) noexcept
{
    const double u = std::floor (t);
    const double d = t - u;
    // With writePos 100 and t = -1.6, u is -2 and d is 0.4, so the pair is entries 97 and 98 and
    // the value lies 0.4 of the way from a to b.
    const int index = writePos + (int) u;

    const float a = ring[(size_t) ((index - 1) & ringMask)];
    const float b = ring[(size_t) (index & ringMask)];

    // Periods 100 and 101 at d = 0.4 give 100.4, which becomes about 109.3 when going from 44100
    // to 48000 Hz. Blending 100 with an unvoiced -1 would give 59.6, a pitch that nobody sang.
    return (a >= 0.0f && b >= 0.0f) ? asPeriodOutput ((float) ((a + (b - a) * d) * periodScale)) : -1.0f;
}

using LeastDifference = PitchDetector2::LeastDifference;

// Finds the smallest difference among the lags that qualify, meaning those whose difference is
// below epsilon times their energy. The strict comparisons let a silent lag with energy 0 and
// difference 0 fail, and let the earliest lag win a tie. Without a qualifying lag the result keeps
// its initial values.
LeastDifference leastDifferencePlain (const double* energy, const double* correlation, int numLags, double epsilon) noexcept
{
    LeastDifference result;

    for (int j = 0; j < numLags; ++j)
    {
        const double difference = energy[j] - 2.0 * correlation[j];

        if (difference < epsilon * energy[j] && difference < result.difference)
        {
            result.difference = difference;
            result.index = j;
        }
    }

    return result;
}

// Returns the first index from j on whose difference is below epsilon times its energy, or numLags
// when there is none. The comparison is negated as a whole so that a NaN entry is passed over.
int firstQualifyingPlain (const double* energy, const double* correlation, int j, int numLags, double epsilon) noexcept
{
    while (j < numLags && ! (energy[j] - 2.0 * correlation[j] < epsilon * energy[j]))
        ++j;

    // The start index may already lie beyond numLags, as after a long stretch without a sign
    // change; the clamp turns that into the ordinary "none found".
    return juce::jmin (j, numLags);
}

#if LUMENO_DETECTOR_AVX2
// Tests four lags at a time from j on. The last group may read up to three entries past numLags,
// so both arrays need that much padding.
__attribute__ ((target ("avx2"))) int firstQualifyingAvx2 (const double* energy, const double* correlation, int j, int numLags,
                                                         double epsilon) noexcept
{
    const auto epsilonV = _mm256_set1_pd (epsilon);
    const auto two = _mm256_set1_pd (2.0);

    for (; j < numLags; j += 4)
    {
        const auto e = _mm256_loadu_pd (energy + j);
        const auto difference = _mm256_sub_pd (e, _mm256_mul_pd (two, _mm256_loadu_pd (correlation + j)));
        const int qualifying = _mm256_movemask_pd (_mm256_cmp_pd (difference, _mm256_mul_pd (epsilonV, e), _CMP_LT_OQ));

        // The lowest set bit is the earliest lane: a mask of 1100 at j = 8 means entry 10. If
        // numLags is 10, that entry is padding, and the minimum turns it into "none found".
        if (qualifying != 0)
            return juce::jmin (numLags, j + __builtin_ctz ((unsigned) qualifying));
    }

    return numLags;
}

/** Entries j .. j + 3: the differences that qualify, +inf in every other lane. */
__attribute__ ((target ("avx2"), always_inline)) inline __m256d qualifyingDifferences (const double* energy, const double* correlation,
                                                                                     int j, int numLags, double epsilon) noexcept
{
    const auto e = _mm256_loadu_pd (energy + j);
    const auto difference = _mm256_sub_pd (e, _mm256_mul_pd (_mm256_set1_pd (2.0), _mm256_loadu_pd (correlation + j)));
    // Compares the lane numbers j .. j + 3 with numLags, so padding entries cannot qualify
    // whatever they contain.
    const auto inRange = _mm256_cmp_pd (_mm256_add_pd (_mm256_set1_pd ((double) j), _mm256_setr_pd (0.0, 1.0, 2.0, 3.0)),
                                        _mm256_set1_pd ((double) numLags), _CMP_LT_OQ);
    const auto qualifies = _mm256_and_pd (inRange, _mm256_cmp_pd (difference, _mm256_mul_pd (_mm256_set1_pd (epsilon), e), _CMP_LT_OQ));
    return _mm256_blendv_pd (_mm256_set1_pd (std::numeric_limits<double>::infinity()), difference, qualifies);
}

/*  The same search four entries at a time: the least qualifying difference first, then
    the first qualifying entry that equals it. Reads up to three padding entries, masked
    off. */
__attribute__ ((target ("avx2"))) LeastDifference leastDifferenceAvx2 (const double* energy, const double* correlation,
                                                                      int numLags, double epsilon) noexcept
{
    // Any usable difference has to be below this starting bound; if it is still there after the
    // pass, nothing qualified.
    auto least = _mm256_set1_pd (1.0e10);

    for (int j = 0; j < numLags; j += 4)
        least = _mm256_min_pd (qualifyingDifferences (energy, correlation, j, numLags, epsilon), least);

    // Folds four lanes into one: the halves are swapped and compared, then the neighbours. From
    // (5, 2, 7, 3) come (5, 2, 5, 2) and then 2 in every lane, which the second pass needs for its
    // comparison.
    const auto pairs = _mm256_min_pd (least, _mm256_permute4x64_pd (least, 0x4e));
    const auto lowest = _mm256_min_pd (pairs, _mm256_permute_pd (pairs, 0x5));

    LeastDifference result;

    if (! (_mm256_cvtsd_f64 (lowest) < 1.0e10))
        return result;

    // The first pass keeps only the value, not its place. This one finds the earliest entry equal
    // to it, as the plain loop would on a tie.
    for (int j = 0; j < numLags; j += 4)
    {
        const auto differences = qualifyingDifferences (energy, correlation, j, numLags, epsilon);
        const int equal = _mm256_movemask_pd (_mm256_cmp_pd (differences, lowest, _CMP_EQ_OQ));

        if (equal != 0)
        {
            // The entry's own value: on a tie of +0 and -0 the first one's sign.
            result.index = j + __builtin_ctz ((unsigned) equal);
            result.difference = energy[result.index] - 2.0 * correlation[result.index];
            return result;
        }
    }

    return result;
}

// Handles whole groups of four and returns the first index not done, from which interpolateInput
// carries on.
__attribute__ ((target ("avx2"))) int interpolateInputAvx2 (const float* ring, int writePos, double readPos, double step,
                                                          float* out, int k, int end) noexcept
{
    const auto mask = _mm_set1_epi32 (ringMask);
    const auto firstOffset = _mm_set1_epi32 (writePos - 5);
    const auto one = _mm_set1_epi32 (1);
    const auto lanes = _mm_setr_epi32 (0, 1, 2, 3);
    const auto readPosition = _mm256_set1_pd (readPos);
    const auto stepV = _mm256_set1_pd (step);
    const auto oneF = _mm_set1_ps (1.0f), twoF = _mm_set1_ps (2.0f), threeF = _mm_set1_ps (3.0f), sixF = _mm_set1_ps (6.0f);
    const auto signBit = _mm_set1_ps (-0.0f);

    for (; k + 4 <= end; k += 4)
    {
        const auto t = _mm256_add_pd (readPosition, _mm256_mul_pd (_mm256_cvtepi32_pd (_mm_add_epi32 (_mm_set1_epi32 (k), lanes)), stepV));
        const auto u = _mm256_floor_pd (t);
        const auto d = _mm256_cvtpd_ps (_mm256_sub_pd (t, u));
        // Truncating is exact here because u has already been floored. Truncating t itself would
        // round -3.25 up to -3 and read one sample too far on.
        const auto base0 = _mm_add_epi32 (_mm256_cvttpd_epi32 (u), firstOffset);
        const auto base1 = _mm_add_epi32 (base0, one);
        const auto base2 = _mm_add_epi32 (base1, one);
        const auto base3 = _mm_add_epi32 (base2, one);

        const auto x0 = _mm_i32gather_ps (ring, _mm_and_si128 (base0, mask), 4);
        const auto x1 = _mm_i32gather_ps (ring, _mm_and_si128 (base1, mask), 4);
        const auto x2 = _mm_i32gather_ps (ring, _mm_and_si128 (base2, mask), 4);
        const auto x3 = _mm_i32gather_ps (ring, _mm_and_si128 (base3, mask), 4);

        const auto dm1 = _mm_sub_ps (d, oneF), dm2 = _mm_sub_ps (d, twoF), dm3 = _mm_sub_ps (d, threeF);
        // The product is negated by flipping its sign bit, divided and then multiplied by the
        // sample, in the order of the plain loop. Regrouping the terms could change the last bits
        // and make the result depend on the processor.
        const auto t0 = _mm_mul_ps (_mm_div_ps (_mm_xor_ps (_mm_mul_ps (_mm_mul_ps (dm1, dm2), dm3), signBit), sixF), x0);
        const auto t1 = _mm_mul_ps (_mm_div_ps (_mm_mul_ps (_mm_mul_ps (d, dm2), dm3), twoF), x1);
        const auto t2 = _mm_mul_ps (_mm_div_ps (_mm_mul_ps (_mm_mul_ps (d, dm1), dm3), twoF), x2);
        const auto t3 = _mm_mul_ps (_mm_div_ps (_mm_mul_ps (_mm_mul_ps (d, dm1), dm2), sixF), x3);
        _mm_storeu_ps (out + k, _mm_add_ps (_mm_sub_ps (_mm_add_ps (t0, t1), t2), t3));
    }

    return k;
}

// Takes its positions as readPos plus a table of offsets instead of dividing per sample. As with
// the input, only whole groups of four are done and the caller finishes the rest.
__attribute__ ((target ("avx2"))) int interpolateOutputAvx2 (const float* ring, int writePos, double readPos, const double* offsets,
                                                           double periodScale, float* out, int j, int end) noexcept
{
    const auto mask = _mm_set1_epi32 (ringMask);
    const auto writePosition = _mm_set1_epi32 (writePos);
    const auto one = _mm_set1_epi32 (1);
    const auto readPosition = _mm256_set1_pd (readPos);
    const auto scale = _mm256_set1_pd (periodScale);
    const auto zero = _mm_setzero_ps(), two = _mm_set1_ps (2.0f), minusOne = _mm_set1_ps (-1.0f);
    const auto largest = _mm_set1_ps (std::numeric_limits<float>::max());

    for (; j + 4 <= end; j += 4)
    {
        const auto t = _mm256_add_pd (readPosition, _mm256_loadu_pd (offsets + j));
        const auto u = _mm256_floor_pd (t);
        const auto d = _mm256_sub_pd (t, u);
        const auto index = _mm_add_epi32 (_mm256_cvttpd_epi32 (u), writePosition);

        const auto a = _mm_i32gather_ps (ring, _mm_and_si128 (_mm_sub_epi32 (index, one), mask), 4);
        const auto b = _mm_i32gather_ps (ring, _mm_and_si128 (index, mask), 4);

        // The subtraction is done in float and the rest in double, exactly as interpolateOutputAt
        // mixes them; widening a and b first could round differently.
        const auto blend = _mm256_add_pd (_mm256_cvtps_pd (a), _mm256_mul_pd (_mm256_cvtps_pd (_mm_sub_ps (b, a)), d));
        const auto value = _mm256_cvtpd_ps (_mm256_mul_pd (blend, scale));

        const auto voiced = _mm_and_ps (_mm_cmp_ps (a, zero, _CMP_GE_OQ), _mm_cmp_ps (b, zero, _CMP_GE_OQ));
        const auto isPeriod = _mm_and_ps (_mm_cmp_ps (value, two, _CMP_GE_OQ), _mm_cmp_ps (value, largest, _CMP_LE_OQ));
        // Combines the two tests of the plain version: both neighbours voiced, and the scaled
        // result a finite period of at least 2. The ordered comparisons are false for NaN, so that
        // lane gets -1 too.
        _mm_storeu_ps (out + j, _mm_blendv_ps (minusOne, value, _mm_and_ps (voiced, isPeriod)));
    }

    return j;
}
#endif
} // namespace

//==============================================================================
PitchDetector2::PitchDetector2()
    : kelp::Processor (1, 1),
      inputRing ((size_t) ringSize, 0.0f)
{
    // The output rings start as unvoiced rather than 0, since a 0 would pass the test for a voiced
    // neighbour.
    for (auto& ring : outputRing)
        ring.assign ((size_t) ringSize, -1.0f);

    // The largest "paramN", 21, gives 10 lags on either side of the centre, so 21 in all. The
    // octave window is built with the same width.
    trackingWindow.reserveLags (maximumTrackingLags);
    octaveWindow.reserveLags (maximumTrackingLags);
    detectionWindow.reserveLags (maximumDetectionLags);

    // Hands the parameter over to the processor and returns the raw pointer, which stays usable as
    // long as the processor holds its parameters.
    auto add = [this] (auto parameter)
    {
        auto* raw = parameter.release();
        addParameter (raw);
        return raw;
    };

    using Float = juce::AudioParameterFloat;
    using Range = juce::NormalisableRange<float>;

    runAt44100 = add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "paramRunAt44100", 1 },
                                                                  "Lock internal sample rate to 44100", true));
    gateThresholdParameter = add (kelp::createLogFloatParameter ({ "paramGateThreshold", 1 }, "Gate threshold",
                                                                 kelp::decibelParameterAttributes(), 0.01f));
    downsampleRatioParameter = add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "paramDownsampleRatio", 1 },
                                                                                  "Downsample Ratio",
                                                                                  juce::StringArray { "1", "2", "4", "8", "16" }, 3));
    minLParameter = add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "paramMinL", 1 }, "Minimum L", 2, 999, 2));
    // Both limits count decimated samples. With the default ratio of 8 at 44100 Hz, lags 2 to 110
    // stand for periods of 16 to 880 samples, or about 2756 down to 50 Hz.
    maxLParameter = add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "paramMaxL", 1 }, "Maximum L", 3, 1000, 110));
    detectionRequiresZeroCrossing = add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "paramDetectionReqZC", 1 },
                                                                                     "Detection requires zero crossing", true));
    detectionValleyMode = add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "paramDetectionValleyMode", 1 },
                                                                             "Detection valley-finding mode",
                                                                             juce::StringArray { "Off", "Local descent" }, 1));
    detectionEpsilon = add (std::make_unique<Float> (juce::ParameterID { "paramDetectionEpsilon", 1 }, "Sensitivity - Detection",
                                                     Range (0.0f, 0.4f), 0.2f, threeDecimals()));
    trackingEpsilon = add (std::make_unique<Float> (juce::ParameterID { "paramTrackingEpsilon", 1 }, "Sensitivity - Tracking",
                                                    Range (0.0f, 0.4f), 0.2f, threeDecimals()));
    octaveEpsilon = add (std::make_unique<Float> (juce::ParameterID { "paramOctaveEpsilon", 1 }, "Sensitivity - Octave Tracking",
                                                  Range (0.0f, 0.4f), 0.2f, threeDecimals()));
    // The step of 2 from 3 keeps the range odd, so that it has a centre lag with equally many lags
    // on both sides.
    trackingRangeN = add (std::make_unique<Float> (juce::ParameterID { "paramN", 1 }, "Pitch tracking range (N)",
                                                   Range (3.0f, 21.0f, 2.0f, 1.0f), 9.0f,
                                                   kelp::floatAttributes().withStringFromValueFunction (&kelp::integerText)));
    enableSecondPeakDetection = add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "paramEnableSecondPeakDetection", 1 },
                                                                                 "Enable second peak detection", true));
    enableOctaveTracking = add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "paramEnableOctaveTracking", 1 },
                                                                            "Enable octave + 1 tracking", true));
    octaveSwitchMinTimeParameter = add (std::make_unique<Float> (juce::ParameterID { "paramOctaveSwitchMinTime", 1 },
                                                                 "Minimum time between octave switches",
                                                                 Range (0.0f, 100.0f), 5.0f, milliseconds()));
    octaveSwitchThresholdParameter = add (std::make_unique<Float> (juce::ParameterID { "paramOctaveSwitchThreshold", 1 },
                                                                   "Octave switch threshold", Range (0.0f, 1.0f), 0.5f, threeDecimals()));
    octaveSwitchBias = add (std::make_unique<Float> (juce::ParameterID { "paramOctaveSwitchBias", 1 }, "Octave switch bias",
                                                     Range (0.0f, 2.0f), 1.0f, threeDecimals()));
    octaveSwitchLookaheadParameter = add (std::make_unique<Float> (juce::ParameterID { "paramOctaveSwitchLookahead", 1 },
                                                                   "Octave switch lookahead",
                                                                   Range (0.0f, maximumLookaheadMs), 5.0f, milliseconds()));
    trackingIntervalParameter = add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "paramPitchTrackingInterval", 1 },
                                                                               "Pitch tracking interval", 1, 10, 5,
                                                                               juce::AudioParameterIntAttributes().withLabel ("samples")));

    for (int track = 0; track < 2; ++track)
        minNoteLengthParameter[track] = add (std::make_unique<Float> (juce::ParameterID { "paramMinNoteLength[" + juce::String (track) + "]", 1 },
                                                                      "Minimum note length for " + juce::String (track == 0 ? "correction" : "shifting"),
                                                                      Range (0.0f, maximumNoteLengthMs), 5.0f, milliseconds()));

    useLatencyForMinNoteLengthParameter = add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "paramUseLatencyForMinNoteLength", 1 },
                                                                                           "Use latency for minimum note length", true));

    const auto parameters = getParameters();

    // Listening starts once all parameters exist, because the callback compares the index with one
    // parameter pointer after another.
    for (auto* parameter : parameters)
        parameter->addListener (this);

    // Takes every derived value from the parameters; the value passed is not used.
    for (auto* parameter : parameters)
        parameterValueChanged (parameter->getParameterIndex(), -1.0f);
}

PitchDetector2::~PitchDetector2()
{
    // The parameters are destroyed with the base class, after this object's own members, so the
    // listener has to go first.
    for (auto* parameter : getParameters())
        parameter->removeListener (this);
}

//==============================================================================
int PitchDetector2::msToAnalysisSamples (float ms) const noexcept
{
    // Depends on analysisRate, so reset settles that rate before it converts any time. At 44100
    // Hz, 10 ms is 441 samples.
    return juce::roundToInt ((double) ms / 1000.0 * analysisRate);
}

void PitchDetector2::prepareToPlay (double sampleRate, int)
{
    const ScopedParentLock sl (*this);
    hostRate = sampleRate;

    // Room for the worst case, so that neither reset nor processBlock allocates later on the
    // audio thread: one chunk of analysis samples, the longest delay at the highest rate.
    analysisBuffer.setSize (2, ringSize, false, false, true);
    // The analysis rate can later switch between the host's and 44100 Hz without a new
    // preparation, so the higher one sizes the lines. At 48000 Hz, 500 ms takes 24000 entries plus
    // one. The look-ahead, at most 100 ms, fits as well.
    const auto longestDelay = (size_t) juce::roundToInt (maximumNoteLengthMs / 1000.0 * juce::jmax (hostRate, fixedAnalysisRate)) + 1;

    for (auto& line : delayLines)
        line.reserve (longestDelay);

    reset();
}

// Rebuilds the state that depends on rates and times, then ends any note and goes back to
// detecting. The order matters: the analysis rate comes first, the times converted with it next,
// and the latency made from those times last.
void PitchDetector2::reset()
{
    const ScopedParentLock sl (*this);

    analysisRate = runAt44100->get() ? fixedAnalysisRate : hostRate;
    resampling = ! juce::approximatelyEqual (hostRate, analysisRate);

    // The rings and their positions are used only while resampling, so they need no clearing when
    // the host already runs at the analysis rate.
    if (resampling)
    {
        juce::FloatVectorOperations::clear (inputRing.data(), ringSize);
        inputWritePos = 0;
        inputReadPos = 0.0;
        outputWritePos = 0;

        for (auto& ring : outputRing)
            juce::FloatVectorOperations::fill (ring.data(), -1.0f, ringSize);

        outputReadPos = -1.0;
    }

    decimationState[0] = decimationState[1] = 0.0f;

    for (int track = 0; track < 2; ++track)
        minNoteLength[track] = msToAnalysisSamples (minNoteLengthParameter[track]->get());

    octaveSwitchMinTime = msToAnalysisSamples (octaveSwitchMinTimeParameter->get());
    octaveLookahead = msToAnalysisSamples (octaveSwitchLookaheadParameter->get());
    useLatencyForMinNoteLength = (minNoteLength[0] > 0 || minNoteLength[1] > 0) && useLatencyForMinNoteLengthParameter->get();

    detectionWindow.resetSums();
    trackingWindow.resetSums();
    octaveWindow.resetSums();
    // Samples not yet passed to the windows belong to the old signal, so they are dropped with the
    // sums.
    runAnalysed = runPushed = numPendingDetection = 0;

    // The low-pass cuts at half the decimated rate so that higher content does not fold into the
    // search: at 44100 Hz and ratio 8, that is 2756.25 Hz. At ratio 1 nothing is decimated and no
    // filter is needed.
    if (downsampleRatio >= 2)
    {
        // Assigned in place: the coefficient object keeps its storage, so a reset on the audio
        // thread does not allocate.
        decimationCoefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (analysisRate,
                                                                                        (float) (analysisRate * 0.5 / downsampleRatio));
    }

    decimationCounter = 0;
    detecting = true;

    // A note in progress ends here: otherwise its period would be output through whatever
    // follows (silence after a transport restart) until the next detection.
    period = -1.0;
    noteLength = 0;

    // The delay has to reach as far back as the longest rewrite. Minimum lengths of 441 and 882
    // samples with a look-ahead of 220 need 882.
    int latency = octaveTrackingEnabled ? octaveLookahead : 0;

    if (useLatencyForMinNoteLength)
        latency = juce::jmax (octaveLookahead, minNoteLength[0], minNoteLength[1]);

    if (latency >= 1)
    {
        // Filling with -1 makes the first values to leave unvoiced. After prepareToPlay the lines
        // have the capacity, so assign does not allocate here.
        for (auto& line : delayLines)
            line.assign ((size_t) latency, -1.0f);

        delayWritePos = 0;
        latencySamples = latency;
        // The delay counts analysis samples but the host expects its own: 882 samples at 44100 Hz
        // are reported as 960 at 48000 Hz.
        setLatencySamples (juce::roundToInt (latency * hostRate / analysisRate));
    }
    else
    {
        // A latency of 0 also tells writeRunOutput to bypass the delay lines, whose index
        // arithmetic divides by this length.
        latencySamples = 0;
        setLatencySamples (0);
    }
}

//==============================================================================
void PitchDetector2::parameterValueChanged (int parameterIndex, float)
{
    const ScopedParentLock sl (*this);

    // Values are read back from the parameters, not taken from the callback. Changes to rate,
    // window size or latency go through reset and so end the current note, while thresholds and
    // intervals are just copied and take effect within it.
    auto is = [parameterIndex] (const juce::AudioProcessorParameter* p) { return p->getParameterIndex() == parameterIndex; };

    if (is (runAt44100))
    {
        reset();
    }
    else if (is (gateThresholdParameter))
    {
        gateThreshold = gateThresholdParameter->get();
    }
    else if (is (downsampleRatioParameter))
    {
        // The choices are texts such as "8", so the ratio is parsed from the name rather than
        // taken from the index. The lower bound of 1 covers a text that is no number.
        downsampleRatio = juce::jmax (1, downsampleRatioParameter->getCurrentChoiceName().getIntValue());
        reset();
    }
    else if (is (minLParameter) || is (maxLParameter))
    {
        applyDetectionLagRange();
    }
    else if (is (detectionRequiresZeroCrossing))
    {
        detectionWindow.requiresZeroCrossing = detectionRequiresZeroCrossing->get();
    }
    else if (is (detectionValleyMode))
    {
        detectionWindow.valleyMode = detectionValleyMode->getIndex();
    }
    else if (is (trackingRangeN))
    {
        reset();
    }
    else if (is (trackingIntervalParameter))
    {
        trackingInterval = trackingIntervalParameter->get();
    }
    else if (is (minNoteLengthParameter[0]) || is (minNoteLengthParameter[1])
             || is (useLatencyForMinNoteLengthParameter) || is (octaveSwitchLookaheadParameter))
    {
        reset();
    }
    else if (is (enableOctaveTracking))
    {
        octaveTrackingEnabled = enableOctaveTracking->get();
        reset();
    }
    else if (is (octaveSwitchMinTimeParameter))
    {
        octaveSwitchMinTime = msToAnalysisSamples (octaveSwitchMinTimeParameter->get());
    }
    else if (is (octaveSwitchThresholdParameter))
    {
        octaveSwitchThreshold = octaveSwitchThresholdParameter->get();
    }
    // The epsilons, second-peak detection and the octave bias are read live by the analysis.
}

// Applies the limits if the maximum is above the minimum, and otherwise raises the maximum. Moving
// the minimum to 120 while the maximum is 110 sets the maximum to 121; the minimum ends at 999, so
// the corrected value still fits the maximum's limit of 1000.
void PitchDetector2::applyDetectionLagRange()
{
    const int lo = minLParameter->get();
    const int hi = maxLParameter->get();

    if (hi > lo)
    {
        // The new range goes into the window first; reset then clears the sums again along with
        // the rest of the detector.
        detectionWindow.resetSums (lo, hi);
        reset();
        return;
    }

    // Keeps the range non-empty; the announcement re-enters here for "paramMaxL" on this
    // thread (the lock is recursive) and applies the range then.
    juce::AudioProcessorParameter& maximum = *maxLParameter;
    // Parameter values are set and announced in their 0..1 form, so the lag is converted first.
    const auto normalised = maxLParameter->convertTo0to1 ((float) (lo + 1));
    maximum.setValue (normalised);
    maximum.sendValueChangedMessageToListeners (normalised);
}

//==============================================================================
void PitchDetector2::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ScopedParentLock sl (*this);

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (numSamples <= 0 || numChannels <= 0)
        return;

    buffer.setNotClear();

    // At equal rates the buffer serves as input and output at once. That works because analyseRun
    // copies its input before it writes any result over it.
    if (! resampling)
    {
        analyse (buffer);
        return;
    }

    // The rings hold 32768 samples; a chunk must leave room for the interpolators' reach.
    const int chunkLimit = juce::jmax (1, juce::jmin (ringSize, (int) std::floor (ringSize * hostRate / analysisRate)) - 10);

    // A host rate below the analysis rate yields more analysis samples than it takes in, so the
    // limit shrinks with it: at 22050 Hz a chunk is 16374 host samples, which become 32748 at
    // 44100 Hz.
    for (int offset = 0; offset < numSamples; offset += chunkLimit)
    {
        float* channels[2] = { buffer.getWritePointer (0, offset),
                               numChannels > 1 ? buffer.getWritePointer (1, offset) : nullptr };
        processResampled (channels, numChannels > 1 ? 2 : 1, juce::jmin (chunkLimit, numSamples - offset));
    }
}

// Takes n host samples through the input ring, the analysis and the output ring, and writes n
// results over them. Both read positions are kept relative to their write positions, so the
// fraction left over by one chunk carries into the next.
void PitchDetector2::processResampled (float* const* channels, int numChannels, int n)
{
    // Host rate to analysis rate: 4-point Lagrange interpolation, reading about five host
    // samples behind the newest input.
    const float* input = channels[0];
    // The copy is split where the ring ends: with 10 places left, a chunk of 64 puts 10 samples
    // there and 54 at the start.
    const int firstPart = juce::jmin (n, ringSize - inputWritePos);
    std::copy (input, input + firstPart, inputRing.begin() + inputWritePos);
    std::copy (input + firstPart, input + n, inputRing.begin());
    inputWritePos = (inputWritePos + n) & ringMask;

    // The write position has moved on by n, so the same place in the ring now lies n further
    // behind it.
    inputReadPos -= n;
    const double step = hostRate / analysisRate;
    // Counts the analysis positions that still lie before the write position. From 0 with n = 100
    // at 48000 Hz, the step is about 1.0884 and 100 / step is 91.9, so m is 92. A short chunk can
    // give 0.
    const int m = (int) -std::floor (inputReadPos / step);

    analysisBuffer.setSize (2, juce::jmax (0, m), false, false, true);

    if (m > 0)
    {
        float* analysisInput = analysisBuffer.getWritePointer (0);
        int k = 0;

#if LUMENO_DETECTOR_AVX2
        if (lumeno::hasAvx2())
            k = interpolateInputAvx2 (inputRing.data(), inputWritePos, inputReadPos, step, analysisInput, k, m);
#endif
        interpolateInput (inputRing.data(), inputWritePos, inputReadPos, step, analysisInput, k, m);
        // Leaves a remainder from 0 to less than one step; in the example above, 92 steps from
        // -100 end at about 0.136, where the next chunk starts.
        inputReadPos += m * step;
    }

    analyse (analysisBuffer);

    if (m > 0)
    {
        // Both tracks go into their rings even if the host buffer has one channel, which keeps the
        // two rings at the same write position.
        for (int c = 0; c < 2; ++c)
        {
            const float* tracked = analysisBuffer.getReadPointer (c);
            const int part = juce::jmin (m, ringSize - outputWritePos);
            std::copy (tracked, tracked + part, outputRing[c].begin() + outputWritePos);
            std::copy (tracked + part, tracked + m, outputRing[c].begin());
        }

        outputWritePos = (outputWritePos + m) & ringMask;
        outputReadPos -= m;
    }

    // Analysis rate back to host rate: linear interpolation about two analysis samples
    // behind the newest value.
    const double periodScale = hostRate / analysisRate;

    // j / step for the first samples of a block, divided once for every block.
    if (step != outputOffsetsStep)
    {
        for (size_t j = 0; j < outputOffsets.size(); ++j)
            outputOffsets[j] = (double) j / step;

        // Remembering the step lets later chunks reuse the table until one of the rates changes.
        outputOffsetsStep = step;
    }

    // The table may be longer than the chunk, so its use is capped at the samples actually wanted.
    const int tabled = juce::jmin (n, (int) outputOffsets.size());

    for (int c = 0; c < numChannels; ++c)
    {
        const float* ring = outputRing[c].data();
        int j = 0;

#if LUMENO_DETECTOR_AVX2
        if (lumeno::hasAvx2())
            j = interpolateOutputAvx2 (ring, outputWritePos, outputReadPos, outputOffsets.data(), periodScale, channels[c], j, tabled);
#endif
        for (; j < tabled; ++j)
            channels[c][j] = interpolateOutputAt (ring, outputWritePos, outputReadPos + outputOffsets[(size_t) j], periodScale);

        // Beyond the table (chunks longer than it), the offsets are divided here.
        for (; j < n; ++j)
            channels[c][j] = interpolateOutputAt (ring, outputWritePos, outputReadPos + j / step, periodScale);
    }

    // Advances only after the loop because both channels read from the same positions. Input and
    // output move at the same average rate, so the position stays between about one and two
    // samples behind the write position.
    outputReadPos += n / step;
}

//==============================================================================
void PitchDetector2::analyse (juce::AudioBuffer<float>& block)
{
    block.setNotClear();

    const int numSamples = block.getNumSamples();

    if (numSamples <= 0 || block.getNumChannels() <= 0)
        return;

    float* channel0 = block.getWritePointer (0);
    float* channel1 = block.getNumChannels() > 1 ? block.getWritePointer (1) : nullptr;

    // The per-run arrays hold runCapacity entries, so longer blocks are cut up. The detector's
    // state carries across the cuts.
    for (int start = 0; start < numSamples; start += runCapacity)
        analyseRun (channel0 + start, channel1 != nullptr ? channel1 + start : nullptr, juce::jmin (runCapacity, numSamples - start));

    // Readers between blocks (the inspection methods, tests) see every sample pushed.
    pushPendingDetectionSamples();
}

// Gates and filters the whole run first, then walks through it sample by sample, detecting or
// tracking and recording the period and note length of each. The output is written at the end, so
// periods recorded earlier in the run can still be changed.
void PitchDetector2::analyseRun (float* channel0, float* channel1, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = channel0[i];

        // Below the gate is silence; so are non-finite and absurdly large samples, which
        // would otherwise poison the running sums and the decimation filter for good.
        gatedRun[(size_t) i] = (std::abs (x) >= gateThreshold && kelp::isPlayableSample (x)) ? x : 0.0f;
    }

    // At ratio 1 the search reads the gated samples directly; otherwise the pointer moves to the
    // filtered copy.
    const float* decimationInput = gatedRun.data();

    if (downsampleRatio >= 2)
    {
        // Transposed direct form II, the operations of juce::dsp::IIR::Filter::processSample.
        const float* c = decimationCoefficients.getRawCoefficients();
        const float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
        float s0 = decimationState[0], s1 = decimationState[1];

        for (int i = 0; i < numSamples; ++i)
        {
            const float in = gatedRun[(size_t) i];
            const float out = (b0 * in) + s0;
            s0 = (b1 * in) - (a1 * out) + s1;
            s1 = (b2 * in) - (a2 * out);
            filteredRun[(size_t) i] = out;
        }

        decimationState[0] = s0;
        decimationState[1] = s1;
        decimationInput = filteredRun.data();
    }

    // Both counters index into gatedRun, which has just been refilled. The line position is held
    // for the whole run because delayWritePos moves only once the output has been written.
    runAnalysed = runPushed = 0;
    runStartDelayPos = delayWritePos;

    for (int i = 0; i < numSamples; ++i)
    {
        // Set before any search so that the current sample counts among those the windows are
        // given.
        runAnalysed = i + 1;

        // At ratio 8 every eighth filtered sample is kept. They are collected and handed over
        // together when the buffer is full, before a search, or at the end of the block.
        if (++decimationCounter >= downsampleRatio)
        {
            decimationCounter = 0;
            pendingDetection[(size_t) numPendingDetection] = decimationInput[i];

            if (++numPendingDetection == runCapacity)
                pushPendingDetectionSamples();

            // While no note is held, every decimated sample triggers a search, which needs the
            // window to be up to date. The length restarts from 0 so that a note found here counts
            // from this sample.
            if (detecting)
            {
                pushPendingDetectionSamples();
                runDetection();
                noteLength = 0;
            }
        }

        bool lossSample = false;

        // This is tested afresh, not as an else branch: a detection that succeeded just above is
        // tracked on the same sample, which gives the note its first period without a gap.
        if (! detecting)
        {
            ++noteLength;

            if (++trackingCounter >= trackingInterval)
            {
                trackingCounter = 0;
                lossSample = runTrackingStep();
            }
        }

        // Erasing reaches the samples before this one; the current sample is recorded as unvoiced
        // just below, because the lost step has set the period to -1.
        if (lossSample && latencySamples > 0 && useLatencyForMinNoteLength)
            eraseShortNote();

        // Both tracks receive the same period. They can come to differ later through their
        // separate minimum note lengths.
        const float p = (float) period;
        periodRun[0][(size_t) i] = p;
        periodRun[1][(size_t) i] = p;
        noteLengthRun[(size_t) i] = noteLength;
    }

    // What is left of gatedRun must reach the windows now, since the next run overwrites it.
    pushPendingTrackingSamples();
    writeRunOutput (channel0, channel1, numSamples);
}

// Passes on the gated samples analysed since the last call. Because runPushed then catches up, a
// detection and a tracking step on the same sample do not push it twice.
void PitchDetector2::pushPendingTrackingSamples() noexcept
{
    const int count = runAnalysed - runPushed;
    LagWindow::push (trackingWindow, octaveWindow, gatedRun.data() + runPushed, count);
    runPushed = runAnalysed;
}

void PitchDetector2::pushPendingDetectionSamples() noexcept
{
    detectionWindow.push (pendingDetection.data(), numPendingDetection);
    numPendingDetection = 0;
}

// Looks for up to two valleys of the difference over the decimated lags, then checks them on the
// full-rate gated signal. If one passes, the two narrow windows are placed around it and tracking
// takes over; otherwise detection simply goes on.
void PitchDetector2::runDetection()
{
    auto& window = detectionWindow;
    const int lo = window.getMinLag();
    const int hi = window.getMaxLag();

    if (hi < lo)
        return;

    const double epsilon = detectionEpsilon->get();
    // A first valley in the upper half leaves little room for another at twice its lag. With lags
    // 2 to 110 this is 54, so a valley at 60 ends the scan: 120 is out of range.
    const int half = (hi - lo) / 2;
    const int samplesSinceSignChange = window.getSamplesSinceSignChange();

    // Dividing by the energy makes lags comparable with each other and with epsilon, whatever the
    // loudness.
    auto normalised = [&] (int lag) { return window.getDifference (lag - lo) / window.getEnergy (lag - lo); };

    int first = 0, second = 0;
    bool haveFirst = false, haveSecond = false;

    // Lags below the samples since the last sign change need not be looked at.
    const int lowestCandidate = window.requiresZeroCrossing ? juce::jmax (lo, samplesSinceSignChange) : lo;
    // Converts between lags and window indexes. If nothing qualifies the index is the number of
    // lags, which becomes hi + 1 and ends the loop.
    auto nextCandidate = [&] (int lag)
    {
        return lo + findFirstQualifying (window.getEnergies(), window.getCorrelations(), lag - lo, hi - lo + 1, epsilon);
    };

    for (int m = nextCandidate (lowestCandidate); m <= hi; m = nextCandidate (m + 1))
    {
        int valley = m, resume = m;

        if (window.valleyMode == LagWindow::valleyLocalDescent)
        {
            // Walks down to the bottom of the valley, then climbs its far side while that still
            // qualifies. For lags 10 to 15 with 0.15, 0.08, 0.03, 0.06, 0.12 and 0.25 and epsilon
            // 0.2, the valley is 12 and the scan resumes after 14, so the same valley is not found
            // again as the second one.
            int k = m + 1;

            while (k <= hi && ! (normalised (k) > normalised (k - 1)))
                ++k;

            if (k > hi)
            {
                // Still falling at the last lag: the end of the range stands in for the bottom,
                // and the scan has nowhere further to go.
                valley = resume = hi;
            }
            else
            {
                valley = resume = k - 1;

                if (normalised (k) <= epsilon)
                {
                    resume = k;

                    while (resume + 1 <= hi && normalised (resume + 1) > normalised (resume) && normalised (resume + 1) <= epsilon)
                        ++resume;
                }
            }
        }

        if (! haveFirst)
        {
            first = valley;
            haveFirst = true;

            if (valley >= half)
                break;

            m = resume; // the scan continues after the rise
        }
        else
        {
            second = valley;
            haveSecond = true;
            break;
        }
    }

    if (! haveFirst)
        return;

    // Verification at the full rate on the gated signal.
    pushPendingTrackingSamples();
    // Converts the decimated lag to full-rate samples: lag 20 at ratio 8 becomes 160.
    const int firstLag = first * downsampleRatio;
    const double firstEnergy = trackingWindow.directEnergy (firstLag);
    const double firstDifference = firstEnergy - 2.0 * trackingWindow.directCorrelation (firstLag);

    int target = 0;
    bool haveTarget = false;
    // If the first candidate fails its check, infinity leaves the second one to pass on its own
    // epsilon test alone.
    double bestDifference = std::numeric_limits<double>::infinity();

    if (firstEnergy > 0.0 && firstDifference < epsilon * firstEnergy)
    {
        target = firstLag;
        haveTarget = true;
        bestDifference = firstDifference;
    }

    if (haveSecond && enableSecondPeakDetection->get())
    {
        const int secondLag = second * downsampleRatio;
        const double secondEnergy = trackingWindow.directEnergy (secondLag);
        const double secondDifference = secondEnergy - 2.0 * trackingWindow.directCorrelation (secondLag);

        // The first candidate's difference is unnormalised, the second's normalised: the
        // second valley wins unless the first repeats almost exactly.
        if (secondDifference < epsilon * secondEnergy && secondDifference < bestDifference * secondEnergy)
        {
            target = secondLag;
            haveTarget = true;
        }
    }

    if (! haveTarget)
        return;

    // Integer halving gives the lags on each side of the centre: a range of 9 gives 4, so a target
    // of 160 is tracked over 156 to 164 and its octave, half the period, over 76 to 84.
    const int u = juce::roundToInt (trackingRangeN->get()) / 2;
    trackingWindow.setLagRange (target - u, target + u);
    octaveWindow.setLagRange (target / 2 - u, target / 2 + u);

    detecting = false;
    // A full counter makes the first tracking step run on this very sample. Likewise, a full
    // switch timer lets the first step choose the octave without waiting.
    trackingCounter = trackingInterval;
    samplesSinceOctaveSwitch = octaveSwitchMinTime;
    octaveVotes = 0;
    octaveUp = false;
}

// Places the vertex of a parabola through three neighbouring differences, as a distance from the
// middle one. For 3, 1 and 2 it is 0.5 / 3, about 0.17 towards the smaller neighbour. Three equal
// values give 0 / 0, which is returned as 0, and the result is kept within one lag.
double PitchDetector2::interpolationOffset (double below, double centre, double above) noexcept
{
    const double offset = -0.5 * (above - below) / (2.0 * ((below + above) / 2.0 - centre));
    return std::isfinite (offset) ? juce::jlimit (-1.0, 1.0, offset) : 0.0;
}

// Picks the version the processor can run. Both choose the same entry, but the AVX2 one needs up
// to three readable entries after numLags, so callers have to provide them.
PitchDetector2::LeastDifference PitchDetector2::findLeastDifference (const double* energy, const double* correlation, int numLags,
                                                                    double epsilon) noexcept
{
#if LUMENO_DETECTOR_AVX2
    if (lumeno::hasAvx2())
        return leastDifferenceAvx2 (energy, correlation, numLags, epsilon);
#endif
    return leastDifferencePlain (energy, correlation, numLags, epsilon);
}

int PitchDetector2::findFirstQualifying (const double* energy, const double* correlation, int from, int numLags, double epsilon) noexcept
{
#if LUMENO_DETECTOR_AVX2
    if (lumeno::hasAvx2())
        return firstQualifyingAvx2 (energy, correlation, from, numLags, epsilon);
#endif
    return firstQualifyingPlain (energy, correlation, from, numLags, epsilon);
}

// Finds the best lag of a window, refines it to a fraction of a sample and lets the window follow
// it. An unusable pick leaves the window where it is.
PitchDetector2::SearchResult PitchDetector2::searchWindow (LagWindow& window, double epsilon)
{
    SearchResult result;
    const int numLags = window.getNumLags();

    const auto least = findLeastDifference (window.getEnergies(), window.getCorrelations(), numLags, epsilon);
    result.index = least.index;
    result.best = least.difference;

    // A minimum at the edge of the window may lie outside it: not a usable pick.
    result.usable = result.index > 0 && result.index < numLags - 1;

    if (! result.usable)
        return result;

    const int j = result.index;
    const double offset = interpolationOffset (window.getDifference (j - 1), window.getDifference (j), window.getDifference (j + 1));

    // The lag is worked out before the window moves, because shifting changes the minimum lag that
    // j is counted from.
    const int lag = window.getMinLag() + j;
    const int centre = (window.getMinLag() + window.getMaxLag()) / 2;

    // The window moves by one lag per step, and only if the pick is more than one lag off centre.
    // For 156 to 164 the centre is 160, so picks from 159 to 161 leave it in place and small
    // wobbles cause no shifting.
    if (lag < centre - 1)
        window.shiftDown (1);
    else if (lag > centre + 1)
        window.shiftUp (1);

    result.period = lag + offset;
    return result;
}

// Updates the period from the tracking window and, if enabled, decides between it and its octave.
// Returns true when the note was lost, in which case detection starts over.
bool PitchDetector2::runTrackingStep()
{
    pushPendingTrackingSamples();
    const auto tracked = searchWindow (trackingWindow, trackingEpsilon->get());
    period = tracked.usable ? tracked.period : -1.0;

    if (octaveTrackingEnabled)
    {
        const auto octave = searchWindow (octaveWindow, octaveEpsilon->get());
        const bool octaveValid = octave.usable && octave.period >= 0.0;

        // The octave wins a vote when its difference, times the bias, is still below the tracked
        // one: 0.3 beats 0.5 at bias 1, but not at bias 2. A vote counts as many samples as a step
        // covers, so votes can be compared with the note length.
        if (octaveValid && tracked.best > octave.best * (double) octaveSwitchBias->get())
            octaveVotes += trackingInterval;

        samplesSinceOctaveSwitch += trackingInterval;

        if (samplesSinceOctaveSwitch >= octaveSwitchMinTime)
        {
            // The octave is wanted while its votes make up the threshold's share of the note so
            // far. At length 100, interval 5 and threshold 0.5, that takes 52.5 votes, or 11
            // winning steps.
            const bool wantOctaveUp = (float) octaveVotes >= (float) (noteLength + trackingInterval) * octaveSwitchThreshold;

            if (wantOctaveUp != octaveUp)
            {
                octaveUp = wantOctaveUp;
                // Zero also signals the switch to the rescaling below. Without a switch the timer
                // has just grown by at least 1 in this step, so it cannot be 0 there.
                samplesSinceOctaveSwitch = 0;
            }
        }

        if (octaveUp)
        {
            // A valid octave pick is used even if the main window lost its own, which keeps the
            // note alive. Without one, half the tracked period stands in, and if that is missing
            // too the note is lost.
            if (octaveValid)
                period = octave.period;
            else if (period >= 0.0)
                period *= 0.5;
        }
    }

    if (period < 0.0)
    {
        detecting = true;
        return true;
    }

    if (octaveTrackingEnabled && octaveLookahead > 0 && samplesSinceOctaveSwitch == 0 && latencySamples > 0)
    {
        // Rescale what is still waiting in the delay lines, so the switch takes effect from
        // up to the look-ahead time before it was decided.
        const int count = (int) juce::jmin (noteLength, (juce::int64) octaveLookahead, (juce::int64) latencySamples);
        // Going up an octave halves the period and going down doubles it, so waiting values of 200
        // become 100 or 400. The count stays within the note, the look-ahead and the line, and
        // unvoiced entries keep their -1.
        const float factor = octaveUp ? 0.5f : 2.0f;

        for (int track = 0; track < 2; ++track)
        {
            for (int k = 1; k <= count; ++k)
            {
                auto& entry = periodWrittenBefore (track, k);

                if (entry >= 0.0f)
                    entry *= factor;
            }
        }
    }

    return false;
}

// Gives access to the period recorded k samples before the current one, for k from 1 to
// latencySamples, which must be above 0.
float& PitchDetector2::periodWrittenBefore (int track, int k) noexcept
{
    // Samples of this run are still in the run's array; earlier ones are in the line,
    // which the run has not advanced yet.
    const int runIndex = runAnalysed - 1 - k;

    if (runIndex >= 0)
        return periodRun[(size_t) track][(size_t) runIndex];

    // For the third sample of a run and k = 5, runIndex is -3. With a start position of 2 and a
    // latency of 10, the entry is (2 - 3 + 10) % 10 = 9. Adding the latency keeps the remainder
    // from going negative.
    return delayLines[track][(size_t) ((runStartDelayPos + runIndex + latencySamples) % latencySamples)];
}

void PitchDetector2::eraseShortNote() noexcept
{
    // A note lost before its minimum length is erased before any of it leaves.
    for (int track = 0; track < 2; ++track)
    {
        // Each track applies its own minimum: a note of 300 samples survives a minimum of 220 but
        // is erased from a track that asks for 882. The count is limited to what the line still
        // holds.
        if (noteLength > 0 && noteLength < minNoteLength[track])
        {
            const int count = (int) juce::jmin (noteLength, (juce::int64) latencySamples);

            for (int k = 1; k <= count; ++k)
                periodWrittenBefore (track, k) = -1.0f;
        }
    }
}

/*  The output of a run, once its sample loop has recorded every sample's period. A change
    at sample i reaches only values that leave at i or later (the erasure reaches fewer
    than latencySamples back; the octave rescale, which may reach the value leaving at i,
    comes before it leaves), so reading them all at the end gives what reading each at
    its own sample would. */
void PitchDetector2::writeRunOutput (float* channel0, float* channel1, int numSamples) noexcept
{
    float* const outputs[2] = { channel0, channel1 };

    for (int track = 0; track < 2; ++track)
    {
        float* const out = outputs[track];

        if (out == nullptr)
            continue;

        const float* const periods = periodRun[(size_t) track].data();
        bool shortNotesUnvoiced = true;

        if (latencySamples <= 0)
        {
            std::copy (periods, periods + numSamples, out);
        }
        else
        {
            // What leaves the line first, then what this run wrote latencySamples ago.
            const auto& line = delayLines[track];
            // With a latency of 4, a run of 6 and a start position of 3, the output is line entry
            // 3, then entries 0 to 2, then the first two periods of this run.
            const int fromLine = juce::jmin (numSamples, latencySamples);
            const int beforeWrap = juce::jmin (fromLine, latencySamples - runStartDelayPos);
            std::copy (line.begin() + runStartDelayPos, line.begin() + runStartDelayPos + beforeWrap, out);
            std::copy (line.begin(), line.begin() + (fromLine - beforeWrap), out + beforeWrap);
            std::copy (periods, periods + (numSamples - fromLine), out + fromLine);
            // When the latency covers the minimum length, eraseShortNote has already removed short
            // notes, so masking their beginnings as well would only cut into long ones.
            shortNotesUnvoiced = ! useLatencyForMinNoteLength;
        }

        if (shortNotesUnvoiced)
        {
            const auto minimum = (juce::int64) minNoteLength[track];

            // Without that latency a note is held back until it is long enough: at a minimum of
            // 220, samples with a length of 1 to 219 are put out as -1. A minimum of 0 masks
            // nothing.
            for (int i = 0; i < numSamples; ++i)
                out[i] = noteLengthRun[(size_t) i] < minimum ? -1.0f : out[i];
        }

        // Applied last, so that halved periods which fell below 2 also leave as -1.
        toPeriodOutputs (out, numSamples);
    }

    if (latencySamples <= 0)
        return;

    // The line keeps the run's last values, in the places they were written to.
    const int first = juce::jmax (0, numSamples - latencySamples);
    // Runs after both tracks have been read from the line, because it overwrites those entries. In
    // the example with latency 4, run 6 and start 3, periods 2 to 4 go to places 1 to 3 and period
    // 5 to place 0.
    const int position = (int) (((juce::int64) runStartDelayPos + first) % latencySamples);
    const int beforeWrap = juce::jmin (numSamples - first, latencySamples - position);

    for (int track = 0; track < 2; ++track)
    {
        auto& line = delayLines[track];
        const float* const periods = periodRun[(size_t) track].data() + first;
        std::copy (periods, periods + beforeWrap, line.begin() + position);
        std::copy (periods + beforeWrap, periods + (numSamples - first), line.begin());
    }

    // Points at the oldest entry, the one that leaves first in the next run; in the same example,
    // (3 + 6) % 4 = 1.
    delayWritePos = (int) (((juce::int64) runStartDelayPos + numSamples) % latencySamples);
}
