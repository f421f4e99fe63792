/*
 * Turns the argument list into files, option texts and flags in one pass that stops at the first
 * error. An argument is tested as a file, then as a flag, then as an option with a value, and the
 * value may consume the following argument. Callers must look at the error field before they use
 * the rest.
 */
#include "RenderArguments.h"

#include "ParameterOptions.h"

namespace lumeno::render
{
RenderArguments RenderArguments::parse (const juce::StringArray& arguments)
{
    RenderArguments result;
    bool onlyFilesFollow = false;

    for (int i = 0; i < arguments.size() && result.error.isEmpty(); ++i)
    {
        const auto& argument = arguments[i];

        if (onlyFilesFollow || ! argument.startsWith ("-") || argument == "-")
        {
            result.files.add (argument);
            continue;
        }

        if (argument == "--")
        {
            onlyFilesFollow = true;
            continue;
        }

        if (argument == "-h" || argument == "--help")
        {
            result.help = true;
            continue;
        }

        // "--pitch=-3" gives the name "pitch". Without "=" the whole rest of the argument is the
        // name.
        auto name = argument.fromFirstOccurrenceOf ("--", false, false).upToFirstOccurrenceOf ("=", false, false);
        const auto hasInlineValue = argument.contains ("=");
        const auto takesValue = name == "block-size" || name == "demo-dir" || findParameterOption (name) != nullptr;

        // Also refuses single-dash arguments such as "-3" when they do not follow an option as its
        // value.
        if (! argument.startsWith ("--") || ! takesValue)
        {
            result.error = "unknown option '" + argument + "'";
            break;
        }

        juce::String value;

        if (hasInlineValue)
            value = argument.fromFirstOccurrenceOf ("=", false, false);
        else if (i + 1 < arguments.size())
            value = arguments[++i];   // may start with "-": "--pitch -3"
        else
        {
            result.error = "option '--" + name + "' needs a value";
            break;
        }

        if (name == "block-size")
        {
            // Six digits at most keep the conversion within int. Signs, fractions and longer texts
            // become 0, which the range check below turns into an error.
            const auto digits = value.trim();
            const auto size = digits.isNotEmpty() && digits.length() <= 6 && digits.containsOnly ("0123456789")
                                  ? digits.getIntValue()
                                  : 0;

            if (size < 1 || size > maximumBlockSize)
                result.error = "block size '" + value + "' is not a whole number from 1 to " + juce::String (maximumBlockSize);
            else
                result.blockSize = size;
        }
        else if (name == "demo-dir")
        {
            if (value.isEmpty())
                result.error = "option '--demo-dir' needs a folder";
            else
                result.demoFolder = value;
        }
        else
        {
            // Repeated options are all kept, in order.
            result.parameterTexts.emplace_back (name, value);
        }
    }

    if (result.error.isEmpty() && result.files.size() > 2)
        result.error = "too many files: give an input WAV file and, optionally, an output file";

    return result;
}

juce::String RenderArguments::textFor (const juce::String& optionName) const
{
    juce::String text;

    // Runs through to the end, so the last of several texts for one option wins.
    for (const auto& [name, value] : parameterTexts)
        if (name == optionName)
            text = value;

    return text;
}
} // namespace lumeno::render
