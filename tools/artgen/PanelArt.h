#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

/** The formant display's frame and scale, which the background holds under the display's
    sheet (the sheet draws only the envelope and its marker). */
void paintFormantScale (juce::Graphics& g, juce::Rectangle<float> display);

} // namespace artgen
