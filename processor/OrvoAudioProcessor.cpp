/*
 * Runs one plug-in instance's graph between the host's audio calls and the message thread. init
 * builds parameters, state and graph in a fixed order; after that each block is copied into a
 * stereo scratch buffer, processed by the graph and copied back. Changes too abrupt for running
 * audio are queued under a fade: the audio thread fades and posts, the message thread applies the
 * changes, and silence is held for the latency. A tick counter, raised by the timer and cleared by
 * each processed block, tells whether audio is still running. Where both are needed, the message
 * thread is parked before the state lock is taken.
 */
#include "processor/OrvoAudioProcessor.h"

#include "graph/AsyncSafe.h"
#include "graph/ParameterText.h"
#include "graph/PlayableSamples.h"
#include "presets/InstanceGroupManager.h"
#include "processor/ParameterEdits.h"
#include "processor/StateXml.h"
#include "processor/SwitchParameter.h"

#include <cmath>
#include <optional>

namespace
{
using lumeno::isOn;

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
    // On the message thread the optional stays empty and nothing is locked, so this may be made on
    // any thread.
    ScopedMessageThreadParking()
    {
        if (isOffTheMessageThread())
            lock.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> lock;
};
} // namespace

// hostQuirks is worked out from hostType, so hostType must be declared first in the class. The
// graph is left to init, because virtual calls such as buildGraph would not reach the derived
// class from a constructor.
OrvoAudioProcessor::OrvoAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      hostType (juce::PluginHostType().type),
      hostQuirks (HostQuirks::forHostType (hostType))
{
}

// By now the derived class's members are already gone. If shutDown has run before, this call does
// nothing.
OrvoAudioProcessor::~OrvoAudioProcessor()
{
    shutDown();
}

// Work is done on the first call only. teardownLock is a member instead of a local, so the message
// thread stays parked after this returns, until the member itself is destroyed.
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

    detachWeakReferences();
    // From here on, weak references to this object read as null.
    masterReference.clear();
}

//==============================================================================
void OrvoAudioProcessor::init()
{
    // Held to the end of init, so no message-thread callback meets a half-built instance.
    const ScopedMessageThreadParking parking;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Added before the product's own parameters, which gives it index 0 and makes theirs start at
    // 1.
    auto globalEnable = std::make_unique<lumeno::SwitchParameter> (juce::ParameterID { "globalEnable", 1 }, "Global Enable", true);
    globalEnableParameter = globalEnable.get();
    layout.add (std::move (globalEnable));

    createParameterLayout (layout);

    // Takes the complete layout at once, so parameters must be in it by this line.
    parameterState = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, juce::Identifier ("Orvo"),
                                                                           std::move (layout));

    loadBackgroundPresets();

    // Registered before the graph is filled, so a latency change it reports while being built
    // already reaches audioProcessorChanged.
    graph.addListener (static_cast<juce::AudioProcessorListener*> (this));

    // Comes after the parameter state because the product's mappers take pointers to the host
    // parameters.
    buildGraph();

    graph.setParent (this, false);

    for (auto* node : graph.getChildProcessors())
        node->setParent (this, true);

    postBuildGraph();

    updateLatency (false);

    // Listening starts when the graph stands: parameterValueChanged routes into nodes that must
    // exist.
    for (auto* parameter : getParameters())
        parameter->addListener (this);

    presetManager = std::make_unique<PresetManager> (*this);

    // Started last, so the callback finds the instance complete.
    startTimer (timerIntervalMilliseconds);
}

//==============================================================================
bool OrvoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Input and output must match: mono to stereo is refused, although the graph itself runs in
    // stereo for both layouts.
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    return (in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::mono())
           || (in == juce::AudioChannelSet::stereo() && out == juce::AudioChannelSet::stereo());
}

void OrvoAudioProcessor::releaseResources()
{
    // For such a host the graph simply stays prepared.
    if (hostQuirks.ignoresReleaseResources)
        return;

    const juce::ScopedLock sl (stateLock);
    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
    graph.releaseResources();
}

// Latency changes of the main graph are the only news acted on.
void OrvoAudioProcessor::audioProcessorChanged (juce::AudioProcessor* processor,
                                                const juce::AudioProcessorListener::ChangeDetails& details)
{
    if (processor == &graph && details.latencyChanged)
        updateLatency (false);
}

