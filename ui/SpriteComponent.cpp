#include "ui/SpriteComponent.h"

SpriteComponent::SpriteComponent()
    : SpriteComponentBase (static_cast<juce::Component&> (*this))
{
    setInterceptsMouseClicks (false, true);
    setAccessible (false);
}

void SpriteComponent::paint (juce::Graphics& g)
{
    drawSpriteFrame (g, getLocalBounds().toFloat());
}

void SpriteComponent::showFrame (int column, int row)
{
    if (frameColumn == column && frameRow == row)
        return;

    frameColumn = column;
    frameRow = row;
    repaint();
}
