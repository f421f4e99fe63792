/*
 * Exercises kelp::Processor through nodes that do no audio work: its defaults, its stereo-only bus
 * layouts, the preset tag and parent handed down through nested graphs, and the enabled flags of
 * parameters. The second half covers control ports, where indices from 0 are a node's own ports
 * and indices from 256 stand for its parameters. Listeners record the callbacks, so the tests can
 * tell a real change from a repeated setting. One test sets connection numbers by hand, and the
 * last one lets a graph hand them out.
 */
#include "graph/KelpGraph.h"
#include "support/TestNodes.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;

class PlainNode : public kelp::Processor
{
public:
    PlainNode (int numIn, int numOut, int numParameters = 0) : kelp::Processor (numIn, numOut)
    {
        // Parameter i is called "Param i" and starts at 0.5. The port name test relies on that
        // name for input 256 + 3.
        for (int i = 0; i < numParameters; ++i)
            addParameter (new juce::AudioParameterFloat ({ "p" + juce::String (i), 1 }, "Param " + juce::String (i), 0.0f, 1.0f, 0.5f));
    }

    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}
};

// A node with a chosen number of control ports and a fixed four parameters. Parameter inputs 256
// to 259 therefore exist when it accepts them, and 260 is the first one past the end.
class PortNode : public PlainNode
{
public:
    PortNode (int inputs, int outputs, bool parameterInputs)
        : PlainNode (1, 1, 4), numInputs (inputs), numOutputs (outputs), acceptsParameters (parameterInputs) {}

    int getNumControlInputs() const override { return numInputs; }
    int getNumControlOutputs() const override { return numOutputs; }
    bool acceptsParameterInputs() const override { return acceptsParameters; }

    int numInputs, numOutputs;
    bool acceptsParameters;
};

// Keeps the calls in order, repeats included, so the vector sizes count notifications and not
// distinct parameters.
struct RecordingListener : kelp::Processor::Listener
{
    void parameterEnabledChanged (juce::AudioProcessorParameter* p) override { enabledChanges.push_back (p); }
    void parameterInputConnected (juce::AudioProcessorParameter* p) override { inputConnections.push_back (p); }
    void presetLoaded() override { ++presetLoads; }

    std::vector<juce::AudioProcessorParameter*> enabledChanges, inputConnections;
    int presetLoads = 0;
};

juce::AudioProcessor::BusesLayout stereoLayout (int numIn, int numOut)
{
    juce::AudioProcessor::BusesLayout layout;
    for (int i = 0; i < numIn; ++i)
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
    for (int i = 0; i < numOut; ++i)
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return layout;
}