//==============================================================================
void OrvoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The power switch is compared with the graph's bypass on each block, and the parameter is set
    // only when they disagree. Power off with bypass off gives true against false, so bypass is
    // switched on; the next block finds them equal and skips the lock and the notification.
    if (globalEnableParameter != nullptr)
    {
        auto* bypass = graph.getBypassParameter();
        const auto powerOff = ! isOn (*globalEnableParameter);

        if (powerOff != isOn (*bypass))
            setGraphBypass (powerOff);
    }

    processBlockInternal (buffer, midi);
}

// Only ever switches bypass on. When the host returns to processBlock with the power on, the
// comparison there switches it off again.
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
    // Answers with silence before reaching the state lock, which the message thread takes while it
    // applies the queued changes.
    if (stateChangeFade.getState() == StateChangeFade::waitingForMessageThread)
    {
        buffer.clear();
        return;
    }

    // An offline render must not start before a deferred graph rebuild has run, and must
    // not wait for it while holding the state lock that the rebuild needs.
    if (isNonRealtime())
        graph.waitForPendingRebuilds (offlineRebuildWaitMilliseconds);

    const juce::ScopedLock sl (stateLock);
    const juce::ScopedNoDenormals noDenormals;

    // Applied to the input so that bad samples do not enter the nodes, and again at the end to
    // what the graph made.
    kelp::silenceUnplayableSamples (buffer);

    const auto numSamples = buffer.getNumSamples();
    // The buffer can hold fewer channels than the bus names, so the smaller count decides which
    // ones are touched.
    const auto inCh = juce::jmin (getMainBusNumInputChannels(), buffer.getNumChannels());
    const auto outCh = juce::jmin (getMainBusNumOutputChannels(), buffer.getNumChannels());

    // Read before the counter is cleared below. After a pause the graph is reset, so that remains
    // of the earlier playback do not sound now.
    const auto ticksAtStart = timerTicksSinceLastBlock.load();
    const auto afterStop = ticksAtStart >= audioStoppedTickThreshold.load();

    if (afterStop)
        reset();

    timerTicksSinceLastBlock.exchange (0);

    // Measured here because the buffer is overwritten with the result further down.
    const auto inputPeak = inCh > 0 ? buffer.getMagnitude (0, 0, numSamples) : 0.0f;

    // Without a play head or a position, the nodes are told nothing for this block.
    if (auto* playHead = getPlayHead())
    {
        if (const auto position = playHead->getPosition())
        {
            updatePositionInfo (*position);

            for (auto* node : graph.getChildProcessors())
                node->setPositionInfo (*position);
        }
    }

    // The last argument keeps the existing memory if it is large enough. The contents are not
    // cleared, so both branches below must fill the two channels.
    scratchBuffer.setSize (2, numSamples, false, false, true);

    if (inCh > 0)
    {
        scratchBuffer.copyFrom (0, 0, buffer, 0, 0, numSamples);
        // For mono, 1 % 1 is 0 and the single channel feeds both sides; for stereo, 1 % 2 is 1 and
        // the right channel is taken.
        scratchBuffer.copyFrom (1, 0, buffer, 1 % inCh, 0, numSamples);
    }
    else
    {
        scratchBuffer.clear();
    }

    graph.processBlock (scratchBuffer, midi);

    // With a mono output only the graph's first channel is used; the second is dropped, not mixed
    // in.
    if (numSamples > 0 && outCh > 0)
    {
        buffer.copyFrom (0, 0, scratchBuffer, 0, 0, numSamples);

        if (outCh != 1)
            buffer.copyFrom (1, 0, scratchBuffer, 1, 0, numSamples);
    }

    // Channels beyond the output bus may still hold input. With one output channel in a buffer of
    // two, channel 1 is cleared.
    for (int ch = outCh; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    // Comes after the copy back, so the fade acts on what the host will receive.
    processStateChangeFade (buffer);

    // The first block after a pause is muted if its input was practically silent, whatever the
    // graph gave out.
    if (afterStop && inputPeak < silentInputPeak)
        buffer.clear();

    kelp::silenceUnplayableSamples (buffer);
}

