/*
 * Provides a processor whose graph is one probe node between input and output, with hooks and
 * counters for what the framework does to it. For each block the probe copies the input, lets
 * DelayNode process it, then adds its constants. The preparation step can be held back, so that a
 * test decides when it runs.
 */
#include "support/TestProcessor.h"

namespace lumeno::test
{
void ProbeNode::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    DelayNode::prepareToPlay (sampleRate, maximumBlockSize);
    const ScopedParentLock sl (*this);
    // Sized for the largest block here, so that the resize in processBlock can reuse the memory.
    lastInput.setSize (2, juce::jmax (1, maximumBlockSize));
}

void ProbeNode::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    {
        const ScopedParentLock sl (*this);
        ++processCount;
        lastInput.setSize (2, buffer.getNumSamples(), false, false, true);

        // A mono block fills both channels: for channel 1 the source is min (1, 0) = 0.
        for (int ch = 0; ch < 2; ++ch)
            lastInput.copyFrom (ch, 0, buffer, juce::jmin (ch, buffer.getNumChannels() - 1), 0, buffer.getNumSamples());
    }

    DelayNode::processBlock (buffer, midi);

    // Added after the delay, so the constant is neither delayed nor scaled by the gain.
    for (int ch = 0; ch < juce::jmin (2, buffer.getNumChannels()); ++ch)
        if (addToOutput[(size_t) ch] != 0.0f)
            for (int s = 0; s < buffer.getNumSamples(); ++s)
                buffer.setSample (ch, s, buffer.getSample (ch, s) + addToOutput[(size_t) ch]);
}

void ProbeNode::reset()
{
    DelayNode::reset();
    const ScopedParentLock sl (*this);

    // The delay history is already cleared when the hook runs.
    if (onReset)
        onReset();
}

void ProbeNode::setNonRealtime (bool offline) noexcept
{
    ++nonRealtimeCalls;
    DelayNode::setNonRealtime (offline);
}

//==============================================================================
void TestProcessor::copyGroupStateFrom (PluginInstance& other)
{
    if (onCopyGroupStateFrom)
        onCopyGroupStateFrom (other);
}

void TestProcessor::createParameterLayout (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    // The order matters: the index checks for presets and groups rely on "beta" being index 2.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "alpha", 1 }, "Alpha",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "beta", 1 }, "Beta",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
}

void TestProcessor::buildGraph()
{
    graph.setName ("graph");
    probe = new ProbeNode (initialLatency);
    graph.addProcessor (probe);
    graph.connectSeries ({ graph.getInputNodeId(), probe->nodeId, graph.getOutputNodeId() });
}

void TestProcessor::schedulePreparationStep()
{
    // Counted even when the step is held back.
    ++preparationStepsScheduled;

    if (! holdPreparationStep)
        OrvoAudioProcessor::schedulePreparationStep();
}

juce::RangedAudioParameter* TestProcessor::parameter (int index) const
{
    // Null for an index out of range or a parameter without a range.
    return dynamic_cast<juce::RangedAudioParameter*> (getParameters()[index]);
}
} // namespace lumeno::test
