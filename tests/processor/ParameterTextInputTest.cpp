#include "graph/KelpProcessor.h"
#include "processor/LumenoAudioProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

/*  Text that a host, a value box or a graph preset hands a parameter, read by every
    parameter of the product and of its graph's nodes: a number with an exponent beyond an
    int, which JUCE's own reader overflows on, gives a value in range. */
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
    ASSERT_TRUE (drainMessages());

    juce::Array<juce::RangedAudioParameter*> parameters;

    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameters.add (ranged);

    collectNodeParameters (p.getGraph(), parameters);
    ASSERT_GT (parameters.size(), p.getParameters().size());

    for (auto* parameter : parameters)
    {
        for (const juce::String text : { "6e4294967298", "-6e4294967298", "1e-4294967298", "2147483648e2147483648" })
        {
            const auto value = parameter->getValueForText (text);
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << parameter->getParameterID() << " reads " << text << " as " << value;
        }
    }

    EXPECT_TRUE (drainMessages());
}
} // namespace
