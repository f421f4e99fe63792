#pragma once

#include "graph/KelpProcessor.h"

/*  The signal combiner node ("pitchCorrectionSignalCombiner"): turns the detector's
    shifting track (channel 0, a pitch-period channel) and the corrector's correction ratio
    (channel 1, 1 for no change) into the period of the corrected voice, period / ratio, on
    channel 0. Where the period or the ratio is 0 or less, the period passes unchanged (an
    unvoiced -1 stays -1); a result that is not finite leaves as -1 (unvoiced). Channel 1
    passes through.

    No parameters, no state, no lock: safe on the audio thread at any time.
*/
class PitchCorrectionSignalCombiner : public kelp::Processor
{
public:
    PitchCorrectionSignalCombiner() : kelp::Processor (1, 1) {}

    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchCorrectionSignalCombiner)
};
