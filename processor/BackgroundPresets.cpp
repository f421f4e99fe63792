/*
 * Parses embedded XML into a map once, then walks a node tree and has each matching node load its
 * own element. Collecting must come first: until then, or in a build without resources, the map is
 * empty and apply changes nothing.
 */
#include "processor/BackgroundPresets.h"

#include "processor/BackgroundPresetLoadContext.h"

#if LUMENO_HAS_RESOURCES
#include "LumenoBinaryData.h"
#endif

void BackgroundPresets::collectEmbedded()
{
#if LUMENO_HAS_RESOURCES
    for (int i = 0; i < LumenoBinaryData::namedResourceListSize; ++i)
    {
        const juce::String fileName (LumenoBinaryData::originalFilenames[i]);

        if (! fileName.endsWith (".xml"))
            continue;

        int size = 0;
        const auto* data = LumenoBinaryData::getNamedResource (LumenoBinaryData::namedResourceList[i], size);

        if (data == nullptr || size <= 0)
            continue;

        // Null for malformed XML as well as for another root, so either kind is skipped.
        auto document = juce::parseXMLIfTagMatches (juce::String::fromUTF8 (data, size), "BackgroundPreset");

        if (document == nullptr)
            continue;

        // The first document of a key wins.
        documents.emplace (fileName.dropLastCharacters (4).toUpperCase(), std::move (document));
    }
#endif
}

void BackgroundPresets::apply (const juce::String& name, kelp::Processor& root,
                               std::function<bool (juce::AudioProcessorParameter*)> filter) const
{
    // "Lumeno-HQ" is looked up as "LUMENO-HQ", the form in which collectEmbedded stores its keys.
    const auto found = documents.find (name.toUpperCase());

    if (found == documents.end() || found->second == nullptr)
        return;

    const auto& document = *found->second;
    const auto tag = document.getStringAttribute ("tag");
    BackgroundPresetLoadContext context (std::move (filter));

    // A std::function because the lambda calls itself by name; its reference captures are good
    // only during this call.
    std::function<void (kelp::Processor&)> visit = [&] (kelp::Processor& node)
    {
        if (node.getPresetTag() == tag)
            if (auto* element = document.getChildByAttribute ("name", node.getName()))
                node.loadFromXml (*element, context);

        // Outside the tag test, so nodes below one that does not match are still reached.
        for (auto* child : node.getChildProcessors())
            visit (*child);
    };

    visit (root);
}
