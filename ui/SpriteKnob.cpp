/*
 * Paints the cell that SpriteSlider chose, inside the padding, and chooses again when enablement
 * changes.
 */
#include "ui/SpriteKnob.h"

SpriteKnob::SpriteKnob()
    : SpriteSlider (juce::Slider::RotaryHorizontalVerticalDrag)
{
}

void SpriteKnob::enablementChanged()
{
    // A disabled knob may use another strip, so the frame is picked again.
    SpriteSlider::enablementChanged();
    updateFrame();
}

void SpriteKnob::paint (juce::Graphics& g)
{
    drawSpriteFrame (g, padding.subtractedFrom (getLocalBounds()).toFloat());
    paintOverFrame (g);
}
