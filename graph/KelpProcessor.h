#pragma once

#include "graph/NodeParent.h"
#include "graph/ProcessorDefaults.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace kelp
{
/*  Base class of every node in a kelp::Graph.

    A node is a juce::AudioProcessor with fixed stereo buses ("Input 0", "Input 1", ...,
    "Output 0", ...): channel k is channel k % 2 of bus k / 2. Control signals (pitch
    periods, correction ratios) travel between nodes as extra channels, one value per
    sample. Besides audio, a node has a name and a preset tag by which graph presets find
    it, a parent processor whose state lock guards it, per-parameter enabled flags and
    optional control ports (no node of the product declares any).

    Threads: name, tag, parent and nodeId are written on the message thread while the graph
    is built, before audio can reach the node. Listener notifications are sent on the
    message thread. Each node class says which of its operations take the parent's lock;
    the base takes it only around the control-port connection maps.
*/
class Processor : public ProcessorDefaults
{
public:
    /** Told of enabled-flag changes, parameter-input connections and finished preset loads.
        Every notification has an empty default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void parameterEnabledChanged (juce::AudioProcessorParameter*) {}
        virtual void parameterInputConnected (juce::AudioProcessorParameter*) {}
        virtual void presetLoaded() {}
    };

    /** Decides, parameter by parameter, what a graph preset may set. */
    class PresetLoadContext
    {
    public:
        virtual ~PresetLoadContext() = default;
        virtual bool shouldLoadParameter (juce::AudioProcessorParameter*) = 0;
        /** Unused by the loader; kept for the interface's shape. */
        virtual juce::String getDescription() const { return {}; }
    };

    /** Holds the parent's state lock for its lifetime; takes nothing when there is no parent. */
    class ScopedParentLock
    {
    public:
        explicit ScopedParentLock (const Processor& node) noexcept;
        ~ScopedParentLock();

    private:
        const juce::CriticalSection* lock;
        JUCE_DECLARE_NON_COPYABLE (ScopedParentLock)
    };

    static constexpr juce::uint32 noNodeId = 0xDEADBEEF;
    static constexpr int parameterInputOffset = 256;

    /** numInputBuses may be 0 (a source node); numOutputBuses is at least 1. */
    Processor (int numInputBuses, int numOutputBuses);
    ~Processor() override;

    //==============================================================================
    const juce::String getName() const override { return name; }
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    //==============================================================================
    /** A component that shows the node's inner state, or null. */
    virtual std::unique_ptr<juce::Component> createDisplayComponent() { return nullptr; }

    virtual void setName (const juce::String& newName) { name = newName; }

    /** Sets the tag here and on every node below. */
    virtual void setPresetTag (const juce::String& tag);
    const juce::String& getPresetTag() const noexcept { return presetTag; }

    /** Applies one "Processor" element of a graph preset to this node (and nested elements
        to its children), then tells the listeners. Message thread. */
    virtual void loadFromXml (const juce::XmlElement& element, PresetLoadContext& context);

    /** The nodes directly inside this one (a graph's inner nodes); empty for plain nodes. */
    virtual juce::Array<Processor*> getChildProcessors() { return {}; }

    /** The host's play-head position, passed on to every child. Audio thread. */
    virtual void setPositionInfo (const juce::AudioPlayHead::PositionInfo& position);

    /** Sets the processor whose state lock guards this node, and with recursive, every node
        below it. */
    virtual void setParent (NodeParent* newParent, bool recursive);
    NodeParent* getParent() const noexcept { return parent; }

    //==============================================================================
    // Control ports: inputs 0..255, parameter inputs 256 + parameter index, outputs from 0.
    // A connection number > 0 is a connection; 0 or less means unconnected.
    virtual int getNumControlInputs() const { return 0; }
    virtual int getNumControlOutputs() const { return 0; }
    virtual bool acceptsParameterInputs() const { return false; }
    virtual int getNumParameterInputs() const { return getParameters().size(); }

    virtual bool isValidInputIndex (int index) const;
    virtual bool isValidOutputIndex (int index) const;
    virtual void setInputConnection (int index, juce::int64 connection);
    virtual void setOutputConnection (int index, juce::int64 connection);
    virtual juce::int64 getInputConnection (int index) const;
    virtual juce::int64 getOutputConnection (int index) const;
    virtual juce::String getInputPortName (int index) const;
    virtual juce::String getOutputPortName (int index) const;
    virtual juce::String getInputBusName (int n) const;
    virtual juce::String getOutputBusName (int n) const;

    /** The parameters attached to one control connection, in attachment order. */
    juce::Array<juce::AudioProcessorParameter*> getParameterInputsForConnection (juce::int64 connection) const;

    //==============================================================================
    /** Marks a parameter as applying (or not) to the node's current configuration; tells
        the listeners when the flag changes. Indices beyond the array count as enabled.
        Message thread. */
    void setParameterEnabled (int parameterIndex, bool enabled);
    bool isParameterEnabled (int parameterIndex) const;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }
    using juce::AudioProcessor::addListener;
    using juce::AudioProcessor::removeListener;

    /** The node's id in the juce::AudioProcessorGraph that holds it, noNodeId when none. */
    juce::uint32 nodeId = noNodeId;

protected:
    /** The parent's state lock, or null without a parent. */
    const juce::CriticalSection* getParentLock() const noexcept;

    /** Total channels of the node's input and output buses. */
    int getNumNodeInputChannels() const noexcept { return 2 * numInputBuses; }
    int getNumNodeOutputChannels() const noexcept { return 2 * numOutputBuses; }

    juce::ListenerList<Listener> listeners;

private:
    static BusesProperties makeBuses (int numInputBuses, int numOutputBuses);

    NodeParent* parent = nullptr;
    juce::String name { "KELP processor" };
    juce::String presetTag;
    const int numInputBuses, numOutputBuses;
    juce::Array<bool> parameterEnabled;
    std::map<int, juce::int64> inputConnections, outputConnections;
    std::map<juce::int64, juce::Array<juce::AudioProcessorParameter*>> parameterInputsBySource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace kelp
