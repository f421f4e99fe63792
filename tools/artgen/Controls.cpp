/*
 * Draws the shared control looks from a state, an area and an accent colour. The icon button
 * combines the hover plate with the quiet ink, while the pill button picks its own three colours
 * and centres an icon and label as one group. The tooltip card builds its outline first, then
 * shrinks its body text until title and text fit inside. Text is measured with the loaded fonts,
 * so ArtFonts::load must have succeeded before a pill or a card is drawn.
 */
#include "Controls.h"

namespace artgen::look
{

juce::Colour quietInk (State state)
{
    switch (state)
    {
        case State::over:     return palette::textBright;
        case State::down:     return palette::lavender;
        case State::disabled: return palette::line;
        case State::normal:   break;
    }

    return palette::textMid;
}

// Normal and disabled controls get no plate, so whatever lies behind them stays untouched.
void hoverPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner, State state, juce::Colour accent)
{
    if (state == State::over)
    {
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRoundedRectangle (area, corner);
    }
    else if (state == State::down)
    {
        g.setColour (accent.withAlpha (0.14f));
        g.fillRoundedRectangle (area, corner);
    }
}

void iconButton (juce::Graphics& g, juce::Rectangle<float> area, State state, const IconDrawer& icon,
                 float iconSize, float stroke, juce::Colour accent)
{
    // The plate is a square on the shorter side less 4 px, and half its width as corner makes it a
    // circle: an area of 40 x 30 gives a 26 px plate with a 13 px radius.
    const auto plate = area.withSizeKeepingCentre (juce::jmin (area.getWidth(), area.getHeight()) - 4.0f,
                                                   juce::jmin (area.getWidth(), area.getHeight()) - 4.0f);
    hoverPlate (g, plate, plate.getWidth() * 0.5f, state, accent);
    // The pressed ink comes from the accent, not from quietInk, whose pressed colour is fixed to
    // lavender; otherwise a caller's own accent would colour the plate but not the icon.
    icon (g, area.withSizeKeepingCentre (iconSize, iconSize), state == State::down ? accent : quietInk (state), stroke);
}

void pillButton (juce::Graphics& g, juce::Rectangle<float> area, Pill kind, State state, const juce::String& label,
                 const IconDrawer& icon, float textHeight, juce::Colour accent)
{
    // Half the height caps the radius on low buttons: a height of 30 gives 6, a height of 10 gives
    // 5.
    const auto corner = juce::jmin (6.0f, area.getHeight() * 0.5f);
    juce::Colour fill, outline, ink;

    switch (kind)
    {
        case Pill::outline:
            // A disabled outline pill keeps the fill of the normal one; only its fainter outline
            // and its ink tell them apart.
            fill = state == State::over ? palette::raisedHover : state == State::down ? accent.withAlpha (0.16f) : palette::panel;
            outline = state == State::disabled ? palette::line.withAlpha (0.6f) : state == State::normal ? palette::line : accent.withAlpha (0.55f);
            ink = state == State::disabled ? palette::textOff : state == State::normal ? palette::textMid : state == State::over ? palette::textBright : accent;
            break;

        case Pill::primary:
            fill = state == State::disabled ? palette::raised : state == State::over ? accent.brighter (0.25f)
                   : state == State::down ? accent.darker (0.35f) : accent;
            // Except when disabled, the outline equals the fill, so a primary pill shows no
            // separate edge.
            outline = state == State::disabled ? palette::line : fill;
            ink = state == State::disabled ? palette::textDim : palette::well;
            break;

        case Pill::warning:
            fill = state == State::over ? palette::warm.withAlpha (0.14f) : state == State::down ? palette::warm.withAlpha (0.28f) : palette::panel;
            outline = state == State::disabled ? palette::line : palette::warm.withAlpha (state == State::normal ? 0.5f : 0.8f);
            ink = state == State::disabled ? palette::textOff : palette::warm;
            break;
    }

    draw::box (g, area, corner, fill, outline);

    const auto font = ArtFonts::get (Weight::medium, textHeight);
    const auto spacing = tracking (textHeight);
    const auto textW = draw::textWidth (font, label, spacing);
    // An empty IconDrawer tests false, and its size and gap become 0 so that the label alone is
    // centred. With an icon, 10 px text and a 40 px label, the group is 12.5 + 7 + 40 = 59.5 px
    // wide and starts 29.75 px left of the centre.
    const auto iconSize = icon ? textHeight * 1.25f : 0.0f;
    const auto gap = icon ? textHeight * 0.7f : 0.0f;
    const auto left = area.getCentreX() - (iconSize + gap + textW) * 0.5f;

    if (icon)
    {
        // Only a resting outline pill tints its icon with the accent; in the other cases icon and
        // label share one ink.
        const auto iconInk = kind == Pill::outline && state == State::normal ? accent.withAlpha (0.85f) : ink;
        // The stroke grows with the text but never drops below 1.2 px: text of 10 px gives 1.3,
        // text of 9 px would give 1.17 and gets 1.2.
        icon (g, { left, area.getCentreY() - iconSize * 0.5f, iconSize, iconSize }, iconInk, juce::jmax (1.2f, textHeight * 0.13f));
    }

    // Half the capital height below the centre puts capitals evenly around the middle of the pill.
    draw::textAt (g, label, font, ink, left + iconSize + gap, area.getCentreY() + draw::capHeight (font) * 0.5f, spacing);
}

