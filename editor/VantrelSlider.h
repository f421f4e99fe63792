#pragma once

#include "ui/SpriteHorizontalSlider.h"

/*  The key-detection amount slider: a static two-row background (active, dimmed while
    disabled) with a painted round thumb, 10 x 10 at rest and 14 x 14 while hovered or
    dragged, in the accent colour when enabled and the palette's line grey when not.
    Message thread. */
class VantrelSlider : public SpriteHorizontalSlider
{
public:
    VantrelSlider();

    /** Binds the background and sets the fixed track of the 14-pixel thumb. */
    void setSprite (const juce::String& name) override;
    /** The background never follows the value. */
    void updateFrame() override {}

    void enablementChanged() override;
    void paint (juce::Graphics& g) override;

    /** The thumb's rectangle for the current value and mouse state. */
    juce::Rectangle<int> getThumbArea() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelSlider)
};
