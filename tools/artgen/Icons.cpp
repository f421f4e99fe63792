/*
 * Builds each icon as a path in a unit square, with x to the right and y downward, then maps it
 * onto the caller's box and strokes or fills it in the given colour. The private helpers split
 * that work: strokes and arc make geometry, while strokeUnit and fillUnit place it and paint it.
 * Coordinates are thus fractions of the box, but stroke widths are pixels and do not grow with it.
 * A few icons share a drawing, so a change to undo or save also shows in redo or arrowIn.
 */
#include "Icons.h"

namespace artgen::icon
{

namespace
{
    juce::PathStrokeType strokeOf (float width)
    {
        // Rounded caps reach half the stroke width past each end point, which is why most shapes
        // stop a little short of the unit square's edges.
        return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }

    /** Maps the unit square onto the box. */
    juce::AffineTransform unitToBox (Box b)
    {
        // Scaling has to come before moving. For a 16 px box at (10, 20) the point (0.5, 0.5)
        // becomes (8, 8) and then (18, 28); in the other order the box's position would be scaled
        // too.
        return juce::AffineTransform::scale (b.getWidth(), b.getHeight()).translated (b.getX(), b.getY());
    }

    void strokeUnit (juce::Graphics& g, const juce::Path& unitPath, Box b, juce::Colour colour, float stroke)
    {
        g.setColour (colour);
        // The transform is applied to the path before it is stroked, so a width of 1.6 stays 1.6
        // in a box of 11 or of 28. Stroking first and scaling afterwards would thicken the line
        // with the box.
        g.strokePath (unitPath, strokeOf (stroke), unitToBox (b));
    }

    void fillUnit (juce::Graphics& g, const juce::Path& unitPath, Box b, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillPath (unitPath, unitToBox (b));
    }

    /** Straight strokes, each from one point to the next of its list, in unit coordinates. */
    juce::Path strokes (std::initializer_list<std::initializer_list<juce::Point<float>>> polylines)
    {
        juce::Path p;

        for (const auto& line : polylines)
        {
            // Each list needs at least one point, because the first is read before the end is
            // checked. Three points give two lines.
            auto point = line.begin();
            p.startNewSubPath (*point);

            while (++point != line.end())
                p.lineTo (*point);
        }

        // The last polyline is left open, so a caller can still close it with closeSubPath or
        // start another piece.
        return p;
    }

    juce::Path arc (float cx, float cy, float r, float from, float to)
    {
        juce::Path p;
        // Angles are in radians, clockwise from twelve o'clock. The final true starts a new
        // sub-path, so the arc is not tied by a line to anything before it.
        p.addCentredArc (cx, cy, r, r, 0.0f, from, to, true);
        return p;
    }
}

void power (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    // The ring leaves out 0.72 radians, about 41 degrees, on either side of the top. The stem
    // passes through that gap.
    auto p = arc (0.5f, 0.54f, 0.38f, 0.72f, juce::MathConstants<float>::twoPi - 0.72f);
    p.startNewSubPath (0.5f, 0.06f);
    p.lineTo (0.5f, 0.46f);
    strokeUnit (g, p, b, c, stroke);
}

void undo (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    auto p = strokes ({ { { 0.32f, 0.18f }, { 0.1f, 0.4f }, { 0.32f, 0.62f } } });
    p.startNewSubPath (0.12f, 0.4f);
    p.lineTo (0.62f, 0.4f);
    // The two curves meet at (0.92, 0.64) with control points directly above and below it, so the
    // turn is vertical there and has no kink.
    p.cubicTo (0.86f, 0.4f, 0.92f, 0.56f, 0.92f, 0.64f);
    p.cubicTo (0.92f, 0.78f, 0.8f, 0.9f, 0.62f, 0.9f);
    p.lineTo (0.36f, 0.9f);
    strokeUnit (g, p, b, c, stroke);
}

void redo (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    // The saved state undoes the mirroring on return; without it, later drawing on this Graphics
    // would be flipped as well.
    const juce::Graphics::ScopedSaveState state (g);
    // Mirrors about the box's vertical centre line. In a box from x 10 to 26 the arrow tip at 11.6
    // lands on 24.4. The y pivot has no effect at a scale of 1.
    g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f, b.getCentreX(), 0.0f));
    undo (g, b, c, stroke);
}

