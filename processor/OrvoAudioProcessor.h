#pragma once

#include "graph/KelpGraph.h"

/*  The framework processor that a host instantiates: it owns the main graph and the state
    lock that guards every node of it.

    This is the smallest working form: buses, the state lock, the main graph and block
    processing through it. Parameters, state, presets, faded state changes and latency
    reporting grow on top of it.
*/
class OrvoAudioProcessor : public juce::AudioProcessor
{
public:
    OrvoAudioProcessor();
    ~OrvoAudioProcessor() override;

    /** Guards every node's state against the other threads; recursive. Nodes take it
        through their parent pointer. */
    juce::CriticalSection stateLock;

    //==============================================================================
    const juce::String getName() const override { return "Lumeno"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void setNonRealtime (bool isNonRealtime) noexcept override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    kelp::Graph& getGraph() noexcept { return graph; }

protected:
    kelp::Graph graph { 1, 1 };

private:
    juce::AudioBuffer<float> scratchBuffer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OrvoAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoAudioProcessor)
};
