/*
 * Draws the detection amount slider: the background sprite first, then a round thumb whose place
 * is worked out from the value at each paint. Enablement picks the background row, the thumb's
 * colour and, together with the mouse state, its size.
 */
#include "editor/VantrelSlider.h"

#include "resources/Palette.h"
#include "resources/SpriteRows.h"

VantrelSlider::VantrelSlider() = default;

void VantrelSlider::setSprite (const juce::String& name)
{
    SpriteComponentBase::setSprite (name);
    updateFrame();
    setupTrackGeometry();
}

void VantrelSlider::enablementChanged()
{
    // isEnabled is false also for a disabled parent.
    showFrame (0, isEnabled() ? SpriteRows::Dimmable::active : SpriteRows::Dimmable::dimmed);
}

juce::Rectangle<int> VantrelSlider::getThumbArea() const
{
    const auto v = (float) juce::jlimit (0.0, 1.0, getValue());
    // A linear blend of the track's ends: from x 10 to x 110, a value of 0.25 gives 35.
    const auto topLeft = trackStart.toFloat() * (1.0f - v) + trackEnd.toFloat() * v;
    auto area = juce::Rectangle<int> (juce::roundToInt (topLeft.x), juce::roundToInt (topLeft.y), thumbSize.x, thumbSize.y);

    // Moving in by 2 and shrinking by 4 keeps the centre: 14 wide at x 35 becomes 10 wide at x 37.
    if (! isEnabled() || ! (isMouseOverOrDragging()))
        area = { area.getX() + 2, area.getY() + 2, juce::jmax (0, area.getWidth() - 4), juce::jmax (0, area.getHeight() - 4) };

    return area;
}

void VantrelSlider::paint (juce::Graphics& g)
{
    drawSpriteFrame (g, padding.subtractedFrom (getLocalBounds()).toFloat());
    g.setColour (isEnabled() ? palette::lavender : palette::line);
    g.fillEllipse (getThumbArea().toFloat());
}
