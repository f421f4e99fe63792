#include "processor/OrvoAudioProcessor.h"

#include "graph/AsyncSafe.h"
#include "graph/ParameterText.h"
#include "graph/UntrustedXml.h"
#include "presets/InstanceGroupManager.h"
#include "processor/BackgroundPresetLoadContext.h"

#if LUMENO_HAS_RESOURCES
 #include "LumenoBinaryData.h"
#endif

#include <cmath>
#include <limits>
#include <optional>

namespace
{
/** Samples that are not finite or too large to be audio become 0. */
void sanitise (juce::AudioBuffer<float>& buffer)
{
    constexpr float limit = 1.0e6f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);

        for (int s = 0; s < buffer.getNumSamples(); ++s)
            if (! (std::abs (samples[s]) <= limit))   // false for NaN as well
                samples[s] = 0.0f;
    }
}

bool isOn (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getValue() >= 0.5f;
}

/** True on a thread other than a running message thread's (a message thread that was
    never created cannot be parked). */
bool isOffTheMessageThread()
{
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr
           && ! juce::MessageManager::existsAndIsCurrentThread();
}

/** Holds the message manager's lock for its lifetime when made off the message thread
    (an LV2 host creates and prepares its plug-ins on its own thread): the graphs prepare
    and rebuild their nodes from the message thread, which must not run meanwhile. */
class ScopedMessageThreadParking
{
public:
    ScopedMessageThreadParking()
    {
        if (isOffTheMessageThread())
            lock.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> lock;
};

/** A value that a parameter can take without becoming NaN or infinite. */
bool isFiniteNumberText (const juce::String& text)
{
    // JUCE's reader adds up an exponent's digits in an int, which more than nine of them
    // overflow; no finite float needs them.
    const auto exponent = text.fromFirstOccurrenceOf ("e", false, true).trimCharactersAtStart ("+-").trimCharactersAtStart ("0");

    if (exponent.initialSectionContainingOnly ("0123456789").length() > 9)
        return false;

    const auto value = text.getDoubleValue();
    return std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max();
}

void removeTextElements (juce::XmlElement& xml)
{
    // A value tree has no text: JUCE would turn each into an invalid child.
    xml.deleteAllTextElements();

    for (auto* child : xml.getChildIterator())
        removeTextElements (*child);
}
} // namespace

OrvoAudioProcessor::OrvoAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      hostType (juce::PluginHostType().type),
      hostQuirks (HostQuirks::forHostType (hostType))
{
}

OrvoAudioProcessor::~OrvoAudioProcessor()
{
    shutDown();
}

void OrvoAudioProcessor::shutDown()
{
    if (hasShutDown)
        return;

    hasShutDown = true;

    // The graphs' rebuilds, the timer and every posted function run on the message thread;
    // JUCE's weak references and async updaters do not guard against an object being
    // destroyed on another thread while they run. Taken before the state lock, which
    // those message-thread callbacks may take.
    if (isOffTheMessageThread())
        teardownLock = std::make_unique<juce::MessageManagerLock>();

    {
        const juce::ScopedLock sl (stateLock);
        stopTimer();

        // Only an instance that saw the manager can be in a group: don't create it here.
        if (auto* groups = InstanceGroupManager::getInstanceWithoutCreating())
            groups->leaveGroup (this);
    }

    masterReference.clear();
}

//==============================================================================
juce::XmlElement* OrvoAudioProcessor::findChildIgnoringCase (const juce::XmlElement& xml, const juce::String& tag)
{
    for (auto* child : xml.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}

void OrvoAudioProcessor::removeChildrenIgnoringCase (juce::XmlElement& xml, const juce::String& tag)
{
    for (auto* child = xml.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();

        if (child->getTagName().equalsIgnoreCase (tag))
            xml.removeChildElement (child, true);

        child = next;
    }
}

//==============================================================================
void OrvoAudioProcessor::init()
{
    const ScopedMessageThreadParking parking;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto globalEnable = std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "globalEnable", 1 },
                                                                    "Global Enable", true);
    globalEnableParameter = globalEnable.get();
    layout.add (std::move (globalEnable));

    createParameterLayout (layout);

    parameterState = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, juce::Identifier ("Orvo"),
                                                                           std::move (layout));

    loadBackgroundPresets();

    graph.addListener (static_cast<juce::AudioProcessorListener*> (this));

    buildGraph();

    graph.setParent (this, false);

    for (auto* node : graph.getChildProcessors())
        node->setParent (this, true);

    postBuildGraph();

    updateLatency (false);

    for (auto* parameter : getParameters())
        parameter->addListener (this);

    presetManager = std::make_unique<PresetManager> (*this);

    startTimer (timerIntervalMilliseconds);
}

