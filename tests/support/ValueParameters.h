#pragma once

#include "graph/KelpProcessor.h"
#include "graph/ParameterText.h"

#include <memory>

/*  Parameters with units and text conversions of their own, and a node whose time a mapper
    can drive, for the tests of value boxes and labels. */
namespace lumeno::test
{
/** A float parameter outside any processor: the caller keeps it alive. */
inline std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (float start, float end, float value,
                                                                       juce::AudioParameterFloatAttributes attributes = {},
                                                                       const juce::String& id = "value")
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, "Value",
                                                        juce::NormalisableRange<float> (start, end), value, attributes);
}

/** 400 to 480, at 440, shown as a whole number with the label "Hz". */
inline std::unique_ptr<juce::AudioParameterFloat> makeReferencePitch()
{
    return makeFloatParameter (400.0f, 480.0f, 440.0f,
                               juce::AudioParameterFloatAttributes().withLabel ("Hz").withStringFromValueFunction (&kelp::integerText));
}

/** A node named "pitchCorrector" with "paramSpeed" (0 to 500 ms, at 100, two decimals) and
    "other" (0 to 1), for a kelp::ParamMapper to drive. */
class TimeNode : public kelp::Processor
{
public:
    TimeNode() : kelp::Processor (1, 1)
    {
        setName ("pitchCorrector");
        addParameter (time);
        addParameter (other);
    }

    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}

    juce::AudioParameterFloat* time = makeFloatParameter (0.0f, 500.0f, 100.0f,
                                                          juce::AudioParameterFloatAttributes().withLabel ("ms")
                                                              .withStringFromValueFunction (&kelp::twoDecimalText),
                                                          "paramSpeed").release();
    juce::AudioParameterFloat* other = makeFloatParameter (0.0f, 1.0f, 0.0f, {}, "other").release();
};
} // namespace lumeno::test
