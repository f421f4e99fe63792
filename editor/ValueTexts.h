#pragma once

#include <juce_core/juce_core.h>

/*  The value texts of the editor's own labels, in the shape of JUCE's value-to-text functions
    (the maximum length is ignored). A value that rounds to zero is shown without a sign: the
    user never reads "-0". Pure functions; any thread.
*/
namespace ValueTexts
{
/** Semitones with at most one decimal, a sign on positive values: 3 gives "+3", 2.5 gives
    "+2.5", -1 gives "-1", 0 and -0.01 give "0". */
juce::String semitoneValueToText (float value, int maximumLength = 0);

/** Milliseconds with three significant characters at most: 123.456 gives "123", 45.678
    gives "45.6", 5.1234 gives "5.12", 400 gives "400", 0 gives "0.00". */
juce::String msValueToText (float value, int maximumLength = 0);
}
