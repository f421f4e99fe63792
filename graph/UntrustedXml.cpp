#include "graph/UntrustedXml.h"

namespace kelp
{
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& document, int maximumTags)
{
    return mayParseUntrustedXml (document, maximumTags) ? juce::parseXML (document) : nullptr;
}

bool mayParseUntrustedXml (const juce::String& document, int maximumTags)
{
    // JUCE's decoding of a file keeps bytes that are not UTF-8 as they are: names and values
    // made of them are written back so, and the writer's own reader then refuses the whole.
    if (! isCompleteUtf8WithoutZeros (reinterpret_cast<const juce::uint8*> (document.toRawUTF8()), (int) document.getNumBytesAsUTF8()))
        return false;

    int tags = 0;

    for (auto p = document.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '<' && ++tags > maximumTags)
            return false;

    if (! document.trimEnd().endsWithChar ('>'))
        return false;

    auto body = document.trimStart();

    if (body.startsWith ("<?"))
        body = body.fromFirstOccurrenceOf ("?>", false, false);

    return ! body.contains ("<?");
}

bool isCompleteUtf8WithoutZeros (const juce::uint8* bytes, int numBytes) noexcept
{
    for (int i = 0; i < numBytes;)
    {
        const auto lead = bytes[i++];

        if (lead == 0)
            return false;

        if (lead < 0x80)
            continue;

        const int extra = lead >= 0xc2 && lead <= 0xdf ? 1
                        : lead >= 0xe0 && lead <= 0xef ? 2
                        : lead >= 0xf0 && lead <= 0xf4 ? 3
                                                        : -1;

        if (extra < 0 || numBytes - i < extra)
            return false;

        for (int k = 0; k < extra; ++k)
            if ((bytes[i++] & 0xc0) != 0x80)
                return false;
    }

    return true;
}
} // namespace kelp
