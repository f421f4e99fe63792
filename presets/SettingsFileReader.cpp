#include "presets/SettingsFileReader.h"

#include "graph/ParameterText.h"
#include "graph/UntrustedXml.h"
#include "presets/RegularFile.h"

#include <cstring>

namespace
{
using Result = SettingsFileReader::Result;

constexpr auto maximumBytes = (size_t) SettingsFileReader::maximumBytes;

Result unreadable (const char* reason)
{
    Result result;
    result.outcome = SettingsFileReader::Outcome::unreadable;
    result.reason = reason;
    return result;
}

constexpr const char* tooLarge = "it is larger than 1 MB";
constexpr const char* notRegular = "it is not a regular file";

/** The zero-terminated UTF-8 strings of the binary form, one after another. */
class StringCursor
{
public:
    StringCursor (const juce::uint8* data, size_t size, size_t start) : bytes (data), numBytes (size), position (start) {}

    /** The next string, or the reason it cannot be read. */
    const char* read (juce::String& text)
    {
        const auto* start = bytes + position;
        const auto* end = static_cast<const juce::uint8*> (std::memchr (start, 0, numBytes - position));

        if (end == nullptr)
            return "it is cut short";

        if (! kelp::isCompleteUtf8WithoutZeros (start, (int) (end - start)))
            return "it holds text that is not UTF-8";

        text = juce::String::fromUTF8 (reinterpret_cast<const char*> (start), (int) (end - start));
        position = (size_t) (end - bytes) + 1;
        return nullptr;
    }

private:
    const juce::uint8* bytes;
    size_t numBytes, position;
};

Result parseEntries (const juce::uint8* bytes, size_t numBytes)
{
    if (numBytes < 4)
        return unreadable ("it is cut short");

    const auto count = (juce::int32) juce::ByteOrder::littleEndianInt (bytes);

    // Every pair takes two bytes at least: a count the bytes cannot hold is refused before
    // anything counts with it (JUCE's reader counts a negative one down past INT_MIN).
    if (count < 0 || (size_t) count > (numBytes - 4) / 2)
        return unreadable ("its number of entries is impossible");

    Result result;
    result.outcome = SettingsFileReader::Outcome::read;
    StringCursor cursor (bytes, numBytes, 4);

    for (juce::int32 i = 0; i < count; ++i)
    {
        juce::String key, value;

        if (const auto* failure = cursor.read (key))
            return unreadable (failure);

        if (const auto* failure = cursor.read (value))
            return unreadable (failure);

        if (key.isEmpty())
            return unreadable ("it has an entry without a name");

        result.values.set (key, value);
    }

    return result;
}

Result parseCompressed (const juce::uint8* bytes, size_t numBytes)
{
    juce::MemoryInputStream compressed (bytes, numBytes, false);
    juce::GZIPDecompressorInputStream inflater (compressed);
    // Room for what settings usually inflate to, then at once for the whole limit: growing
    // step by step would copy a bomb's megabyte over and over. One byte beyond the limit is
    // enough to know, however far the rest would go.
    juce::MemoryBlock inflated (juce::jmin (maximumBytes + 1, juce::jmax ((size_t) 4096, 16 * numBytes)));
    size_t used = 0;

    for (;;)
    {
        if (used == inflated.getSize())
            inflated.setSize (maximumBytes + 1);

        const auto numRead = inflater.read (static_cast<char*> (inflated.getData()) + used, (int) (inflated.getSize() - used));

        // A damaged stream simply ends early, and is judged by what it held.
        if (numRead <= 0)
            break;

        used += (size_t) numRead;

        if (used > maximumBytes)
            return unreadable ("it inflates to more than 1 MB");
    }

    return parseEntries (static_cast<const juce::uint8*> (inflated.getData()), used);
}

Result parseXml (const juce::uint8* bytes, size_t numBytes)
{
    if (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        numBytes -= 3;
    }

    if (! kelp::isCompleteUtf8WithoutZeros (bytes, (int) numBytes))
        return unreadable ("it is not a settings file");

    const auto document = kelp::parseUntrustedXml (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) numBytes));

    if (document == nullptr || ! document->hasTagName ("PROPERTIES"))
        return unreadable ("it is not a settings file");

    Result result;
    result.outcome = SettingsFileReader::Outcome::read;

    for (auto* element : document->getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = element->getStringAttribute ("name");

        if (name.isEmpty())
            continue;

        // As JUCE writes a value that is itself XML. juce::PropertiesFile writes it so when it
        // reads the file, in this process and in any other: one it would crash on must go.
        if (const auto* child = element->getFirstChildElement())
        {
            const auto text = kelp::toSingleLineXml (*child);

            if (! text.has_value())
                return unreadable ("it holds a value that JUCE cannot write on one line");

            result.values.set (name, *text);
        }
        else
            result.values.set (name, element->getStringAttribute ("val"));
    }

    return result;
}

Result parseAnyForm (const juce::uint8* bytes, size_t numBytes)
{
    if (numBytes >= 4 && std::memcmp (bytes, "CPRP", 4) == 0)
        return parseCompressed (bytes + 4, numBytes - 4);

    if (numBytes >= 4 && std::memcmp (bytes, "PROP", 4) == 0)
        return parseEntries (bytes + 4, numBytes - 4);

    return parseXml (bytes, numBytes);
}
} // namespace

SettingsFileReader::Result SettingsFileReader::parse (const void* data, size_t numBytes)
{
    if (numBytes > maximumBytes)
        return unreadable (tooLarge);

    auto result = parseAnyForm (static_cast<const juce::uint8*> (data), numBytes);

    // juce::PropertiesFile hands values to JUCE's own number readers (the Standalone's audio
    // set-up, for one), whose exponent overflows an int.
    for (const auto& value : result.values.getAllValues())
        if (kelp::containsExponentBeyondAnInt (value))
            return unreadable ("it holds a number whose exponent JUCE cannot read");

    return result;
}

SettingsFileReader::Result SettingsFileReader::readFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    switch (RegularFile::read (file, maximumBytes, bytes))
    {
        case RegularFile::Outcome::read:       break;
        case RegularFile::Outcome::missing:    return {};
        case RegularFile::Outcome::notRegular: return unreadable (notRegular);
        case RegularFile::Outcome::tooLarge:   return unreadable (tooLarge);
        case RegularFile::Outcome::cannotOpen: return unreadable ("it cannot be opened");
        case RegularFile::Outcome::cannotRead: return unreadable ("it cannot be read");
    }

    return parse (bytes.getData(), bytes.getSize());
}