//==============================================================================
bool OrvoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    return (in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::mono())
           || (in == juce::AudioChannelSet::stereo() && out == juce::AudioChannelSet::stereo());
}

void OrvoAudioProcessor::releaseResources()
{
    if (hostQuirks.ignoresReleaseResources)
        return;

    const juce::ScopedLock sl (stateLock);
    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
    graph.releaseResources();
}

void OrvoAudioProcessor::audioProcessorChanged (juce::AudioProcessor* processor,
                                                const juce::AudioProcessorListener::ChangeDetails& details)
{
    if (processor == &graph && details.latencyChanged)
        updateLatency (false);
}

//==============================================================================
void OrvoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (globalEnableParameter != nullptr)
    {
        auto* bypass = graph.getBypassParameter();
        const auto powerOff = ! isOn (*globalEnableParameter);

        if (powerOff != isOn (*bypass))
            setGraphBypass (powerOff);
    }

    processBlockInternal (buffer, midi);
}

void OrvoAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (! isOn (*graph.getBypassParameter()))
        setGraphBypass (true);

    processBlockInternal (buffer, midi);
}

void OrvoAudioProcessor::setGraphBypass (bool bypassed)
{
    // The parameter calls its listeners under its own lock, and the graph's listener takes
    // the state lock; preparation sets the same parameter while holding the state lock.
    // Taking the state lock first here keeps one lock order for both.
    const juce::ScopedLock sl (stateLock);
    graph.getBypassParameter()->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
}

void OrvoAudioProcessor::processBlockInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (fadeState.load() == waitingForMessageThread)
    {
        buffer.clear();
        return;
    }

    // An offline render must not start before a deferred graph rebuild has run, and must
    // not wait for it while holding the state lock that the rebuild needs.
    if (isNonRealtime())
        graph.waitForPendingRebuilds (2000);

    const juce::ScopedLock sl (stateLock);
    const juce::ScopedNoDenormals noDenormals;

    sanitise (buffer);

    const auto numSamples = buffer.getNumSamples();
    const auto inCh = juce::jmin (getMainBusNumInputChannels(), buffer.getNumChannels());
    const auto outCh = juce::jmin (getMainBusNumOutputChannels(), buffer.getNumChannels());

    const auto ticksAtStart = timerTicksSinceLastBlock.load();
    const auto afterStop = ticksAtStart >= audioStoppedTickThreshold.load();

    if (afterStop)
        reset();

    timerTicksSinceLastBlock.exchange (0);

    const auto inputPeak = inCh > 0 ? buffer.getMagnitude (0, 0, numSamples) : 0.0f;

    if (auto* playHead = getPlayHead())
    {
        if (const auto position = playHead->getPosition())
        {
            updatePositionInfo (*position);

            for (auto* node : graph.getChildProcessors())
                node->setPositionInfo (*position);
        }
    }

    scratchBuffer.setSize (2, numSamples, false, false, true);

    if (inCh > 0)
    {
        scratchBuffer.copyFrom (0, 0, buffer, 0, 0, numSamples);
        scratchBuffer.copyFrom (1, 0, buffer, 1 % inCh, 0, numSamples);
    }
    else
    {
        scratchBuffer.clear();
    }

    graph.processBlock (scratchBuffer, midi);

    if (numSamples > 0 && outCh > 0)
    {
        buffer.copyFrom (0, 0, scratchBuffer, 0, 0, numSamples);

        if (outCh != 1)
            buffer.copyFrom (1, 0, scratchBuffer, 1, 0, numSamples);
    }

    for (int ch = outCh; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    processStateChangeFade (buffer);

    if (afterStop && inputPeak < 1.0e-5f)
        buffer.clear();

    sanitise (buffer);
}

