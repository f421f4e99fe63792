/*
 * Paints each knob in two layers that share KnobGeometry: a still base for the background, and the
 * moving arc and pointer for the frames of a sprite sheet. Both layers derive their radii from the
 * knob's width, so a frame laid over the background covers the track exactly. addKnobArt registers
 * one sheet per knob in the layout, each with a painter that turns the frame's row into an angle.
 */
#include "KnobArt.h"

#include "Drawing.h"
#include "EditorLayout.h"

#include "resources/SpriteRows.h"

namespace artgen
{

namespace
{
    // Angles are radians clockwise from the top. They may come in either order: a bipolar knob
    // below its middle passes 0 and then a negative angle.
    juce::Path arcPath (juce::Point<float> centre, float radius, float from, float to)
    {
        juce::Path p;
        p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::jmin (from, to), juce::jmax (from, to), true);
        return p;
    }

    juce::PathStrokeType arcStroke (const KnobGeometry& k)
    {
        return { k.arcWidth(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }
}

void paintKnobBase (juce::Graphics& g, juce::Point<float> centre, float size)
{
    const KnobGeometry k { size };
    g.setColour (palette::knobTrack);
    g.strokePath (arcPath (centre, k.arcRadius(), KnobGeometry::startAngle, KnobGeometry::endAngle), arcStroke (k));

    // A dark gap ring around a flat face with a hairline rim, lit from above.
    const auto cap = juce::Rectangle<float> (k.capRadius() * 2.0f, k.capRadius() * 2.0f).withCentre (centre);
    g.setColour (palette::well);
    g.fillEllipse (cap.expanded (size * 0.025f));
    g.setColour (palette::raised);
    g.fillEllipse (cap);
    g.setColour (palette::knobRim);
    // Half a pixel in, the one-pixel line stays within the cap's edge.
    g.drawEllipse (cap.reduced (0.5f), 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.strokePath (arcPath (centre, k.capRadius() - 0.5f, -1.1f, 1.1f), juce::PathStrokeType (1.0f));
}

void paintKnobValue (juce::Graphics& g, const Frame& frame, juce::Colour accent, bool bipolar)
{
    const KnobGeometry k { frame.width };
    const auto centre = frame.bounds().getCentre();
    // Dividing by frames - 1 lets the last row reach exactly 1. With 128 frames no row is exactly
    // central: 63 gives 0.496 and 64 gives 0.504.
    const auto value = (float) frame.row / (float) (SpriteRows::Knob::frames - 1);
    const auto angle = KnobGeometry::startAngle + value * (KnobGeometry::endAngle - KnobGeometry::startAngle);

    g.setColour (accent);
    g.strokePath (arcPath (centre, k.arcRadius(), bipolar ? 0.0f : KnobGeometry::startAngle, angle), arcStroke (k));

    // The pointer near the rim, clear of the value text some knobs carry in their middle.
    juce::Path pointer;
    pointer.startNewSubPath (centre.getPointOnCircumference (k.pointerInner(), angle));
    pointer.lineTo (centre.getPointOnCircumference (k.pointerOuter(), angle));
    g.strokePath (pointer, juce::PathStrokeType (k.pointerWidth(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void addKnobArt (Catalogue& c)
{
    for (const auto& knob : layout::knobs)
    {
        const auto accent = knob.tune ? palette::lavender : palette::cyan;
        const auto bipolar = knob.bipolar;
        c.add (Table::product, knob.sprite, 1, SpriteRows::Knob::frames, knob.bounds.getWidth(), knob.bounds.getHeight(),
               [accent, bipolar] (juce::Graphics& g, const Frame& f) { paintKnobValue (g, f, accent, bipolar); });
    }
}

} // namespace artgen
