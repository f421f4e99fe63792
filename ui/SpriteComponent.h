#pragma once

#include "ui/SpriteComponentBase.h"

/*  A passive picture showing one frame of a sprite sheet: a background, a divider, a label,
    an overlay. It never takes the mouse: clicks reach whatever lies beneath it. */
class SpriteComponent : public juce::Component,
                        public SpriteComponentBase
{
public:
    SpriteComponent();

    void paint (juce::Graphics& g) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpriteComponent)
};
