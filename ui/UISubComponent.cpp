/*
 * Shrinks a panel to the area its children cover without shifting them on screen.
 */
#include "ui/UISubComponent.h"

UISubComponent::UISubComponent()
{
    setInterceptsMouseClicks (false, true);
}

void UISubComponent::fitBoundsToChildren()
{
    juce::Rectangle<int> area;

    for (auto* child : getChildren())
    {
        if (child->getWidth() <= 0 || child->getHeight() <= 0)
            continue;

        area = area.isEmpty() ? child->getBounds() : area.getUnion (child->getBounds());
    }

    setBounds (area);

    // Children of no size move too. With the area starting at (40, 30), a child at (50, 30) goes
    // to (10, 0).
    for (auto* child : getChildren())
        child->setTopLeftPosition (child->getPosition() - area.getPosition());
}
