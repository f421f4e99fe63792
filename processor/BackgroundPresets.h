#pragma once

#include "graph/KelpProcessor.h"

#include <functional>
#include <memory>
#include <unordered_map>

/*  The graph presets: XML documents embedded as resources whose root is
    "BackgroundPreset", each setting node parameters by node name and parameter id. They
    are keyed by their file name without ".xml", in upper case; the first document of a key
    wins. Collected once, read only afterwards.
*/
class BackgroundPresets
{
public:
    /** Parses the embedded documents. Called once, before anything is applied. */
    void collectEmbedded();

    /** Applies the document of that name (any case) to the node and every node below it
        whose preset tag equals the document's "tag", depth first: each node gets the
        element named after it. With a filter, only the parameters it accepts are set.
        Does nothing for an unknown name. Message thread; the caller holds the state lock
        that the nodes' reactions take. */
    void apply (const juce::String& name, kelp::Processor& root,
                std::function<bool (juce::AudioProcessorParameter*)> filter) const;

private:
    std::unordered_map<juce::String, std::unique_ptr<juce::XmlElement>> documents;
};
