/*
 * Typed text is split by one left-to-right scan into sign, whole digits, fraction digits and a
 * remaining unit. The unit and the label are looked up in a table of powers of ten, and their
 * difference says how far the decimal point moves. That move is done on the digit strings, never
 * through floating point, so no rounding enters. The two word tests at the end work apart from
 * this scan.
 */
#include "ui/TypedValueText.h"

#include <optional>

namespace
{
enum class Family
{
    time,
    frequency,
    pitch,
    percent
};

struct Unit
{
    const char* name;
    Family family;
    int powerOfTen;   // of the family's base unit
};

constexpr Unit knownUnits[] = {
    { "ms", Family::time, -3 },       { "s", Family::time, 0 },           { "seconds", Family::time, 0 },
    { "Hz", Family::frequency, 0 },   { "kHz", Family::frequency, 3 },    { "k", Family::frequency, 3 },
    { "st", Family::pitch, 0 },       { "semitone", Family::pitch, 0 },   { "semitones", Family::pitch, 0 },
    { "%", Family::percent, 0 },
};

bool isAsciiDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

const Unit* findKnownUnit (const juce::String& name)
{
    for (const auto& unit : knownUnits)
        if (name.equalsIgnoreCase (unit.name))
            return &unit;

    return nullptr;
}

/** How many places the decimal point moves to turn a value in `typed` into one in the
    label's unit; nothing when the label's family does not know `typed`. */
std::optional<int> decimalShift (const juce::String& typed, const juce::String& label)
{
    // A number without a unit counts as being in the label's unit already, whatever the label is.
    if (typed.isEmpty())
        return 0;

    const auto* labelUnit = findKnownUnit (label);

    // An unlisted label has no conversions, so it accepts just its own name. The empty check is
    // implied by the one above but keeps the rule explicit.
    if (labelUnit == nullptr)
        return label.isNotEmpty() && typed.equalsIgnoreCase (label) ? std::optional<int> (0) : std::nullopt;

    const auto* typedUnit = findKnownUnit (typed);

    if (typedUnit == nullptr || typedUnit->family != labelUnit->family)
        return std::nullopt;

    // For "s" typed in a box in "ms" this is 0 - (-3) = 3 places to the right; "Hz" in "kHz" gives
    // 0 - 3 = -3.
    return typedUnit->powerOfTen - labelUnit->powerOfTen;
}

/** The number's digits with its decimal point moved `places` to the right (left when
    negative), without a "+" and without needless zeros. */
juce::String shiftDecimalPoint (bool negative, const juce::String& wholeDigits, const juce::String& fractionDigits,
                                int places)
{
    auto digits = wholeDigits + fractionDigits;
    auto point = wholeDigits.length() + places;

    // Pads on the right: "0.5" moved by 3 has digits "05" and point 4, so it becomes "0500" and
    // finally "500".
    if (point > digits.length())
        digits += juce::String::repeatedString ("0", point - digits.length());

    if (point < 0)
    {
        // Pads on the left: "20" moved by -3 has point -1, so the digits become "020" with the
        // point in front, giving "0.02".
        digits = juce::String::repeatedString ("0", -point) + digits;
        point = 0;
    }

    auto whole = digits.substring (0, point).trimCharactersAtStart ("0");
    const auto fraction = digits.substring (point).trimCharactersAtEnd ("0");

    if (whole.isEmpty())
        whole = "0";

    const auto text = fraction.isEmpty() ? whole : whole + "." + fraction;
    // The sign is dropped from a zero, so "-0.0" never comes out as "-0".
    return negative && text.containsAnyOf ("123456789") ? "-" + text : text;
}
} // namespace

TypedValueText::Reading TypedValueText::read (const juce::String& typed, const juce::String& label)
{
    const auto text = typed.trim();
    const auto length = text.length();
    int i = 0;

    const auto negative = text[0] == '-';

    if (text[0] == '-' || text[0] == '+')
        ++i;

    const auto wholeStart = i;

    while (i < length && isAsciiDigit (text[i]))
        ++i;

    const auto whole = text.substring (wholeStart, i);
    juce::String fraction;

    if (i < length && text[i] == '.')
    {
        const auto fractionStart = ++i;

        while (i < length && isAsciiDigit (text[i]))
            ++i;

        fraction = text.substring (fractionStart, i);
    }

    // No digit on either side of the point makes it a word, so "-", "." and "-inf" end here with
    // their sign kept.
    if (whole.isEmpty() && fraction.isEmpty())
        return { Reading::word, text };

    const auto numberLength = i;
    // Blanks before the unit are optional. A second point ends the number too: "1.2.3" leaves ".3"
    // as its unit.
    const auto unit = text.substring (numberLength).trimStart();
    const auto shift = decimalShift (unit, label.trim());

    if (! shift.has_value())
        return {};

    // Unshifted, the number goes on as typed: the conversion reads what it always read.
    if (*shift == 0)
        return { Reading::number, text.substring (0, numberLength) };

    return { Reading::number, shiftDecimalPoint (negative, whole, fraction, *shift) };
}

bool TypedValueText::readsAsNonFiniteNumber (const juce::String& word)
{
    auto text = word.trimStart();

    if (text.startsWithChar ('-') || text.startsWithChar ('+'))
        text = text.substring (1);

    return text.startsWithIgnoreCase ("inf") || text.startsWithIgnoreCase ("nan");
}

bool TypedValueText::isSwitchWord (const juce::String& word)
{
    const auto lowercase = word.toLowerCase();

    for (const auto* w : { "on", "yes", "true", "off", "no", "false" })
        if (lowercase == TRANS (w))
            return true;

    return false;
}
