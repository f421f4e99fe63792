/*
 * Parses a PNG held in memory into independently compressed bands of rows, then inflates,
 * unfilters and converts any of them into a picture. open() walks the chunks once and keeps
 * pointers into the caller's bytes, a premultiplied palette and the layout; after that the object
 * is only read. A caller makes a picture with createImage(), turns it into plain pointers with
 * destinationOf() and passes those to decodeBand(), whose buffers and zlib state are its own.
 * decode() does the same for every band on one thread.
 */
#include "ui/PngBands.h"

#include "resources/BandedPng.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace
{
// Far above any sheet of the art, far below what an int index could overflow on.
constexpr juce::uint32 largestWidth = 1u << 16, largestHeight = 1u << 20;

juce::uint32 bigEndian (const juce::uint8* bytes) noexcept
{
    return juce::ByteOrder::bigEndianInt (bytes);
}

bool isType (const juce::uint8* type, const char* name) noexcept
{
    return std::memcmp (type, name, 4) == 0;
}

// Picks whichever of left, above and upper left lies nearest to a + b - c, ties going to a, then
// b. For a = 10, b = 20, c = 15 the estimate is 15, the distances are 5, 5 and 0, and c wins.
int paeth (int a, int b, int c) noexcept
{
    const auto p = a + b - c;
    const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the filter in place, so row[i - bytesPerPixel] is already the restored byte of the pixel
// to the left. Sums wrap modulo 256 through the cast. Filter 0 changes nothing.
void unfilter (juce::uint8* row, const juce::uint8* above, int rowBytes, int bytesPerPixel, int filter) noexcept
{
    switch (filter)
    {
        case 1:
            for (int i = bytesPerPixel; i < rowBytes; ++i)
                row[i] = (juce::uint8) (row[i] + row[i - bytesPerPixel]);
            break;

        case 2:
            for (int i = 0; i < rowBytes; ++i)
                row[i] = (juce::uint8) (row[i] + above[i]);
            break;

        // The sum is taken as int before halving: 200 and 101 average to 150, where a sum held in
        // a byte would have wrapped.
        case 3:
            for (int i = 0; i < rowBytes; ++i)
                row[i] = (juce::uint8) (row[i] + ((i >= bytesPerPixel ? row[i - bytesPerPixel] : 0) + above[i]) / 2);
            break;

        // The first pixel has nothing to its left, so left and upper left count as 0 and the
        // predictor comes down to the byte above.
        case 4:
            for (int i = 0; i < rowBytes; ++i)
                row[i] = (juce::uint8) (row[i] + (i >= bytesPerPixel ? paeth (row[i - bytesPerPixel], above[i], above[i - bytesPerPixel])
                                                                     : above[i]));
            break;

        default:
            break;
    }
}
} // namespace

//==============================================================================
std::unique_ptr<PngBands> PngBands::open (const void* data, size_t numBytes)
{
    static constexpr juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (bytes == nullptr || numBytes < sizeof (signature) || std::memcmp (bytes, signature, sizeof (signature)) != 0)
        return {};

    std::unique_ptr<PngBands> png (new PngBands());
    const juce::uint8* paletteBytes = nullptr;
    juce::uint32 paletteLength = 0, alphaLength = 0;
    const juce::uint8* alphas = nullptr;
    int colourType = -1;
    bool ended = false, bandsEnded = false;

    for (size_t offset = sizeof (signature); ! ended;)
    {
        // Twelve bytes are the least a chunk takes: length, type and CRC at 4 each. The offset
        // never passes numBytes, so the subtraction cannot wrap, and data that runs out before
        // IEND ends here.
        if (numBytes - offset < 12)
            return {};

        const auto length = bigEndian (bytes + offset);
        const auto* type = bytes + offset + 4;
        const auto* content = type + 4;

        if (length > 0x7fffffffu || length > numBytes - offset - 12)
            return {};

        // The CRC covers the type and the content but not the length field.
        if (crc32 (crc32 (0, type, 4), content, length) != bigEndian (content + length))
            return {};

        const auto first = offset == sizeof (signature);
        offset += 12 + (size_t) length;

        // Refuses both a first chunk other than IHDR and a second IHDR, so the branches below can
        // rely on the size and colour type being set.
        if (first != isType (type, "IHDR"))
            return {};

        // Any other chunk after an IDAT closes the run of bands; a later IDAT is then refused.
        if (! png->bands.empty() && ! isType (type, "IDAT"))
            bandsEnded = true;

        if (isType (type, "IHDR"))
        {
            if (length != 13)
                return {};

            const auto w = bigEndian (content), h = bigEndian (content + 4);

            // 8 bits a sample, deflate, adaptive filters, not interlaced.
            if (w == 0 || h == 0 || w > largestWidth || h > largestHeight || content[8] != 8 || content[10] != 0
                || content[11] != 0 || content[12] != 0)
                return {};

            colourType = content[9];
            // Grey pictures, with or without alpha, get 0 here and are refused.
            png->bytesPerPixel = colourType == 3 ? 1 : colourType == 2 ? 3 : colourType == 6 ? 4 : 0;

            if (png->bytesPerPixel == 0)
                return {};

            png->width = (int) w;
            png->height = (int) h;
        }
        else if (isType (type, "PLTE"))
        {
            if (length == 0 || length % 3 != 0 || length > 3 * 256 || paletteBytes != nullptr || ! png->bands.empty())
                return {};

            paletteBytes = content;
            paletteLength = length / 3;
        }
        else if (isType (type, "tRNS"))
        {
            // A colour key for RGB is turned into alpha by a transform this does not make.
            if (colourType != 3 || paletteBytes == nullptr || length > paletteLength || ! png->bands.empty())
                return {};

            alphas = content;
            alphaLength = length;
        }
        else if (isType (type, BandedPng::chunkType))
        {
            if (length != BandedPng::chunkLength || ! png->bands.empty())
                return {};

            // Clamped while still unsigned, so the cast cannot turn negative. A zero, like a file
            // without this chunk, is caught after the loop.
            png->rowsPerBand = (int) juce::jmin (bigEndian (content), largestHeight);
        }
        else if (isType (type, "IDAT"))
        {
            if (bandsEnded)
                return {};

            png->bands.push_back ({ content, length });
        }
        else if (isType (type, "IEND"))
        {
            ended = true;
        }
        else if ((type[0] & 0x20) == 0)
        {
            // A clear bit 5, meaning a capital first letter, marks a chunk that a decoder must
            // understand; others are skipped.
            return {};   // a critical chunk this does not know
        }
    }

    // The band count must be the height divided by the rows per band, rounded up: 100 rows in
    // bands of 32 need (100 + 31) / 32 = 4. As the height is at least 1, this also refuses a file
    // without IDAT, which makes front() below valid.
    if (png->rowsPerBand <= 0 || (colourType == 3) != (paletteBytes != nullptr)
        || png->getNumBands() != (png->height + png->rowsPerBand - 1) / png->rowsPerBand)
        return {};

    // The zlib header: deflate, no preset dictionary, a valid check.
    auto& first = png->bands.front();

    // For example, 0x78 0x9c passes: the low nibble is 8, the high one 7, bit 5 of the second byte
    // is clear, and 0x789c = 30876 = 31 * 996.
    if (first.size < 2 || (first.data[0] & 0x0f) != 8 || (first.data[0] >> 4) > 7 || (first.data[1] & 0x20) != 0
        || ((first.data[0] << 8) | first.data[1]) % 31 != 0)
        return {};

    // Only the first band carries this header. Without it, every band is raw deflate and
    // decodeBand needs no special case.
    first.data += 2;
    first.size -= 2;

    png->hasAlpha = colourType == 6 || alphaLength > 0;
    png->paletteSize = (int) paletteLength;

    for (juce::uint32 i = 0; i < paletteLength; ++i)
    {
        auto& pixel = png->palette[i];
        // The alpha table may be shorter than the palette; the entries past its end are opaque.
        pixel.setARGB (i < alphaLength ? alphas[i] : 0xff, paletteBytes[3 * i], paletteBytes[3 * i + 1], paletteBytes[3 * i + 2]);
        pixel.premultiply();
    }

    return png;
}

juce::Range<int> PngBands::getBandRows (int band) const noexcept
{
    // The last band may be shorter: with 100 rows in bands of 32, band 3 covers rows 96 to 99.
    const auto start = juce::jlimit (0, height, band * rowsPerBand);
    return { start, juce::jmin (height, start + rowsPerBand) };
}

juce::Image PngBands::createImage() const
{
    // Every pixel is written by a band, so nothing is cleared first.
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());
    return image;
}