void chevron (juce::Graphics& g, Box b, juce::Colour c, float stroke, bool pointsRight)
{
    // x1 is the tip; swapping the two values turns the arrow round.
    const auto x0 = pointsRight ? 0.34f : 0.66f, x1 = pointsRight ? 0.66f : 0.34f;
    strokeUnit (g, strokes ({ { { x0, 0.14f }, { x1, 0.5f }, { x0, 0.86f } } }), b, c, stroke);
}

void save (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    // A tray with an arrow coming down into it.
    strokeUnit (g, strokes ({ { { 0.1f, 0.58f }, { 0.1f, 0.86f }, { 0.9f, 0.86f }, { 0.9f, 0.58f } },
                              { { 0.5f, 0.08f }, { 0.5f, 0.62f } },
                              { { 0.28f, 0.42f }, { 0.5f, 0.64f }, { 0.72f, 0.42f } } }),
                b, c, stroke);
}

void help (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    juce::Path p;
    p.addEllipse (0.04f, 0.04f, 0.92f, 0.92f);
    p.startNewSubPath (0.36f, 0.38f);
    p.cubicTo (0.36f, 0.22f, 0.64f, 0.2f, 0.66f, 0.36f);
    p.cubicTo (0.68f, 0.5f, 0.5f, 0.5f, 0.5f, 0.62f);
    strokeUnit (g, p, b, c, stroke);
    juce::Path dot;
    // An ellipse is given by its corner, hence half the diameter is subtracted to centre the dot
    // on (0.5, 0.76). Being filled, it scales with the box: about 2 px across at 18 px.
    dot.addEllipse (0.5f - 0.055f, 0.76f - 0.055f, 0.11f, 0.11f);
    fillUnit (g, dot, b, c);
}

void speaker (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    juce::Path body;
    body.startNewSubPath (0.08f, 0.38f);
    body.lineTo (0.26f, 0.38f);
    body.lineTo (0.5f, 0.14f);
    body.lineTo (0.5f, 0.86f);
    body.lineTo (0.26f, 0.62f);
    body.lineTo (0.08f, 0.62f);
    body.closeSubPath();
    fillUnit (g, body, b, c);
    // Both arcs are centred on 1.57 radians, a quarter turn from the top, so the waves open to the
    // right.
    auto waves = arc (0.5f, 0.5f, 0.2f, 0.7f, 2.44f);
    waves.addPath (arc (0.5f, 0.5f, 0.38f, 0.78f, 2.36f));
    strokeUnit (g, waves, b, c, stroke);
}

void plus (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    strokeUnit (g, strokes ({ { { 0.5f, 0.1f }, { 0.5f, 0.9f } }, { { 0.1f, 0.5f }, { 0.9f, 0.5f } } }), b, c, stroke);
}

void minus (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    strokeUnit (g, strokes ({ { { 0.1f, 0.5f }, { 0.9f, 0.5f } } }), b, c, stroke);
}

void cross (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    strokeUnit (g, strokes ({ { { 0.15f, 0.15f }, { 0.85f, 0.85f } }, { { 0.85f, 0.15f }, { 0.15f, 0.85f } } }), b, c, stroke);
}

