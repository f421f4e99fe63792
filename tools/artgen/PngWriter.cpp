/*
 * Encodes an image as PNG in memory and saves bytes to disk only when they differ from what is
 * there. encodePng has the pixels analysed, picks the smallest layout that holds them without
 * loss, packs the rows in that layout and passes both to one of two writers. The plain writer
 * leaves everything to libpng; the banded one builds the chunks itself, so that each band of rows
 * gets its own IDAT and depends on no earlier band. Either writer needs rows packed in the very
 * layout its encoding names, since it works out row offsets from it. A failure in either comes
 * back as an empty block.
 */
#include "PngWriter.h"

#include "resources/BandedPng.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace artgen
{

namespace
{
    // The io pointer is the stream that writePng hands to png_set_write_fn.
    void appendToBlock (png_structp png, png_bytep data, png_size_t length)
    {
        static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (png))->write (data, length);
    }

    // Given a null flush function, libpng would fall back on its own, which takes the io pointer
    // for a C FILE.
    void flushNothing (png_structp) {}

    /** The layouts a PNG can hold the same pixels in. */
    enum class Layout
    {
        palette,    // at most 256 colours: one byte a pixel
        rgb,        // opaque
        rgba
    };

    // Only writePng reads the filters; writeBandedPng decides from the layout alone whether to
    // filter.
    struct Encoding
    {
        Layout layout = Layout::rgba;
        int filters = PNG_ALL_FILTERS;
    };

    // The palette and the indices are filled together or both left empty, while rgba always holds
    // every pixel, row by row from the top.
    struct Pixels
    {
        int width = 0;
        int height = 0;
        std::vector<juce::uint32> rgba;          // straight RGBA, 0xRRGGBBAA
        std::vector<juce::uint32> palette;       // in order of first use; empty when over 256 colours
        std::vector<png_byte> indices;
        bool opaque = true;
    };

    /** Straight (not premultiplied) colours; a fully transparent pixel is all zero, so empty
        areas compress to nothing and count as one colour. */
    Pixels analyse (const juce::Image& image)
    {
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
        Pixels p;
        p.width = bitmap.width;
        p.height = bitmap.height;
        p.rgba.reserve ((size_t) (p.width * p.height));

        for (int y = 0; y < p.height; ++y)
        {
            for (int x = 0; x < p.width; ++x)
            {
                // ARGB pixels are read as stored, already premultiplied; any other format is
                // converted through a Colour.
                auto pixel = bitmap.pixelFormat == juce::Image::ARGB
                                 ? *reinterpret_cast<const juce::PixelARGB*> (bitmap.getPixelPointer (x, y))
                                 : bitmap.getPixelColour (x, y).getPixelARGB();
                // This must come before the channels are read, as PNG stores straight colour: red
                // 64 at alpha 128 becomes 127.
                pixel.unpremultiply();
                p.opaque = p.opaque && pixel.getAlpha() == 0xff;
                p.rgba.push_back (pixel.getAlpha() == 0 ? 0u
                                                        : ((juce::uint32) pixel.getRed() << 24) | ((juce::uint32) pixel.getGreen() << 16)
                                                              | ((juce::uint32) pixel.getBlue() << 8) | pixel.getAlpha());
            }
        }

        std::unordered_map<juce::uint32, png_byte> indexOf;
        p.indices.reserve (p.rgba.size());
        // The complement differs from the first colour in every bit, so the first pixel can't pass
        // for a repeat and is entered in the palette. The image must have at least one pixel for
        // front() to be valid.
        auto previous = ~p.rgba.front();
        png_byte previousIndex = 0;

        for (const auto colour : p.rgba)
        {
            // Flat art repeats the pixel before most of the time.
            if (colour == previous)
            {
                p.indices.push_back (previousIndex);
                continue;
            }

            previous = colour;

            if (const auto found = indexOf.find (colour); found != indexOf.end())
            {
                previousIndex = found->second;
                p.indices.push_back (previousIndex);
                continue;
            }

            // Tested only when a new colour turns up, so exactly 256 colours still fit. The 257th
            // empties both lists, and the empty palette is what tells encodePng to use a direct
            // colour layout.
            if (p.palette.size() == 256)
            {
                p.palette.clear();
                p.indices.clear();
                break;
            }

            // The index is the palette's size before the colour is added, so it runs from 0 to 255
            // and fits a byte.
            previousIndex = (png_byte) p.palette.size();
            indexOf[colour] = previousIndex;
            p.indices.push_back (previousIndex);
            p.palette.push_back (colour);
        }

        return p;
    }

    // Packs the pixels as PNG wants them, with no padding between rows. Shifting the bytes out
    // gives red, green, blue, alpha on any machine, whatever its byte order.
    std::vector<png_byte> rowsFor (const Pixels& p, Layout layout)
    {
        if (layout == Layout::palette)
            return p.indices;

        const auto channels = layout == Layout::rgb ? 3 : 4;
        std::vector<png_byte> rows (p.rgba.size() * (size_t) channels);
        auto* out = rows.data();

        for (const auto colour : p.rgba)
        {
            *out++ = (png_byte) (colour >> 24);
            *out++ = (png_byte) (colour >> 16);
            *out++ = (png_byte) (colour >> 8);

            if (channels == 4)
                *out++ = (png_byte) colour;
        }

        return rows;
    }

    // The rows are not const because libpng takes plain mutable row pointers. They must outlive
    // png_write_image, which reads through those pointers.
    bool writePng (juce::MemoryOutputStream& stream, const Pixels& p, Encoding encoding, std::vector<png_byte>& rows)
    {
        auto png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);

        if (png == nullptr)
            return false;

        auto info = png_create_info_struct (png);
        const auto bytesPerPixel = encoding.layout == Layout::palette ? 1u : encoding.layout == Layout::rgb ? 3u : 4u;
        std::vector<png_bytep> rowPointers ((size_t) p.height);

        // For example, with a width of 10 in rgb, row 2 starts at byte 60.
        for (size_t y = 0; y < rowPointers.size(); ++y)
            rowPointers[y] = rows.data() + y * (size_t) p.width * bytesPerPixel;

        // These are built before setjmp, so the early return after an error still destroys them; a
        // longjmp would skip the destructors of vectors built later.
        std::vector<png_color> colours;
        std::vector<png_byte> alphas;

        for (const auto colour : p.palette)
        {
            colours.push_back ({ (png_byte) (colour >> 24), (png_byte) (colour >> 16), (png_byte) (colour >> 8) });
            alphas.push_back ((png_byte) colour);
        }

        // setjmp gives 0 at first. If a libpng call below fails, control comes back here with a
        // non-zero value, and the stream may then hold part of a file, which encodePng drops.
        if (info == nullptr || setjmp (png_jmpbuf (png)))
        {
            png_destroy_write_struct (&png, &info);
            return false;
        }

        png_set_write_fn (png, &stream, appendToBlock, flushNothing);
        png_set_compression_level (png, 9);
        // The "filtered" strategy is as small as the default here and, on the long runs of the
        // 128-frame sheets, twice as quick.
        png_set_compression_strategy (png, Z_FILTERED);
        png_set_filter (png, PNG_FILTER_TYPE_BASE, encoding.filters);
        png_set_IHDR (png, info, (png_uint_32) p.width, (png_uint_32) p.height, 8,
                      encoding.layout == Layout::palette ? PNG_COLOR_TYPE_PALETTE
                          : encoding.layout == Layout::rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);

        // The palette and its alphas must be set before png_write_info, which writes them ahead of
        // the pixels. An opaque picture needs no tRNS, since entries without one count as opaque.
        if (encoding.layout == Layout::palette)
        {
            png_set_PLTE (png, info, colours.data(), (int) colours.size());

            if (! p.opaque)
                png_set_tRNS (png, info, alphas.data(), (int) alphas.size(), nullptr);
        }

        png_write_info (png, info);
        png_write_image (png, rowPointers.data());
        png_write_end (png, nullptr);
        png_destroy_write_struct (&png, &info);
        return true;
    }

    //==============================================================================
    void appendChunk (juce::MemoryOutputStream& stream, const char* type, const void* data, size_t size)
    {
        // The length counts the data alone, without the type or the checksum.
        stream.writeIntBigEndian ((int) size);
        stream.write (type, 4);

        if (size > 0)
            stream.write (data, size);

        // The checksum covers the type and the data but not the length.
        auto crc = crc32 (0, reinterpret_cast<const Bytef*> (type), 4);

        // zlib gives its starting value for a null buffer, whatever the sum so far.
        if (size > 0)
            crc = crc32 (crc, static_cast<const Bytef*> (data), (uInt) size);
        stream.writeIntBigEndian ((int) crc);
    }

    // PNG stores its integers high byte first: 300 becomes 0, 0, 1, 44.
    void appendBigEndian (std::vector<png_byte>& bytes, juce::uint32 value)
    {
        for (const auto shift : { 24, 16, 8, 0 })
            bytes.push_back ((png_byte) (value >> shift));
    }

    // libpng's choice among the filters: the least sum of the filtered bytes read as signed.
    juce::uint64 filteredCost (const std::vector<png_byte>& filtered)
    {
        juce::uint64 sum = 0;

        // Starts at 1 to skip the filter byte. A byte of 250 stands for -6 and so costs 6.
        for (size_t i = 1; i < filtered.size(); ++i)
            sum += filtered[i] < 128 ? filtered[i] : 256u - filtered[i];

        return sum;
    }

    // Predicts with the neighbour nearest to a + b - c. For 10, 20 and 12 that is 18, so b, the
    // 20, wins. Ties go to a, then b, then c; decoders break them in this order, so it can't
    // change.
    int paeth (int a, int b, int c)
    {
        const auto p = a + b - c;
        const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }

    /** The row with its filter byte in front. Palette indices go unfiltered, as the plain
        writer does; the first row of a band may not read the row above. */
    void filterRow (const png_byte* row, const png_byte* above, size_t rowBytes, size_t bytesPerPixel, bool firstOfBand,
                    bool filtered, std::vector<png_byte>& best, std::vector<png_byte>& candidate)
    {
        // The result is left in best. Both buffers belong to the caller and are reused from row to
        // row, which saves allocating them each time.
        best.assign (1, PNG_FILTER_VALUE_NONE);
        best.insert (best.end(), row, row + rowBytes);

        if (! filtered)
            return;

        auto bestCost = filteredCost (best);
        // The filter types are numbered None, Sub, Up, Average, Paeth. Sub is the last that looks
        // only at its own row, so the first row of a band stops there.
        const auto lastFilter = firstOfBand ? PNG_FILTER_VALUE_SUB : PNG_FILTER_VALUE_PAETH;

        for (int filter = PNG_FILTER_VALUE_SUB; filter <= lastFilter; ++filter)
        {
            candidate.assign (rowBytes + 1, (png_byte) filter);

            for (size_t i = 0; i < rowBytes; ++i)
            {
                // The offset is a whole pixel, so red is compared with red. Left of the first
                // pixel, the neighbours count as zero.
                const int left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
                const int up = above[i];
                const int upLeft = i >= bytesPerPixel ? above[i - bytesPerPixel] : 0;
                const int predicted = filter == PNG_FILTER_VALUE_SUB ? left
                                    : filter == PNG_FILTER_VALUE_UP  ? up
                                    : filter == PNG_FILTER_VALUE_AVG ? (left + up) / 2
                                                                     : paeth (left, up, upLeft);
                // The difference wraps at 256: 5 - 10 is stored as 251, and a decoder's addition
                // wraps back to 5.
                candidate[i + 1] = (png_byte) (row[i] - predicted);
            }

            // On equal costs the filter tried earlier stays.
            if (const auto cost = filteredCost (candidate); cost < bestCost)
            {
                bestCost = cost;
                // Swapping keeps both allocations; the old best is overwritten on the next round.
                std::swap (best, candidate);
            }
        }
    }

    /** The chunks libpng writes for the same picture, the band chunk, then one IDAT a band. */
    bool writeBandedPng (juce::MemoryOutputStream& stream, const Pixels& p, Encoding encoding,
                         const std::vector<png_byte>& rows, int rowsPerBand)
    {
        const auto bytesPerPixel = encoding.layout == Layout::palette ? 1u : encoding.layout == Layout::rgb ? 3u : 4u;
        const auto rowBytes = (size_t) p.width * bytesPerPixel;

        static constexpr png_byte signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        stream.write (signature, sizeof (signature));

        std::vector<png_byte> header;
        appendBigEndian (header, (juce::uint32) p.width);
        appendBigEndian (header, (juce::uint32) p.height);
        header.push_back (8);
        header.push_back (encoding.layout == Layout::palette ? PNG_COLOR_TYPE_PALETTE
                          : encoding.layout == Layout::rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA);
        header.insert (header.end(), { 0, 0, 0 });   // deflate, adaptive filters, not interlaced
        appendChunk (stream, "IHDR", header.data(), header.size());

        if (encoding.layout == Layout::palette)
        {
            // PLTE takes the colours as triples and tRNS one alpha for each entry, in the same
            // order, so an index finds both.
            std::vector<png_byte> colours, alphas;

            for (const auto colour : p.palette)
            {
                colours.insert (colours.end(), { (png_byte) (colour >> 24), (png_byte) (colour >> 16), (png_byte) (colour >> 8) });
                alphas.push_back ((png_byte) colour);
            }

            appendChunk (stream, "PLTE", colours.data(), colours.size());

            if (! p.opaque)
                appendChunk (stream, "tRNS", alphas.data(), alphas.size());
        }

        std::vector<png_byte> bandHeight;
        // Every IDAT that follows holds this many rows, except that the last may hold fewer.
        appendBigEndian (bandHeight, (juce::uint32) rowsPerBand);
        appendChunk (stream, BandedPng::chunkType, bandHeight.data(), bandHeight.size());

        z_stream z {};

        // One zlib stream runs through all the bands, so the IDATs joined together are what an
        // ordinary PNG decoder expects.
        if (deflateInit2 (&z, 9, Z_DEFLATED, 15, 8, Z_FILTERED) != Z_OK)
            return false;

        // filterRow reads the row above even when it tries only Sub, so the first row of a band
        // needs a valid one to point at.
        const std::vector<png_byte> noRowAbove (rowBytes, 0);
        std::vector<png_byte> filtered, candidate, compressed;
        std::array<png_byte, 1 << 16> buffer;
        auto ok = true;

        // Ten rows in bands of four make rows 0 to 3, 4 to 7 and 8 to 9. A full flush ends the
        // output on a byte boundary and makes deflate forget its history, and the first row of the
        // next band ignores the row above. Together these let a band be unpacked without the ones
        // before it.
        for (int firstRow = 0; firstRow < p.height && ok; firstRow += rowsPerBand)
        {
            const auto endRow = std::min (p.height, firstRow + rowsPerBand);
            compressed.clear();

            for (int y = firstRow; y < endRow && ok; ++y)
            {
                const auto* row = rows.data() + (size_t) y * rowBytes;
                const auto* above = y > firstRow ? row - rowBytes : noRowAbove.data();
                filterRow (row, above, rowBytes, bytesPerPixel, y == firstRow, encoding.layout != Layout::palette, filtered, candidate);

                // Each band ends with a full flush, the last with the stream's end.
                const auto flush = y + 1 < endRow ? Z_NO_FLUSH : endRow < p.height ? Z_FULL_FLUSH : Z_FINISH;
                // zlib reads straight from this vector, so the loop below has to use up the input
                // before the next row overwrites it.
                z.next_in = filtered.data();
                z.avail_in = (uInt) filtered.size();

                // A completely filled buffer may mean that more output is waiting, so the loop
                // goes on until the input is gone and a call leaves room to spare.
                do
                {
                    z.next_out = buffer.data();
                    z.avail_out = (uInt) buffer.size();
                    const auto result = deflate (&z, flush);
                    // Z_BUF_ERROR only says that no progress was possible, as when the call before
                    // exactly filled the buffer and left nothing over.
                    ok = result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR;
                    compressed.insert (compressed.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
                } while (ok && (z.avail_in > 0 || z.avail_out == 0));
            }

            appendChunk (stream, "IDAT", compressed.data(), compressed.size());
        }

        // Reached after a failed deflate too, so zlib's memory is released either way.
        deflateEnd (&z);
        appendChunk (stream, "IEND", nullptr, 0);
        return ok;
    }
}

