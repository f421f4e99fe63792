#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/*  Running sums for a contiguous range of lags L over the newest samples of a signal, the
    building block of the pitch detector's difference-function analysis (known to the
    detector as PitchDetector2::LagWindow).

    For every lag in minLag..maxLag the window keeps, sample by sample,
        energy(L)      = sum of x^2 over the newest 2L samples,
        correlation(L) = sum of x[k] x[k-L] over the newest L samples,
    so that D(L) = energy - 2 correlation is the squared difference sum (x[k] - x[k-L])^2 over
    the newest L samples and d(L) = D / energy is 0 for a signal that repeats after L
    samples and about 1 for noise (the difference function of de Cheveigné & Kawahara's YIN,
    updated recursively rather than recomputed).

    Products are taken in single precision and summed in double precision; sums below 1e-10
    in magnitude are flushed to 0 so that they neither drift nor denormalise. A lag whose 2L
    samples were all exactly zero has sums of 0, and so have lags of 0 or less, so neither can
    pass a test of the form D < epsilon x energy.

    Lags are meaningful up to 4096 (2L samples must fit the 8192-sample history). The shift
    operations keep minLag >= 2 and maxLag <= 4096; setLagRange applies no bound, but every
    history index is taken modulo the ring, so no lag can index outside it.

    Not thread-safe: the owner serialises access (the detector holds its parent's lock).
    push() never allocates; the range operations allocate only when the range grows beyond
    the capacity reserved with reserveLags().

    Pushing a run of samples at once gives bit-identical sums to pushing them one by one,
    at a fraction of the cost: each lag's sums stay in registers across the run.
*/
class PitchDetectorLagWindow
{
public:
    static constexpr int historySize = 8192;
    static constexpr int lowestShiftLag = 2;
    static constexpr int highestShiftLag = 4096;

    enum ValleyMode { valleyOff = 0, valleyLocalDescent = 1 };

    PitchDetectorLagWindow();

    /** Back to the state of a fresh window: lags 2..2, empty history, detection settings
        at their defaults (zero crossing required, valley mode off). */
    void init();

    /** Adds one sample; magnitudes below 1e-10 (and NaN) count as exactly 0. */
    void push (float sample) noexcept;

    /** Adds count samples, with exactly the result of pushing them one at a time. */
    void push (const float* samples, int count) noexcept;

    /** Adds the same samples to two windows, exactly as two calls of push would; the
        per-sample bookkeeping is shared when both windows' zero runs and signs agree. */
    static void push (PitchDetectorLagWindow& first, PitchDetectorLagWindow& second, const float* samples, int count) noexcept;

    /** Moves the range down (up) by up to k lags, keeping the sums of the lags that stay in
        range and evaluating the entering ones directly. Stops at lag 2 (4096). */
    void shiftDown (int k);
    void shiftUp (int k);

    /** Sets the range to lo..hi: a shift when the width is unchanged and the ranges overlap,
        a full direct evaluation otherwise. */
    void setLagRange (int lo, int hi);

    /** Zeroes the sums (sized for the current range) and clears the history; the range and
        the detection settings stay. */
    void resetSums();

    /** Sets the range to lo..hi without evaluating it, then resets the sums. */
    void resetSums (int lo, int hi);

    /** Makes room for ranges of up to numLags lags, so later range changes don't allocate. */
    void reserveLags (int numLags);

    /** energy(L) and correlation(L) computed from the history; 0 for L <= 0. */
    double directEnergy (int lag) const noexcept;
    double directCorrelation (int lag) const noexcept;

    int getMinLag() const noexcept { return minLag; }
    int getMaxLag() const noexcept { return maxLag; }
    int getNumLags() const noexcept { return numLags; }

    /** Running sums of entry j (lag minLag + j); j must be in 0 .. getNumLags() - 1. */
    double getEnergy (int j) const noexcept { return energy[(size_t) j]; }
    double getCorrelation (int j) const noexcept { return correlation[(size_t) j]; }
    double getDifference (int j) const noexcept { return energy[(size_t) j] - 2.0 * correlation[(size_t) j]; }

    /** All entries at once: getNumLags() of them, then up to three entries of padding,
        readable and meaningless. */
    const double* getEnergies() const noexcept { return energy.data(); }
    const double* getCorrelations() const noexcept { return correlation.data(); }

    juce::int64 getZeroRun() const noexcept { return zeroRun; }
    int getSamplesSinceSignChange() const noexcept { return samplesSinceSignChange; }

    /** Detection settings, read by the detector's first-valley scan. */
    bool requiresZeroCrossing = true;
    int valleyMode = valleyOff;

private:
    static constexpr int historyMask = historySize - 1;

    // A run is taken in chunks of at most this many samples.
    static constexpr int chunkSize = 64;

    // Entries beyond the last lag, so that four-lag groups may run past it.
    static constexpr int paddingEntries = 3;

    float historyAt (int index) const noexcept { return history[(size_t) (index & historyMask)]; }
    void evaluateDirectly (int firstEntry, int lastEntry) noexcept;
    __attribute__ ((noinline)) void clearEntries (int first, int end) noexcept;
    __attribute__ ((noinline)) void updateWrappingLags (float a, int firstLive) noexcept;
    void resizeEntries (int newNumLags);
    int chunkLimit() const noexcept;

    // The least lag that every sample of a chunk leaves live, and that its last one does.
    struct ChunkLiveness
    {
        int highest, last;
    };

    void pushChunk (const float* samples, int count) noexcept;
    ChunkLiveness prepareChunk (const float* samples, int count) noexcept;
    void takeChunkFrom (const PitchDetectorLagWindow& source, int count) noexcept;
    void updateChunkSums (const PitchDetectorLagWindow& chunk, int firstPosition, int count, ChunkLiveness live) noexcept;
    void updateChunkPartlyLive (const PitchDetectorLagWindow& chunk, const float* newest, int firstEntry, int endEntry,
                                int count) noexcept;

    // The ring twice over: push() reads a lag's samples without wrapping them.
    std::array<float, 2 * historySize> history {};
    int writePos = 0;
    juce::int64 zeroRun = historySize;
    float previousSample = 0.0f;
    int samplesSinceSignChange = 0;
    int minLag = 2, maxLag = 2;
    int numLags = 1;
    std::vector<double> energy, correlation;   // numLags entries, then the padding
    int zeroedEntries = 0;   // leading entries that the last push set to 0, unchanged since

    // The chunk being pushed: gated samples, their squares, and for each the least lag
    // that the sample leaves live.
    std::array<float, chunkSize> chunkSamples {};
    std::array<double, chunkSize> chunkSquares {};
    std::array<int, chunkSize> chunkFirstLiveLags {};
};