void link (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    // Two links of a chain, overlapping, on the rising diagonal.
    juce::Path p;
    // The links run from -0.02 to 1.02, beyond the unit square, but the rotation about its centre
    // brings them to roughly 0.09 to 0.91 on both axes. A corner radius of half the height gives
    // them round ends.
    p.addRoundedRectangle (-0.02f, 0.35f, 0.62f, 0.3f, 0.15f);
    p.addRoundedRectangle (0.4f, 0.35f, 0.62f, 0.3f, 0.15f);
    p.applyTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::pi * 0.25f, 0.5f, 0.5f));
    strokeUnit (g, p, b, c, stroke);
}

void trash (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    strokeUnit (g, strokes ({ { { 0.1f, 0.24f }, { 0.9f, 0.24f } },
                              { { 0.38f, 0.24f }, { 0.38f, 0.1f }, { 0.62f, 0.1f }, { 0.62f, 0.24f } },
                              { { 0.2f, 0.24f }, { 0.26f, 0.92f }, { 0.74f, 0.92f }, { 0.8f, 0.24f } },
                              { { 0.42f, 0.42f }, { 0.42f, 0.74f } },
                              { { 0.58f, 0.42f }, { 0.58f, 0.74f } } }),
                b, c, stroke);
}

void lock (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    juce::Path shackle;
    shackle.startNewSubPath (0.28f, 0.46f);
    shackle.lineTo (0.28f, 0.3f);
    // The false continues from the left leg, whose top (0.28, 0.3) is exactly where the arc
    // begins, so legs and arch form one unbroken line.
    shackle.addCentredArc (0.5f, 0.3f, 0.22f, 0.22f, 0.0f, -juce::MathConstants<float>::halfPi,
                           juce::MathConstants<float>::halfPi, false);
    shackle.lineTo (0.72f, 0.46f);
    strokeUnit (g, shackle, b, c, stroke);
    juce::Path body;
    // The body starts at 0.44 and is painted last, covering the shackle's ends at 0.46.
    body.addRoundedRectangle (0.14f, 0.44f, 0.72f, 0.5f, 0.1f);
    fillUnit (g, body, b, c);
}

void reset (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    auto p = arc (0.5f, 0.52f, 0.38f, -2.3f, 2.0f);
    strokeUnit (g, p, b, c, stroke);
    // The arrow head at the arc's start, pointing along it.
    juce::Path head;
    // Centre, radius and angle repeat those of the arc above; change them together or the head
    // comes loose from the line.
    const auto start = juce::Point<float> (0.5f, 0.52f).getPointOnCircumference (0.38f, -2.3f);
    head.startNewSubPath (start.translated (0.02f, -0.26f));
    head.lineTo (start);
    head.lineTo (start.translated (0.26f, 0.02f));
    strokeUnit (g, head, b, c, stroke);
}

void search (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    // The lens has its lower right rim at about 0.575 on the diagonal. The handle begins just
    // outside it, and the round cap bridges the gap at small sizes.
    auto p = strokes ({ { { 0.6f, 0.6f }, { 0.9f, 0.9f } } });
    p.addEllipse (0.08f, 0.08f, 0.58f, 0.58f);
    strokeUnit (g, p, b, c, stroke);
}

void folder (juce::Graphics& g, Box b, juce::Colour c, float stroke, bool withPlus)
{
    auto p = strokes ({ { { 0.08f, 0.84f }, { 0.08f, 0.18f }, { 0.38f, 0.18f }, { 0.48f, 0.3f }, { 0.92f, 0.3f }, { 0.92f, 0.84f } } });
    // Closing acts on the latest sub-path, so it must happen before the plus is added. It draws
    // the folder's bottom edge.
    p.closeSubPath();

    if (withPlus)
        p.addPath (strokes ({ { { 0.5f, 0.44f }, { 0.5f, 0.72f } }, { { 0.36f, 0.58f }, { 0.64f, 0.58f } } }));

    strokeUnit (g, p, b, c, stroke);
}

