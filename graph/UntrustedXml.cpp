#include "graph/UntrustedXml.h"

namespace kelp
{
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& document, int maximumTags)
{
    int tags = 0;

    for (auto p = document.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '<' && ++tags > maximumTags)
            return nullptr;

    if (! document.trimEnd().endsWithChar ('>'))
        return nullptr;

    auto body = document.trimStart();

    if (body.startsWith ("<?"))
        body = body.fromFirstOccurrenceOf ("?>", false, false);

    if (body.contains ("<?"))
        return nullptr;

    return juce::parseXML (document);
}
} // namespace kelp
