#include "PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace artgen
{

namespace
{
    void appendToBlock (png_structp png, png_bytep data, png_size_t length)
    {
        static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (png))->write (data, length);
    }

    void flushNothing (png_structp) {}

    bool isOpaque (const juce::Image::BitmapData& pixels)
    {
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y))->getAlpha() != 0xff)
                    return false;

        return true;
    }

    // Straight (not premultiplied) RGB or RGBA rows; a fully transparent pixel is all zero so
    // that empty areas compress to nothing.
    std::vector<png_byte> packRows (const juce::Image::BitmapData& pixels, bool opaque)
    {
        const auto channels = opaque ? 3 : 4;
        std::vector<png_byte> rows ((size_t) (pixels.width * pixels.height * channels));
        auto* out = rows.data();

        for (int y = 0; y < pixels.height; ++y)
        {
            for (int x = 0; x < pixels.width; ++x)
            {
                auto pixel = *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                pixel.unpremultiply();

                if (pixel.getAlpha() == 0)
                    pixel = juce::PixelARGB (0, 0, 0, 0);

                *out++ = pixel.getRed();
                *out++ = pixel.getGreen();
                *out++ = pixel.getBlue();

                if (! opaque)
                    *out++ = pixel.getAlpha();
            }
        }

        return rows;
    }

    bool writePng (juce::MemoryOutputStream& stream, int width, int height, bool opaque,
                   std::vector<png_byte>& rows)
    {
        auto png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);

        if (png == nullptr)
            return false;

        auto info = png_create_info_struct (png);
        const auto rowBytes = (size_t) width * (opaque ? 3u : 4u);
        std::vector<png_bytep> rowPointers ((size_t) height);

        for (size_t y = 0; y < rowPointers.size(); ++y)
            rowPointers[y] = rows.data() + y * rowBytes;

        if (info == nullptr || setjmp (png_jmpbuf (png)))
        {
            png_destroy_write_struct (&png, &info);
            return false;
        }

        png_set_write_fn (png, &stream, appendToBlock, flushNothing);
        png_set_compression_level (png, 9);
        png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, 8,
                      opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_write_info (png, info);
        png_write_image (png, rowPointers.data());
        png_write_end (png, nullptr);
        png_destroy_write_struct (&png, &info);
        return true;
    }
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto opaque = isOpaque (pixels);
    auto rows = packRows (pixels, opaque);

    juce::MemoryOutputStream stream;

    if (! writePng (stream, pixels.width, pixels.height, opaque, rows))
        return {};

    return stream.getMemoryBlock();
}

bool writeIfChanged (const juce::File& file, const void* data, size_t size)
{
    if (file.existsAsFile() && file.getSize() == (juce::int64) size)
    {
        juce::MemoryBlock existing;

        if (file.loadFileAsData (existing) && existing.matches (data, size))
            return true;
    }

    if (! file.getParentDirectory().createDirectory())
        return false;

    return file.replaceWithData (data, size);
}

} // namespace artgen
