/*
 * Gives every graph node its shared behaviour: stereo buses, preset loading, enabled flags and
 * control-port bookkeeping. Tags, play-head positions, parents and presets travel down the tree
 * through getChildProcessors, each child handling its own part by the same virtual call. Control
 * connections sit in one map per direction, and setInputConnection keeps a third map, from
 * connection to parameters, in step with the input map. Those three maps are read and written
 * under the parent's state lock, so a node needs its parent set before other threads may use them.
 */
#include "graph/KelpProcessor.h"

#include "graph/ParameterText.h"

namespace kelp
{
//==============================================================================
Processor::ScopedParentLock::ScopedParentLock (const Processor& node) noexcept
    : lock (node.getParentLock())
{
    if (lock != nullptr)
        lock->enter();
}

Processor::ScopedParentLock::~ScopedParentLock()
{
    // The pointer saved by the constructor is used again, so the lock released is the one taken
    // even if the node's parent changed in between.
    if (lock != nullptr)
        lock->exit();
}

//==============================================================================
Processor::BusesProperties Processor::makeBuses (int numIn, int numOut)
{
    // withInput and withOutput return a changed copy, so each result must be assigned back or the
    // bus is lost.
    BusesProperties buses;

    for (int i = 0; i < numIn; ++i)
        buses = buses.withInput ("Input " + juce::String (i), juce::AudioChannelSet::stereo(), true);

    for (int i = 0; i < numOut; ++i)
        buses = buses.withOutput ("Output " + juce::String (i), juce::AudioChannelSet::stereo(), true);

    return buses;
}

// The base class is built before the members, so makeBuses is static and takes the arguments;
// numInputBuses and numOutputBuses do not hold their values yet at that point.
Processor::Processor (int numIn, int numOut)
    : ProcessorDefaults (makeBuses (numIn, numOut)),
      numInputBuses (numIn),
      numOutputBuses (numOut)
{
}

Processor::~Processor() = default;

const juce::CriticalSection* Processor::getParentLock() const noexcept
{
    return parent != nullptr ? &parent->getStateLock() : nullptr;
}

bool Processor::acceptsMidi() const
{
    return getNumControlInputs() > 0 || acceptsParameterInputs();
}

bool Processor::producesMidi() const
{
    return getNumControlOutputs() > 0;
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool Processor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // The counts must match exactly and each set must be stereo, so a layout with a disabled or
    // mono bus is refused. The channel numbering of two per bus depends on this.
    if (layout.inputBuses.size() != numInputBuses || layout.outputBuses.size() != numOutputBuses)
        return false;

    for (auto& set : layout.inputBuses)
        if (set != juce::AudioChannelSet::stereo())
            return false;

    for (auto& set : layout.outputBuses)
        if (set != juce::AudioChannelSet::stereo())
            return false;

    return true;
}

//==============================================================================
void Processor::setPresetTag (const juce::String& tag)
{
    presetTag = tag;

    for (auto* child : getChildProcessors())
        child->setPresetTag (tag);
}

void Processor::setPositionInfo (const juce::AudioPlayHead::PositionInfo& position)
{
    for (auto* child : getChildProcessors())
        child->setPositionInfo (position);
}

void Processor::setParent (NodeParent* newParent, bool recursive)
{
    // Without recursive the children keep the parent they had. The pointer is not owned, and
    // getParentLock reads it afresh for each new lock.
    parent = newParent;

    if (recursive)
        for (auto* child : getChildProcessors())
            child->setParent (newParent, true);
}

void Processor::loadFromXml (const juce::XmlElement& element, PresetLoadContext& context)
{
    const auto parameters = getParameters();

    for (auto* parameter : parameters)
    {
        if (! context.shouldLoadParameter (parameter))
            continue;

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        // The search covers direct children with any tag name. A parameter without an entry keeps
        // its current value.
        const auto* valueElement = element.getChildByAttribute ("id", ranged->getParameterID());

        if (valueElement == nullptr)
            continue;

        const auto value = ranged->getValueForText (valueElement->getStringAttribute ("value"));

        // A broken text conversion must not push a non-finite value into a node.
        if (! std::isfinite (value))
            continue;

        // setValue must come first: a listener such as ParamMapper ignores the value it is passed
        // and reads the parameter itself, so the new value has to be stored before the message
        // goes out.
        ranged->setValue (value);
        ranged->sendValueChangedMessageToListeners (value);
    }

    // Just the presence of numChildren matters; its value is not read. Without it nested elements
    // are ignored.
    if (element.hasAttribute ("numChildren"))
    {
        const auto children = getChildProcessors();

        for (auto* childElement : element.getChildIterator())
        {
            if (! childElement->getTagName().equalsIgnoreCase ("Processor"))
                continue;

            // A missing, negative or too large index names no child: skip that element.
            if (! childElement->hasAttribute ("childIndex"))
                continue;

            // The range test comes before the cast to int. With three children, 0 to 2 load and 3
            // is skipped; two elements naming the same child are both applied, the later one last.
            const auto index = atoiSaturating (childElement->getStringAttribute ("childIndex"));

            if (index >= 0 && index < children.size())
                children.getUnchecked ((int) index)->loadFromXml (*childElement, context);
        }
    }

    // Sent after the children have loaded, and also when no parameter was changed.
    listeners.call ([] (Listener& l) { l.presetLoaded(); });
}

//==============================================================================
void Processor::setParameterEnabled (int parameterIndex, bool enabled)
{
    if (parameterIndex < 0)
        return;

    // Slots up to the index are filled with the default. Disabling index 3 on an empty array first
    // stores four true flags, then clears the last; enabling it stores them and stops at the
    // comparison below, without a notification.
    while (parameterEnabled.size() <= parameterIndex)
        parameterEnabled.add (true);

    if (parameterEnabled.getUnchecked (parameterIndex) == enabled)
        return;

    parameterEnabled.set (parameterIndex, enabled);

    // Array's [] gives null beyond the last parameter, so listeners can be handed null for such an
    // index.
    auto* parameter = getParameters()[parameterIndex];
    listeners.call ([parameter] (Listener& l) { l.parameterEnabledChanged (parameter); });
}

bool Processor::isParameterEnabled (int parameterIndex) const
{
    return ! juce::isPositiveAndBelow (parameterIndex, parameterEnabled.size())
           || parameterEnabled.getUnchecked (parameterIndex);
}

//==============================================================================
bool Processor::isValidInputIndex (int index) const
{
    if (index < 0)
        return false;

    // Indices below 256 are plain control inputs. With two of them, 0 and 1 are valid and 2 to 255
    // are not; with three parameter inputs, 256 to 258 are valid too.
    if (index < parameterInputOffset)
        return index < getNumControlInputs();

    if (acceptsParameterInputs())
        return index - parameterInputOffset < getNumParameterInputs();

    return index < getNumControlInputs();
}

bool Processor::isValidOutputIndex (int index) const
{
    return index >= 0 && index < getNumControlOutputs();
}

void Processor::setInputConnection (int index, juce::int64 connection)
{
    // getInputConnection below takes this lock again, which works because juce::CriticalSection is
    // re-entrant.
    const ScopedParentLock sl (*this);

    // Read before the overwrite, since the old connection is the key under which the parameter is
    // filed in parameterInputsBySource.
    const auto previous = getInputConnection (index);
    inputConnections[index] = connection;

    const auto parameterIndex = index - parameterInputOffset;

    // Plain control inputs end here, with no reverse entry and no notification. Index 258 goes on
    // as parameter 2.
    if (index < parameterInputOffset || parameterIndex >= getParameters().size())
        return;

    auto* parameter = getParameters().getUnchecked (parameterIndex);

    // Removing before adding keeps the parameter from being listed twice when the same connection
    // is set again; it then moves to the end of the list. An emptied list stays in the map and
    // reads as no parameters.
    if (previous > 0)
    {
        auto found = parameterInputsBySource.find (previous);

        if (found != parameterInputsBySource.end())
            found->second.removeAllInstancesOf (parameter);
    }

    if (connection > 0)
        parameterInputsBySource[connection].add (parameter);

    // Disconnecting notifies as well. The parent's lock is still held here, so listeners run under
    // it.
    listeners.call ([parameter] (Listener& l) { l.parameterInputConnected (parameter); });
}

void Processor::setOutputConnection (int index, juce::int64 connection)
{
    const ScopedParentLock sl (*this);
    outputConnections[index] = connection;
}

juce::int64 Processor::getInputConnection (int index) const
{
    const ScopedParentLock sl (*this);
    const auto found = inputConnections.find (index);
    return found != inputConnections.end() ? found->second : 0;
}

juce::int64 Processor::getOutputConnection (int index) const
{
    const ScopedParentLock sl (*this);
    const auto found = outputConnections.find (index);
    return found != outputConnections.end() ? found->second : 0;
}

juce::Array<juce::AudioProcessorParameter*> Processor::getParameterInputsForConnection (juce::int64 connection) const
{
    const ScopedParentLock sl (*this);
    const auto found = parameterInputsBySource.find (connection);
    // Returned by value, so the caller can walk the list after the lock is released.
    return found != parameterInputsBySource.end() ? found->second : juce::Array<juce::AudioProcessorParameter*>();
}

juce::String Processor::getInputPortName (int index) const
{
    if (index < parameterInputOffset)
        return getNumControlInputs() == 1 ? juce::String() : "Control input " + juce::String (index);

    if (auto* parameter = getParameters()[index - parameterInputOffset])
        return parameter->getName (1000);

    return "ERROR";
}

juce::String Processor::getOutputPortName (int index) const
{
    return getNumControlOutputs() == 1 ? juce::String() : "Control output " + juce::String (index);
}

juce::String Processor::getInputBusName (int n) const
{
    if (n == 0 && numInputBuses == 1)
        return {};

    return "Input channels " + juce::String (n) + "/" + juce::String (n + 1);
}

juce::String Processor::getOutputBusName (int n) const
{
    if (n == 0 && numOutputBuses == 1)
        return {};

    return "Output channels " + juce::String (n) + "/" + juce::String (n + 1);
}
} // namespace kelp
