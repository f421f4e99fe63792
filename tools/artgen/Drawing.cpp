/*
 * Sets text, note names with drawn accidentals, soft shadows and rounded boxes on a
 * juce::Graphics. Text is measured from its advances in textWidth or from its glyph outlines in
 * capHeight and inkBounds. The text, paragraph and noteName functions turn those measures into an
 * x and a baseline and leave the setting to textAt. Nothing is kept between calls, but the drawing
 * functions leave their own colour set on g, so a caller must set its colour again afterwards.
 */
#include "Drawing.h"

namespace artgen::draw
{

namespace
{
    // JUCE takes kerning as a share of the font height, so pixels are divided by it: 2 pixels at
    // height 16 give 0.125. The factor replaces one already on the font; with tracking 0 the font
    // keeps its own.
    juce::Font tracked (const juce::Font& font, float tracking)
    {
        return tracking == 0.0f ? font : font.withExtraKerningFactor (tracking / font.getHeight());
    }
}

//==============================================================================
float textWidth (const juce::Font& font, const juce::String& text, float tracking)
{
    // Without this the subtraction below would give an empty text a negative width.
    if (text.isEmpty())
        return 0.0f;

    // The kerning follows the last letter too, so one is taken off: three letters at 2 pixels
    // carry 6 extra, of which 4 count.
    return tracked (font, tracking).getStringWidthFloat (text) - tracking;
}

float capHeight (const juce::Font& font)
{
    // The outline's own top: a glyph's box spans the font's whole ascent and descent, which
    // set capitals some 15 % of the size too low.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "H", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    // The baseline is at y 0 and y grows downwards, so the top of the H is negative and its
    // negation is the height.
    return -outline.getBounds().getY();
}

// Relative to the start of the baseline: y is negative above it, and x may begin off 0 by the
// first letter's side bearing. Text without ink gives an empty rectangle.
juce::Rectangle<float> inkBounds (const juce::Font& font, const juce::String& text, float tracking)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (tracked (font, tracking), text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds();
}

void textAt (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
             float x, float baseline, float tracking)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (tracked (font, tracking), text, x, baseline);
    g.setColour (colour);
    glyphs.draw (g);
}

void text (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
           juce::Rectangle<float> area, juce::Justification justification, float tracking)
{
    // Centred and right-aligned text is placed by its ink, not its advances: a letter's side
    // bearings would move it off the middle of a pill or a circle.
    const auto ink = inkBounds (font, text, tracking);
    // Left-aligned text starts here by its advance, so it keeps its side bearing.
    auto x = area.getX();

    // Ink from 1 to 21 has its centre at 11; in an area centred on 50 the text starts at 39 and
    // its ink covers 40 to 60.
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getCentreX() - ink.getCentreX();
    else if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - ink.getRight();

    // Half the capital height below the middle: capitals 10 high around 50 stand on 55 and reach
    // up to 45.
    auto baseline = area.getCentreY() + capHeight (font) * 0.5f;

    if (justification.testFlags (juce::Justification::bottom))
        baseline = area.getBottom();
    else if (justification.testFlags (juce::Justification::top))
        baseline = area.getY() + capHeight (font);

    textAt (g, text, font, colour, x, baseline, tracking);
}

juce::Font fitFont (Weight weight, float maxHeight, const juce::String& text, float maxWidth, float tracking)
{
    auto font = ArtFonts::get (weight, maxHeight);

    // Tries sizes downwards in quarter pixels and stops at the first that fits. Tracking shrinks
    // in proportion, 2 at height 20 becoming 1 at height 10, so the caller has to scale it the
    // same way when drawing. If nothing fits, the last size tried is returned, still too wide.
    for (auto height = maxHeight; height > 4.0f; height -= 0.25f)
    {
        font = ArtFonts::get (weight, height);

        if (textWidth (font, text, tracking * height / maxHeight) <= maxWidth)
            break;
    }

    return font;
}

namespace
{
    // Words wrapped into lines; a line break in the text starts a new line.
    juce::StringArray wrap (const juce::String& text, const juce::Font& font, float width)
    {
        juce::StringArray lines;

        for (const auto& paragraph : juce::StringArray::fromLines (text))
        {
            juce::String line;

            for (const auto& word : juce::StringArray::fromTokens (paragraph, " ", ""))
            {
                const auto candidate = line.isEmpty() ? word : line + " " + word;

                // A line takes its first word whatever its width, so a word wider than the area
                // stands alone and overhangs instead of leaving an empty line before it.
                if (line.isNotEmpty() && textWidth (font, candidate) > width)
                {
                    lines.add (line);
                    line = word;
                }
                else
                {
                    line = candidate;
                }
            }

            // Adds the paragraph's remaining words; an empty paragraph adds an empty line, which
            // keeps blank lines in the text.
            lines.add (line);
        }

        return lines;
    }
}

float paragraph (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                 juce::Rectangle<float> area, float lineHeight)
{
    const auto lines = wrap (text, font, area.getWidth());
    // One capital height down, so that the first line's capitals touch the top of the area.
    auto baseline = area.getY() + capHeight (font);

    for (const auto& line : lines)
    {
        textAt (g, line, font, colour, area.getX(), baseline);
        baseline += lineHeight;
    }

    // Counts a full line height for the last line too. The area's own height does not limit the
    // text.
    return (float) lines.size() * lineHeight;
}

