/*
 * An empty filter accepts every parameter; otherwise the filter alone decides.
 */
#include "processor/BackgroundPresetLoadContext.h"

bool BackgroundPresetLoadContext::shouldLoadParameter (juce::AudioProcessorParameter* parameter)
{
    return filter == nullptr || filter (parameter);
}
