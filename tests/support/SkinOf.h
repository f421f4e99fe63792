#pragma once

#include "ui/ImageComponent.h"
#include "ui/SpriteButton.h"
#include "ui/SpriteComponentBase.h"

namespace lumeno::test
{
/** The sprite sheet or image that a component was skinned with, whichever kind of sprite
    or image component it is; empty for any other component. */
inline juce::String skinOf (juce::Component& component)
{
    if (auto* button = dynamic_cast<SpriteButton*> (&component))
        return button->spriteName;

    if (auto* sprite = dynamic_cast<SpriteComponentBase*> (&component))
        return sprite->spriteName;

    if (auto* image = dynamic_cast<ImageComponent*> (&component))
        return image->getImageName();

    return {};
}
} // namespace lumeno::test
