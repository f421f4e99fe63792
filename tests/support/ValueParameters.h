#pragma once

#include "graph/KelpProcessor.h"
#include "graph/ParameterText.h"

#include <memory>

/*  Parameters with units and text conversions of their own, and a node whose time a mapper
    can drive, for the tests of value boxes and labels. */
namespace lumeno::test
{
/** A float parameter, to be owned by a ParameterHolder. */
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

/** Owns parameters that no plug-in processor holds: a control may begin a change gesture
    only on a parameter that belongs to a processor. */
class ParameterHolder : public kelp::Processor
{
public:
    ParameterHolder() : kelp::Processor (1, 1) {}

    template <typename Parameter>
    Parameter* add (std::unique_ptr<Parameter> parameter)
    {
        auto* raw = parameter.get();
        addParameter (parameter.release());
        return raw;
    }

    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}
};

/** A node named "pitchCorrector" with "paramSpeed" (0 to 500 ms, at 100, two decimals) and
    "other" (0 to 1), for a kelp::ParamMapper to drive. */
class TimeNode : public ParameterHolder
{
public:
    TimeNode() { setName ("pitchCorrector"); }

    juce::AudioParameterFloat* time = add (makeFloatParameter (0.0f, 500.0f, 100.0f,
                                                               juce::AudioParameterFloatAttributes().withLabel ("ms")
                                                                   .withStringFromValueFunction (&kelp::twoDecimalText),
                                                               "paramSpeed"));
    juce::AudioParameterFloat* other = add (makeFloatParameter (0.0f, 1.0f, 0.0f, {}, "other"));
};
} // namespace lumeno::test
