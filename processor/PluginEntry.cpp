#include "processor/LumenoAudioProcessor.h"

// Called by JUCE's plug-in wrappers to create one instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LumenoAudioProcessor();
}
