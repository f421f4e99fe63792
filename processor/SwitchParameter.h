#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace lumeno
{
/*  A host switch that stores the snapped value, 0 or 1, whatever raw value it is set to.

    juce::AudioParameterBool keeps the raw float a host sends (0.2, 0.9) and reports it
    back from getValue, so a host that compares what it set with what a saved state
    restores finds values that no state can hold. JUCE's choices already snap; this makes
    switches do the same, and everything else about them stays JUCE's. Any thread. */
class SwitchParameter : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

private:
    void setValue (float newValue) override;
};
} // namespace lumeno
