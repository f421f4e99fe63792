#include "pitch/PitchDetectorLagWindow.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double flushBelow = 1.0e-10;

double flushed (double value) noexcept
{
    return std::abs (value) < flushBelow ? 0.0 : value;
}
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
    energy.assign (1, 0.0);
    correlation.assign (1, 0.0);
}

void PitchDetectorLagWindow::reserveLags (int numLags)
{
    energy.reserve ((size_t) std::max (1, numLags));
    correlation.reserve ((size_t) std::max (1, numLags));
}

void PitchDetectorLagWindow::resetSums()
{
    const auto numLags = (size_t) std::max (0, maxLag - minLag + 1);
    energy.assign (numLags, 0.0);
    correlation.assign (numLags, 0.0);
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

    const auto numLags = (int) energy.size();
    const float aSquared = a * a;

    // Lags of 0 or less are kept at 0 like the direct evaluation: lag 0 would otherwise
    // accumulate the difference to the sample 8192 pushes back and could qualify. So is a
    // lag whose 2L samples were all zero. Both hold for the shortest lags only.
    int firstLive = 0;

    while (firstLive < numLags && (minLag + firstLive <= 0 || zeroRun > 2 * (juce::int64) (minLag + firstLive)))
        ++firstLive;

    std::fill (energy.begin(), energy.begin() + firstLive, 0.0);
    std::fill (correlation.begin(), correlation.begin() + firstLive, 0.0);

    auto* e = energy.data();
    auto* c = correlation.data();

    if (minLag + numLags - 1 <= historySize / 2)
    {
        // Every lag's two samples lie in the mirrored ring without wrapping: a loop with no
        // branches, which the compiler vectorises. Same arithmetic as the general case.
        const float* const newest = history.data() + writePos + historySize;

        for (int j = firstLive; j < numLags; ++j)
        {
            const int lag = minLag + j;
            const float p = newest[-lag];
            const float q = newest[-2 * lag];

            e[j] = flushed (e[j] + ((double) aSquared - (double) (q * q)));
            c[j] = flushed (c[j] + ((double) (a * p) - (double) (p * q)));
        }
    }
    else
    {
        for (int j = firstLive; j < numLags; ++j)
        {
            const int lag = minLag + j;
            const float p = historyAt (writePos - lag);
            const float q = historyAt (writePos - 2 * lag);

            e[j] = flushed (e[j] + ((double) aSquared - (double) (q * q)));
            c[j] = flushed (c[j] + ((double) (a * p) - (double) (p * q)));
        }
    }

    history[(size_t) writePos] = a;
    history[(size_t) (writePos + historySize)] = a;
    writePos = (writePos + 1) & historyMask;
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

    const int numLags = (int) energy.size();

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

    const int numLags = (int) energy.size();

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

    const auto numLags = (size_t) std::max (0, hi - lo + 1);
    energy.resize (numLags);
    correlation.resize (numLags);
    evaluateDirectly (0, (int) numLags - 1);
}
