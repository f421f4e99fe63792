/*
 * Writes small PNGs of many colour types and bit depths with libpng, and checks that PngDecoder
 * gives the same format, size and colours as JUCE's loader. writePng builds each file in memory
 * from a PngKind. An interlaced file has to come back as a null image, and so do damaged,
 * truncated and foreign bytes.
 */
#include "ui/PngDecoder.h"

#include <gtest/gtest.h>

#include <png.h>

#include <vector>

namespace
{
struct PngKind
{
    const char* name;
    int colourType, bitDepth;
    bool transparentEntry;   // a tRNS chunk: palette alphas, or one transparent grey / colour
    bool interlaced;
};

// libpng calls this for each piece of output. The pointer it casts is the one given to
// png_set_write_fn, so that must be a MemoryOutputStream.
void appendToBlock (png_structp png, png_bytep data, png_size_t length)
{
    static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (png))->write (data, length);
}

/** A 13 x 7 picture of the kind whose samples run through every value a sample can take
    (alpha included), so that each conversion step of a decoder is exercised. */
juce::MemoryBlock writePng (const PngKind& kind)
{
    constexpr int width = 13, height = 7;
    // A palette picture falls to the final 1: its single sample is an index.
    const int channels = kind.colourType == PNG_COLOR_TYPE_GRAY ? 1
                       : kind.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                       : kind.colourType == PNG_COLOR_TYPE_RGB ? 3
                       : kind.colourType == PNG_COLOR_TYPE_RGBA ? 4 : 1;
    const int maxSample = (1 << kind.bitDepth) - 1;
    const int bytesPerSample = kind.bitDepth == 16 ? 2 : 1;
    // Rounded up to whole bytes: 13 one-bit samples take (13 + 7) / 8 = 2 bytes, and 13 four-bit
    // ones take 7.
    const size_t rowBytes = (size_t) ((width * channels * kind.bitDepth + 7) / 8);

    std::vector<std::vector<png_byte>> rows ((size_t) height, std::vector<png_byte> (rowBytes, 0));
    // Runs on across rows, so rows differ. As 37 is odd and the ranges are powers of two, no value
    // returns before all have come up: 8-bit RGBA has 364 samples and meets all 256.
    int counter = 0;

    for (auto& row : rows)
        for (int sample = 0; sample < width * channels; ++sample)
        {
            // Palette indices stay below 16 at either depth, because the palette written below has
            // only 16 entries.
            const auto value = (counter++ * 37) % (kind.colourType == PNG_COLOR_TYPE_PALETTE ? 16 : maxSample + 1);

            // 16-bit samples are stored high byte first. Those under 8 bits are packed from the
            // high end of each byte: with 4 bits, sample 0 is shifted by 4 and sample 1 by 0, both
            // ORed into a byte that starts at zero.
            if (bytesPerSample == 2)
            {
                row[(size_t) sample * 2] = (png_byte) (value >> 8);
                row[(size_t) sample * 2 + 1] = (png_byte) value;
            }
            else if (kind.bitDepth == 8)
                row[(size_t) sample] = (png_byte) value;
            else
                row[(size_t) (sample * kind.bitDepth / 8)] |= (png_byte) (value << (8 - kind.bitDepth - (sample * kind.bitDepth) % 8));
        }

    juce::MemoryOutputStream out;
    auto png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto info = png_create_info_struct (png);
    png_set_write_fn (png, &out, appendToBlock, nullptr);
    // The header goes first, because libpng consults its colour type when the palette and
    // transparency are set.
    png_set_IHDR (png, info, width, height, kind.bitDepth, kind.colourType,
                  kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                  PNG_FILTER_TYPE_DEFAULT);

    std::vector<png_color> palette;
    std::vector<png_byte> alphas;

    for (int i = 0; i < 16; ++i)
    {
        palette.push_back ({ (png_byte) (i * 16), (png_byte) (255 - i * 13), (png_byte) (i * 7) });
        // 17 spreads the 16 alphas over the whole range, from 0 to 15 * 17 = 255.
        alphas.push_back ((png_byte) (i * 17));
    }

    if (kind.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE (png, info, palette.data(), (int) palette.size());

    png_color_16 transparent {};
    // One sample value for every channel, 255 / 3 = 85 at 8 bits. It serves the grey and RGB
    // kinds; a palette uses the list of alphas instead.
    transparent.gray = transparent.red = transparent.green = transparent.blue = (png_uint_16) (maxSample / 3);

    if (kind.transparentEntry)
        png_set_tRNS (png, info, alphas.data(), kind.colourType == PNG_COLOR_TYPE_PALETTE ? (int) alphas.size() : 0,
                      &transparent);

    std::vector<png_bytep> rowPointers;

    // These point into rows, which must stay alive and unresized until png_write_png has run.
    for (auto& row : rows)
        rowPointers.push_back (row.data());

    png_set_rows (png, info, rowPointers.data());
    // Takes full rows even for an interlaced file; libpng splits them into the Adam7 passes
    // itself.
    png_write_png (png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct (&png, &info);
    return out.getMemoryBlock();
}

TEST (PngDecoder, GivesJucesPixelsForEveryKindOfPngItTakesAndLeavesTheRestToJuce)
{
    const PngKind kinds[] = {
        { "palette",                PNG_COLOR_TYPE_PALETTE,    8,  false, false },
        { "palette with alphas",    PNG_COLOR_TYPE_PALETTE,    8,  true,  false },
        { "4-bit palette",          PNG_COLOR_TYPE_PALETTE,    4,  true,  false },
        { "RGBA",                   PNG_COLOR_TYPE_RGBA,       8,  false, false },
        { "16-bit RGBA",            PNG_COLOR_TYPE_RGBA,       16, false, false },
        { "RGB",                    PNG_COLOR_TYPE_RGB,        8,  false, false },
        { "RGB with a transparent", PNG_COLOR_TYPE_RGB,        8,  true,  false },
        { "grey",                   PNG_COLOR_TYPE_GRAY,       8,  false, false },
        { "1-bit grey",             PNG_COLOR_TYPE_GRAY,       1,  false, false },
        { "grey with a transparent", PNG_COLOR_TYPE_GRAY,      8,  true,  false },
        { "grey and alpha",         PNG_COLOR_TYPE_GRAY_ALPHA, 8,  false, false },
        { "interlaced RGBA",        PNG_COLOR_TYPE_RGBA,       8,  false, true },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        const auto file = writePng (kind);
        const auto expected = juce::ImageFileFormat::loadFrom (file.getData(), file.getSize());
        const auto decoded = PngDecoder::decode (file.getData(), file.getSize());
        // JUCE must read the file first: this tells a badly written test file from a fault of the
        // decoder.
        ASSERT_TRUE (expected.isValid());

        if (kind.interlaced)
        {
            EXPECT_TRUE (decoded.isNull()) << "left to JUCE";
            continue;
        }

        ASSERT_TRUE (decoded.isValid());
        EXPECT_EQ (decoded.getFormat(), expected.getFormat());
        ASSERT_EQ (decoded.getBounds(), expected.getBounds());
        // -1 is used where the property is absent, and converts to true.
        EXPECT_EQ ((bool) decoded.getProperties()->getWithDefault ("originalImageHadAlpha", -1),
                   (bool) expected.getProperties()->getWithDefault ("originalImageHadAlpha", -1));

        // Differences are counted so that a wrong conversion gives one failure for the kind, not
        // one for each of the 91 pixels.
        int differing = 0;

        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                differing += decoded.getPixelAt (x, y).getARGB() != expected.getPixelAt (x, y).getARGB() ? 1 : 0;

        EXPECT_EQ (differing, 0);
    }
}

// Every kind of bad input must end in a null image. The lengths matter: 8 bytes are exactly the
// PNG signature, and 21 is the text without its terminating zero.
TEST (PngDecoder, ADamagedOrForeignFileIsNoPicture)
{
    const auto file = writePng ({ "RGBA", PNG_COLOR_TYPE_RGBA, 8, false, false });
    auto damagedData = file;
    static_cast<png_bytep> (damagedData.getData())[file.getSize() / 2] ^= 0x5a;

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "truncated", juce::MemoryBlock (file.getData(), file.getSize() - 20) },
        { "damaged data", damagedData },
        { "signature only", juce::MemoryBlock (file.getData(), 8) },
        { "not a PNG", juce::MemoryBlock ("GIF89a and more bytes", 21) },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (PngDecoder::decode (bytes.getData(), bytes.getSize()).isNull());
    }
}
} // namespace