void OrvoAudioProcessor::processStateChangeFade (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();

    switch (fadeState.load())
    {
        case fadingOut:
            fadeGain.applyGain (buffer, numSamples);

            if (! fadeGain.isSmoothing())
            {
                fadeState = waitingForMessageThread;
                kelp::callAsyncSafe (this, [] (OrvoAudioProcessor* p) { p->applyPendingStateChanges(); });
            }
            break;

        case waitingForMessageThread:
            buffer.clear();
            break;

        case holdingSilence:
            buffer.clear();

            if ((holdSamples -= numSamples) <= 0)
            {
                fadeGain.setTargetValue (1.0f);
                fadeState = fadingIn;
            }
            break;

        case fadingIn:
            fadeGain.applyGain (buffer, numSamples);

            if (! fadeGain.isSmoothing())
                fadeState = idle;
            break;

        case idle:
        default:
            break;
    }
}

void OrvoAudioProcessor::reset()
{
    const juce::ScopedLock sl (stateLock);
    graph.reset();
}

void OrvoAudioProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    const auto effective = isNonRealtime || hostQuirks.offlineAlwaysOn;

    if (lastNonRealtime.exchange (effective ? 1 : 0) == (effective ? 1 : 0))
        return;

    juce::AudioProcessor::setNonRealtime (effective);
    graph.setNonRealtime (effective);
}

//==============================================================================
void OrvoAudioProcessor::enqueueStateChangeWithFade (std::function<void()> change)
{
    jassert (change != nullptr);

    if (change == nullptr)
        return;

    const juce::ScopedLock sl (stateLock);

    if (! isPrepared.load() || timerTicksSinceLastBlock.load() > audioStoppedTickThreshold.load())
    {
        kelp::callAsyncSafe (this, [change = std::move (change)] (OrvoAudioProcessor* p)
        {
            const juce::ScopedLock postedLock (p->stateLock);

            while (auto queued = p->takeFirstPendingChange())
                queued();

            change();
            p->fadeState = idle;
        });

        return;
    }

    const juce::ScopedLock ql (pendingStateChangesLock);
    pendingStateChanges.add (std::move (change));

    // Read under the queue lock: applyPendingStateChanges decides to hold under the same
    // lock, so either it sees this change or this sees its hold and fades out again.
    const auto state = fadeState.load();

    if (state == idle || state == holdingSilence || state == fadingIn)
    {
        fadeGain.setCurrentAndTargetValue (fadeGain.getCurrentValue());
        fadeGain.setTargetValue (0.0f);
        fadeState = fadingOut;
    }
}

std::function<void()> OrvoAudioProcessor::takeFirstPendingChange()
{
    const juce::ScopedLock ql (pendingStateChangesLock);

    if (pendingStateChanges.isEmpty())
        return {};

    return pendingStateChanges.removeAndReturn (0);
}

void OrvoAudioProcessor::runPendingChangesWithoutLock()
{
    while (auto change = takeFirstPendingChange())
        change();
}

void OrvoAudioProcessor::applyPendingStateChanges()
{
    for (;;)
    {
        runPendingChangesWithoutLock();
        reset();
        updateLatency (false);

        auto hold = getLatencySamples();
        const auto pending = pendingLatency.load();

        if (pending != -1 && pending > hold)
            hold = pending;

        // A change queued while this step ran (the reset or the latency update can queue
        // one) found the state waiting and started no fade of its own: run it now rather
        // than hold and lose it.
        const juce::ScopedLock ql (pendingStateChangesLock);

        if (pendingStateChanges.isEmpty())
        {
            holdSamples = hold;
            fadeState = holdingSilence;
            return;
        }
    }
}

void OrvoAudioProcessor::timerCallback()
{
    if (timerTicksSinceLastBlock.load() > audioStoppedTickThreshold.load())
        runPendingChangesWithoutLock();

    if (isNonRealtime())
        timerTicksSinceLastBlock = 0;
    else
        ++timerTicksSinceLastBlock;
}

