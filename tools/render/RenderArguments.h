#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/*  The renderer's command line, parsed without judging the parameter texts: those are
    checked against the processor's own parameters. Options take their value as the next
    argument or after "=" ("--pitch -3", "--pitch=-3"). */
namespace lumeno::render
{
struct RenderArguments
{
    static constexpr int defaultBlockSize = 512;
    static constexpr int maximumBlockSize = 16384;

    juce::StringArray files;                                     // input, then output
    std::vector<std::pair<juce::String, juce::String>> parameterTexts;   // option name, text, in order given
    int blockSize = defaultBlockSize;
    juce::String demoFolder;                                     // empty: the default
    bool help = false;
    juce::String error;                                          // empty when the line is usable

    /** Parses the arguments after the program name. */
    static RenderArguments parse (const juce::StringArray& arguments);

    /** The text given for a parameter option, or empty when it was not given. */
    juce::String textFor (const juce::String& optionName) const;
};
} // namespace lumeno::render
