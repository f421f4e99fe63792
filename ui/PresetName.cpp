/*
 * Lays out and draws one line of text with an optional mark behind it. A resize and the setters
 * that affect the geometry only flag the glyphs as stale and ask for a repaint, so several changes
 * in a row cost one layout, done by the next paint or getGlyphs call.
 */
#include "ui/PresetName.h"

#include "ui/FontCache.h"

#include <cmath>

PresetName::PresetName()
    : font (FontCache::getFont (FontCache::light, 16.0f))
{
}

void PresetName::invalidateLayout()
{
    needsLayout = true;
    repaint();
}

void PresetName::setText (const juce::String& newText)
{
    text = newText;
    invalidateLayout();
}

void PresetName::setModified (bool modified)
{
    isModified = modified;
    invalidateLayout();
}

void PresetName::setFont (const juce::Font& newFont)
{
    font = newFont;
    invalidateLayout();
}

void PresetName::setTextColour (juce::Colour newColour)
{
    textColour = newColour;
    // The colour is applied when drawing, so the glyphs stay valid.
    repaint();
}

void PresetName::setTextPadding (juce::BorderSize<int> newPadding)
{
    textPadding = newPadding;
    invalidateLayout();
}

void PresetName::resized()
{
    invalidateLayout();
}

void PresetName::mouseDown (const juce::MouseEvent& e)
{
    if (onMouseDown)
        onMouseDown (e);
}

const juce::GlyphArrangement& PresetName::getGlyphs()
{
    if (needsLayout)
        layOut();

    return glyphs;
}

void PresetName::layOut()
{
    needsLayout = false;
    glyphs.clear();

    const auto suffixWidth = font.getStringWidthFloat (modifiedMark);
    const auto availableWidth = (float) (getWidth() - textPadding.getLeftAndRight());
    // With a width of 200, the default padding of 12 and 8 leaves 180; a mark 7.3 wide is rounded
    // up to 8, so the name gets 172.
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, availableWidth - std::ceil (suffixWidth), true);

    if (isModified)
    {
        // An empty name has no glyphs to measure, so the mark then starts at 0.
        const auto x = glyphs.getNumGlyphs() > 0 ? glyphs.getBoundingBox (0, -1, true).getRight() : 0.0f;
        glyphs.addCurtailedLineOfText (font, modifiedMark, x, 0.0f, 1.0e10f, false);
    }

    // Name and mark were both placed from the origin; justifying them as one range moves them
    // together.
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), (float) textPadding.getLeft(), (float) textPadding.getTop(),
                          availableWidth, (float) (getHeight() - textPadding.getTopAndBottom()),
                          juce::Justification::centredLeft);
}

void PresetName::paint (juce::Graphics& g)
{
    if (needsLayout)
        layOut();

    g.setColour (textColour);
    glyphs.draw (g, juce::AffineTransform());
}
