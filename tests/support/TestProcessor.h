#pragma once

#include "processor/OrvoAudioProcessor.h"
#include "support/TestNodes.h"

#include <array>
#include <atomic>
#include <functional>

/*  A concrete framework processor for the processor tests, and the probe node it holds. */
namespace lumeno::test
{
/** A DelayNode that also records what reaches it: the last input block, and its resets,
    releases and offline switches. It can add a constant per channel to its output. */
class ProbeNode : public DelayNode
{
public:
    explicit ProbeNode (int latencySamples) : DelayNode (latencySamples) {}

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;
    void releaseResources() override { ++releaseCount; }
    void setNonRealtime (bool offline) noexcept override;

    juce::AudioBuffer<float> lastInput;   // channels 0 and 1 of the last block
    std::atomic<int> processCount { 0 }, releaseCount { 0 }, nonRealtimeCalls { 0 };
    std::array<float, 2> addToOutput { 0.0f, 0.0f };
    std::function<void()> onReset;        // runs inside reset(), parent lock held
};

/** Main graph: input -> ProbeNode -> output. Two host parameters after "globalEnable":
    "alpha" (index 1; saved in presets, linked in groups) and "beta" (index 2; neither). */
class TestProcessor : public OrvoAudioProcessor
{
public:
    explicit TestProcessor (int latencySamples = 0) : initialLatency (latencySamples) {}
    ~TestProcessor() override { shutDown(); }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool isParameterSavedInPreset (int index) const override { return index != 2; }
    bool isParameterLinkedInGroup (int index) const override { return index != 2; }
    void copyGroupStateFrom (PluginInstance& other) override;
    void createParameterLayout (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void buildGraph() override;
    void schedulePreparationStep() override;

    // Test access to the framework's protected state.

    /** While set, preparation does not schedule its delayed step: runPreparationStep is
        the only way to it. */
    bool holdPreparationStep = false;
    int preparationStepsScheduled = 0;
    void runPreparationStep() { preparationStep(); }
    void setReportLatency (bool shouldReport) { getLatencyReporter().setReportingGraphLatency (shouldReport); }
    void setExtraLatency (int samples) { getLatencyReporter().setExtraLatency (samples); }
    int getHoldSamples() const { return getStateChangeFade().getHoldSamples(); }
    int getNumPendingStateChanges() const { return getStateChangeFade().getNumPendingChanges(); }

    juce::RangedAudioParameter* parameter (int index) const;

    ProbeNode* probe = nullptr;
    std::function<void (PluginInstance&)> onCopyGroupStateFrom;

private:
    const int initialLatency;
};

/** Records the latency each time the processor tells its listeners it changed, and the
    non-parameter state notifications. */
struct LatencyRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            reports.push_back (processor->getLatencySamples());

        if (details.nonParameterStateChanged)
            ++nonParameterStateChanges;
    }

    std::vector<int> reports;
    int nonParameterStateChanges = 0;
};
} // namespace lumeno::test