// The changes are posted instead of run, because this is the audio thread.
void OrvoAudioProcessor::processStateChangeFade (juce::AudioBuffer<float>& buffer)
{
    if (stateChangeFade.process (buffer))
        kelp::callAsyncSafe (this, [] (OrvoAudioProcessor* p) { p->applyPendingStateChanges(); });
}

// Also called from processBlockInternal with the state lock already held, which works because
// JUCE's critical section is re-entrant.
void OrvoAudioProcessor::reset()
{
    const juce::ScopedLock sl (stateLock);
    graph.reset();
}

void OrvoAudioProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    // A host with the offlineAlwaysOn quirk is treated as rendering offline even when it passes
    // false. The exchange below lets a repeated value return without touching the graph.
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

    // With no blocks coming in, no fade could ever finish. The change is then posted and applied
    // without one.
    if (! isPrepared.load() || timerTicksSinceLastBlock.load() > audioStoppedTickThreshold.load())
    {
        kelp::callAsyncSafe (this, [change = std::move (change)] (OrvoAudioProcessor* p)
        {
            const juce::ScopedLock postedLock (p->stateLock);
            // Changes queued earlier run first, so the order in which they were asked for is kept.
            p->stateChangeFade.runPendingChanges();
            change();
            p->stateChangeFade.setIdle();
        });

        return;
    }

    stateChangeFade.enqueue (std::move (change));
}

void OrvoAudioProcessor::applyPendingStateChanges()
{
    // A change queued while this step ran (the reset or the latency update can queue one)
    // found the state waiting and started no fade of its own: run it too rather than hold
    // and lose it.
    int hold;

    do
    {
        stateChangeFade.runPendingChanges();
        reset();
        updateLatency (false);

        // Silence must last for the longer of the two latencies: with 512 samples reported and
        // 2048 pending, hold becomes 2048. A pending value of -1 means there is none.
        hold = getLatencySamples();
        const auto pending = latencyReporter.getPendingLatency();

        if (pending != -1 && pending > hold)
            hold = pending;
    }
    while (! stateChangeFade.holdSilence (hold));
}

void OrvoAudioProcessor::timerCallback()
{
    // Changes still waiting for a fade when audio stopped are run here, since no further block
    // would finish that fade.
    if (timerTicksSinceLastBlock.load() > audioStoppedTickThreshold.load())
        stateChangeFade.runPendingChanges();

    // Blocks of an offline render can be far apart in real time, so the counter is held at 0 and
    // the gaps do not count as a stop.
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

    // The stop threshold grows with the block length: 4800 samples at 48000 Hz last 100 ms, so the
    // timer must wait longer than for short blocks. A sample rate of 0 gives 0 ms and so the
    // minimum.
    const auto blockMilliseconds = sampleRate > 0.0 ? (double) maximumExpectedSamplesPerBlock / sampleRate * 1000.0 : 0.0;
    const auto ticks = std::ceil (blockMilliseconds / timerIntervalMilliseconds * audioStoppedAfterBlocks);
    // The upper limit is applied while the value is still a double, so the cast to int cannot
    // overflow.
    audioStoppedTickThreshold = ticks <= minimumAudioStoppedTicks
                                    ? minimumAudioStoppedTicks
                                    : (int) juce::jmin (ticks, (double) maximumAudioStoppedTicks);

    // A true result means changes are due, and they are posted as they are after a fade.
    if (stateChangeFade.prepare (sampleRate))
        kelp::callAsyncSafe (this, [] (OrvoAudioProcessor* p) { p->applyPendingStateChanges(); });

    // Sized here so that the audio thread allocates only for a block longer than announced.
    scratchBuffer.setSize (2, juce::jmax (1, maximumExpectedSamplesPerBlock));

    auto* bypass = graph.getBypassParameter();
    // The graph is bypassed while it is prepared, then gets back the value it had, so preparing
    // does not alter the bypass state.
    const auto wasBypassed = isOn (*bypass);
    bypass->setValueNotifyingHost (1.0f);
    // Two channels in and out whatever the bus layout, to match the scratch buffer; set before the
    // graph is prepared with the same rate and size.
    graph.setPlayConfigDetails (2, 2, sampleRate, maximumExpectedSamplesPerBlock);
    graph.prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
    bypass->setValueNotifyingHost (wasBypassed ? 1.0f : 0.0f);

    kelp::callAsyncSafe (this, [] (OrvoAudioProcessor* p) { p->updateLatency (false); });
    schedulePreparationStep();
}

