#include "graph/ParameterText.h"

#include <cmath>
#include <limits>

namespace kelp
{
namespace
{
constexpr float minimumGain = 0.00001f;
constexpr float minimumDecibels = -100.0f;
} // namespace

const juce::String& infinitySymbol()
{
    static const juce::String symbol (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));
    return symbol;
}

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

    return text.getFloatValue();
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

    if (trimmed.startsWithIgnoreCase ("-inf") || trimmed.startsWith ("-" + infinitySymbol()))
        return 0.0f;

    const auto decibels = numberFromText (trimmed);

    if (decibels > minimumDecibels)
        return std::pow (10.0f, decibels * 0.05f);

    return 0.0f;
}

float logRangeFrom0To1 (float rangeStart, float rangeEnd, float normalisedValue)
{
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
    return juce::AudioParameterFloatAttributes()
        .withLabel ("dB")
        .withStringFromValueFunction (&gainToDecibelText)
        .withValueFromStringFunction (&decibelTextToGain);
}

std::unique_ptr<juce::AudioParameterFloat> createLogFloatParameter (const juce::ParameterID& id,
                                                                     const juce::String& name,
                                                                     const juce::AudioParameterFloatAttributes& attributes,
                                                                     float defaultValue)
{
    juce::NormalisableRange<float> range (minimumGain, 1.0f, &logRangeFrom0To1, &logRangeTo0To1);
    return std::make_unique<juce::AudioParameterFloat> (id, name, range, defaultValue, attributes);
}
int atoiSaturating (const juce::String& text) noexcept
{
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
        value = juce::jmin (limit, value * 10 + (juce::int64) (c - '0'));
        ++p;
    }

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), negative ? -value : value);
}
} // namespace kelp
