#pragma once

#include "ui/SpriteHorizontalSlider.h"

/*  The key-detection amount slider: a static two-row background (0 enabled, 1 disabled)
    with a painted round thumb, 10 x 10 at rest and 14 x 14 while hovered or dragged, in
    the accent colour when enabled and dark grey when not. Message thread. */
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

    static constexpr juce::uint32 enabledThumbColour = 0xffe9d4ff;
    static constexpr juce::uint32 disabledThumbColour = 0xff393a3f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelSlider)
};
