#pragma once

#include "processor/OrvoAudioProcessor.h"

/*  The product's processor: one plug-in instance. */
class LumenoAudioProcessor : public OrvoAudioProcessor
{
public:
    LumenoAudioProcessor() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumenoAudioProcessor)
};
