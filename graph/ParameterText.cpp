/*
 * Converts parameter values to display text and back, and reads numbers out of text that may hold
 * anything. The floating-point readers rest on doubleFromText: floatFromText narrows its result,
 * numberFromText first turns words into 0, and the percent and decibel readers build on
 * numberFromText. doubleFromText copies the number into a small stack buffer in a form
 * std::from_chars accepts and leaves the rounding to that. Integers have their own reader, which
 * clamps as it goes.
 */
#include "graph/ParameterText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kelp
{
namespace
{
// The same floor in two units: 20 * log10(0.00001) is -100, so the two constants have to change
// together.
constexpr float minimumGain = 0.00001f;
constexpr float minimumDecibels = -100.0f;
} // namespace

const juce::String& infinitySymbol()
{
    static const juce::String symbol (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));
    return symbol;
}

// The unnamed int is the maximum length JUCE passes to a parameter's text function; the
// value-to-text functions here ignore it.
juce::String integerText (float value, int)
{
    return juce::String (juce::roundToInt (value));
}

juce::String oneDecimalText (float value, int)
{
    return juce::String (value, 1);
}

juce::String twoDecimalText (float value, int)
{
    return juce::String (value, 2);
}

juce::String threeDecimalText (float value, int)
{
    return juce::String (value, 3);
}

juce::String percentOneDecimalText (float value, int)
{
    return juce::String ((double) (value * 100.0f), 1);
}

float numberFromText (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();

    if (*p == '-' || *p == '+')
        ++p;

    // JUCE reads every other word as 0, but these as numbers that no range holds, which
    // clamping would turn into a jump to one of its ends.
    if (juce::CharacterFunctions::isLetter (*p))
        return 0.0f;

    return floatFromText (text);
}

float percentFromText (const juce::String& text)
{
    return numberFromText (text) / 100.0f;
}

juce::String gainToDecibelText (float gain, int)
{
    if (gain == 0.0f)
        return "-" + infinitySymbol();

    auto decibels = (gain > 0.0f) ? juce::jmax (minimumDecibels, 20.0f * std::log10 (gain))
                                  : minimumDecibels; // negative or NaN

    // Values within 0.01 dB of unity would otherwise show as "-0.00".
    if (std::abs ((double) decibels * 100.0) < 1.0)
        decibels = 0.0f;

    auto text = juce::String (decibels, 2);
    return decibels > 0.0f ? "+" + text : text;
}

float decibelTextToGain (const juce::String& text)
{
    const auto trimmed = text.trim();

    // Must precede numberFromText, which gives 0 for both forms: that would mean 0 dB, so silence
    // would come back as full gain.
    if (trimmed.startsWithIgnoreCase ("-inf") || trimmed.startsWith ("-" + infinitySymbol()))
        return 0.0f;

    const auto decibels = numberFromText (trimmed);

    // Multiplying by 0.05 divides by 20: -6 gives 10^-0.3, about 0.501. The comparison is strict,
    // so -100 itself falls through to 0.
    if (decibels > minimumDecibels)
        return std::pow (10.0f, decibels * 0.05f);

    return 0.0f;
}

float logRangeFrom0To1 (float rangeStart, float rangeEnd, float normalisedValue)
{
    // Interpolates between the logarithms of the ends, which makes equal steps equal ratios: over
    // 0.00001 to 1, a normalised 0.5 gives about 0.00316, or -50 dB.
    const auto logStart = std::log (rangeStart);
    return std::exp (logStart + normalisedValue * (std::log (rangeEnd) - logStart));
}

float logRangeTo0To1 (float rangeStart, float rangeEnd, float value)
{
    const auto logStart = std::log (rangeStart);
    return (std::log (value) - logStart) / (std::log (rangeEnd) - logStart);
}

juce::AudioParameterFloatAttributes decibelParameterAttributes()
{
    return floatAttributes()
        .withLabel ("dB")
        .withStringFromValueFunction (&gainToDecibelText)
        .withValueFromStringFunction (&decibelTextToGain);
}

