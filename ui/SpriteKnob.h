#pragma once

#include "ui/SpriteSlider.h"

/*  A rotary knob drawn from a sprite sheet, dragged horizontally and vertically (450 pixels
    for the whole range). A one-column sheet of N frames shows frame round(value * (N - 1)). */
class SpriteKnob : public SpriteSlider
{
public:
    SpriteKnob();

    void enablementChanged() override;

    /** The current frame stretched into the bounds less the padding, then paintOverFrame. */
    void paint (juce::Graphics& g) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpriteKnob)
};