juce::MemoryBlock encodePng (const juce::Image& image, int rowsPerBand)
{
    const auto pixels = analyse (image);

    // Row filters do not pay off on palette indices (measured over the whole art: trying
    // both saves 0.1% and doubles the time).
    const auto encoding = ! pixels.palette.empty() ? Encoding { Layout::palette, PNG_FILTER_NONE }
                                                   : Encoding { pixels.opaque ? Layout::rgb : Layout::rgba, PNG_ALL_FILTERS };
    auto rows = rowsFor (pixels, encoding.layout);
    juce::MemoryOutputStream stream;

    // Bands need at least two to be of use: a picture of 100 rows with 100 rows a band goes to the
    // plain writer, as does a band height of zero or less.
    const auto banded = rowsPerBand > 0 && rowsPerBand < pixels.height;

    if (! (banded ? writeBandedPng (stream, pixels, encoding, rows, rowsPerBand) : writePng (stream, pixels, encoding, rows)))
        return {};

    return stream.getMemoryBlock();
}

// Returns true when the file holds the data afterwards, written or not. A file that already
// matches isn't touched and keeps its modification time.
bool writeIfChanged (const juce::File& file, const void* data, size_t size)
{
    // Comparing sizes first avoids loading a file that can't match.
    if (file.existsAsFile() && file.getSize() == (juce::int64) size)
    {
        juce::MemoryBlock existing;

        if (file.loadFileAsData (existing) && existing.matches (data, size))
            return true;
    }

    // Makes any missing parent folders too, and succeeds if the folder is already there.
    if (! file.getParentDirectory().createDirectory())
        return false;

    return file.replaceWithData (data, size);
}

} // namespace artgen