void document (juce::Graphics& g, Box b, juce::Colour c, float stroke, bool withPlus)
{
    auto p = strokes ({ { { 0.2f, 0.06f }, { 0.58f, 0.06f }, { 0.82f, 0.3f }, { 0.82f, 0.94f }, { 0.2f, 0.94f } } });
    p.closeSubPath();
    // The folded corner, added after the sheet's outline has been closed so that it stays open.
    p.addPath (strokes ({ { { 0.56f, 0.08f }, { 0.56f, 0.32f }, { 0.8f, 0.32f } } }));
    p.addPath (withPlus ? strokes ({ { { 0.51f, 0.48f }, { 0.51f, 0.78f } }, { { 0.36f, 0.63f }, { 0.66f, 0.63f } } })
                        : strokes ({ { { 0.34f, 0.56f }, { 0.68f, 0.56f } }, { { 0.34f, 0.74f }, { 0.6f, 0.74f } } }));
    strokeUnit (g, p, b, c, stroke);
}

void star (juce::Graphics& g, Box b, juce::Colour c, float stroke, bool filled)
{
    juce::Path p;
    // The centre lies below the middle because a five-pointed star reaches less far down than up:
    // this one spans about 0.08 to 0.91.
    p.addStar ({ 0.5f, 0.54f }, 5, 0.2f, 0.46f, 0.0f);

    if (filled)
        fillUnit (g, p, b, c);

    // The filled star is outlined too, so it has the same outer size as the empty one.
    strokeUnit (g, p, b, c, stroke);
}

void home (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    strokeUnit (g, strokes ({ { { 0.06f, 0.48f }, { 0.5f, 0.1f }, { 0.94f, 0.48f } },
                              { { 0.2f, 0.38f }, { 0.2f, 0.9f }, { 0.8f, 0.9f }, { 0.8f, 0.38f } } }),
                b, c, stroke);
}

void history (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    auto p = arc (0.5f, 0.5f, 0.4f, -2.2f, 2.4f);
    p.startNewSubPath (0.5f, 0.28f);
    p.lineTo (0.5f, 0.52f);
    p.lineTo (0.66f, 0.62f);
    strokeUnit (g, p, b, c, stroke);
    juce::Path head;
    // Must match the arc's centre, radius and start angle, as in reset.
    const auto start = juce::Point<float> (0.5f, 0.5f).getPointOnCircumference (0.4f, -2.2f);
    head.startNewSubPath (start.translated (-0.04f, -0.22f));
    head.lineTo (start);
    head.lineTo (start.translated (0.22f, 0.02f));
    strokeUnit (g, head, b, c, stroke);
}

void chat (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    juce::Path p;
    p.addRoundedRectangle (0.06f, 0.12f, 0.88f, 0.6f, 0.16f);
    juce::Path tail;
    tail.startNewSubPath (0.3f, 0.72f);
    tail.lineTo (0.26f, 0.92f);
    tail.lineTo (0.48f, 0.72f);
    strokeUnit (g, p, b, c, stroke);
    strokeUnit (g, tail, b, c, stroke);
}

void listen (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    // A few bars of a level meter inside a ring: the detector listening.
    juce::Path ring;
    ring.addEllipse (0.04f, 0.04f, 0.92f, 0.92f);
    strokeUnit (g, ring, b, c, stroke);
    juce::Path bars;
    const float heights[] { 0.16f, 0.34f, 0.5f, 0.28f, 0.12f };

    for (int i = 0; i < 5; ++i)
    {
        // The bars stand at 0.26 to 0.74, symmetric about the middle. Each height is split evenly
        // above and below 0.5, so the tallest runs from 0.25 to 0.75.
        const auto x = 0.26f + 0.12f * (float) i;
        bars.startNewSubPath (x, 0.5f - heights[i] * 0.5f);
        bars.lineTo (x, 0.5f + heights[i] * 0.5f);
    }

    strokeUnit (g, bars, b, c, stroke);
}

