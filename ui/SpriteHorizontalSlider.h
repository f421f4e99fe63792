#pragma once

#include "ui/SpriteLinearSlider.h"

/*  The horizontal sprite slider (juce::Slider::LinearHorizontal). It draws nothing itself. */
class SpriteHorizontalSlider : public SpriteLinearSlider
{
public:
    explicit SpriteHorizontalSlider (bool thumbOnly = false)
        : SpriteLinearSlider (juce::Slider::LinearHorizontal, thumbOnly)
    {
    }
};
