#include "pitch/PitchDetectorLagWindow.h"

#include "pitch/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 #define LUMENO_LAG_WINDOW_AVX2 1
#endif

namespace
{
constexpr double flushBelow = 1.0e-10;

double flushed (double value) noexcept
{
    return std::abs (value) < flushBelow ? 0.0 : value;
}

/** One push's update of lags firstLag .. firstLag + count - 1 whose samples lie in the
    mirrored ring without wrapping: newest[-lag] and newest[-2 lag] are readable. */
void updateLags (const float* newest, float a, int firstLag, double* e, double* c, int count) noexcept
{
    const float aSquared = a * a;

    for (int j = 0; j < count; ++j)
    {
        const int lag = firstLag + j;
        const float p = newest[-lag];
        const float q = newest[-2 * lag];

        e[j] = flushed (e[j] + ((double) aSquared - (double) (q * q)));
        c[j] = flushed (c[j] + ((double) (a * p) - (double) (p * q)));
    }
}

/** updateLags() for one lag over a chunk of samples (see updateChunkAvx2). */
void updateLagOverChunk (const float* newest, const float* samples, const double* squares, int count, int lag,
                         double& e, double& c) noexcept
{
    for (int s = 0; s < count; ++s)
    {
        const float a = samples[s];
        const float p = newest[s - lag];
        const float q = newest[s - 2 * lag];

        e = flushed (e + (squares[s] - (double) (q * q)));
        c = flushed (c + ((double) (a * p) - (double) (p * q)));
    }
}

#if LUMENO_LAG_WINDOW_AVX2
/*  The same operations four lags at a time: products in single precision, sums in double,
    no fused multiply-add, so every lane rounds as the scalar loop does. */
__attribute__ ((target ("avx2"))) void updateLagsAvx2 (const float* newest, float a, int firstLag, double* e,
                                                     double* c, int count) noexcept
{
    const auto av = _mm_set1_ps (a);
    const auto aSquared = _mm256_set1_pd ((double) (a * a));
    const auto magnitude = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffll));
    const auto threshold = _mm256_set1_pd (flushBelow);
    const auto everyOtherReversed = _mm256_setr_epi32 (6, 4, 2, 0, 6, 4, 2, 0);

    int j = 0;

    for (; j + 4 <= count; j += 4)
    {
        const int lag = firstLag + j;
        // newest[-lag - 3 .. -lag] reversed: lanes lag .. lag + 3.
        const auto p = _mm_castsi128_ps (_mm_shuffle_epi32 (_mm_castps_si128 (_mm_loadu_ps (newest - lag - 3)), 0x1b));
        // newest[-2 lag - 6 .. -2 lag + 1]: lanes -2 lag, -2 lag - 2, -2 lag - 4, -2 lag - 6.
        const auto wide = _mm256_loadu_ps (newest - 2 * lag - 6);
        const auto q = _mm256_castps256_ps128 (_mm256_permutevar8x32_ps (wide, everyOtherReversed));

        const auto qq = _mm256_cvtps_pd (_mm_mul_ps (q, q));
        const auto ap = _mm256_cvtps_pd (_mm_mul_ps (av, p));
        const auto pq = _mm256_cvtps_pd (_mm_mul_ps (p, q));

        const auto energy = _mm256_add_pd (_mm256_loadu_pd (e + j), _mm256_sub_pd (aSquared, qq));
        const auto correlation = _mm256_add_pd (_mm256_loadu_pd (c + j), _mm256_sub_pd (ap, pq));
        // flushed(): below 1e-10 in magnitude becomes +0; NaN stays.
        const auto smallEnergy = _mm256_cmp_pd (_mm256_and_pd (energy, magnitude), threshold, _CMP_LT_OQ);
        const auto smallCorrelation = _mm256_cmp_pd (_mm256_and_pd (correlation, magnitude), threshold, _CMP_LT_OQ);
        _mm256_storeu_pd (e + j, _mm256_andnot_pd (smallEnergy, energy));
        _mm256_storeu_pd (c + j, _mm256_andnot_pd (smallCorrelation, correlation));
    }

    updateLags (newest, a, firstLag + j, e + j, c + j, count - j);
}