void tooltipCard (juce::Graphics& g, juce::Rectangle<float> picture, const juce::String& title, const juce::String& text,
                  Edge tailEdge, float tailAt, juce::Colour accent)
{
    constexpr auto tail = 7.0f;
    const auto card = picture.reduced (tooltipMargin);
    const auto corner = 8.0f;

    // The card and its tail as one outline.
    juce::Path shape;
    shape.addRoundedRectangle (card, corner);
    juce::Path pointer;
    // The tail's centre stays at least 8 + 7 + 2 = 17 px from either end of the picture's edge: on
    // a 280 px wide picture, tailAt is held between 17 and 263. The limits count from 0, so the
    // picture is expected to start at the origin, and it must measure at least 34 px along that
    // edge.
    const auto along = juce::jlimit (corner + tail + 2.0f,
                                     (tailEdge == Edge::top || tailEdge == Edge::bottom ? picture.getWidth() : picture.getHeight()) - corner - tail - 2.0f,
                                     tailAt);

    switch (tailEdge)
    {
        case Edge::top:    pointer.addTriangle (along - tail, card.getY() + 1.0f, along + tail, card.getY() + 1.0f, along, card.getY() - tail); break;
        case Edge::bottom: pointer.addTriangle (along - tail, card.getBottom() - 1.0f, along + tail, card.getBottom() - 1.0f, along, card.getBottom() + tail); break;
        case Edge::left:   pointer.addTriangle (card.getX() + 1.0f, along - tail, card.getX() + 1.0f, along + tail, card.getX() - tail, along); break;
        case Edge::right:  pointer.addTriangle (card.getRight() - 1.0f, along - tail, card.getRight() - 1.0f, along + tail, card.getRight() + tail, along); break;
    }

    shape.addPath (pointer);
    shape.setUsingNonZeroWinding (true);

    // The shadow goes first so that the card's fill covers the part of it under the card.
    draw::softShadow (g, shape, juce::Colours::black.withAlpha (0.5f), 6.0f, { 0.0f, 2.0f });
    g.setColour (palette::card);
    g.fillPath (shape);

    // An inner hairline: the stroke is clipped to the shape, so the tail joins the card
    // without a seam.
    g.saveState();
    g.reduceClipRegion (shape);
    g.setColour (palette::rim);
    g.strokePath (shape, juce::PathStrokeType (2.0f));
    g.restoreState();

    // Title with an accent bar, then the text, set in the card as a block centred vertically.
    const auto inner = card.reduced (16.0f, 12.0f);
    auto titleFont = ArtFonts::get (Weight::semiBold, 14.0f);
    auto bodyFont = ArtFonts::get (Weight::regular, 13.0f);
    auto lineHeight = 17.5f;
    const auto titleGap = 9.0f;

    // Shrink the text until the block fits the card.
    auto blockHeight = [&]
    {
        // The last line counts only its capital height, not its full line height; without this the
        // block would sit too high in the card. The lambda captures by reference, so each call
        // measures with the current body font and line height.
        return draw::capHeight (titleFont) + titleGap + (float) draw::paragraphLines (text, bodyFont, inner.getWidth()) * lineHeight
               - (lineHeight - draw::capHeight (bodyFont));
    };

    // Each pass takes 0.5 px off, from 13 down to 9 at the least, so there are at most eight. The
    // first sets 12.5 px text with a line height of 17. Text that is still too long at 9 px is
    // drawn at that size and may run past the inner area.
    while (blockHeight() > inner.getHeight() && bodyFont.getHeight() > 9.0f)
    {
        bodyFont = ArtFonts::get (Weight::regular, bodyFont.getHeight() - 0.5f);
        lineHeight = bodyFont.getHeight() * 1.36f;
    }

    // Measured after the loop, since the block's height depends on the final font.
    const auto top = inner.getCentreY() - blockHeight() * 0.5f;
    g.setColour (accent);
    g.fillRoundedRectangle ({ inner.getX(), top - 1.0f, 3.0f, draw::capHeight (titleFont) + 2.0f }, 1.5f);
    draw::textAt (g, title, titleFont, palette::textBright, inner.getX() + 10.0f, top + draw::capHeight (titleFont));
    draw::paragraph (g, text, bodyFont, palette::textMid,
                     inner.withTop (top + draw::capHeight (titleFont) + titleGap), lineHeight);
}

} // namespace artgen::look
