#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

/** PNG bytes of an image: RGB when every pixel is opaque, else RGBA; zlib at its strongest
    level with libpng's adaptive row filters. The same image always gives the same bytes. */
juce::MemoryBlock encodePng (const juce::Image& image);

/** Writes the bytes unless the file already holds exactly them, so an unchanged picture keeps
    its time stamp and nothing that depends on it is rebuilt. False when the write failed. */
bool writeIfChanged (const juce::File& file, const void* data, size_t size);

} // namespace artgen
