#pragma once

#include "pitch/DelayLineGeneric.h"

#include <vector>

/*  The cycle-adjust shifter's third-order Lagrange delay line: the ring, positions, delay
    limits and formulas of juce::dsp::DelayLine<double, Lagrange3rd>, so that it reads the
    same bits, as a final class whose calls inline, with compares where JUCE takes a
    remainder, and the four coefficients kept until the delay changes (both channels of a
    sample read at one delay). The ring's first three samples are kept again past its end,
    so that the stereo reads find their four points side by side, without wrapping.

    Threads: as DelayLineGeneric. prepare and setMaximumDelayInSamples allocate.
*/
class LagrangeDelayLine final : public DelayLineGeneric<double>
{
private:
    // Samples of the ring's start kept again past its end.
    static constexpr int mirrored = 3;

    /** JUCE's Lagrange coefficients for the last requested delay. */
    struct Coefficients
    {
        void set (double newDelay, int totalSize) noexcept
        {
            delay = newDelay;
            const auto limited = juce::jlimit (0.0, (double) (totalSize - 1), newDelay);
            // Not negative: the conversion truncates to the floor.
            delayInt = static_cast<int> (limited);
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

        double delay = -1.0;   // the last request the coefficients were made for; -1: none
        int delayInt = 0;
        double delayFrac = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0, c4 = 0.0;
    };

public:
    LagrangeDelayLine()
    {
        setMaximumDelayInSamples (0);
        setDelay (0.0);
    }

    void prepare (const juce::dsp::ProcessSpec& spec) override
    {
        channels.assign (spec.numChannels, std::vector<double> ((size_t) (totalSize + mirrored), 0.0));
        writePos.assign (spec.numChannels, 0);
        readPos.assign (spec.numChannels, 0);
        reset();
    }

    void setMaximumDelayInSamples (int maximumDelayInSamples) override
    {
        // JUCE's ring: its longest delay is the ring's size less one, 3 at the least.
        totalSize = juce::jmax (4, juce::jmax (0, maximumDelayInSamples) + 1);

        for (auto& samples : channels)
            samples.assign ((size_t) (totalSize + mirrored), 0.0);

        // The next request recomputes against the new limit; until then the last limited
        // delay stands, as in JUCE.
        coefficients.delay = -1.0;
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
        auto* samples = channels[(size_t) channel].data();
        samples[position] = sample;

        if (position < mirrored)
            samples[position + totalSize] = sample;

        position = position == 0 ? totalSize - 1 : position - 1;
    }

    double popSample (int channel, double delayInSamples, bool updateReadPointer) override
    {
        if (delayInSamples >= 0 && delayInSamples != coefficients.delay)
            setDelay (delayInSamples);

        auto& position = readPos[(size_t) channel];
        const auto* samples = channels[(size_t) channel].data();
        const auto& c = coefficients;
        auto index = position + c.delayInt;

        // At the longest delay the last point can lie a whole ring past the first.
        const auto at = [&] (int offset)
        {
            auto i = index + offset;
            i = i >= totalSize ? i - totalSize : i;
            return samples[i >= totalSize ? i - totalSize : i];
        };

        const auto value1 = at (0), value2 = at (1), value3 = at (2), value4 = at (3);
        const auto result = value1 * c.c1 + c.delayFrac * (value2 * c.c2 + value3 * c.c3 + value4 * c.c4);

        if (updateReadPointer)
            position = position == 0 ? totalSize - 1 : position - 1;

        return result;
    }

    /** Channels 0 and 1 pushed and read in step, with the line's state held in locals for a
        run of samples: a loop over one keeps it in registers. Made from a line that is
        inStep(); save() writes the state back (the destructor does too), so that the
        line's own calls may come between two runs. */
    class StereoRun
    {
    public:
        explicit StereoRun (LagrangeDelayLine& l) noexcept : line (l) { load(); }
        ~StereoRun() { save(); }