void pencil (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    auto p = strokes ({ { { 0.14f, 0.86f }, { 0.18f, 0.66f }, { 0.68f, 0.16f }, { 0.84f, 0.32f }, { 0.34f, 0.82f } } });
    // Draws the last edge, back to the tip at (0.14, 0.86).
    p.closeSubPath();
    strokeUnit (g, p, b, c, stroke);
}

void arrowOut (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    strokeUnit (g, strokes ({ { { 0.1f, 0.56f }, { 0.1f, 0.9f }, { 0.9f, 0.9f }, { 0.9f, 0.56f } },
                              { { 0.5f, 0.66f }, { 0.5f, 0.1f } },
                              { { 0.28f, 0.32f }, { 0.5f, 0.1f }, { 0.72f, 0.32f } } }),
                b, c, stroke);
}

void arrowIn (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    save (g, b, c, stroke);
}

void sort (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    strokeUnit (g, strokes ({ { { 0.1f, 0.24f }, { 0.9f, 0.24f } }, { { 0.1f, 0.5f }, { 0.66f, 0.5f } },
                              { { 0.1f, 0.76f }, { 0.42f, 0.76f } } }),
                b, c, stroke);
}

void autoClose (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    // A window with an arrow leaving it: close after a choice.
    auto p = strokes ({ { { 0.44f, 0.5f }, { 0.94f, 0.5f } }, { { 0.78f, 0.34f }, { 0.94f, 0.5f }, { 0.78f, 0.66f } } });
    p.addRoundedRectangle (0.08f, 0.16f, 0.64f, 0.68f, 0.08f);
    strokeUnit (g, p, b, c, stroke);
}

void fineSteps (juce::Graphics& g, Box b, juce::Colour c, float stroke)
{
    // A ruler: one long tick and four short ones.
    juce::Path p;
    p.startNewSubPath (0.06f, 0.76f);
    p.lineTo (0.94f, 0.76f);

    for (int i = 0; i < 5; ++i)
    {
        const auto x = 0.12f + 0.19f * (float) i;
        p.startNewSubPath (x, 0.76f);
        // The ticks at both ends rise to 0.22 and the three between them to 0.5.
        p.lineTo (x, i == 0 || i == 4 ? 0.22f : 0.5f);
    }

    strokeUnit (g, p, b, c, stroke);
}

void mark (juce::Graphics& g, Box b, juce::Colour ring, juce::Colour line, float stroke)
{
    juce::Path circle;
    circle.addEllipse (0.03f, 0.03f, 0.94f, 0.94f);
    strokeUnit (g, circle, b, ring, stroke);

    // A drifting sung line that settles onto a step of the scale.
    juce::Path sung;
    sung.startNewSubPath (0.18f, 0.62f);
    sung.cubicTo (0.3f, 0.5f, 0.36f, 0.74f, 0.46f, 0.56f);
    // The control point and the end share y 0.4, so the curve runs level into the straight part.
    sung.cubicTo (0.52f, 0.44f, 0.54f, 0.4f, 0.6f, 0.4f);
    sung.lineTo (0.82f, 0.4f);
    strokeUnit (g, sung, b, line, stroke * 1.15f);
}

void pointer (juce::Graphics& g, Box b, juce::Colour fill, juce::Colour outline)
{
    // The tip is the unit square's origin, so the box's top-left is the spot pointed at. The shape
    // fills 0.58 of the width and 0.9 of the height.
    auto p = strokes ({ { { 0.0f, 0.0f }, { 0.0f, 0.78f }, { 0.2f, 0.6f }, { 0.33f, 0.9f }, { 0.45f, 0.85f }, { 0.32f, 0.56f }, { 0.58f, 0.56f } } });
    p.closeSubPath();
    fillUnit (g, p, b, fill);
    g.setColour (outline);
    // Mitred joins keep the tip sharp, unlike strokeOf's round ones. The outline follows the fill
    // so that its inner half is not painted over.
    g.strokePath (p, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered), unitToBox (b));
}

} // namespace artgen::icon
