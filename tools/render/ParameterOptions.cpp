/*
 * Maps command line option names to host parameters and sets those parameters from text. A name is
 * looked up in a fixed table, its id is searched for in the processor, and the text then goes to
 * the choice or the number path according to the parameter's type. Ranges, choices and defaults
 * are read from the parameter itself, so the help and the error messages agree with what is
 * accepted.
 */
#include "ParameterOptions.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace lumeno::render
{
namespace
{
/** A number as the parameter shows it ("+24.00", "66.9", "-3"): optional sign, digits, an
    optional fraction, nothing else. */
std::optional<double> parseNumber (juce::String text)
{
    text = text.trim();

    // from_chars takes no "+"; it ignores the locale, unlike strtod.
    if (text.startsWithChar ('+'))
        text = text.substring (1);

    // Kept in a named variable because from_chars and the end check below point into its bytes.
    const auto utf8 = text.toStdString();
    double value = 0.0;
    const auto [end, error] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);

    // Refuses text without a number, text with something after it ("12abc"), and "inf" or "nan",
    // which from_chars accepts.
    if (error != std::errc() || end != utf8.data() + utf8.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

juce::String setChoice (juce::AudioParameterChoice& parameter, const juce::String& text)
{
    const auto wanted = text.trim();

    for (int i = 0; i < parameter.choices.size(); ++i)
    {
        const auto& choice = parameter.choices[i];
        auto matches = choice.equalsIgnoreCase (wanted);

        // Splits "C#/Db" into "C#" and "Db", so "db" selects that entry. Names without a slash
        // give one token, equal to the whole name.
        for (const auto& spelling : juce::StringArray::fromTokens (choice, "/", {}))
            matches = matches || spelling.equalsIgnoreCase (wanted);

        if (matches)
        {
            // The host side takes values from 0 to 1, so the index is converted first: with 12
            // choices, index 3 becomes 3/11, about 0.27.
            parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) i));
            return {};
        }
    }

    return parameter.getName (100) + " " + quoted (text) + " is not one of: " + parameter.choices.joinIntoString (", ");
}

// getText() takes a position from 0 to 1, so these two calls give the texts of the lowest and
// highest values.
juce::String rangeText (const juce::RangedAudioParameter& parameter)
{
    const auto label = parameter.getLabel();
    return parameter.getText (0.0f, 0) + " to " + parameter.getText (1.0f, 0) + (label.isEmpty() ? "" : " " + label);
}

juce::String setNumber (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    // The label may follow the number, with or without a space: "50%", "-3 semitones".
    auto number = text.trim();
    const auto label = parameter.getLabel();

    // The label is removed before parsing, which would otherwise refuse it as trailing text: "50
    // %" becomes "50".
    if (label.isNotEmpty() && number.endsWithIgnoreCase (label))
        number = number.dropLastCharacters (label.length()).trim();

    const auto value = parseNumber (number);

    if (! value)
        return parameter.getName (100) + " " + quoted (text) + " is not a number in " + rangeText (parameter);

    // The range in the units the parameter shows: its own texts of both ends.
    const auto low = parseNumber (parameter.getText (0.0f, 0));
    const auto high = parseNumber (parameter.getText (1.0f, 0));

    // A parameter that shows words at either end has no numeric range to check against, so it is
    // refused.
    if (! low || ! high)
        return parameter.getName (100) + " cannot be set from text";

    // Allows for rounding at the ends, in proportion to the span: a range from -24 to 24 gives
    // 4.8e-8, so 24 passes and 24.01 does not.
    const auto tolerance = 1.0e-9 * juce::jmax (1.0, std::abs (*high - *low));

    if (*value < *low - tolerance || *value > *high + tolerance)
        return parameter.getName (100) + " " + quoted (text) + " is out of range: " + rangeText (parameter);

    // The parsed value serves the range check only. The parameter converts the text itself, so its
    // own mapping from shown units to 0..1 applies.
    parameter.setValueNotifyingHost (parameter.getValueForText (number));
    return {};
}

juce::String describe (const ParameterOption& option, juce::RangedAudioParameter* parameter)
{
    // A null parameter gives a null cast, so this is valid before the check below; such an option
    // is listed with "N".
    const auto isChoice = dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr;
    auto line = (juce::String ("  --") + option.name + (isChoice ? " TEXT" : " N")).paddedRight (' ', 19);

    if (parameter == nullptr)
        return line + "(not available)";

    line << parameter->getName (100) << ": ";

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        line << choice->choices.joinIntoString (", ");
    else
        line << rangeText (*parameter);

    return line + " (default " + parameter->getText (parameter->getDefaultValue(), 0) + ")";
}
} // namespace

const std::vector<ParameterOption>& parameterOptions()
{
    // Built on the first call and kept until the program ends, so pointers from
    // findParameterOption() stay valid. The order here is also the order of the settings line that
    // the tool prints.
    static const std::vector<ParameterOption> options {
        { "key", "paramScaleRoot" },
        { "scale", "paramScaleType" },
        { "mode", "paramPitchShiftMode" },
        { "transition", "paramSpeed" },
        { "strength", "paramStrength" },
        { "sustain", "paramHumanize" },
        { "pitch", "paramPitchShift" },
        { "formant", "paramFormantShift" },
        { "mix", "paramMix" },
        { "reference", "paramPitchReference" },
    };

    return options;
}

const ParameterOption* findParameterOption (const juce::String& name)
{
    // The comparison is exact, including case: "Key" finds nothing.
    for (const auto& option : parameterOptions())
        if (name == option.name)
            return &option;

    return nullptr;
}

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& parameterId)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == parameterId)
                return ranged;

    return nullptr;
}

juce::String setParameterFromText (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        return setChoice (*choice, text);

    if (dynamic_cast<juce::AudioParameterFloat*> (&parameter) != nullptr)
        return setNumber (parameter, text);

    // Parameters of other types, such as on/off switches, are refused.
    return parameter.getName (100) + " cannot be set from text";
}

juce::String describeParameterOptions (juce::AudioProcessor& processor)
{
    juce::StringArray lines;

    for (const auto& option : parameterOptions())
        lines.add (describe (option, findParameter (processor, option.parameterId)));

    return lines.joinIntoString ("\n");
}
} // namespace lumeno::render
