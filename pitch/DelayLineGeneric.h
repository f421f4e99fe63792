#pragma once

#include <juce_dsp/juce_dsp.h>

/*  A fractional delay line whose interpolation is chosen at run time.

    The shifter holds the line through this interface so that it can swap the interpolation
    without becoming a template itself. Delays are in samples; a delay of 0 reads the sample
    pushed last. Channels must lie below the channel count of the last prepare().

    Threads: whoever owns the line serialises every call (the shifter does it under its
    parent's state lock). prepare and setMaximumDelayInSamples allocate; push and pop never.
*/
template <typename SampleType>
class DelayLineGeneric
{
public:
    virtual ~DelayLineGeneric() = default;

    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;

    /** Also clears the line. */
    virtual void setMaximumDelayInSamples (int maximumDelayInSamples) = 0;

    /** Clears the history and the read and write positions. */
    virtual void reset() = 0;

    virtual void pushSample (int channel, SampleType sample) = 0;

    /** A negative delay keeps the delay of the previous pop (of any channel); a delay above
        the maximum is read at the maximum. Pass updateReadPointer = false for every extra
        tap of a sample and true for exactly one. */
    virtual SampleType popSample (int channel, SampleType delayInSamples, bool updateReadPointer) = 0;
};

/*  DelayLineGeneric over juce::dsp::DelayLine: every call forwards to the JUCE line's call
    of the same name, so the interpolation formulas are JUCE's (None: the sample at the
    integer part of the delay; Linear; Lagrange3rd: four-point third-order Lagrange). A new
    line is JUCE's default one (maximum delay 0, 44100 Hz) until it is set up.

    Instantiated for double with None, Linear and Lagrange3rd.
*/
template <typename SampleType, typename InterpolationType>
class DelayLineImpl final : public DelayLineGeneric<SampleType>
{
public:
    DelayLineImpl() = default;

    void prepare (const juce::dsp::ProcessSpec& spec) override                  { line.prepare (spec); }
    void setMaximumDelayInSamples (int maximumDelayInSamples) override          { line.setMaximumDelayInSamples (maximumDelayInSamples); }
    void reset() override                                                        { line.reset(); }
    void pushSample (int channel, SampleType sample) override                   { line.pushSample (channel, sample); }

    SampleType popSample (int channel, SampleType delayInSamples, bool updateReadPointer) override
    {
        return line.popSample (channel, delayInSamples, updateReadPointer);
    }

private:
    juce::dsp::DelayLine<SampleType, InterpolationType> line;

    JUCE_DECLARE_NON_COPYABLE (DelayLineImpl)
};

extern template class DelayLineImpl<double, juce::dsp::DelayLineInterpolationTypes::None>;
extern template class DelayLineImpl<double, juce::dsp::DelayLineInterpolationTypes::Linear>;
extern template class DelayLineImpl<double, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>;