std::unique_ptr<juce::AudioParameterFloat> createLogFloatParameter (const juce::ParameterID& id,
                                                                     const juce::String& name,
                                                                     const juce::AudioParameterFloatAttributes& attributes,
                                                                     float defaultValue)
{
    // The first function maps from 0..1 and the second back; both have the same signature, so
    // swapping them would still compile.
    juce::NormalisableRange<float> range (minimumGain, 1.0f, &logRangeFrom0To1, &logRangeTo0To1);
    return std::make_unique<juce::AudioParameterFloat> (id, name, range, defaultValue, attributes);
}
double doubleFromText (const juce::String& text) noexcept
{
    // JUCE's readDoubleValue step by step, so that every text reads as it always did: the
    // same digits (18 significant ones, leading zeros of a fraction among them, later ones
    // dropped) and the same exponent make the same text for the same correctly rounded
    // conversion. Its exponent adds up in an int; here it stops growing long after any
    // double has become infinite or zero.
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr int maxSignificantDigits = 17 + 1;
    constexpr juce::int64 exponentCeiling = (juce::int64) 1 << 40;

    // At its fullest the buffer holds a sign, 18 digits, a point, an e, a minus and three exponent
    // digits: 25 of its 26 characters.
    char buffer[maxSignificantDigits + 8] = {};   // -.e-XXX
    auto* write = buffer;

    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto negative = *p == '-';

    if (negative)
        *write++ = '-';

    // A plus is skipped without being copied, since from_chars rejects a leading one.
    if (*p == '-' || *p == '+')
        ++p;

    if (*p == 'n' || *p == 'N')
        return (p[1] == 'a' || p[1] == 'A') && (p[2] == 'n' || p[2] == 'N') ? std::numeric_limits<double>::quiet_NaN() : 0.0;

    if (*p == 'i' || *p == 'I')
        return (p[1] == 'n' || p[1] == 'N') && (p[2] == 'f' || p[2] == 'F') ? (negative ? -inf : inf) : 0.0;

    int numSigFigs = 0, extraExponent = 0;
    bool decimalPointFound = false, leadingZeros = false;

    for (;;)
    {
        if (p.isDigit())
        {
            const auto digit = (int) p.getAndAdvance() - '0';

            if (numSigFigs >= maxSignificantDigits)
            {
                // A dropped digit before the point still scales the number by ten:
                // 12345678901234567890 keeps 18 digits and becomes 123456789012345678e002. One
                // dropped after the point only loses precision.
                if (! decimalPointFound)
                    ++extraExponent;

                continue;
            }

            // Leading zeros of the integer part use none of the 18 places and are not copied, so
            // 0.5 is written as .5.
            if (! decimalPointFound && numSigFigs == 0 && digit == 0)
            {
                leadingZeros = true;
                continue;
            }

            *write++ = (char) ('0' + (char) digit);
            ++numSigFigs;
        }
        else if (! decimalPointFound && *p == '.')
        {
            ++p;
            *write++ = '.';
            decimalPointFound = true;
        }
        else
        {
            break;
        }
    }

    if (! leadingZeros && numSigFigs == 0)
        return 0.0;

    // Three places, as JUCE writes them, even for an exponent that does not fit in them.
    const auto writeExponentDigits = [&write] (int exponent)
    {
        for (auto divisor = 100; divisor > 1; divisor /= 10)
        {
            const auto digit = exponent / divisor;
            *write++ = (char) ('0' + (char) digit);
            exponent -= digit * divisor;
        }

        *write++ = (char) ('0' + (char) exponent);
    };

    bool negativeExponent = false;

    if (*p == 'e' || *p == 'E')
    {
        *write++ = 'e';
        ++p;
        bool parsedExponentIsPositive = true;

        if (*p == '-' || *p == '+')
            parsedExponentIsPositive = (p.getAndAdvance() == '+');

        juce::int64 parsed = 0;

        while (p.isDigit())
            parsed = std::min (exponentCeiling, parsed * 10 + ((int) p.getAndAdvance() - '0'));

        // The ceiling keeps parsed at or below 2^40, so neither parsed * 10 nor this sum can
        // overflow 64 bits.
        auto exponent = extraExponent + (parsedExponentIsPositive ? parsed : -parsed);

        if (exponent < 0)
        {
            // Past the limits, -308 here and 309 below, the function returns at once, so an
            // exponent that reaches writeExponentDigits from this branch fits its three places.
            if (exponent < std::numeric_limits<double>::min_exponent10 - 1)
                return negative ? -0.0 : 0.0;

            *write++ = '-';
            // Remembered for the end: from_chars reports the same error for too large and too
            // small, and this flag tells which it was.
            negativeExponent = true;
            exponent = -exponent;
        }
        else if (exponent > std::numeric_limits<double>::max_exponent10 + 1)
        {
            return negative ? -inf : inf;
        }

        writeExponentDigits ((int) exponent);
    }
    else if (extraExponent > 0)
    {
        *write++ = 'e';
        writeExponentDigits (extraExponent);
    }

    double value = 0.0;
    const auto [end, error] = std::from_chars (buffer, write, value);
    juce::ignoreUnused (end);

    // Where strtod gives infinity or zero for a number beyond double's range, from_chars
    // leaves the value alone. Nothing read (a lone "-" or ".") is zero for both.
    if (error == std::errc::result_out_of_range)
        return negativeExponent ? (negative ? -0.0 : 0.0) : (negative ? -inf : inf);

    return error == std::errc() ? value : 0.0;
}

float floatFromText (const juce::String& text) noexcept
{
    return (float) doubleFromText (text);
}

juce::AudioParameterFloatAttributes floatAttributes()
{
    return juce::AudioParameterFloatAttributes().withValueFromStringFunction (&floatFromText);
}

bool containsExponentBeyondAnInt (const juce::String& text) noexcept
{
    juce::juce_wchar previous = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // An e counts only straight after a digit or a point, so letters inside words are passed
        // over.
        const auto afterNumber = juce::CharacterFunctions::isDigit (previous) || previous == '.';
        previous = c;

        if ((c != 'e' && c != 'E') || ! afterNumber)
            continue;

        auto digits = p;

        if (*digits == '-' || *digits == '+')
            ++digits;

        while (*digits == '0')
            ++digits;

        int count = 0;

        while (digits.isDigit())
        {
            ++digits;
            ++count;
        }

        // Nine digits reach at most 999999999, below int's 2147483647; ten can exceed it. Leading
        // zeros were skipped, so 1e0000000005 does not count.
        if (count > 9)
            return true;
    }

    return false;
}

int atoiSaturating (const juce::String& text) noexcept
{
    // One more than the largest int, because the sign is applied last: -2147483648 has to stay
    // reachable, while the same digits without a minus are cut to 2147483647 at the end.
    constexpr auto limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    juce::int64 value = 0;

    for (auto c = *p; c >= '0' && c <= '9'; c = *p)
    {
        // Clamping at each digit keeps value * 10 far inside 64 bits, however many digits follow.
        value = juce::jmin (limit, value * 10 + (juce::int64) (c - '0'));
        ++p;
    }

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), negative ? -value : value);
}
} // namespace kelp