//==============================================================================
void OrvoAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Before the state lock, which the message thread's graph updates take.
    const ScopedMessageThreadParking parking;
    const juce::ScopedLock sl (stateLock);

    timerTicksSinceLastBlock.exchange (0);

    const auto ticks = sampleRate > 0.0
                           ? std::ceil ((double) maximumExpectedSamplesPerBlock / sampleRate * 1000.0 / timerIntervalMilliseconds * 4.0)
                           : 0.0;
    audioStoppedTickThreshold = ticks < 5.0 ? 4 : (int) juce::jmin (ticks, 1.0e6);

    fadeGain.reset ((int) std::floor (0.1 * sampleRate));

    bool changesWaiting;
    {
        const juce::ScopedLock ql (pendingStateChangesLock);
        changesWaiting = ! pendingStateChanges.isEmpty();
    }

    if (changesWaiting)
    {
        fadeGain.setCurrentAndTargetValue (0.0f);
        kelp::callAsyncSafe (this, [] (OrvoAudioProcessor* p) { p->applyPendingStateChanges(); });
    }
    else
    {
        fadeGain.setCurrentAndTargetValue (1.0f);
    }

    // Sized here so that the audio thread allocates only for a block longer than announced.
    scratchBuffer.setSize (2, juce::jmax (1, maximumExpectedSamplesPerBlock));

    auto* bypass = graph.getBypassParameter();
    const auto wasBypassed = isOn (*bypass);
    bypass->setValueNotifyingHost (1.0f);
    graph.setPlayConfigDetails (2, 2, sampleRate, maximumExpectedSamplesPerBlock);
    graph.prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
    bypass->setValueNotifyingHost (wasBypassed ? 1.0f : 0.0f);

    kelp::callAsyncSafe (this, [] (OrvoAudioProcessor* p) { p->updateLatency (false); });
    schedulePreparationStep();
}

void OrvoAudioProcessor::schedulePreparationStep()
{
    kelp::callDelayedSafe (preparationDelayMilliseconds, this, [] (OrvoAudioProcessor* p) { p->preparationStep(); });
}

void OrvoAudioProcessor::preparationStep()
{
    if (hostQuirks.reportsLatencyBeforePreparation)
        updateLatency (true);
    else
        reportPendingLatency();

    isPrepared = true;
}

void OrvoAudioProcessor::reportPendingLatency()
{
    const auto value = pendingLatency.exchange (-1);

    if (value == -1)
        return;

    setLatencySamples (0);
    setLatencySamples (value);
}

void OrvoAudioProcessor::updateLatency (bool force)
{
    graph.updateLatency (true);

    const auto value = reportLatency ? extraLatency + graph.getLatencySamples() : 0;
    const auto pending = pendingLatency.load();
    const auto current = pending != -1 ? pending : getLatencySamples();

    if (! force && value == current)
        return;

    pendingLatency.exchange (value);

    if (! isPrepared.load() && ! hostQuirks.reportsLatencyBeforePreparation)
        return;

    kelp::callAsyncSafe (this, [] (OrvoAudioProcessor* p) { p->reportPendingLatency(); });
}

//==============================================================================
void OrvoAudioProcessor::loadBackgroundPresets()
{
#if LUMENO_HAS_RESOURCES
    for (int i = 0; i < LumenoBinaryData::namedResourceListSize; ++i)
    {
        const juce::String fileName (LumenoBinaryData::originalFilenames[i]);

        if (! fileName.endsWith (".xml"))
            continue;

        int size = 0;
        const auto* data = LumenoBinaryData::getNamedResource (LumenoBinaryData::namedResourceList[i], size);

        if (data == nullptr || size <= 0)
            continue;

        auto document = juce::parseXMLIfTagMatches (juce::String::fromUTF8 (data, size), "BackgroundPreset");

        if (document == nullptr)
            continue;

        // The first document of a key wins.
        backgroundPresets.emplace (fileName.dropLastCharacters (4).toUpperCase(), std::move (document));
    }
#endif
}

