#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/*  A component that edits one host parameter. The editor asks it which one, to tell the
    host what lies under the mouse. Message thread. */
class ComponentWithControlParameter
{
public:
    virtual ~ComponentWithControlParameter() = default;

    /** The parameter edited, or null when none (unbound, or not to be reported now). */
    virtual juce::AudioProcessorParameter* getControlParameter() = 0;
};
