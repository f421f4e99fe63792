#pragma once

#include <juce_graphics/juce_graphics.h>

/*  Decodes a non-interlaced PNG file straight into a juce::Image, row by row, with the
    same libpng transforms and pixel conversion as JUCE's PNGImageFormat, so the pixels are
    identical. JUCE's decoder first reads the whole picture into a buffer of its own size
    and converts it afterwards: for a large sprite sheet that doubles the fresh memory
    written, which is most of a decode's time.

    Returns a null image for anything it does not take (not a PNG, an interlaced one, a
    damaged file): the caller falls back to JUCE's decoder, which reports those as it does.
    Any thread. */
namespace PngDecoder
{
juce::Image decode (const void* data, size_t numBytes);

/** Whether the bytes begin like a PNG this decodes (the signature, then a header that is not
    interlaced): when decode gives nothing for one, the file is damaged. JUCE 7.0.5's own
    decoder, built on the system's libpng, returns from libpng's error callback and so
    crashes on a damaged file: it must only see what this does not take. */
bool takes (const void* data, size_t numBytes);
}
