#pragma once

#include <juce_core/juce_core.h>

/*  How a value box reads what the user typed, before the shown parameter's own conversion
    sees it.

    A number is an optional sign, then digits with at most one decimal point (".5" and "5."
    count, an exponent does not); after it may come blanks and one unit of the parameter's
    unit family, which its label names:

        time        ms, s, seconds
        frequency   Hz, kHz, k
        pitch       st, semitone, semitones
        percent     %

    A label outside these ("dB", "cents") is a family of its one unit; no label, no unit.
    Units match ignoring case ("S", "Ms", "KHZ"): no family holds two units that differ by
    case alone. A known unit is converted to the label's ("0.5 s" in a box in ms reads as
    500, "1.2 kHz" in one in Hz as 1200) by moving the decimal point, so the digits stay as
    typed; a number followed by anything else reads as nothing ("0.5 Hz" in ms, "12abc").

    Text that does not begin with a number is a word: a choice's name, a switch's "no",
    "-inf". Whether it names a value is for the parameter's conversion to say, but JUCE's own
    number reader takes a few words for numbers without bounds ("inf", "-inf", "nan"), which
    readsAsNonFiniteNumber tells apart.

    Pure functions; any thread.
*/
namespace TypedValueText
{
struct Reading
{
    enum Kind
    {
        number,       // text: the number in the label's unit, as decimal text
        word,         // text: the typed text without surrounding blanks
        unreadable    // a number with a unit the family does not know; text empty
    };

    Kind kind = unreadable;
    juce::String text;
};

/** Reads typed text for a parameter whose label (its unit) is given. */
Reading read (const juce::String& typed, const juce::String& label);

/** True for a word that JUCE's number reader (juce::String::getFloatValue) reads as infinity
    or NaN: "inf" or "nan" in any case, after blanks and an optional sign, whatever follows
    ("-inf", "NaN", "Infinity", "info"). */
bool readsAsNonFiniteNumber (const juce::String& word);

/** True for the words a JUCE switch's own conversion reads besides numbers: on, yes, true,
    off, no, false (as translated), compared as JUCE compares them, in lower case. A switch
    reads every other word as off too, so these are the ones that name a state. */
bool isSwitchWord (const juce::String& word);
} // namespace TypedValueText