struct LagGroupConstants
{
    __m256d magnitude, threshold;
    __m256i everyOtherReversed;
};

/*  One sample's update of four lags lag .. lag + 3 held in registers: the same operations
    as updateLagsAvx2. */
__attribute__ ((target ("avx2"), always_inline)) inline void updateGroup (const float* x, int lag, __m128 av, __m256d aSquared,
                                                                        const LagGroupConstants& k, __m256d& energy,
                                                                        __m256d& correlation) noexcept
{
    const auto p = _mm_castsi128_ps (_mm_shuffle_epi32 (_mm_castps_si128 (_mm_loadu_ps (x - lag - 3)), 0x1b));
    const auto wide = _mm256_loadu_ps (x - 2 * lag - 6);
    const auto q = _mm256_castps256_ps128 (_mm256_permutevar8x32_ps (wide, k.everyOtherReversed));

    const auto qq = _mm256_cvtps_pd (_mm_mul_ps (q, q));
    const auto ap = _mm256_cvtps_pd (_mm_mul_ps (av, p));
    const auto pq = _mm256_cvtps_pd (_mm_mul_ps (p, q));

    const auto en = _mm256_add_pd (energy, _mm256_sub_pd (aSquared, qq));
    const auto co = _mm256_add_pd (correlation, _mm256_sub_pd (ap, pq));
    const auto smallEnergy = _mm256_cmp_pd (_mm256_and_pd (en, k.magnitude), k.threshold, _CMP_LT_OQ);
    const auto smallCorrelation = _mm256_cmp_pd (_mm256_and_pd (co, k.magnitude), k.threshold, _CMP_LT_OQ);
    energy = _mm256_andnot_pd (smallEnergy, en);
    correlation = _mm256_andnot_pd (smallCorrelation, co);
}

/*  Lags firstLag .. firstLag + 4 groups - 1 over a chunk of samples: sample s is newest[s],
    its square (in single precision, widened) squares[s]. Each group's sums stay in
    registers across the chunk; the groups are interleaved so that their flush chains
    overlap. */
template <int groups>
__attribute__ ((target ("avx2"))) void updateChunkAvx2 (const float* newest, const float* samples, const double* squares,
                                                      int count, int firstLag, double* e, double* c) noexcept
{
    static_assert (groups >= 1 && groups <= 4, "four groups fill the registers");

    LagGroupConstants k;
    k.magnitude = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffll));
    k.threshold = _mm256_set1_pd (flushBelow);
    k.everyOtherReversed = _mm256_setr_epi32 (6, 4, 2, 0, 6, 4, 2, 0);

    auto e0 = _mm256_loadu_pd (e), c0 = _mm256_loadu_pd (c);
    auto e1 = e0, c1 = c0, e2 = e0, c2 = c0, e3 = e0, c3 = c0;

    if constexpr (groups >= 2)
    {
        e1 = _mm256_loadu_pd (e + 4);
        c1 = _mm256_loadu_pd (c + 4);
    }

    if constexpr (groups >= 3)
    {
        e2 = _mm256_loadu_pd (e + 8);
        c2 = _mm256_loadu_pd (c + 8);
    }

    if constexpr (groups >= 4)
    {
        e3 = _mm256_loadu_pd (e + 12);
        c3 = _mm256_loadu_pd (c + 12);
    }

    for (int s = 0; s < count; ++s)
    {
        const float* const x = newest + s;
        const auto av = _mm_set1_ps (samples[s]);
        const auto aSquared = _mm256_broadcast_sd (squares + s);

        updateGroup (x, firstLag, av, aSquared, k, e0, c0);

        if constexpr (groups >= 2)
            updateGroup (x, firstLag + 4, av, aSquared, k, e1, c1);

        if constexpr (groups >= 3)
            updateGroup (x, firstLag + 8, av, aSquared, k, e2, c2);

        if constexpr (groups >= 4)
            updateGroup (x, firstLag + 12, av, aSquared, k, e3, c3);
    }

    _mm256_storeu_pd (e, e0);
    _mm256_storeu_pd (c, c0);

    if constexpr (groups >= 2)
    {
        _mm256_storeu_pd (e + 4, e1);
        _mm256_storeu_pd (c + 4, c1);
    }

    if constexpr (groups >= 3)
    {
        _mm256_storeu_pd (e + 8, e2);
        _mm256_storeu_pd (c + 8, c2);
    }

    if constexpr (groups >= 4)
    {
        _mm256_storeu_pd (e + 12, e3);
        _mm256_storeu_pd (c + 12, c3);
    }
}

