/*
 * Builds painters for plain pictures, each a closure that keeps copies of its texts, colours and
 * sizes and fits the drawing to the frame it is given. Button, text and panel tell their rows
 * apart through a shared shading helper, the knob turns its row into an angle, and the tooltip
 * looks the same in every row.
 */
#pragma once

#include "ArtImage.h"
#include "Drawing.h"

// First, plain drawings: every picture at its size and grid, to be replaced area by area.
namespace artgen::simple
{
    inline juce::Colour rowShade (juce::Colour base, int row, int rows)
    {
        // Blends up to 60 percent towards the bright ink: row 2 of 4 gives 0.6 * 2 / 3 = 0.4. A
        // single row returns early, which also avoids dividing by zero.
        return rows <= 1 ? base : base.interpolatedWith (palette::textBright, 0.6f * (float) row / (float) (rows - 1));
    }

    inline Painter button (juce::String label, juce::Colour accent, int rows)
    {
        return [label, accent, rows] (juce::Graphics& g, const Frame& f)
        {
            const auto area = f.bounds().reduced (1.0f);
            draw::box (g, area, juce::jmin (6.0f, area.getHeight() * 0.3f), palette::raised, rowShade (accent.darker (0.5f), f.row, rows));
            const auto font = draw::fitFont (Weight::medium, juce::jmin (12.0f, area.getHeight() * 0.6f), label, area.getWidth() - 4.0f);
            draw::text (g, label, font, rowShade (palette::textMid, f.row, rows), area, juce::Justification::centred);
        };
    }

    inline Painter text (juce::String content, Weight weight, float height, juce::Colour colour)
    {
        return [content, weight, height, colour] (juce::Graphics& g, const Frame& f)
        {
            const auto font = draw::fitFont (weight, height, content, f.width);
            // Row 0 keeps the given colour. Later rows start again from the line colour on a fixed
            // scale of six, so row 3 is blended by 0.36.
            draw::text (g, content, font, f.row == 0 ? colour : rowShade (palette::line, f.row, 6), f.bounds(), juce::Justification::centred);
        };
    }

    inline Painter panel (juce::Colour fill, juce::Colour outline, float corner)
    {
        return [fill, outline, corner] (juce::Graphics& g, const Frame& f)
        {
            // Shaded rows are forced opaque, while row 0 keeps the alpha of the given fill.
            draw::box (g, f.bounds(), corner, f.row == 0 ? fill : rowShade (fill, f.row, 6).withAlpha (1.0f), outline);
        };
    }

    inline Painter knob (juce::Colour accent, bool bipolar)
    {
        return [accent, bipolar] (juce::Graphics& g, const Frame& f)
        {
            const auto area = f.bounds().reduced (f.width * 0.1f);
            // Expects 128 rows: row 0 is the lowest value, row 127 the highest.
            const auto value = (float) f.row / 127.0f;
            // Radians clockwise from the top, about 135 degrees to either side. Row 64 gives 0.504
            // and so an angle of about 0.02, almost upright.
            const auto start = -2.35f, end = 2.35f;
            const auto angle = start + value * (end - start);
            const auto origin = bipolar ? 0.0f : start;
            g.setColour (palette::raised);
            g.fillEllipse (area.reduced (area.getWidth() * 0.1f));
            juce::Path arc;
            // A bipolar arc starts at the top and may run to either side, so the two angles are
            // put in order first: row 0 spans -2.35 to 0.
            arc.addCentredArc (area.getCentreX(), area.getCentreY(), area.getWidth() * 0.5f, area.getHeight() * 0.5f,
                               0.0f, juce::jmin (origin, angle), juce::jmax (origin, angle), true);
            g.setColour (accent);
            g.strokePath (arc, juce::PathStrokeType (3.0f));
            const auto tip = area.getCentre().getPointOnCircumference (area.getWidth() * 0.38f, angle);
            g.drawLine ({ area.getCentre().getPointOnCircumference (area.getWidth() * 0.2f, angle), tip }, 2.0f);
        };
    }

    inline Painter tooltip (juce::String title, juce::String body)
    {
        return [title, body] (juce::Graphics& g, const Frame& f)
        {
            const auto card = f.bounds().reduced (10.0f);
            draw::box (g, card, 8.0f, palette::panel, palette::outline);
            const auto inner = card.reduced (14.0f, 12.0f);
            draw::textAt (g, title, ArtFonts::get (Weight::semiBold, 14.0f), palette::lavender, inner.getX(), inner.getY() + 11.0f);
            draw::paragraph (g, body, ArtFonts::get (Weight::regular, 12.0f), palette::textMid, inner.withTrimmedTop (22.0f), 16.0f);
        };
    }
}
