#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>
#include <vector>

/*  A PNG file written in bands (resources/BandedPng.h): each band of rows inflates and
    unfilters without the bands before it, so several threads decode one sheet at once, and a
    frame can be drawn as soon as its own band is done.

    open() takes only what it decodes exactly as JUCE's decoder would: 8 bits a sample, not
    interlaced, palette (with or without alpha), RGB or RGBA, every chunk's CRC right, one IDAT
    a band. Anything else is null and is decoded whole by the other decoders. The file's bytes
    must outlive the object.

    Thread-safe after open(): different bands may be decoded at once into one picture.
*/
class PngBands
{
public:
    /** Where decoded rows go: a picture's pixels, read once by the thread that made it, so
        that decoding threads never touch the juce::Image itself. */
    struct Destination
    {
        juce::uint8* firstLine = nullptr;
        int lineStride = 0, pixelStride = 0;
        bool hasAlpha = false;
    };

    static std::unique_ptr<PngBands> open (const void* data, size_t numBytes);

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    int getNumBands() const noexcept { return (int) bands.size(); }

    /** The rows of one band, from the top. */
    juce::Range<int> getBandRows (int band) const noexcept;

    /** A picture of the file's size in the format JUCE's decoder gives it, not decoded. */
    juce::Image createImage() const;

    static Destination destinationOf (juce::Image& image);

    /** Decodes one band into its rows of the destination. False for damaged data, which may
        leave the band's rows partly written. */
    bool decodeBand (int band, const Destination& destination) const;

    /** Every band, in order: the picture, or null for damaged data. */
    juce::Image decode() const;

private:
    PngBands() = default;

    struct Band
    {
        const juce::uint8* data = nullptr;   // raw deflate: the zlib header is left out
        size_t size = 0;
    };

    int width = 0, height = 0, rowsPerBand = 0;
    int bytesPerPixel = 0;          // 1 palette, 3 RGB, 4 RGBA
    bool hasAlpha = false;
    int paletteSize = 0;
    std::array<juce::PixelARGB, 256> palette {};   // JUCE's pixel for each index, premultiplied
    std::vector<Band> bands;

    JUCE_DECLARE_NON_COPYABLE (PngBands)
};