using lumeno::hasAvx2;
#endif
} // namespace

PitchDetectorLagWindow::PitchDetectorLagWindow()
{
    init();
}

void PitchDetectorLagWindow::init()
{
    requiresZeroCrossing = true;
    valleyMode = valleyOff;
    history.fill (0.0f);
    writePos = 0;
    zeroRun = historySize;
    previousSample = 0.0f;
    samplesSinceSignChange = 0;
    minLag = 2;
    maxLag = 2;
    numLags = 1;
    energy.assign (1 + paddingEntries, 0.0);
    correlation.assign (1 + paddingEntries, 0.0);
    zeroedEntries = 0;
}

void PitchDetectorLagWindow::reserveLags (int lags)
{
    energy.reserve ((size_t) (std::max (1, lags) + paddingEntries));
    correlation.reserve ((size_t) (std::max (1, lags) + paddingEntries));
}

void PitchDetectorLagWindow::resizeEntries (int newNumLags)
{
    numLags = std::max (0, newNumLags);
    energy.resize ((size_t) (numLags + paddingEntries));
    correlation.resize ((size_t) (numLags + paddingEntries));
}

void PitchDetectorLagWindow::resetSums()
{
    resizeEntries (maxLag - minLag + 1);
    std::fill (energy.begin(), energy.end(), 0.0);
    std::fill (correlation.begin(), correlation.end(), 0.0);
    zeroedEntries = 0;
    history.fill (0.0f);
    writePos = 0;
    zeroRun = historySize;
    previousSample = 0.0f;
    samplesSinceSignChange = 0;
}

void PitchDetectorLagWindow::resetSums (int lo, int hi)
{
    minLag = lo;
    maxLag = hi;
    resetSums();
}

//==============================================================================
void PitchDetectorLagWindow::push (float x) noexcept
{
    // NaN fails the comparison and counts as silence too.
    const float a = std::abs (x) >= 1.0e-10f ? x : 0.0f;

    zeroRun = (a == 0.0f) ? zeroRun + 1 : 0;
    samplesSinceSignChange = (previousSample * a <= 0.0f) ? 0 : samplesSinceSignChange + 1;
    previousSample = a;

    // Lags of 0 or less are kept at 0 like the direct evaluation: lag 0 would otherwise
    // accumulate the difference to the sample 8192 pushes back and could qualify. So is a
    // lag whose 2L samples were all zero. Both hold for the shortest lags only: the first
    // live lag is the least with lag >= 1 and 2 lag >= zeroRun.
    const auto firstLiveLag = std::max ((juce::int64) 1, (zeroRun + 1) / 2);
    const auto firstLive = (int) std::clamp (firstLiveLag - minLag, (juce::int64) 0, (juce::int64) numLags);

    // Entries zeroed by the last push and untouched since need no second clearing.
    if (firstLive > zeroedEntries)
        clearEntries (zeroedEntries, firstLive);

    zeroedEntries = firstLive;

    auto* e = energy.data();
    auto* c = correlation.data();

    if (minLag + numLags - 1 <= historySize / 2)
    {
        // Every lag's two samples lie in the mirrored ring without wrapping: a loop with no
        // branches, which the compiler vectorises. Same arithmetic as the general case.
        const float* const newest = history.data() + writePos + historySize;

#if LUMENO_LAG_WINDOW_AVX2
        if (hasAvx2())
            updateLagsAvx2 (newest, a, minLag + firstLive, e + firstLive, c + firstLive, numLags - firstLive);
        else
#endif
            updateLags (newest, a, minLag + firstLive, e + firstLive, c + firstLive, numLags - firstLive);
    }
    else
    {
        updateWrappingLags (a, firstLive);
    }

    history[(size_t) writePos] = a;
    history[(size_t) (writePos + historySize)] = a;
    writePos = (writePos + 1) & historyMask;
}