int paragraphLines (const juce::String& text, const juce::Font& font, float width)
{
    // Uses the same wrapping as paragraph, so the count agrees with what is drawn for the same
    // font and width.
    return wrap (text, font, width).size();
}

//==============================================================================
NoteName parseNoteName (const juce::String& imageName)
{
    NoteName note;
    // "b-flat" gives B and -1, "c" gives C and 0.
    note.letter = imageName.substring (0, 1).toUpperCase();

    if (imageName.contains ("-sharp"))
        note.accidental = 1;
    else if (imageName.contains ("-flat"))
        note.accidental = -1;

    return note;
}

float accidentalWidth (int sign, float size)
{
    // A natural takes no width, so callers can add the result without a test.
    return sign > 0 ? size * 0.56f : sign < 0 ? size * 0.46f : 0.0f;
}

void accidental (juce::Graphics& g, int sign, float x, float baseline, float size, juce::Colour colour)
{
    // `size` is the sign's height; it stands on the baseline, as the letters do.
    g.setColour (colour);
    const auto w = accidentalWidth (sign, size);

    if (sign > 0)
    {
        // Two uprights and two rising bars, as in engraved music.
        const auto stem = juce::jmax (0.9f, size * 0.075f);
        // The lower limits keep small signs from fading: at size 10 a stem would be 0.75 wide and
        // is drawn at 0.9.
        const auto bar = juce::jmax (1.1f, size * 0.12f);
        const auto top = baseline - size;

        for (const auto u : { 0.34f, 0.66f })
            g.fillRect (juce::Rectangle<float> (x + w * u - stem * 0.5f, top, stem, size));

        for (const auto v : { 0.34f, 0.66f })
        {
            const auto y = top + size * v;
            juce::Path p;
            // Starts lower on the left and ends higher on the right; at size 20 the bar rises 2.8
            // in all.
            p.startNewSubPath (x, y + size * 0.07f);
            p.lineTo (x + w, y - size * 0.07f);
            g.strokePath (p, juce::PathStrokeType (bar));
        }
    }
    else if (sign < 0)
    {
        // An upright with a rounded belly at its foot.
        const auto stem = juce::jmax (0.9f, size * 0.085f);
        const auto top = baseline - size;
        g.fillRect (juce::Rectangle<float> (x, top, stem, size));

        juce::Path belly;
        const auto left = x + stem * 0.5f;
        belly.startNewSubPath (left, baseline - size * 0.4f);
        // The second control point lies beyond the sign's width, but the curve itself only reaches
        // about two thirds of it.
        belly.cubicTo (left + w * 0.6f, baseline - size * 0.6f, left + w * 1.15f, baseline - size * 0.36f, left, baseline);
        g.strokePath (belly, juce::PathStrokeType (juce::jmax (0.9f, size * 0.1f)));
    }
}

namespace
{
    // The sign of a note name: a little taller than the letter and raised, as a superior sign.
    constexpr float signSize = 1.45f, signRise = 0.2f, signGap = 0.14f;   // in capital heights
}

float noteNameWidth (const NoteName& note, const juce::Font& font)
{
    // Adds up the same parts that noteName draws, so the two must change together. With capitals
    // 10 high a sharp adds a gap of 1.4 and a sign 14.5 high and 8.12 wide.
    const auto cap = capHeight (font);
    const auto gap = note.accidental != 0 ? cap * signGap : 0.0f;
    return textWidth (font, note.letter) + gap + accidentalWidth (note.accidental, cap * signSize);
}

void noteName (juce::Graphics& g, const NoteName& note, const juce::Font& font, juce::Colour colour,
               float x, float baseline)
{
    textAt (g, note.letter, font, colour, x, baseline);

    if (note.accidental != 0)
    {
        const auto cap = capHeight (font);
        // With capitals 10 high the sign stands 2 above the baseline and reaches 16.5 above it.
        accidental (g, note.accidental, x + textWidth (font, note.letter) + cap * signGap, baseline - cap * signRise,
                    cap * signSize, colour);
    }
}

//==============================================================================
void softShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset)
{
    constexpr int steps = 4;
    const auto moved = shape.createPathWithRoundedCorners (0.0f);

    for (int i = steps; i >= 1; --i)
    {
        // Widest copy first: radius 8 gives spreads of 8, 6, 4 and 2. Each has a fifth of the
        // colour's alpha, so the shadow deepens where the copies overlap.
        const auto spread = radius * (float) i / (float) steps;
        juce::Path grown;
        // A stroke lies half on each side of the outline, hence twice the spread; the shape added
        // next fills the middle.
        juce::PathStrokeType (spread * 2.0f, juce::PathStrokeType::curved).createStrokedPath (grown, moved);
        grown.addPath (moved);
        g.setColour (colour.withMultipliedAlpha (1.0f / (float) (steps + 1)));
        g.fillPath (grown, juce::AffineTransform::translation (offset));
    }
}

void box (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill,
          juce::Colour outline, float outlineWidth)
{
    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);

    if (! outline.isTransparent() && outlineWidth > 0.0f)
    {
        g.setColour (outline);
        // The stroke is centred on its path, so moving it in by half its width keeps it inside the
        // area. The corner shrinks as well to stay parallel with the fill: corner 6 with a line of
        // 2 becomes 5.
        g.drawRoundedRectangle (area.reduced (outlineWidth * 0.5f), juce::jmax (0.0f, corner - outlineWidth * 0.5f), outlineWidth);
    }
}

} // namespace artgen::draw
