#pragma once

#include <juce_core/juce_core.h>

/*  Value-to-text and text-to-value functions of the product's host parameters, also used
    by the dry/wet mixer's "Wet mix" and the key detector's "Threshold". Value-to-text
    functions have JUCE's (value, maximum length) signature and ignore the length.
    Any thread.
*/
namespace lumeno
{
/** value x 100 with one decimal: 0.669 -> "66.9", 0 -> "0.0". */
juce::String percentOneDecimalText (float value, int maximumLength = 0);

/** value x 100 rounded to an integer: 1 -> "100". */
juce::String percentIntegerText (float value, int maximumLength = 0);

/** value x 100 rounded, "+" in front of positive values, magnitudes below 1 shown as "0":
    0.5 -> "+50", -1 -> "-100", -0.007 -> "0". */
juce::String signedPercentText (float value, int maximumLength = 0);

/** Semitones with two decimals, "+" in front of positive values, magnitudes below 0.01
    shown as "0.00" (never "+0.00" or "-0.00"): 12 -> "+12.00", -0.5 -> "-0.50". */
juce::String signedSemitoneText (float value, int maximumLength = 0);

/** The text's leading number divided by 100; trailing characters such as "%" are ignored:
    "66.9" -> 0.669, "50 %" -> 0.5. */
float percentFromText (const juce::String& text);
} // namespace lumeno