// isPrepared becomes true only after this delay. Until then, enqueueStateChangeWithFade posts its
// changes without a fade.
void OrvoAudioProcessor::schedulePreparationStep()
{
    kelp::callDelayedSafe (preparationDelayMilliseconds, this, [] (OrvoAudioProcessor* p) { p->preparationStep(); });
}

// Delivers the latency that updateLatency held back while isPrepared was false; for hosts that
// were told early, it forces a fresh update instead.
void OrvoAudioProcessor::preparationStep()
{
    if (hostQuirks.reportsLatencyBeforePreparation)
        updateLatency (true);
    else
        latencyReporter.reportPending();

    isPrepared = true;
}

// The new value is noted first and reported later from the message thread. If the instance is not
// prepared yet, it stays pending for preparationStep, unless the host wants it early.
void OrvoAudioProcessor::updateLatency (bool force)
{
    if (! latencyReporter.update (force))
        return;

    if (! isPrepared.load() && ! hostQuirks.reportsLatencyBeforePreparation)
        return;

    kelp::callAsyncSafe (this, [] (OrvoAudioProcessor* p) { p->latencyReporter.reportPending(); });
}

//==============================================================================
void OrvoAudioProcessor::loadBackgroundPresets()
{
    backgroundPresets.collectEmbedded();
}

void OrvoAudioProcessor::applyBackgroundPreset (const juce::String& name,
                                                std::function<bool (juce::AudioProcessorParameter*)> filter)
{
    // Every node parameter set here notifies its node, whose reaction may take the state
    // lock inside the parameter's listener lock: take it first, as the audio thread does.
    const juce::ScopedLock sl (stateLock);
    backgroundPresets.apply (name, graph, std::move (filter));
}

//==============================================================================
std::unique_ptr<juce::XmlElement> OrvoAudioProcessor::createStateXml (StateXmlMode mode)
{
    auto xml = StateXml::writeParameters (*this, mode);

    if (mode == StateXmlMode::hostState)
        StateXml::writePresetAndGroup (*this, *xml);

    return xml;
}

void OrvoAudioProcessor::loadStateXml (const juce::XmlElement& xml, StateXmlMode mode)
{
    auto document = StateXml::withoutText (xml);
    StateXml::readParameters (*this, document, mode);

    // Preset and group belong to the host's form alone; in other modes the instance's own are left
    // as they are.
    if (mode == StateXmlMode::hostState)
        StateXml::readPresetAndGroup (*this, document);
}

// Turns a choice's index into its name: "1" for the pitch-shift mode becomes "High Quality". Text
// that is no valid index, and text of other parameters, comes back unchanged.
juce::String OrvoAudioProcessor::valueToStateText (juce::AudioProcessorParameter& parameter, const juce::String& text,
                                                   StateXmlMode)
{
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        const auto number = kelp::doubleFromText (text);

        // This coarse test keeps huge values and NaN away from the rounding. With three choices
        // 3.2 still passes, rounds to 3 and is refused by the exact test below.
        if (number > -1.0 && number < (double) choice->choices.size() + 1.0)
        {
            const auto index = juce::roundToInt (number);

            if (juce::isPositiveAndBelow (index, choice->choices.size()))
                return choice->choices[index];
        }
    }

    return text;
}

// The way back from valueToStateText: "High Quality", in upper or lower case, becomes "1". Version
// 0 text skips the lookup, and an unknown name is returned as it stands.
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
        // Parameters that a preset would not load keep their present value.
        if (! isParameterLoadedFromPreset (index))
            continue;

        auto* parameter = parameters.getUnchecked (index);
        const auto value = parameter->getDefaultValue();
        // setValue on its own calls no listener, so the message is sent by hand; both take the
        // normalised value from 0 to 1.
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
    // Bytes that give no XML leave the present state as it is.
    if (auto xml = parseStateBytes (data, sizeInBytes))
        loadStateXml (*xml, StateXmlMode::hostState);
}

std::unique_ptr<juce::XmlElement> OrvoAudioProcessor::parseStateBytes (const void* data, int sizeInBytes)
{
    return StateXml::parseStateBytes (data, sizeInBytes);
}
