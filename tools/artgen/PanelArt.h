#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

/** The formant display's frame and scale, which the background holds under the display's
    sheet (the sheet draws only the envelope and its marker). */
void paintFormantScale (juce::Graphics& g, juce::Rectangle<float> display);

/** The plate of one of the shifter's small switches (link, fine) in a frame or a place, and
    its corner: the power-off veil leaves it out. */
inline juce::Rectangle<float> smallSwitchPlate (juce::Rectangle<float> bounds) { return bounds.reduced (1.0f); }
inline juce::Rectangle<float> smallSwitchPlate (juce::Rectangle<int> bounds) { return smallSwitchPlate (bounds.toFloat()); }
inline constexpr float smallSwitchCorner = 5.0f;

/** A key's name (0 = C ... 11 = B) where the key's label sits, in editor coordinates, in the
    ink given: as the key's label sheet draws it. */
void paintKeyName (juce::Graphics& g, int key, juce::Colour ink);

} // namespace artgen
