#include "graph/UntrustedXml.h"

namespace kelp
{
namespace
{
/** Whether JUCE writes a line break into the element when it follows text: written so with
    a line break that escaped text never holds, less the one that ends the document. */
bool breaksLineAfterText (const juce::XmlElement& element)
{
    juce::XmlElement::TextFormat format;
    format.newLineChars = "\x01";
    format.addDefaultHeader = false;
    return element.toString (format).dropLastCharacters (1).containsChar (0x01);
}

bool breaksLineOnSingleLine (const juce::XmlElement& element)
{
    bool afterText = false;

    for (auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
        {
            afterText = true;
            continue;
        }

        if (afterText ? breaksLineAfterText (*child) : breaksLineOnSingleLine (*child))
            return true;

        afterText = false;
    }

    return false;
}
} // namespace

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

std::optional<juce::String> toSingleLineXml (const juce::XmlElement& element)
{
    if (breaksLineOnSingleLine (element))
        return std::nullopt;

    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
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

        // The second byte's range where the lead allows less: no longer form of a shorter
        // sequence (JUCE keeps its bytes but counts the shorter form's, and so writes the
        // text cut short), no surrogate, nothing beyond U+10FFFF.
        const auto second = bytes[i];

        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f)
            || (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f))
            return false;

        for (int k = 0; k < extra; ++k)
            if ((bytes[i++] & 0xc0) != 0x80)
                return false;
    }

    return true;
}
} // namespace kelp