bool OrvoAudioProcessor::hasBackgroundPreset (const juce::String& name) const
{
    return backgroundPresets.find (name.toUpperCase()) != backgroundPresets.end();
}

void OrvoAudioProcessor::applyBackgroundPreset (const juce::String& name,
                                                std::function<bool (juce::AudioProcessorParameter*)> filter)
{
    const auto found = backgroundPresets.find (name.toUpperCase());

    if (found == backgroundPresets.end() || found->second == nullptr)
        return;

    // Every node parameter set here notifies its node, whose reaction may take the state
    // lock inside the parameter's listener lock: take it first, as the audio thread does.
    const juce::ScopedLock sl (stateLock);

    const auto& document = *found->second;
    const auto tag = document.getStringAttribute ("tag");
    BackgroundPresetLoadContext context (std::move (filter));

    std::function<void (kelp::Processor&)> visit = [&] (kelp::Processor& node)
    {
        if (node.getPresetTag() == tag)
            if (auto* element = document.getChildByAttribute ("name", node.getName()))
                node.loadFromXml (*element, context);

        for (auto* child : node.getChildProcessors())
            visit (*child);
    };

    visit (graph);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> OrvoAudioProcessor::createStateXml (StateXmlMode mode)
{
    auto xml = parameterState->copyState().createXml();

    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> ("Orvo");

    xml->setAttribute ("pluginName", getName());
    xml->setAttribute ("pluginVersion", stateVersionCode);

    const auto& parameters = getParameters();

    for (int index = 0; index < parameters.size(); ++index)
    {
        auto* parameter = parameters.getUnchecked (index);
        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter);

        if (withId == nullptr)
            continue;

        auto* element = xml->getChildByAttribute ("id", withId->paramID);

        if (element == nullptr)
            continue;

        if (mode == StateXmlMode::preset && ! isParameterSavedInPreset (index))
        {
            xml->removeChildElement (element, true);
            continue;
        }

        auto text = element->getStringAttribute ("value");
        bool filledIn = false;

        if (text.isEmpty())
        {
            if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            {
                text = juce::String ((double) ranged->convertFrom0to1 (ranged->getDefaultValue()));
                filledIn = true;
            }
        }

        const auto result = valueToStateText (*parameter, text, mode);

        if (filledIn || result != text)
            element->setAttribute ("value", result);
    }

    removeChildrenIgnoringCase (*xml, "PRESET");

    if (mode == StateXmlMode::hostState)
    {
        auto* presetElement = xml->createNewChildElement ("PRESET");

        if (presetManager != nullptr)
        {
            const auto entry = presetManager->getPresetEntry (presetManager->getCurrentPresetId());
            presetElement->setAttribute ("group", entry.group);
            presetElement->setAttribute ("name", entry.name);
            presetElement->setAttribute ("modified", presetManager->isPresetModified() ? 1 : 0);
        }

        removeChildrenIgnoringCase (*xml, "INSTANCEGROUP");
        xml->createNewChildElement ("INSTANCEGROUP")
            ->setAttribute ("group", InstanceGroupManager::getInstance()->getGroupIndex (this));
    }

    return xml;
}

