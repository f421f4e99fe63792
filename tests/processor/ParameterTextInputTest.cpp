#include "graph/KelpProcessor.h"
#include "processor/LumenoAudioProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

/*  Text that a host, a value box or a graph preset hands a parameter, read by every
    parameter of the product and of its graph's nodes: numbers that JUCE's own readers
    overflow on ("-2147483648" negated as an int, an exponent beyond an int) give a value in
    range, and ordinary texts read as JUCE's readers read them. */
namespace
{
using namespace lumeno::test;

void collectNodeParameters (kelp::Processor& node, juce::Array<juce::RangedAudioParameter*>& found)
{
    for (auto* parameter : node.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            found.add (ranged);

    for (auto* child : node.getChildProcessors())
        collectNodeParameters (*child, found);
}

TEST (ParameterTextInput, EveryParameterReadsNumbersFromOtherHandsIntoItsRange)
{
    LumenoAudioProcessor p;
    p.init();
    p.stopTimer();
    pumpMessagesFor (5);

    juce::Array<juce::RangedAudioParameter*> parameters;

    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameters.add (ranged);

    collectNodeParameters (p.getGraph(), parameters);
    ASSERT_GT (parameters.size(), p.getParameters().size());

    for (auto* parameter : parameters)
    {
        for (const juce::String text : { "-2147483648", "-6442450944", "6e4294967298", "-6e4294967298", "1e-4294967298",
                                         "2147483648e2147483648" })
        {
            const auto value = parameter->getValueForText (text);
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << parameter->getParameterID() << " reads " << text << " as " << value;
        }

        // What JUCE's default readers make of ordinary texts, for a parameter that says nothing else.
        if (auto* onOff = dynamic_cast<juce::AudioParameterBool*> (parameter))
        {
            EXPECT_EQ (onOff->getValueForText ("yes"), 1.0f) << parameter->getParameterID();
            EXPECT_EQ (onOff->getValueForText ("-1"), 1.0f) << parameter->getParameterID();
            EXPECT_EQ (onOff->getValueForText ("4294967296"), 0.0f) << parameter->getParameterID();
        }
        else if (auto* integer = dynamic_cast<juce::AudioParameterInt*> (parameter))
        {
            const auto middle = (integer->getRange().getStart() + integer->getRange().getEnd()) / 2;
            EXPECT_EQ (integer->convertFrom0to1 (integer->getValueForText (" " + juce::String (middle) + " x")), (float) middle)
                << parameter->getParameterID();
        }
    }

    pumpMessagesFor (5);
}
} // namespace
