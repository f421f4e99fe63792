/*
 * Formats numbers as label text and then tidies the string itself. Both functions decide about the
 * sign from the finished text, so it agrees with the digits shown.
 */
#include "editor/ValueTexts.h"

namespace
{
/** "-0", "-0.0", "-0.00": a negative value too small to show a digit. */
bool isNegativeZeroText (const juce::String& text)
{
    return text.startsWithChar ('-') && text.substring (1).removeCharacters ("0.").isEmpty();
}
}

juce::String ValueTexts::semitoneValueToText (float value, int)
{
    // For -0.01, "-0.0" loses its ".0" and the remaining "-0" is returned as "0".
    auto text = juce::String (value, 1);

    if (text.endsWith (".0"))
        text = text.dropLastCharacters (2);

    if (isNegativeZeroText (text))
        return text.substring (1);

    if (text.startsWithChar ('-') || text == "0")
        return text;

    return "+" + text;
}

juce::String ValueTexts::msValueToText (float value, int)
{
    auto text = juce::String (std::abs (value), 3);

    if (text.containsChar ('.'))
    {
        // Digits are cut, not rounded: 45.678 becomes "45.6", and 123.456 becomes "123." before
        // the point is dropped.
        if (text.length() > 4)
            text = text.substring (0, 4);

        if (text.endsWithChar ('.'))
            text = text.dropLastCharacters (1);
    }

    if (value < 0.0f && text.removeCharacters ("0.").isNotEmpty())
        return "-" + text;

    return text;
}
