/*
 * Decodes a whole PNG from memory through libpng, one row at a time, into the pixels of a
 * juce::Image. decode() checks the signature and creates the libpng structures, readHeader() sets
 * up the transforms to 8-bit RGBA, and readRows() converts each row into the picture's own format.
 * libpng errors jump back to the setjmp of whichever of these two is running, which returns false,
 * and decode() then frees everything at one place and gives a null image.
 */
#include "ui/PngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace
{
struct Source
{
    const png_byte* data;
    size_t size, offset;
};

void readFromSource (png_structp png, png_bytep out, png_size_t length)
{
    auto& source = *static_cast<Source*> (png_get_io_ptr (png));

    // The offset never exceeds the size, so the subtraction cannot wrap. png_error does not
    // return, so the copy below stays within the data.
    if (length > source.size - source.offset)
        png_error (png, "truncated");

    std::memcpy (out, source.data + source.offset, length);
    source.offset += length;
}

void jumpOnError (png_structp png, png_const_charp)
{
    // libpng requires that its error handler does not return, so this jumps to the latest setjmp.
    png_longjmp (png, 1);
}

void ignoreWarning (png_structp, png_const_charp) {}

struct Header
{
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0, numTransparent = 0;
};

// Each libpng call that may fail runs in a function of its own that holds no object with a
// destructor: an error leaves it by longjmp.
bool readHeader (png_structp png, png_infop info, Source& source, Header& h)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_set_read_fn (png, &source, readFromSource);
    png_read_info (png, info);
    // These are the values stored in the file; the tests below rely on them staying as they were
    // before any transform.
    png_get_IHDR (png, info, &h.width, &h.height, &h.bitDepth, &h.colourType, &h.interlace, nullptr, nullptr);

    if (h.interlace != PNG_INTERLACE_NONE)
        return false;

    // The transforms of JUCE's PNGImageFormat, in its order: 8-bit RGBA rows.
    if (h.bitDepth == 16)
        png_set_strip_16 (png);

    if (h.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand (png);

    if (h.bitDepth < 8)
        png_set_expand (png);

    if (h.colourType == PNG_COLOR_TYPE_GRAY || h.colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);

    png_bytep alphas = nullptr;
    png_color_16p colour = nullptr;
    png_get_tRNS (png, info, &alphas, &h.numTransparent, &colour);

    if (png_get_valid (png, info, PNG_INFO_tRNS))
        png_set_expand (png);

    // Gives rows without alpha a fourth byte of 0xff after the colours, so that readRows can step
    // 4 bytes a pixel for every kind of picture.
    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info (png, info);
    // Guards the row buffer, which decode() makes width * 4 bytes long: a 100 pixel row must come
    // to 400.
    return png_get_rowbytes (png, info) == (size_t) h.width * 4;
}

bool readRows (png_structp png, png_infop info, png_bytep row, juce::uint8* firstLine, int lineStride, int pixelStride,
               int width, int height, bool hasAlpha)
{
    // Set again here because the jump target left by readHeader died when that function returned.
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    for (int y = 0; y < height; ++y)
    {
        png_read_row (png, row, nullptr);
        const auto* src = row;
        auto* dest = firstLine + (size_t) y * (size_t) lineStride;

        // JUCE's conversion, pixel for pixel.
        if (hasAlpha)
        {
            for (int i = width; --i >= 0;)
            {
                reinterpret_cast<juce::PixelARGB*> (dest)->setARGB (src[3], src[0], src[1], src[2]);
                reinterpret_cast<juce::PixelARGB*> (dest)->premultiply();
                dest += pixelStride;
                src += 4;
            }
        }
        else
        {
            for (int i = width; --i >= 0;)
            {
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, src[0], src[1], src[2]);
                dest += pixelStride;
                src += 4;
            }
        }
    }

    // Reads on to the end of the file, so damage after the last row also fails the decode.
    png_read_end (png, info);
    return true;
}
} // namespace

juce::Image PngDecoder::decode (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes < 8 || png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) != 0)
        return {};

    auto png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, jumpOnError, ignoreWarning);
    auto info = png != nullptr ? png_create_info_struct (png) : nullptr;

    // A null info stands for either creation failing; the destroy call accepts a null png.
    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return {};
    }

    Source source { static_cast<const png_byte*> (data), numBytes, 0 };
    Header header;
    juce::Image image;

    if (readHeader (png, info, source, header) && header.width <= 0x7fffffff && header.height <= 0x7fffffff)
    {
        // A palette picture has no alpha bit in its colour type, so its transparency shows only in
        // the tRNS count.
        const auto hasAlpha = (header.colourType & PNG_COLOR_MASK_ALPHA) != 0 || header.numTransparent != 0;
        image = juce::Image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, (int) header.width, (int) header.height, hasAlpha);
        image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());

        // Owned here rather than in readRows, where a longjmp would skip the vector's destructor.
        std::vector<png_byte> row ((size_t) header.width * 4);
        bool complete = false;

        {
            // The inner scope ends the pixel access before the image is dropped or returned.
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

            // The native image creator may not give the format asked for: JUCE converts by what it got.
            complete = readRows (png, info, row.data(), pixels.data, pixels.lineStride, pixels.pixelStride,
                                 (int) header.width, (int) header.height, image.hasAlphaChannel());
        }

        if (! complete)
            image = {};
    }

    png_destroy_read_struct (&png, &info, nullptr);
    return image;
}

// 33 bytes are the signature (8), the length and type (4 each), 13 of content and the CRC (4). The
// content starts at 16, so its last byte is at 28.
bool PngDecoder::takes (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    // The signature, then IHDR's length and type; its interlace byte ends it.
    return bytes != nullptr && numBytes >= 33 && png_sig_cmp (bytes, 0, 8) == 0 && std::memcmp (bytes + 12, "IHDR", 4) == 0
        && bytes[28] == PNG_INTERLACE_NONE;
}
