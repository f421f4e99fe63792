#pragma once

#include "ArtImage.h"

namespace artgen
{

/** Reads the generated PNGs back and writes, into the output folder, art-gallery.png (every
    sheet's first, middle and last frame, every row of the smaller sheets, the tooltips and a
    few double-resolution samples) and the editor composed from its parts: editor-preview.png,
    its double-resolution twin, editor-preview-editing.png, editor-preview-credits.png and
    editor-preview-bypassed.png. */
bool makeGallery (const Catalogue& catalogue, const juce::File& artFolder, const juce::File& outFolder, juce::String& error);

} // namespace artgen
