#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/*  Shared value-to-text and text-to-value conversions for node parameters.

    Graph presets store parameter values as the text these functions produce, so every
    value must survive value -> text -> value. Gain parameters hold a linear gain over
    0.00001 .. 1 (-100 dB .. 0 dB) and show it in decibels. All arithmetic is single
    precision. Safe to call from any thread.
*/
namespace kelp
{
/** "∞" (U+221E), shared by the decibel texts. */
const juce::String& infinitySymbol();

/** The value rounded to the nearest integer, halves to the even neighbour ("2" for 2.5). */
juce::String integerText (float value, int maximumLength = 0);

/** The value with exactly one decimal ("15.0"). */
juce::String oneDecimalText (float value, int maximumLength = 0);

/** The value with exactly two decimals ("-16.00"). */
juce::String twoDecimalText (float value, int maximumLength = 0);

/** The value with exactly three decimals ("0.669"). */
juce::String threeDecimalText (float value, int maximumLength = 0);

/** A fraction 0..1 as percent with exactly one decimal ("66.9" for 0.669). */
juce::String percentOneDecimalText (float value, int maximumLength = 0);

/** Reads the leading number as floatFromText does (blanks, a sign, digits, a fraction, an
    exponent; 0 when the text has no number), except that the words JUCE reads as infinity
    or NaN ("inf", "-inf", "nan", any case, whatever follows) give 0 as every other word
    does. The text-to-value conversion of plain numeric parameters. */
float numberFromText (const juce::String& text);

/** Reads percent text back as a fraction: the leading number (numberFromText) / 100 ("50 %"
    gives 0.5); 0 when the text has no number. */
float percentFromText (const juce::String& text);

/** Reads a number as JUCE's String::getDoubleValue reads it, to the bit (leading blanks, a
    sign, "nan" and "inf" in any case, at most 18 significant digits, an exponent; 0 without
    digits), but without the int that JUCE's reader overflows on a long exponent: numbers in
    saved documents, settings and typed texts come from other hands. Any exponent beyond
    double's range gives infinity or zero. Independent of the C locale. */
double doubleFromText (const juce::String& text) noexcept;

/** doubleFromText in single precision, as String::getFloatValue gives it. Also what a float
    parameter reads from text when nothing else is said (JUCE reads it with getFloatValue). */
float floatFromText (const juce::String& text) noexcept;

/** Float parameter attributes that read text with floatFromText, as JUCE's float parameter
    reads it by default but without the overflow: every float parameter whose text reading is
    not said otherwise starts from these, since a host, a value box and a graph preset hand
    any text to a parameter. */
juce::AudioParameterFloatAttributes floatAttributes();

/** Whether a number anywhere in the text has an exponent of more than nine digits: JUCE's
    own reader (String::getDoubleValue, XmlElement::getDoubleAttribute) adds an exponent up
    in an int, so a text that JUCE reads itself must not hold one. */
bool containsExponentBeyondAnInt (const juce::String& text) noexcept;

/** Reads an integer as C's atoi does (leading blanks, a sign, digits; 0 without digits),
    but saturating at int's limits instead of overflowing: indices and flags in saved
    documents come from other hands. */
int atoiSaturating (const juce::String& text) noexcept;

/** A linear gain as decibels with two decimals: "-∞" for 0, "-100.00" at or below -100 dB
    (and for negative or NaN gains), "0.00" near unity, "+6.02" for 2. */
juce::String gainToDecibelText (float gain, int maximumLength = 0);

/** Reads decibel text back into a linear gain; "-inf" (any case), "-∞" and anything at or
    below -100 dB give 0, text without a number (numberFromText: "inf" and "nan" included)
    gives 1 (0 dB). Units after the number are ignored. */
float decibelTextToGain (const juce::String& text);

/** Maps a normalised value 0..1 onto [rangeStart, rangeEnd] logarithmically. Both ends must
    be positive. */
float logRangeFrom0To1 (float rangeStart, float rangeEnd, float normalisedValue);

/** Inverse of logRangeFrom0To1. */
float logRangeTo0To1 (float rangeStart, float rangeEnd, float value);

/** Default attributes with the label "dB" and the decibel text conversions. */
juce::AudioParameterFloatAttributes decibelParameterAttributes();

/** A gain parameter over 0.00001 .. 1 with a logarithmic normalisation. The caller owns it. */
std::unique_ptr<juce::AudioParameterFloat> createLogFloatParameter (const juce::ParameterID& id,
                                                                     const juce::String& name,
                                                                     const juce::AudioParameterFloatAttributes& attributes,
                                                                     float defaultValue);
} // namespace kelp
