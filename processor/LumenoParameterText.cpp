#include "processor/LumenoParameterText.h"

#include <cmath>

namespace lumeno
{
juce::String percentIntegerText (float value, int)
{
    return juce::String (juce::roundToInt (value * 100.0f));
}

juce::String signedPercentText (float value, int)
{
    auto percent = value * 100.0f;

    // Tiny values would otherwise show as "-1" or "+1" for what the user sees as zero.
    if (std::abs (percent) < 1.0f)
        percent = 0.0f;

    const juce::String text (juce::roundToInt (percent));
    return percent > 0.0f ? "+" + text : text;
}

juce::String signedSemitoneText (float value, int)
{
    // The range snaps to 0.1 steps in single precision, which can leave a residue of a few
    // millionths around 0: that must read "0.00", not "-0.00".
    const auto semitones = std::abs ((double) value * 100.0) < 1.0 ? 0.0 : (double) value;

    const juce::String text (semitones, 2);
    return semitones > 0.0 ? "+" + text : text;
}
} // namespace lumeno