        /** pushSample (k, x[k]) then popSample (k, delay, true), for k = 0 and 1. */
        void pushAndRead (const double (&x)[2], double delayInSamples, double (&y)[2]) noexcept
        {
            jassert (delayInSamples >= 0);
            push (x);
            setDelayIfNew (delayInSamples);
            read (y);
            moveOn();
        }

        /** The same for a cross-fade's two taps: popSample (k, delayA, false) into a[k], then
            popSample (k, delayB, true) into b[k]. */
        void pushAndRead (const double (&x)[2], double delayA, double delayB, double (&a)[2], double (&b)[2]) noexcept
        {
            jassert (delayA >= 0 && delayB >= 0);
            push (x);
            setDelayIfNew (delayA);
            read (a);
            setDelayIfNew (delayB);
            read (b);
            moveOn();
        }

        void load() noexcept
        {
            jassert (line.inStep());
            left = line.channels[0].data();
            right = line.channels[1].data();
            size = line.totalSize;
            writePosition = line.writePos[0];
            readPosition = line.readPos[0];
            coefficients = line.coefficients;
        }

        void save() noexcept
        {
            line.writePos[0] = line.writePos[1] = writePosition;
            line.readPos[0] = line.readPos[1] = readPosition;
            line.coefficients = coefficients;
        }

private:
        void push (const double (&x)[2]) noexcept
        {
            left[writePosition] = x[0];
            right[writePosition] = x[1];

            if (writePosition < mirrored)
            {
                left[writePosition + size] = x[0];
                right[writePosition + size] = x[1];
            }

            writePosition = writePosition == 0 ? size - 1 : writePosition - 1;
        }

        void setDelayIfNew (double delayInSamples) noexcept
        {
            if (delayInSamples != coefficients.delay)
                coefficients.set (delayInSamples, size);
        }

        void read (double (&y)[2]) const noexcept
        {
            // delayInt is at most size - 2: one compare brings the first point into the ring,
            // and the other three lie at most three past it, in the kept copies.
            auto index = readPosition + coefficients.delayInt;
            index = index >= size ? index - size : index;
            const auto& c = coefficients;
            const auto* l = left + index;
            const auto* r = right + index;
            y[0] = l[0] * c.c1 + c.delayFrac * (l[1] * c.c2 + l[2] * c.c3 + l[3] * c.c4);
            y[1] = r[0] * c.c1 + c.delayFrac * (r[1] * c.c2 + r[2] * c.c3 + r[3] * c.c4);
        }

        void moveOn() noexcept
        {
            readPosition = readPosition == 0 ? size - 1 : readPosition - 1;
        }

        LagrangeDelayLine& line;
        double* left = nullptr;
        double* right = nullptr;
        int size = 4, writePosition = 0, readPosition = 0;
        Coefficients coefficients;

        JUCE_DECLARE_NON_COPYABLE (StereoRun)
    };

    /** For channels 0 and 1, pushed and read in step: pushSample (k, x[k]) then
        popSample (k, delay, true), for k = 0 and 1, with one set of coefficients. */
    void pushAndReadStereo (const double (&x)[2], double delayInSamples, double (&y)[2]) noexcept
    {
        StereoRun (*this).pushAndRead (x, delayInSamples, y);
    }

    /** The same for a cross-fade's two taps: popSample (k, delayA, false) into a[k], then
        popSample (k, delayB, true) into b[k]. */
    void pushAndReadStereo (const double (&x)[2], double delayA, double delayB, double (&a)[2], double (&b)[2]) noexcept
    {
        StereoRun (*this).pushAndRead (x, delayA, delayB, a, b);
    }

    /** True when channels 0 and 1 were pushed and read alike, as the stereo calls need. */
    bool inStep() const noexcept
    {
        return channels.size() >= 2 && writePos[0] == writePos[1] && readPos[0] == readPos[1];
    }

private:
    void setDelay (double newDelay) noexcept { coefficients.set (newDelay, totalSize); }

    std::vector<std::vector<double>> channels;
    std::vector<int> writePos, readPos;
    int totalSize = 4;
    Coefficients coefficients;

    JUCE_DECLARE_NON_COPYABLE (LagrangeDelayLine)
};
