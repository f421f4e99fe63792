#include "processor/OrvoAudioProcessor.h"

#include "graph/AsyncSafe.h"
#include "presets/InstanceGroupManager.h"

#include <cmath>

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
void OrvoAudioProcessor::init()
{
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
