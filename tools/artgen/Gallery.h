#pragma once

#include "ArtImage.h"

namespace artgen
{

/** Reads the generated PNGs back and writes, into the output folder, art-gallery.png (every
    sheet's first, middle and last frame, every row of the smaller sheets, the tooltips and a
    few double-resolution samples) and editor-preview.png (the editor composed from its parts). */
bool makeGallery (const Catalogue& catalogue, const juce::File& artFolder, const juce::File& outFolder, juce::String& error);

} // namespace artgen
