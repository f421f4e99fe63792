#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

/*  Settings files byte by byte, as juce::PropertiesFile writes them, and damaged. Shared by
    the settings tests and the settings fuzzer's seeds. */
namespace lumeno::test
{
/** The content of the binary forms: a 32-bit little-endian count of pairs and the pairs,
    each string ended by a zero byte. */
inline juce::MemoryBlock settingsEntries (std::initializer_list<std::pair<juce::String, juce::String>> pairs)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) pairs.size());

    for (const auto& [key, value] : pairs)
    {
        out.writeString (key);
        out.writeString (value);
    }

    return out.getMemoryBlock();
}

/** The content with another count in its first four bytes. */
inline juce::MemoryBlock withCount (juce::MemoryBlock content, juce::uint32 count)
{
    for (size_t i = 0; i < 4; ++i)
        content[i] = (char) ((count >> (8 * i)) & 0xff);

    return content;
}

/** "CPRP" and the content deflated at level 9: the form the plug-in writes. */
inline juce::MemoryBlock compressedSettings (const juce::MemoryBlock& content)
{
    juce::MemoryOutputStream out;
    out.write ("CPRP", 4);

    {
        juce::GZIPCompressorOutputStream zipped (out, 9);
        zipped.write (content.getData(), content.getSize());
    }

    return out.getMemoryBlock();
}

/** "PROP" and the content as it is. */
inline juce::MemoryBlock uncompressedSettings (const juce::MemoryBlock& content)
{
    juce::MemoryOutputStream out;
    out.write ("PROP", 4);
    out << content;
    return out.getMemoryBlock();
}

/** A settings file in JUCE's XML form whose value JUCE 7.0.5 cannot write on one line, as
    juce::PropertiesFile does when it reads the file: it hands a null line break to strlen. */
inline constexpr const char* xmlValueThatJuceCannotWriteOnOneLine =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<PROPERTIES>\n"
    "  <VALUE name=\"x\"><a>t<b><c/></b></a></VALUE>\n"
    "</PROPERTIES>\n";

/** The block cut to its first `size` bytes. */
inline juce::MemoryBlock cutTo (const juce::MemoryBlock& block, size_t size)
{
    return { block.getData(), juce::jmin (size, block.getSize()) };
}
} // namespace lumeno::test
