#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace kelp
{
/** Documents with more tags are refused: JUCE's parser and value trees recurse once per
    nesting level, and no saved state or preset comes near this. */
constexpr int maximumUntrustedXmlTags = 4096;

/** Parses XML from other hands (saved states, preset and index files): null when it does not
    parse, or when JUCE's parser cannot be trusted with it. That parser recurses once per
    nesting level (a deep enough document overflows the stack), loops forever on a processing
    instruction followed by text inside an element, and takes a document cut inside its last
    tag ("<Orvo ") as complete. So more than `maximumTags` tags, a processing instruction
    after the leading declaration, or text that does not end with a tag's end, give null;
    and so does text that is not UTF-8 (as JUCE keeps a file's stray bytes when it decodes
    it): what is read from it could not be written and read back. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& document,
                                                    int maximumTags = maximumUntrustedXmlTags);

/** Whether parseUntrustedXml hands the document on to JUCE's parser: its checks alone, which
    touch nothing shared. JUCE's parser pools every attribute name under one process-wide
    lock, so a reader of many documents may check them on several threads and parse them on one. */
bool mayParseUntrustedXml (const juce::String& document, int maximumTags = maximumUntrustedXmlTags);

/** The element as JUCE writes it on one line (TextFormat().singleLine().withoutHeader(), as
    juce::PropertiesFile reads a value that is XML), or nothing where that writer would crash.
    JUCE 7.0.5 writes an element that follows text, and all inside it, as if indented, with
    the format's line break: on a single line that is null, which it hands to strlen. */
std::optional<juce::String> toSingleLineXml (const juce::XmlElement& element);

/** Strict UTF-8 without zero bytes: every sequence complete within the bytes given, so
    that JUCE's decoder, which trusts its input, never reads beyond them, and in its shortest
    form, a scalar value (no surrogate, nothing beyond U+10FFFF). */
bool isCompleteUtf8WithoutZeros (const juce::uint8* bytes, int numBytes) noexcept;
} // namespace kelp
