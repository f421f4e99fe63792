#pragma once

#include <juce_core/juce_core.h>

/*  Value-to-text functions of the product's host parameters, beside the shared ones in
    graph/ParameterText.h (percentOneDecimalText, and the text-to-value ones every host
    parameter of numbers reads with: percentFromText, numberFromText). They have JUCE's
    (value, maximum length) signature and ignore the length. Any thread.
*/
namespace lumeno
{
/** value x 100 rounded to an integer: 1 -> "100". */
juce::String percentIntegerText (float value, int maximumLength = 0);

/** value x 100 rounded, "+" in front of positive values, magnitudes below 1 shown as "0":
    0.5 -> "+50", -1 -> "-100", -0.007 -> "0". */
juce::String signedPercentText (float value, int maximumLength = 0);

/** Semitones with two decimals, "+" in front of positive values, magnitudes below 0.01
    shown as "0.00" (never "+0.00" or "-0.00"): 12 -> "+12.00", -0.5 -> "-0.50". */
juce::String signedSemitoneText (float value, int maximumLength = 0);
} // namespace lumeno
