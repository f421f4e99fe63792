#pragma once

#include "graph/KelpProcessor.h"

#include <functional>

/*  The filter through which one application of a graph preset decides, parameter by
    parameter, what it may set: everything when the filter is empty. Made on the stack for
    one application; message thread. */
class BackgroundPresetLoadContext : public kelp::Processor::PresetLoadContext
{
public:
    explicit BackgroundPresetLoadContext (std::function<bool (juce::AudioProcessorParameter*)> filterToUse)
        : filter (std::move (filterToUse))
    {
    }

    bool shouldLoadParameter (juce::AudioProcessorParameter* parameter) override;
    juce::String getDescription() const override { return {}; }

    std::function<bool (juce::AudioProcessorParameter*)> filter;
};
