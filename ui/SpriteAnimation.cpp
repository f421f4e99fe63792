/*
 * Counts frames on a timer that runs while the component is visible; each tick requests a repaint,
 * and paint draws the counted row.
 */
#include "ui/SpriteAnimation.h"

#include "ui/GraphicsResource.h"

void SpriteAnimation::visibilityChanged()
{
    if (isVisible())
        startTimer (frameIntervalMilliseconds);
    else
        stopTimer();
}

void SpriteAnimation::paint (juce::Graphics& g)
{
    auto& registry = *GraphicsResource::getInstance();
    // Ticks only count up, so the wrap happens here, where the row count is known: with 8 rows, 8
    // becomes 0.
    frameIndex %= registry.getSprite (g.getInternalContext(), spriteName).frameRows;
    registry.drawFrame (g, spriteName, 0, frameIndex, getLocalBounds().toFloat());
}

void SpriteAnimation::timerCallback()
{
    ++frameIndex;
    repaint();
}
