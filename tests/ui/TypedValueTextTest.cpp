/*
 * Checks how text typed for a parameter is sorted before the parameter's own conversion sees it.
 * TypedValueText::read() takes the text and the parameter's label and answers with a kind (number,
 * word or unreadable) and the text to pass on. Two further helpers recognise words that JUCE would
 * turn into infinity or NaN, and the words of an on/off switch. Both are compared with JUCE's own
 * behaviour, so a change in JUCE's parsing would fail here.
 */
#include "ui/TypedValueText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Reading = TypedValueText::Reading;

// One typed text read against one label, with the kind and the exact text expected.
struct ReadCase
{
    const char* typed;
    // The parameter's unit, which decides the units accepted and the one the number is converted
    // to; empty means that no unit is accepted.
    const char* label;
    Reading::Kind kind;
    const char* text;   // what the parameter's conversion is given
};

TEST (TypedValueText, ANumberTakesAUnitOfItsLabelsFamilyAndNothingElse)
{
    // Results are compared as text, so a conversion must move the point exactly and leave no stray
    // digits or zeros: "-0.0005 s" for ms moves it three places to "-0.5". Where nothing is
    // converted the digits stay as typed, which is why "+7" keeps its sign and "5." its point.
    const ReadCase cases[] = {
        // A known unit moves the decimal point to the label's unit, whatever its case.
        { "0.5s", "ms", Reading::number, "500" },
        { "0.5 S", "ms", Reading::number, "500" },
        { ".005 s", "ms", Reading::number, "5" },
        { "-0.0005 s", "ms", Reading::number, "-0.5" },
        { "1.25 seconds", "ms", Reading::number, "1250" },
        { "500 ms", "seconds", Reading::number, "0.5" },
        { "1.2 kHz", "Hz", Reading::number, "1200" },
        { "1.2KHZ", "Hz", Reading::number, "1200" },
        { "1.2k", "Hz", Reading::number, "1200" },
        { "20000 Hz", "kHz", Reading::number, "20" },
        // The label's own unit, or none, leaves the number as typed.
        { "250 Ms", "ms", Reading::number, "250" },
        { "  +7  ", "semitones", Reading::number, "+7" },
        { "-3.5 st", "semitones", Reading::number, "-3.5" },
        { "12 Semitone", "semitones", Reading::number, "12" },
        { "50 %", "%", Reading::number, "50" },
        { "5.", "%", Reading::number, "5." },
        { "-6dB", "dB", Reading::number, "-6" },
        { "6 dB/oct", "dB/oct", Reading::number, "6" },
        { "440", "", Reading::number, "440" },
        // A unit of another family, text after the number, or any unit without a label.
        { "0.5 Hz", "ms", Reading::unreadable, "" },
        { "5 ms", "Hz", Reading::unreadable, "" },
        { "50 s", "%", Reading::unreadable, "" },
        { "12abc", "semitones", Reading::unreadable, "" },
        { "12 %", "", Reading::unreadable, "" },
        { "50 %%", "%", Reading::unreadable, "" },
        { "1.2.3", "Hz", Reading::unreadable, "" },
        { "1e3", "Hz", Reading::unreadable, "" },
        { "0,5", "ms", Reading::unreadable, "" },
        { "3 cents", "semitones", Reading::unreadable, "" },
        // Not a number: a word for the parameter's own conversion, without its blanks.
        { " No ", "", Reading::word, "No" },
        { "Realtime", "", Reading::word, "Realtime" },
        { "-inf", "dB", Reading::word, "-inf" },
        { "-", "ms", Reading::word, "-" },
        { ".", "ms", Reading::word, "." },
        { "", "ms", Reading::word, "" },
    };

    for (const auto& c : cases)
    {
        const auto reading = TypedValueText::read (c.typed, c.label);
        EXPECT_EQ (reading.kind, c.kind) << '"' << c.typed << "\" in " << c.label;
        // Checked for unreadable input as well, where the text must be empty so that no half-read
        // number is passed on.
        EXPECT_EQ (reading.text, c.text) << '"' << c.typed << "\" in " << c.label;
    }
}

TEST (TypedValueText, TellsTheWordsJucesNumberReaderTakesForInfinityOrNaN)
{
    // The start of the word decides, after blanks and one sign, so "info" and "nano" count too.
    for (const auto* word : { "inf", "-inf", "+INF", " Infinity", "info", "nan", "-NaN", "nano" })
    {
        EXPECT_TRUE (TypedValueText::readsAsNonFiniteNumber (word)) << word;
        // Asks JUCE itself, to show that the helper and the number reader agree on each word.
        EXPECT_FALSE (std::isfinite (juce::String (word).getFloatValue())) << word;
    }

    // Near misses: words cut short, a blank or second sign before "inf", and "fin", which does not
    // begin with it.
    for (const auto* word : { "in", "na", "- inf", "--inf", "Off", "fin", "", "12" })
    {
        EXPECT_FALSE (TypedValueText::readsAsNonFiniteNumber (word)) << word;
        EXPECT_TRUE (std::isfinite (juce::String (word).getFloatValue())) << word;
    }
}

TEST (TypedValueText, TheSwitchWordsAreJucesInAnyCase)
{
    for (const auto* word : { "on", "YES", "True", "off", "No", "FALSE" })
        EXPECT_TRUE (TypedValueText::isSwitchWord (word)) << word;

    // The whole text has to match. " no" fails because of its blank, which read() would have
    // removed beforehand.
    for (const auto* word : { "maybe", "nope", "", "0", " no" })
        EXPECT_FALSE (TypedValueText::isSwitchWord (word)) << word;

    // They are the words JUCE's own switch reads for each state.
    juce::AudioParameterBool power ({ "power", 1 }, "Power", true);
    // Used through the base class because AudioParameterBool makes its own getValueForText
    // private.
    const juce::AudioProcessorParameter& p = power;

    for (const auto* on : { "on", "Yes", "TRUE" })
        EXPECT_EQ (p.getValueForText (on), 1.0f) << on;

    for (const auto* off : { "off", "no", "False" })
        EXPECT_EQ (p.getValueForText (off), 0.0f) << off;
}
} // namespace
