#include "pitch/PitchCorrectionSignalCombiner.h"

#include <cmath>
#include <limits>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// A tiny ratio would make the period overflow to infinity; garbage in either channel must
// not leave the node as a non-finite period.
float combine (float period, float ratio) noexcept
{
    const float combined = (period > 0.0f && ratio > 0.0f) ? period / ratio : period;
    return std::isfinite (combined) ? combined : -1.0f;
}
} // namespace

void PitchCorrectionSignalCombiner::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (buffer.getNumChannels() < 2)
        return;

    buffer.setNotClear();

    float* periods = buffer.getWritePointer (0);
    const float* ratios = buffer.getReadPointer (1);
    const auto numSamples = buffer.getNumSamples();
    int i = 0;

   #if defined (__SSE2__)
    // Four at a time, the same single-precision division: where the period passes unchanged
    // it is divided by 1, which leaves every float as it is.
    const auto zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f), unvoiced = _mm_set1_ps (-1.0f);
    const auto largest = _mm_set1_ps (std::numeric_limits<float>::max());
    const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto period = _mm_loadu_ps (periods + i);
        const auto ratio = _mm_loadu_ps (ratios + i);
        const auto divides = _mm_and_ps (_mm_cmpgt_ps (period, zero), _mm_cmpgt_ps (ratio, zero));
        const auto divisor = _mm_or_ps (_mm_and_ps (divides, ratio), _mm_andnot_ps (divides, one));
        const auto combined = _mm_div_ps (period, divisor);
        const auto finite = _mm_cmple_ps (_mm_and_ps (combined, magnitudeBits), largest);   // false for NaN
        _mm_storeu_ps (periods + i, _mm_or_ps (_mm_and_ps (finite, combined), _mm_andnot_ps (finite, unvoiced)));
    }
   #endif

    for (; i < numSamples; ++i)
        periods[i] = combine (periods[i], ratios[i]);
}
