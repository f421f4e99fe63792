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

    for (int j = 0; j < numLags; ++j)
    {
        const int lag = minLag + j;

        // Lags of 0 or less are kept at 0 like the direct evaluation: lag 0 would otherwise
        // accumulate the difference to the sample 8192 pushes back and could qualify.
        if (lag <= 0 || zeroRun > 2 * (juce::int64) lag)
        {
            energy[(size_t) j] = 0.0;
            correlation[(size_t) j] = 0.0;
            continue;
        }

        const float p = historyAt (writePos - lag);
        const float q = historyAt (writePos - 2 * lag);

        energy[(size_t) j] = flushed (energy[(size_t) j] + ((double) aSquared - (double) (q * q)));
        correlation[(size_t) j] = flushed (correlation[(size_t) j] + ((double) (a * p) - (double) (p * q)));
    }

    history[(size_t) writePos] = a;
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
