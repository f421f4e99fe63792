#include "processor/LumenoAudioProcessor.h"

// Called by JUCE's plug-in wrappers to create one instance. init() runs here, once the
// object is complete, because it calls the product's overrides.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new LumenoAudioProcessor();
    processor->init();
    return processor;
}
