/*
 * Draws its current sheet cell across its whole bounds.
 */
#include "ui/SpriteComponent.h"

SpriteComponent::SpriteComponent()
    : SpriteComponentBase (static_cast<juce::Component&> (*this))
{
    // The second argument still lets child components take clicks.
    setInterceptsMouseClicks (false, true);
    setAccessible (false);
}

void SpriteComponent::paint (juce::Graphics& g)
{
    drawSpriteFrame (g, getLocalBounds().toFloat());
}