PngBands::Destination PngBands::destinationOf (juce::Image& image)
{
    if (! image.isValid())
        return {};

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    // The result holds no reference to the picture, so the caller must keep the image alive while
    // bands are decoded into it.
    return { pixels.data, pixels.lineStride, pixels.pixelStride, image.hasAlphaChannel() };
}

bool PngBands::decodeBand (int band, const Destination& destination) const
{
    if (! juce::isPositiveAndBelow (band, getNumBands()) || destination.firstLine == nullptr)
        return false;

    const auto rows = getBandRows (band);
    const auto rowBytes = width * bytesPerPixel;

    // Each row with its filter byte in front; the row above a band's first is never read.
    std::vector<juce::uint8> buffer (2 * (size_t) (rowBytes + 1), 0);
    auto* above = buffer.data();
    auto* row = above + rowBytes + 1;

    z_stream stream {};

    // Negative window bits tell zlib to expect raw deflate, with neither header nor trailing
    // checksum.
    if (inflateInit2 (&stream, -MAX_WBITS) != Z_OK)
        return false;

    stream.next_in = const_cast<Bytef*> (bands[(size_t) band].data);
    stream.avail_in = (uInt) bands[(size_t) band].size;
    auto ok = true;

    for (int y = rows.getStart(); y < rows.getEnd() && ok; ++y)
    {
        stream.next_out = row;
        stream.avail_out = (uInt) rowBytes + 1;

        while (ok && stream.avail_out > 0)
        {
            const auto result = inflate (&stream, Z_SYNC_FLUSH);
            // The stream may end only on the last byte of a row. If rows are still due after that,
            // the next call reports the end with output space left, and the band fails.
            ok = result == Z_OK || (result == Z_STREAM_END && stream.avail_out == 0);

            if (result == Z_STREAM_END)
                break;
        }

        const auto filter = row[0];

        // A band's first row may use only filters 0 and 1, which do not look at the row above; the
        // others would need the previous band's last row.
        if (! ok || filter > 4 || (y == rows.getStart() && filter > 1))
        {
            ok = false;
            break;
        }

        auto* pixels = row + 1;
        unfilter (pixels, above + 1, rowBytes, bytesPerPixel, filter);
        // y counts from the top of the picture, so each band writes only its own lines and threads
        // need no lock between them.
        auto* dest = destination.firstLine + (size_t) y * (size_t) destination.lineStride;

        // JUCE's conversion, pixel for pixel (see PngDecoder).
        for (int x = 0; x < width; ++x, dest += destination.pixelStride)
        {
            juce::PixelARGB pixel;

            if (bytesPerPixel == 1)
            {
                // The break leaves only the pixel loop; ok being false then ends the row loop, so
                // inflateEnd is still reached.
                if (pixels[x] >= paletteSize)
                {
                    ok = false;
                    break;
                }

                pixel = palette[pixels[x]];
            }
            else
            {
                const auto* source = pixels + x * bytesPerPixel;
                pixel.setARGB (bytesPerPixel == 4 ? source[3] : 0xff, source[0], source[1], source[2]);
                pixel.premultiply();
            }

            if (destination.hasAlpha)
                *reinterpret_cast<juce::PixelARGB*> (dest) = pixel;
            else
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, pixel.getRed(), pixel.getGreen(), pixel.getBlue());
        }

        // The restored row becomes the one above for the next, and the older buffer is reused.
        std::swap (above, row);
    }

    inflateEnd (&stream);
    return ok;
}

juce::Image PngBands::decode() const
{
    auto image = createImage();
    const auto destination = destinationOf (image);

    for (int band = 0; band < getNumBands(); ++band)
        if (! decodeBand (band, destination))
            return {};

    return image;
}