void PitchDetectorLagWindow::push (const float* samples, int count) noexcept
{
    while (count > 0)
    {
        const int n = std::min (count, chunkLimit());

        if (n < 1)
        {
            push (*samples);
            ++samples;
            --count;
            continue;
        }

        pushChunk (samples, n);
        samples += n;
        count -= n;
    }
}

/*  How many samples pushChunk may take now: they must not wrap the ring, and none of them
    may overwrite a sample that an earlier one of the chunk still reads (2 lag back, for the
    padded lags too); 0 when only single pushes will do. */
int PitchDetectorLagWindow::chunkLimit() const noexcept
{
    const auto highestLag = (juce::int64) maxLag + paddingEntries;
    const auto room = std::min ((juce::int64) historySize - writePos, (juce::int64) historySize - 2 * highestLag);
    return (int) std::clamp (room, (juce::int64) 0, (juce::int64) chunkSize);
}

void PitchDetectorLagWindow::push (PitchDetectorLagWindow& first, PitchDetectorLagWindow& second, const float* samples,
                                   int count) noexcept
{
    // The per-sample bookkeeping depends on the samples and on this state only.
    if (first.zeroRun != second.zeroRun || first.samplesSinceSignChange != second.samplesSinceSignChange
        || first.previousSample != second.previousSample)
    {
        first.push (samples, count);
        second.push (samples, count);
        return;
    }

    while (count > 0)
    {
        const int n = std::min ({ count, first.chunkLimit(), second.chunkLimit() });

        if (n < 1)
        {
            first.push (*samples);
            second.push (*samples);
            ++samples;
            --count;
            continue;
        }

        const int firstPosition = first.writePos, secondPosition = second.writePos;
        const auto live = first.prepareChunk (samples, n);
        second.takeChunkFrom (first, n);
        first.updateChunkSums (first, firstPosition, n, live);
        second.updateChunkSums (first, secondPosition, n, live);
        samples += n;
        count -= n;
    }
}

void PitchDetectorLagWindow::pushChunk (const float* samples, int count) noexcept
{
    const int firstPosition = writePos;
    const auto live = prepareChunk (samples, count);
    updateChunkSums (*this, firstPosition, count, live);
}

PitchDetectorLagWindow::ChunkLiveness PitchDetectorLagWindow::prepareChunk (const float* samples, int count) noexcept
{
    const int firstPosition = writePos;
    int highestFirstLive = 1;

    // Locals, which the stores to the arrays below cannot alias.
    auto zeros = zeroRun;
    auto sinceSignChange = samplesSinceSignChange;
    auto previous = previousSample;
    float* const newestCopy = history.data() + firstPosition;

    // The per-sample state first, the sums lag by lag afterwards: the history holds the
    // whole chunk before any lag reads it, which chunkLimit() makes safe.
    for (int s = 0; s < count; ++s)
    {
        const float x = samples[s];
        const float a = std::abs (x) >= 1.0e-10f ? x : 0.0f;

        zeros = (a == 0.0f) ? zeros + 1 : 0;
        sinceSignChange = (previous * a <= 0.0f) ? 0 : sinceSignChange + 1;
        previous = a;

        const auto firstLiveLag = (int) std::min (std::max ((juce::int64) 1, (zeros + 1) / 2),
                                                  (juce::int64) std::numeric_limits<int>::max());
        chunkFirstLiveLags[(size_t) s] = firstLiveLag;
        highestFirstLive = std::max (highestFirstLive, firstLiveLag);
        chunkSamples[(size_t) s] = a;
        chunkSquares[(size_t) s] = (double) (a * a);
        newestCopy[s] = a;
        newestCopy[s + historySize] = a;
    }

    zeroRun = zeros;
    samplesSinceSignChange = sinceSignChange;
    previousSample = previous;
    writePos = (firstPosition + count) & historyMask;
    return { highestFirstLive, chunkFirstLiveLags[(size_t) count - 1] };
}