void OrvoAudioProcessor::loadStateXml (const juce::XmlElement& xml, StateXmlMode mode)
{
    juce::XmlElement document (xml);
    removeTextElements (document);

    const auto version = document.hasAttribute ("pluginVersion")
                             ? kelp::atoiSaturating (document.getStringAttribute ("pluginVersion"))
                             : 0;

    const auto& parameters = getParameters();

    for (auto* parameter : parameters)
    {
        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter);

        if (withId == nullptr)
            continue;

        // Every element with the id, not just the first: JUCE applies each of them in turn.
        for (auto* element : document.getChildIterator())
        {
            if (! element->compareAttribute ("id", withId->paramID))
                continue;

            const auto text = element->getStringAttribute ("value");
            auto result = stateTextToValue (*parameter, text, mode, version);

            // A NaN or infinite value would reach the parameter and every node behind it.
            if (! isFiniteNumberText (result))
                if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
                    result = juce::String ((double) ranged->convertFrom0to1 (ranged->getValue()));

            if (result != text)
                element->setAttribute ("value", result);
        }
    }

    auto newState = juce::ValueTree::fromXml (document);

    if (mode == StateXmlMode::preset)
    {
        // Taken now, not the tree's cached copy: that can lag behind a parameter just set.
        const auto current = parameterState->copyState();

        for (int index = 0; index < parameters.size(); ++index)
        {
            const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameters.getUnchecked (index));

            if (withId == nullptr || isParameterLoadedFromPreset (index))
                continue;

            for (auto child = newState.getChildWithProperty ("id", withId->paramID); child.isValid();
                 child = newState.getChildWithProperty ("id", withId->paramID))
                newState.removeChild (child, nullptr);

            if (const auto kept = current.getChildWithProperty ("id", withId->paramID); kept.isValid())
                newState.appendChild (kept.createCopy(), nullptr);
        }
    }

    parameterState->replaceState (newState);

    if (mode == StateXmlMode::preset)
        return;

    if (const auto* presetElement = findChildIgnoringCase (document, "PRESET"); presetElement != nullptr && presetManager != nullptr)
    {
        const auto entry = presetManager->findPreset (presetElement->getStringAttribute ("group"),
                                                      presetElement->getStringAttribute ("name"));

        if (entry.id != 0)
            presetManager->setCurrentPresetWithoutChangingParameters (entry.id, presetElement->getBoolAttribute ("modified", true));
    }

    auto* groups = InstanceGroupManager::getInstance();

    if (const auto* groupElement = findChildIgnoringCase (document, "INSTANCEGROUP");
        groupElement != nullptr && groupElement->hasAttribute ("group"))
    {
        const auto group = kelp::atoiSaturating (groupElement->getStringAttribute ("group"));

        if (group >= 0 && group < InstanceGroupManager::numGroups)
        {
            groups->joinGroup (this, group, false);
            return;
        }
    }

    groups->leaveGroup (this);
}

juce::String OrvoAudioProcessor::valueToStateText (juce::AudioProcessorParameter& parameter, const juce::String& text,
                                                   StateXmlMode)
{
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        const auto number = text.getDoubleValue();

        if (number > -1.0 && number < (double) choice->choices.size() + 1.0)
        {
            const auto index = juce::roundToInt (number);

            if (juce::isPositiveAndBelow (index, choice->choices.size()))
                return choice->choices[index];
        }
    }

    return text;
}

juce::String OrvoAudioProcessor::stateTextToValue (juce::AudioProcessorParameter& parameter, const juce::String& text,
                                                   StateXmlMode, int version)
{
    if (version != 0)
        if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
            if (const auto index = choice->choices.indexOf (text, true); index >= 0)
                return juce::String (index);

    return text;
}

void OrvoAudioProcessor::resetParametersToDefaults()
{
    const auto& parameters = getParameters();

    for (int index = 0; index < parameters.size(); ++index)
    {
        if (! isParameterLoadedFromPreset (index))
            continue;

        auto* parameter = parameters.getUnchecked (index);
        const auto value = parameter->getDefaultValue();
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
    }
}

//==============================================================================
void OrvoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = createStateXml (StateXmlMode::hostState))
        copyXmlToBinary (*xml, destData);
}

void OrvoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = parseStateBytes (data, sizeInBytes))
        loadStateXml (*xml, StateXmlMode::hostState);
}

std::unique_ptr<juce::XmlElement> OrvoAudioProcessor::parseStateBytes (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;   // "VC2!"

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto length = (juce::int64) (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto available = (juce::int64) sizeInBytes - 8;

    // A block cut short, or a length that ends inside the text, would apply part of a state.
    if (length <= 0 || length > available || (length < available && bytes[8 + length] != 0))
        return nullptr;

    const auto* text = bytes + 8;

    if (! kelp::isCompleteUtf8WithoutZeros (text, (int) length))
        return nullptr;

    return kelp::parseUntrustedXml (juce::String::fromUTF8 (reinterpret_cast<const char*> (text), (int) length));
}
