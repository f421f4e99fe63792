#pragma once

#include "ArtImage.h"

namespace artgen
{

/** Draws every cell of a picture into one sheet at 1x or 2x. The painter draws in
    single-resolution pixels under a scaling transform, so the double-resolution sheet is drawn
    anew at its own pixel size, never scaled up from the single one. */
juce::Image renderSheet (const ArtImage& image, int scale);

} // namespace artgen
