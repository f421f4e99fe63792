#pragma once

#include "ArtImage.h"

namespace artgen
{

/** The geometry every knob shares, relative to its sprite's size: the background draws the
    knob's marks and label around the same circle. */
struct KnobGeometry
{
    float size;

    static constexpr float startAngle = -2.35619449f;   // 7:30, the minimum
    static constexpr float endAngle = 2.35619449f;      // 4:30, the maximum

    float arcRadius() const     { return size * 0.42f; }
    float arcWidth() const      { return juce::jmax (2.5f, size * 0.028f); }
    float capRadius() const     { return size * 0.31f; }
    float pointerInner() const  { return capRadius() * 0.64f; }
    float pointerOuter() const  { return capRadius() * 0.88f; }
    float pointerWidth() const  { return juce::jmax (2.0f, size * 0.021f); }
};

/** What never moves: the track and the cap. The background draws it under each knob, so the
    128 frames of a sheet hold only what moves, in one colour, which compresses to little;
    while a module is off and its knobs are hidden, their caps stay as quiet sockets. */
void paintKnobBase (juce::Graphics& g, juce::Point<float> centre, float size);

/** One knob frame: the value arc and the pointer; the value is row / 127, and a bipolar
    knob's arc grows from the top. */
void paintKnobValue (juce::Graphics& g, const Frame& frame, juce::Colour accent, bool bipolar);

} // namespace artgen