void PitchDetectorLagWindow::takeChunkFrom (const PitchDetectorLagWindow& source, int count) noexcept
{
    float* const newestCopy = history.data() + writePos;

    for (int s = 0; s < count; ++s)
    {
        newestCopy[s] = source.chunkSamples[(size_t) s];
        newestCopy[s + historySize] = source.chunkSamples[(size_t) s];
    }

    zeroRun = source.zeroRun;
    samplesSinceSignChange = source.samplesSinceSignChange;
    previousSample = source.previousSample;
    writePos = (writePos + count) & historyMask;
}

void PitchDetectorLagWindow::updateChunkSums (const PitchDetectorLagWindow& chunk, int firstPosition, int count,
                                              ChunkLiveness live) noexcept
{
    // Entries below the last sample's first live lag end the chunk at 0, whatever came
    // before; those a previous push left at 0 still are.
    auto entryOf = [this] (juce::int64 lag) { return (int) std::clamp (lag - minLag, (juce::int64) 0, (juce::int64) numLags); };
    const int firstLive = entryOf (live.last);

    if (firstLive > zeroedEntries)
        clearEntries (zeroedEntries, firstLive);

    zeroedEntries = firstLive;

    // Entries that some sample of the chunk clears, one lag at a time; the rest, live for
    // the whole chunk, four lags at a time.
    const int alwaysLive = std::max (firstLive, entryOf (live.highest));
    const float* const newest = history.data() + firstPosition + historySize;

    if (alwaysLive > firstLive)
        updateChunkPartlyLive (chunk, newest, firstLive, alwaysLive, count);

    const float* const a = chunk.chunkSamples.data();
    const double* const squares = chunk.chunkSquares.data();
    auto* e = energy.data();
    auto* c = correlation.data();
    int j = alwaysLive;

#if LUMENO_LAG_WINDOW_AVX2
    if (hasAvx2())
    {
        // Four groups nearly fit their sums in the 16 registers; the last group may run
        // into the padding entries.
        for (; j + 12 < numLags; j += 16)
            updateChunkAvx2<4> (newest, a, squares, count, minLag + j, e + j, c + j);

        if (j + 8 < numLags)
            updateChunkAvx2<3> (newest, a, squares, count, minLag + j, e + j, c + j);
        else if (j + 4 < numLags)
            updateChunkAvx2<2> (newest, a, squares, count, minLag + j, e + j, c + j);
        else if (j < numLags)
            updateChunkAvx2<1> (newest, a, squares, count, minLag + j, e + j, c + j);

        return;
    }
#endif

    for (; j < numLags; ++j)
        updateLagOverChunk (newest, a, squares, count, minLag + j, e[j], c[j]);
}

void PitchDetectorLagWindow::updateChunkPartlyLive (const PitchDetectorLagWindow& chunk, const float* newest, int firstEntry,
                                                    int endEntry, int count) noexcept
{
    for (int j = firstEntry; j < endEntry; ++j)
    {
        const int lag = minLag + j;
        double e = energy[(size_t) j], c = correlation[(size_t) j];

        for (int s = 0; s < count; ++s)
        {
            if (lag < chunk.chunkFirstLiveLags[(size_t) s])
            {
                e = c = 0.0;
                continue;
            }

            const float a = chunk.chunkSamples[(size_t) s];
            const float p = newest[s - lag];
            const float q = newest[s - 2 * lag];

            e = flushed (e + (chunk.chunkSquares[(size_t) s] - (double) (q * q)));
            c = flushed (c + ((double) (a * p) - (double) (p * q)));
        }

        energy[(size_t) j] = e;
        correlation[(size_t) j] = c;
    }
}

