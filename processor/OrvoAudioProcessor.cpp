#include "processor/OrvoAudioProcessor.h"

OrvoAudioProcessor::OrvoAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    graph.setName ("graph");
    graph.connectSeries ({ graph.getInputNodeId(), graph.getOutputNodeId() });
    graph.setParent (this, true);
}

OrvoAudioProcessor::~OrvoAudioProcessor()
{
    masterReference.clear();
}

bool OrvoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto in = layout.getMainInputChannelSet();
    const auto out = layout.getMainOutputChannelSet();

    return in == out && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

void OrvoAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    const juce::ScopedLock sl (stateLock);
    scratchBuffer.setSize (2, maximumBlockSize);
    graph.setPlayConfigDetails (2, 2, sampleRate, maximumBlockSize);
    graph.prepareToPlay (sampleRate, maximumBlockSize);
}

void OrvoAudioProcessor::releaseResources()
{
    const juce::ScopedLock sl (stateLock);
    graph.releaseResources();
}

void OrvoAudioProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    const juce::ScopedLock sl (stateLock);
    juce::AudioProcessor::setNonRealtime (isNonRealtime);
    graph.setNonRealtime (isNonRealtime);
}

void OrvoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // An offline render must not start before a deferred graph rebuild has run, and must
    // not wait for it while holding the state lock that the rebuild needs.
    if (isNonRealtime())
        graph.waitForPendingRebuilds (2000);

    const juce::ScopedLock sl (stateLock);
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numIn = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const auto numOut = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    scratchBuffer.setSize (2, numSamples, false, false, true);

    for (int ch = 0; ch < 2; ++ch)
    {
        if (numIn > 0)
            scratchBuffer.copyFrom (ch, 0, buffer, juce::jmin (ch, numIn - 1), 0, numSamples);
        else
            scratchBuffer.clear (ch, 0, numSamples);
    }

    graph.processBlock (scratchBuffer, midi);

    for (int ch = 0; ch < numOut; ++ch)
        buffer.copyFrom (ch, 0, scratchBuffer, ch, 0, numSamples);
}

juce::AudioProcessorEditor* OrvoAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
