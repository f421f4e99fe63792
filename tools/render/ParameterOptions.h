#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/*  The renderer's options that set host parameters. Each option takes the parameter's own
    texts and range, exactly as the plug-in shows them to a host: a key as "D" (or either
    spelling of "C#/Db"), a scale as "Minor", a mode as "High Quality", a percentage as
    "66.9" or "66.9 %", a shift as "-3" semitones, the reference pitch as "442" Hz. */
namespace lumeno::render
{
struct ParameterOption
{
    const char* name;          // on the command line with "--" in front
    const char* parameterId;
};

/** The options in the order that the help lists them. */
const std::vector<ParameterOption>& parameterOptions();

/** The option of that name (without "--"), or null. */
const ParameterOption* findParameterOption (const juce::String& name);

/** The processor's parameter with that id, or null. */
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& parameterId);

/** Sets the parameter, notifying its listeners, from text in the parameter's own terms:
    a choice by its name, ignoring case, either half of a name such as "C#/Db" too; a
    number in the units the parameter shows, optionally followed by its label, within the
    range it shows. Returns an error message naming the parameter, or an empty string when
    the parameter was set. Message thread. */
juce::String setParameterFromText (juce::RangedAudioParameter& parameter, const juce::String& text);

/** One help line per option: the option, the parameter's name, its choices or range and
    its default, all from the processor's own parameters. */
juce::String describeParameterOptions (juce::AudioProcessor& processor);
} // namespace lumeno::render
