#pragma once

#include "pitch/DelayLineGeneric.h"

#include <vector>

/*  The cycle-adjust shifter's third-order Lagrange delay line: the ring, positions, delay
    limits and formulas of juce::dsp::DelayLine<double, Lagrange3rd>, so that it reads the
    same bits, as a final class whose calls inline, with compares where JUCE takes a
    remainder, and the four coefficients kept until the delay changes (both channels of a
    sample read at one delay).

    Threads: as DelayLineGeneric. prepare and setMaximumDelayInSamples allocate.
*/
class LagrangeDelayLine final : public DelayLineGeneric<double>
{
public:
    LagrangeDelayLine()
    {
        setMaximumDelayInSamples (0);
        setDelay (0.0);
    }

    void prepare (const juce::dsp::ProcessSpec& spec) override
    {
        channels.assign (spec.numChannels, std::vector<double> ((size_t) totalSize, 0.0));
        writePos.assign (spec.numChannels, 0);
        readPos.assign (spec.numChannels, 0);
        reset();
    }

    void setMaximumDelayInSamples (int maximumDelayInSamples) override
    {
        // JUCE's ring: its longest delay is the ring's size less one, 3 at the least.
        totalSize = juce::jmax (4, juce::jmax (0, maximumDelayInSamples) + 1);

        for (auto& samples : channels)
            samples.assign ((size_t) totalSize, 0.0);

        // The next request recomputes against the new limit; until then the last limited
        // delay stands, as in JUCE.
        delay = -1.0;
        reset();
    }

    void reset() override
    {
        std::fill (writePos.begin(), writePos.end(), 0);
        std::fill (readPos.begin(), readPos.end(), 0);

        for (auto& samples : channels)
            std::fill (samples.begin(), samples.end(), 0.0);
    }

    void pushSample (int channel, double sample) override
    {
        auto& position = writePos[(size_t) channel];
        channels[(size_t) channel][(size_t) position] = sample;
        position = position == 0 ? totalSize - 1 : position - 1;
    }

    double popSample (int channel, double delayInSamples, bool updateReadPointer) override
    {
        if (delayInSamples >= 0 && delayInSamples != delay)
            setDelay (delayInSamples);

        auto& position = readPos[(size_t) channel];
        const auto* samples = channels[(size_t) channel].data();
        auto index = position + delayInt;

        // At the longest delay the last point can lie a whole ring past the first.
        const auto at = [&] (int offset)
        {
            auto i = index + offset;
            i = i >= totalSize ? i - totalSize : i;
            return samples[i >= totalSize ? i - totalSize : i];
        };

        const auto value1 = at (0), value2 = at (1), value3 = at (2), value4 = at (3);
        const auto result = value1 * c1 + delayFrac * (value2 * c2 + value3 * c3 + value4 * c4);

        if (updateReadPointer)
            position = position == 0 ? totalSize - 1 : position - 1;

        return result;
    }

    /** For channels 0 and 1, pushed and read in step: pushSample (k, x[k]) then
        popSample (k, delay, true), for k = 0 and 1, with one set of coefficients. */
    void pushAndReadStereo (const double (&x)[2], double delayInSamples, double (&y)[2]) noexcept
    {
        jassert (delayInSamples >= 0 && inStep());
        pushStereo (x);

        if (delayInSamples != delay)
            setDelay (delayInSamples);

        readStereo (y);
        moveOnStereo();
    }

    /** The same for a cross-fade's two taps: popSample (k, delayA, false) into a[k], then
        popSample (k, delayB, true) into b[k]. */
    void pushAndReadStereo (const double (&x)[2], double delayA, double delayB, double (&a)[2], double (&b)[2]) noexcept
    {
        jassert (delayA >= 0 && delayB >= 0 && inStep());
        pushStereo (x);

        if (delayA != delay)
            setDelay (delayA);

        readStereo (a);

        if (delayB != delay)
            setDelay (delayB);

        readStereo (b);
        moveOnStereo();
    }

    /** True when channels 0 and 1 were pushed and read alike, as the stereo calls need. */
    bool inStep() const noexcept
    {
        return channels.size() >= 2 && writePos[0] == writePos[1] && readPos[0] == readPos[1];
    }

private:
    void pushStereo (const double (&x)[2]) noexcept
    {
        const auto position = writePos[0];
        channels[0][(size_t) position] = x[0];
        channels[1][(size_t) position] = x[1];
        writePos[0] = writePos[1] = position == 0 ? totalSize - 1 : position - 1;
    }

    void readStereo (double (&y)[2]) const noexcept
    {
        size_t index[4];

        for (int k = 0; k < 4; ++k)
        {
            auto i = readPos[0] + delayInt + k;
            i = i >= totalSize ? i - totalSize : i;
            index[k] = (size_t) (i >= totalSize ? i - totalSize : i);
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* samples = channels[(size_t) ch].data();
            y[ch] = samples[index[0]] * c1
                  + delayFrac * (samples[index[1]] * c2 + samples[index[2]] * c3 + samples[index[3]] * c4);
        }
    }

    void moveOnStereo() noexcept
    {
        const auto position = readPos[0];
        readPos[0] = readPos[1] = position == 0 ? totalSize - 1 : position - 1;
    }

    void setDelay (double newDelay) noexcept
    {
        delay = newDelay;
        const auto limited = juce::jlimit (0.0, (double) (totalSize - 1), newDelay);
        delayInt = static_cast<int> (std::floor (limited));
        delayFrac = limited - (double) delayInt;

        if (delayInt >= 1)
        {
            delayFrac++;
            delayInt--;
        }

        const auto d1 = delayFrac - 1.f;
        const auto d2 = delayFrac - 2.f;
        const auto d3 = delayFrac - 3.f;

        c1 = -d1 * d2 * d3 / 6.f;
        c2 = d2 * d3 * 0.5f;
        c3 = -d1 * d3 * 0.5f;
        c4 = d1 * d2 / 6.f;
    }

    std::vector<std::vector<double>> channels;
    std::vector<int> writePos, readPos;
    int totalSize = 4;
    double delay = -1.0;   // the last request the coefficients were made for; -1: none
    int delayInt = 0;
    double delayFrac = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0;

    JUCE_DECLARE_NON_COPYABLE (LagrangeDelayLine)
};