TEST (KelpProcessor, FreshNodeDefaults)
{
    PlainNode node (1, 1);
    EXPECT_EQ (node.getName(), "KELP processor");
    EXPECT_EQ (node.nodeId, 0xDEADBEEFu);
    EXPECT_EQ (node.getParent(), nullptr);
    EXPECT_TRUE (node.getPresetTag().isEmpty());
    EXPECT_FALSE (node.acceptsMidi());
    EXPECT_FALSE (node.producesMidi());
    EXPECT_EQ (node.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (node.getNumPrograms(), 0);

    juce::MemoryBlock state;
    node.getStateInformation (state);
    EXPECT_EQ (state.getSize(), 0u);
    node.setStateInformation ("junk", 4); // ignored
}

TEST (KelpProcessor, BusesAreNamedStereoAndOnlyThatLayoutIsAccepted)
{
    PlainNode node (2, 1);

    ASSERT_EQ (node.getBusCount (true), 2);
    ASSERT_EQ (node.getBusCount (false), 1);
    EXPECT_EQ (node.getBus (true, 0)->getName(), "Input 0");
    EXPECT_EQ (node.getBus (true, 1)->getName(), "Input 1");
    EXPECT_EQ (node.getBus (false, 0)->getName(), "Output 0");
    // Each bus is stereo, so two input buses give four channels.
    EXPECT_EQ (node.getTotalNumInputChannels(), 4);
    EXPECT_EQ (node.getTotalNumOutputChannels(), 2);

    EXPECT_TRUE (node.checkBusesLayoutSupported (stereoLayout (2, 1)));
    EXPECT_FALSE (node.checkBusesLayoutSupported (stereoLayout (1, 1)));
    EXPECT_FALSE (node.checkBusesLayoutSupported (stereoLayout (3, 1)));
    EXPECT_FALSE (node.checkBusesLayoutSupported (stereoLayout (2, 2)));

    // The number of buses is right here, so only the mono second input can cause the refusal.
    auto withMono = stereoLayout (2, 1);
    withMono.inputBuses.getReference (1) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (node.checkBusesLayoutSupported (withMono));

    PlainNode source (0, 1);
    EXPECT_TRUE (source.checkBusesLayoutSupported (stereoLayout (0, 1)));
}

TEST (KelpProcessor, PresetTagAndParentReachNestedGraphs)
{
    TestParent parent;
    kelp::Graph outer (1, 1);
    // The nodes go to their graphs as raw pointers and the test deletes neither. The leaf sits two
    // levels below outer, so the tag has to pass through inner to reach it.
    auto* inner = new kelp::Graph (1, 1);
    auto* leaf = new PlainNode (1, 1);
    inner->addProcessor (leaf);
    outer.addProcessor (inner);

    outer.setPresetTag ("Global");
    EXPECT_EQ (inner->getPresetTag(), "Global");
    EXPECT_EQ (leaf->getPresetTag(), "Global");

    // With false only outer itself takes the parent; with true, further down, the same call
    // reaches the leaf as well.
    outer.setParent (&parent, false);
    EXPECT_EQ (outer.getParent(), &parent);
    EXPECT_EQ (inner->getParent(), nullptr);
    EXPECT_EQ (leaf->getParent(), nullptr);

    outer.setParent (&parent, true);
    EXPECT_EQ (inner->getParent(), &parent);
    EXPECT_EQ (leaf->getParent(), &parent);
}

TEST (KelpProcessor, ParameterEnabledFlagsGrowAndNotifyOnlyOnChange)
{
    PlainNode node (1, 1, 6);
    RecordingListener listener;
    node.addListener (&listener);

    // A flag that was never set reads as enabled, so setting it to true changes nothing and tells
    // nobody.
    EXPECT_TRUE (node.isParameterEnabled (5));
    node.setParameterEnabled (5, true);
    EXPECT_TRUE (listener.enabledChanges.empty());

    node.setParameterEnabled (5, false);
    ASSERT_EQ (listener.enabledChanges.size(), 1u);
    EXPECT_EQ (listener.enabledChanges[0], node.getParameters()[5]);
    EXPECT_FALSE (node.isParameterEnabled (5));
    EXPECT_TRUE (node.isParameterEnabled (4));

    node.setParameterEnabled (5, false);
    EXPECT_EQ (listener.enabledChanges.size(), 1u);
    // The listener is declared after the node and so is destroyed first. Left registered, it would
    // leave the node with a dangling pointer.
    node.removeListener (&listener);
}

//==============================================================================
TEST (ControlPorts, PortNamesFollowTheNumberOfPorts)
{
    PortNode two (2, 2, false), one (1, 1, false);

    EXPECT_EQ (two.getInputPortName (0), "Control input 0");
    EXPECT_EQ (two.getInputPortName (1), "Control input 1");
    // Asking for a name does not check the range: a negative index goes into the text as it
    // stands.
    EXPECT_EQ (two.getInputPortName (-1), "Control input -1");
    EXPECT_EQ (two.getOutputPortName (1), "Control output 1");
    // A node with a single port gives it an empty name, since there is nothing to tell apart.
    EXPECT_EQ (one.getInputPortName (0), "");
    EXPECT_EQ (one.getOutputPortName (0), "");

    // Parameter inputs are named after the parameter; beyond the parameters, "ERROR".
    EXPECT_EQ (two.getInputPortName (256 + 3), "Param 3");
    EXPECT_EQ (two.getInputPortName (256 + 4), "ERROR");

    // Bus index n is named after channels n and n + 1, but index 0 has no name.
    EXPECT_EQ (one.getInputBusName (0), "");
    EXPECT_EQ (one.getInputBusName (2), "Input channels 2/3");
    EXPECT_EQ (one.getOutputBusName (1), "Output channels 1/2");
}

TEST (ControlPorts, ValidityOfPortIndices)
{
    PortNode withParameters (2, 3, true), withoutParameters (2, 3, false);

    EXPECT_FALSE (withParameters.isValidInputIndex (-1));
    EXPECT_TRUE (withParameters.isValidInputIndex (1));
    // Two control inputs make 0 and 1 valid; 2 falls in the gap below 256.
    EXPECT_FALSE (withParameters.isValidInputIndex (2));
    EXPECT_TRUE (withParameters.isValidInputIndex (256 + 3));
    EXPECT_FALSE (withParameters.isValidInputIndex (256 + 4));
    // This node has four parameters too, but does not accept them as inputs, so even the first is
    // invalid.
    EXPECT_FALSE (withoutParameters.isValidInputIndex (256));
    EXPECT_TRUE (withParameters.isValidOutputIndex (2));
    EXPECT_FALSE (withParameters.isValidOutputIndex (3));
    EXPECT_TRUE (withParameters.acceptsMidi());
    EXPECT_TRUE (withParameters.producesMidi());
}

TEST (ControlPorts, ParameterInputMovesBetweenConnectionsAndNotifies)
{
    PortNode node (0, 0, true);
    RecordingListener listener;
    node.addListener (&listener);
    auto* parameter3 = node.getParameters()[3];

    // Connection 0 is what an unconnected parameter input reports.
    EXPECT_EQ (node.getInputConnection (256 + 3), 0);

    node.setInputConnection (256 + 3, 7);
    // A new connection takes the parameter out of the old one's list, so it is found under 9
    // alone. Both settings notify, and so does the later return to 0.
    node.setInputConnection (256 + 3, 9);
    EXPECT_TRUE (node.getParameterInputsForConnection (7).isEmpty());
    EXPECT_EQ (node.getParameterInputsForConnection (9), juce::Array<juce::AudioProcessorParameter*> { parameter3 });
    EXPECT_EQ (listener.inputConnections.size(), 2u);

    node.setInputConnection (256 + 3, 0);
    EXPECT_TRUE (node.getParameterInputsForConnection (9).isEmpty());
    EXPECT_EQ (listener.inputConnections.size(), 3u);

    // Index 0 keeps its connection although the node was built with no control inputs, and -1 is
    // stored as given.
    node.setInputConnection (0, -1);
    EXPECT_EQ (node.getInputConnection (0), -1);
    EXPECT_EQ (listener.inputConnections.size(), 3u); // plain control inputs tell nobody

    node.removeListener (&listener);
}

TEST (ControlPorts, GraphNumbersControlOutputsOfAddedNodes)
{
    kelp::Graph graph (1, 1);
    auto* first = new PortNode (0, 2, false);
    auto* second = new PortNode (0, 1, false);
    graph.addProcessor (first);
    graph.addProcessor (second);

    // Numbers start at 1 and run on across nodes in the order they were added. The value 0, which
    // marks an unconnected input, is not handed out.
    EXPECT_EQ (first->getOutputConnection (0), 1);
    EXPECT_EQ (first->getOutputConnection (1), 2);
    EXPECT_EQ (second->getOutputConnection (0), 3);
}
} // namespace