// Out of line, so that the common path of push() saves no registers for them.
void PitchDetectorLagWindow::clearEntries (int first, int end) noexcept
{
    std::fill (energy.begin() + first, energy.begin() + end, 0.0);
    std::fill (correlation.begin() + first, correlation.begin() + end, 0.0);
}

void PitchDetectorLagWindow::updateWrappingLags (float a, int firstLive) noexcept
{
    const float aSquared = a * a;
    auto* e = energy.data();
    auto* c = correlation.data();

    for (int j = firstLive; j < numLags; ++j)
    {
        const int lag = minLag + j;
        const float p = historyAt (writePos - lag);
        const float q = historyAt (writePos - 2 * lag);

        e[j] = flushed (e[j] + ((double) aSquared - (double) (q * q)));
        c[j] = flushed (c[j] + ((double) (a * p) - (double) (p * q)));
    }
}

//==============================================================================
double PitchDetectorLagWindow::directEnergy (int lag) const noexcept
{
    if (lag <= 0)
        return 0.0;

    double sum = 0.0;

    for (int k = 1; k <= 2 * lag; ++k)
    {
        const float x = historyAt (writePos - k);
        sum += (double) (x * x);
    }

    return sum;
}

double PitchDetectorLagWindow::directCorrelation (int lag) const noexcept
{
    if (lag <= 0)
        return 0.0;

    double sum = 0.0;

    for (int k = 1; k <= lag; ++k)
        sum += (double) (historyAt (writePos - k) * historyAt (writePos - k - lag));

    return sum;
}

void PitchDetectorLagWindow::evaluateDirectly (int firstEntry, int lastEntry) noexcept
{
    zeroedEntries = 0;

    for (int j = firstEntry; j <= lastEntry; ++j)
    {
        energy[(size_t) j] = directEnergy (minLag + j);
        correlation[(size_t) j] = directCorrelation (minLag + j);
    }
}

//==============================================================================
void PitchDetectorLagWindow::shiftDown (int k)
{
    const int shift = std::min (k, minLag - lowestShiftLag);

    if (shift < 1)
        return;

    for (int j = numLags - 1; j >= shift; --j)
    {
        energy[(size_t) j] = energy[(size_t) (j - shift)];
        correlation[(size_t) j] = correlation[(size_t) (j - shift)];
    }

    minLag -= shift;
    maxLag -= shift;
    evaluateDirectly (0, std::min (shift, numLags) - 1);
}

void PitchDetectorLagWindow::shiftUp (int k)
{
    const int shift = std::min (k, highestShiftLag - maxLag);

    if (shift < 1)
        return;

    for (int j = 0; j + shift < numLags; ++j)
    {
        energy[(size_t) j] = energy[(size_t) (j + shift)];
        correlation[(size_t) j] = correlation[(size_t) (j + shift)];
    }

    minLag += shift;
    maxLag += shift;
    evaluateDirectly (std::max (0, numLags - shift), numLags - 1);
}

void PitchDetectorLagWindow::setLagRange (int lo, int hi)
{
    if (lo == minLag && hi == maxLag)
        return;

    if (hi - lo == maxLag - minLag)
    {
        if (minLag < lo && lo < maxLag)
        {
            shiftUp (lo - minLag);
            return;
        }

        if (minLag < hi && hi < maxLag)
        {
            shiftDown (minLag - lo);
            return;
        }
    }

    minLag = lo;
    maxLag = hi;

    resizeEntries (hi - lo + 1);
    evaluateDirectly (0, numLags - 1);
}
