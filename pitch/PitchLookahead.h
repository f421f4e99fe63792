#pragma once

#include "graph/KelpProcessor.h"

#include <vector>

/*  The pitch look-ahead node ("pitchLookahead"): delays the pitch-period channel on its
    channel 0 by "paramLookahead" milliseconds (0..500, default 10) and reports that delay as
    its latency, so the graph delays the audio of the other paths to match.

    At the start of every note (a voiced period after an unvoiced one) it writes the note's
    period over the unvoiced samples still waiting in the delay, so the shifting path knows
    a note's period up to the look-ahead time before the note's first voiced sample reaches
    it. A period of 0 or less is unvoiced; a non-finite value leaves as -1. Channel 1 passes
    through untouched.

    Threads: prepareToPlay, processBlock and reset hold the parent's state lock; a change of
    "paramLookahead" (on any thread) resets the node, resizing its delay. After
    prepareToPlay nothing allocates.
*/
class PitchLookahead : public kelp::Processor,
                       public juce::AudioProcessorParameter::Listener
{
public:
    PitchLookahead();
    ~PitchLookahead() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** Sizes the delay from "paramLookahead" (nothing before the first prepareToPlay),
        fills it with -1 and reports its length as the latency. */
    void reset() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

private:
    juce::AudioParameterFloat* lookahead = nullptr;
    double sampleRate = -1.0;
    std::vector<float> ring;
    int ringWritePos = 0;
    float previousInput = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchLookahead)
};
