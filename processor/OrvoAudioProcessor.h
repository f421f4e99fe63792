#pragma once

#include "graph/KelpGraph.h"
#include "graph/NodeParent.h"
#include "presets/PluginInstance.h"
#include "presets/PresetManager.h"
#include "presets/ProcessWideServices.h"
#include "processor/BackgroundPresets.h"
#include "processor/HostQuirks.h"
#include "processor/LatencyReporter.h"
#include "processor/StateChangeFade.h"
#include "ui/UIPropertiesSource.h"

#include <atomic>
#include <functional>
#include <memory>

/*  The framework processor that a host instantiates: the main graph, the host parameters,
    the instance's preset manager, faded state changes, latency reporting and a 25 ms timer.
    The product derives from it and supplies, through the pure virtual operations, its
    parameter layout, its graph and its instance-group rules. Its parts live in helpers of
    their own: the state-change fade (StateChangeFade), the latency reports
    (LatencyReporter), the saved state document (StateXml) and the graph presets
    (BackgroundPresets); this class is the host shell that drives them.

    Life cycle: construct, then call init() exactly once (it calls the product's overrides,
    which a constructor cannot), then prepare, process, release and destroy. A product's
    destructor must call shutDown() first, so that no timer callback or instance-group call
    reaches it while its own members are being destroyed. Initialised, prepared or
    destroyed off the message thread (LV2 hosts do all three on their own thread), the
    processor first waits for the message thread to be idle and keeps it parked meanwhile:
    the graphs prepare and rebuild their nodes from the message thread.

    Audio road (processBlock, audio thread): power switch mirrored into the graph's bypass;
    input samples that cannot be played (kelp::isPlayableSample) become 0; after audio had
    stopped (audioStoppedTickThreshold timer ticks without a block) the graph is reset and a
    first block whose input peak is below silentInputPeak is output as silence; a mono
    input is fed to both graph channels; a mono output takes the graph's left channel;
    output samples are cleaned like the input.

    State changes (enqueueStateChangeWithFade): while audio runs they run under the fade of
    StateChangeFade. While no audio runs (not prepared yet, or more than
    audioStoppedTickThreshold ticks since the last block) a change is posted to the message
    thread and runs there without a fade, after any still queued.

    Latency: reported from the message thread (LatencyReporter); held back until
    preparationDelayMilliseconds after the first preparation.

    Saved state: the document of StateXml, in JUCE's binary wrapper. Neither direction
    takes stateLock.

    Locks: stateLock (recursive) is held for each block, preparation, release, reset and
    enqueueing, and taken by every graph node. The fade's queue lock is always taken inside
    stateLock when both are held. Queued changes run with no lock held, except those run by
    a change that was posted straight to the message thread, which hold stateLock.
*/
class OrvoAudioProcessor : public juce::AudioProcessor,
                           public juce::AudioProcessorParameter::Listener,
                           public juce::AudioProcessorListener,
                           public UIPropertiesSource,
                           public juce::Timer,
                           public PluginInstance,
                           public kelp::NodeParent
{
public:
    using StateChangeFadeState = StateChangeFade::State;
    static constexpr auto idle = StateChangeFade::idle;
    static constexpr auto fadingOut = StateChangeFade::fadingOut;
    static constexpr auto waitingForMessageThread = StateChangeFade::waitingForMessageThread;
    static constexpr auto holdingSilence = StateChangeFade::holdingSilence;
    static constexpr auto fadingIn = StateChangeFade::fadingIn;

    static constexpr int timerIntervalMilliseconds = 25;
    static constexpr int preparationDelayMilliseconds = 100;

    /** Audio counts as stopped after as many timer ticks as this many blocks last... */
    static constexpr int audioStoppedAfterBlocks = 4;
    /** ...and never after fewer ticks than this. */
    static constexpr int minimumAudioStoppedTicks = 4;
    /** A ceiling no timer reaches, for absurdly long blocks. */
    static constexpr int maximumAudioStoppedTicks = 1000000;

    /** The first block after audio stopped is silenced when its input peak (channel 0)
        is below this: what arrives is the tail of something that ended, not a signal. */
    static constexpr float silentInputPeak = 1.0e-5f;

    /** How long an offline block waits for a graph rebuild still deferred to the message
        thread. */
    static constexpr int offlineRebuildWaitMilliseconds = 2000;

    OrvoAudioProcessor();
    ~OrvoAudioProcessor() override;

    /** Builds the parameters, the graph, the preset manager and starts the timer. Called
        once, right after construction, on the creating thread. */
    virtual void init();

    //==============================================================================
    const juce::String getName() const override { return "Lumeno"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    void reset() override;
    void setNonRealtime (bool isNonRealtime) noexcept override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    /** The one program is named after the built-in preset: an LV2 bundle lists the
        programs as presets, and a host shows an empty name as a blank entry. */
    const juce::String getProgramName (int index) override { return index == 0 ? PresetList::defaultPresetName : ""; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // The framework's operations that the product may override.

    /** The parameter state as a document of the given form (StateXml). Message thread (or
        the host's state thread). */
    std::unique_ptr<juce::XmlElement> createStateXml (StateXmlMode mode) override;

    /** Applies a document of the given form. In preset form, parameters that presets do
        not load keep their current values; in host form the preset selection and the
        instance group follow the document as well. */
    void loadStateXml (const juce::XmlElement& xml, StateXmlMode mode) override;

    /** Applied to every PARAM value while writing: a choice's index becomes its name. */
    virtual juce::String valueToStateText (juce::AudioProcessorParameter& parameter, const juce::String& text,
                                           StateXmlMode mode);

    /** Applied to every PARAM value while reading: with a version, a choice's name becomes
        its index (ignoring case). */
    virtual juce::String stateTextToValue (juce::AudioProcessorParameter& parameter, const juce::String& text,
                                           StateXmlMode mode, int version);

    /** Sets every parameter that presets load back to its default, notifying listeners. */
    void resetParametersToDefaults() override;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool) override {}
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    /** A latency change of the main graph is passed on to updateLatency. */
    void audioProcessorChanged (juce::AudioProcessor* processor,
                                const juce::AudioProcessorListener::ChangeDetails& details) override;

    /** Called in every block in which the host gave a play-head position. Audio thread. */
    virtual void updatePositionInfo (const juce::AudioPlayHead::PositionInfo&) {}

    /** Whether presets store the parameter with that index. Any thread; reads no values. */
    bool isParameterSavedInPreset (int) const override { return true; }
    /** Whether a preset load applies the parameter; by default, what presets store. */
    bool isParameterLoadedFromPreset (int parameterIndex) const override { return isParameterSavedInPreset (parameterIndex); }
    bool shouldFadeOnPresetLoad() const override { return false; }
    /** Folders whose preset files the preset manager ignores. */
    juce::StringArray getIgnoredPresetFolders() const override { return {}; }
    /** Whether the parameter stays equal across the processor's instance group. */
    bool isParameterLinkedInGroup (int parameterIndex) const override = 0;
    /** Takes the group state (beyond parameters) of the group member being joined. */
    void copyGroupStateFrom (PluginInstance&) override {}

    /** Appends the product's parameters after "globalEnable". Called once by init. */
    virtual void createParameterLayout (juce::AudioProcessorValueTreeState::ParameterLayout& layout) = 0;
    /** Creates, names, adds and connects the nodes of the main graph. Called once by init. */
    virtual void buildGraph() = 0;
    /** Called by init once every node has the processor as its parent. */
    virtual void postBuildGraph() {}
    /** Collects the embedded graph presets (BackgroundPresets). */
    virtual void loadBackgroundPresets();

    void timerCallback() override;

    //==============================================================================
    /** Queues a change of the processing state to run on the message thread while the
        output is faded out, or posts it there at once when no audio runs. Any thread. */
    void enqueueStateChangeWithFade (std::function<void()> change) override;

    /** Runs the queued changes, resets, updates the latency and starts the hold. Posted to
        the message thread when a fade-out has finished. */
    void applyPendingStateChanges();

    /** Recomputes the latency to report and reports it from the message thread, when it
        changed or when forced. Message thread. */
    void updateLatency (bool force);

    /** Applies the collected graph preset of that name (any case) to the main graph and
        every node below it; with a filter, only the parameters it accepts. Message thread,
        under stateLock (taken here). Does nothing for an unknown name. */
    void applyBackgroundPreset (const juce::String& name,
                                std::function<bool (juce::AudioProcessorParameter*)> filter = {});

    //==============================================================================
    /** The document inside a block of saved state bytes, or null when the block is not
        exactly what getStateInformation writes (StateXml::parseStateBytes). Any thread. */
    static std::unique_ptr<juce::XmlElement> parseStateBytes (const void* data, int sizeInBytes);

    /** Written as "pluginVersion": version 1.5.2 as 1 * 65536 + 5 * 256 + 2. */
    static constexpr int stateVersionCode = (1 << 16) | (5 << 8) | 2;

    //==============================================================================
    StateChangeFadeState getFadeState() const noexcept { return stateChangeFade.getState(); }
    bool isProcessorPrepared() const noexcept          { return isPrepared.load(); }
    int getPendingLatency() const noexcept             { return latencyReporter.getPendingLatency(); }
    int getAudioStoppedTickThreshold() const noexcept  { return audioStoppedTickThreshold.load(); }
    int getTimerTicksSinceLastBlock() const noexcept   { return timerTicksSinceLastBlock.load(); }
    int getHostType() const noexcept                   { return hostType; }
    const HostQuirks& getHostQuirks() const noexcept   { return hostQuirks; }
    kelp::Graph& getGraph() noexcept                   { return graph; }

    /** Guards every node's state against the other threads; recursive. Nodes take it
        through their parent pointer. */
    const juce::CriticalSection& getStateLock() const noexcept override { return stateLock; }

    /** Host parameter 0, the power switch; set by init. */
    juce::AudioParameterBool* getGlobalEnableParameter() const noexcept { return globalEnableParameter; }

    /** The host parameters' value tree; set by init. */
    juce::AudioProcessorValueTreeState* getParameterState() const noexcept { return parameterState.get(); }

    juce::AudioProcessor& getAudioProcessor() noexcept override { return *this; }

    /** The instance's preset manager; set by init. */
    PresetManager* getPresetManager() noexcept override { return presetManager.get(); }

    /** Replaces the quirks detected from the host; for tests, before init. */
    void setHostQuirks (const HostQuirks& quirks) noexcept { hostQuirks = quirks; }

protected:
    /** Stops the timer and leaves the instance group under the state lock, then detaches
        every weak reference. Off the message thread it first takes the message manager's
        lock and keeps it until the processor is destroyed, so that no graph update, timer
        tick or posted function runs on the message thread while the processor's parts are
        being destroyed. Idempotent; the product's destructor calls it first. */
    void shutDown();

    /** The block road shared by processBlock and processBlockBypassed. */
    void processBlockInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** The state-change fade step applied to the block's output. */
    void processStateChangeFade (juce::AudioBuffer<float>& buffer);

    /** Schedules preparationStep on the message thread, preparationDelayMilliseconds from
        now. Virtual only so that tests can run the step at a moment of their choosing. */
    virtual void schedulePreparationStep();

    /** Reports the latency held back until now and marks the processor prepared. */
    void preparationStep();

    const StateChangeFade& getStateChangeFade() const noexcept { return stateChangeFade; }
    LatencyReporter& getLatencyReporter() noexcept { return latencyReporter; }

private:
    // First member, so the process-wide services outlive everything below.
    ProcessWideServices::InstanceReference instanceReference;

    // Held by shutDown when the processor is destroyed off the message thread, and only
    // released once everything below it is gone: see shutDown.
    std::unique_ptr<juce::MessageManagerLock> teardownLock;

    juce::CriticalSection stateLock;

    /** Owned by the parameter list. */
    juce::AudioParameterBool* globalEnableParameter = nullptr;

protected:
    kelp::Graph graph { 1, 1 };

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState> parameterState;

    const int hostType;
    HostQuirks hostQuirks;

    std::atomic<bool> isPrepared { false };
    /** The offline flag last passed on to the graph: -1 none yet, else 0 or 1. */
    std::atomic<int> lastNonRealtime { -1 };
    std::atomic<int> audioStoppedTickThreshold { minimumAudioStoppedTicks };
    std::atomic<int> timerTicksSinceLastBlock { 0 };
    juce::AudioBuffer<float> scratchBuffer;
    StateChangeFade stateChangeFade;
    LatencyReporter latencyReporter { *this, graph };
    std::unique_ptr<PresetManager> presetManager;
    BackgroundPresets backgroundPresets;

    /** Switches the main graph's bypass from the audio thread, under the state lock. */
    void setGraphBypass (bool bypassed);

    bool hasShutDown = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OrvoAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoAudioProcessor)
};
