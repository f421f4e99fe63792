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
    int getNumLags() const noexcept { return (int) energy.size(); }

    /** Running sums of entry j (lag minLag + j); j must be in 0 .. getNumLags() - 1. */
    double getEnergy (int j) const noexcept { return energy[(size_t) j]; }
    double getCorrelation (int j) const noexcept { return correlation[(size_t) j]; }
    double getDifference (int j) const noexcept { return energy[(size_t) j] - 2.0 * correlation[(size_t) j]; }

    juce::int64 getZeroRun() const noexcept { return zeroRun; }
    int getSamplesSinceSignChange() const noexcept { return samplesSinceSignChange; }

    /** Detection settings, read by the detector's first-valley scan. */
    bool requiresZeroCrossing = true;
    int valleyMode = valleyOff;

private:
    static constexpr int historyMask = historySize - 1;

    float historyAt (int index) const noexcept { return history[(size_t) (index & historyMask)]; }
    void evaluateDirectly (int firstEntry, int lastEntry) noexcept;
    __attribute__ ((noinline)) void clearEntries (int first, int end) noexcept;
    __attribute__ ((noinline)) void updateWrappingLags (float a, int firstLive) noexcept;

    // The ring twice over: push() reads a lag's samples without wrapping them.
    std::array<float, 2 * historySize> history {};
    int writePos = 0;
    juce::int64 zeroRun = historySize;
    float previousSample = 0.0f;
    int samplesSinceSignChange = 0;
    int minLag = 2, maxLag = 2;
    std::vector<double> energy, correlation;
    int zeroedEntries = 0;   // leading entries that the last push set to 0, unchanged since
};
