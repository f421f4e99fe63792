/*
 * Splits a PNG file into chunks and joins chunks back into a file, computing lengths and CRCs
 * afresh. A damaged file is made by parsing, altering a chunk's data and writing the list out
 * again, so the container stays consistent around the damage.
 */
#include "support/PngChunks.h"

#include <zlib.h>

namespace lumeno::test
{
std::vector<PngChunk> chunksOf (const juce::MemoryBlock& file)
{
    std::vector<PngChunk> chunks;
    const auto* bytes = static_cast<const juce::uint8*> (file.getData());

    // Skips the 8-byte signature without checking it. The 12 bytes are a chunk's length, type and
    // CRC fields; the stored CRC is not compared.
    for (size_t offset = 8; offset + 12 <= file.getSize();)
    {
        const auto length = juce::ByteOrder::bigEndianInt (bytes + offset);

        // The loop condition keeps this subtraction from wrapping. A chunk that claims more data
        // than remains ends the list, keeping those before it.
        if (length > file.getSize() - offset - 12)
            break;

        chunks.push_back ({ std::string ((const char*) bytes + offset + 4, 4),
                            std::vector<juce::uint8> (bytes + offset + 8, bytes + offset + 8 + length) });
        offset += 12 + length;
    }

    return chunks;
}

juce::MemoryBlock fileOf (const std::vector<PngChunk>& chunks)
{
    juce::MemoryOutputStream out;
    static constexpr juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    out.write (signature, sizeof (signature));

    for (const auto& chunk : chunks)
    {
        out.writeIntBigEndian ((int) chunk.data.size());
        out.write (chunk.type.data(), 4);
        out.write (chunk.data.data(), chunk.data.size());
        // A PNG CRC covers the type and the data, but not the length.
        auto crc = crc32 (0, reinterpret_cast<const Bytef*> (chunk.type.data()), 4);

        // An empty vector may give a null pointer, for which zlib's crc32 returns its initial
        // value and would discard the type's CRC.
        if (! chunk.data.empty())
            crc = crc32 (crc, chunk.data.data(), (uInt) chunk.data.size());

        out.writeIntBigEndian ((int) crc);
    }

    return out.getMemoryBlock();
}

size_t indexOfChunk (const std::vector<PngChunk>& chunks, const std::string& type, int nth)
{
    // nth counts down only on a matching type, because the comparison comes first.
    for (size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].type == type && nth-- == 0)
            return i;

    return chunks.size();
}

juce::MemoryBlock withBandCutShort (const juce::MemoryBlock& file, int nth)
{
    auto chunks = chunksOf (file);
    auto& band = chunks[indexOfChunk (chunks, "IDAT", nth)].data;
    band.resize (band.size() / 2);
    return fileOf (chunks);
}
} // namespace lumeno::test
