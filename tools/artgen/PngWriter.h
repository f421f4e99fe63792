#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

/** PNG bytes of an image, lossless and as small as this writer gets them: a palette when the
    image has at most 256 colours (flat art often has), else RGB when every pixel is opaque,
    else RGBA; zlib at its strongest level. The same image always gives the same bytes.

    With rowsPerBand above 0 and below the height, the rows are written in bands that the
    editor decodes apart (resources/BandedPng.h); every decoder still reads the same pixels. */
juce::MemoryBlock encodePng (const juce::Image& image, int rowsPerBand = 0);

/** Writes the bytes unless the file already holds exactly them, so an unchanged picture keeps
    its time stamp and nothing that depends on it is rebuilt. False when the write failed. */
bool writeIfChanged (const juce::File& file, const void* data, size_t size);

} // namespace artgen
