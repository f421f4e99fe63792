/*
 * Walks a component tree from parent to child and gathers one picture name from each component it
 * recognises, skipping whole branches that would not be painted.
 */
#include "ui/PicturesShown.h"

#include "ui/ImageComponent.h"
#include "ui/SpriteAnimation.h"
#include "ui/SpriteButton.h"
#include "ui/SpriteComponentBase.h"

namespace
{
juce::String pictureOf (juce::Component& c)
{
    if (auto* sprite = dynamic_cast<SpriteComponentBase*> (&c))
        return sprite->spriteName;

    if (auto* button = dynamic_cast<SpriteButton*> (&c))
        return button->spriteName;

    if (auto* image = dynamic_cast<ImageComponent*> (&c))
        return image->getImageName();

    if (auto* animation = dynamic_cast<SpriteAnimation*> (&c))
        return animation->spriteName;

    return {};
}

void collect (juce::Component& parent, juce::StringArray& names)
{
    for (auto* child : parent.getChildren())
    {
        // JUCE paints nothing of a transparent or empty component, nor of its children.
        if (! child->isVisible() || child->getAlpha() <= 0.0f || child->getBounds().isEmpty())
            continue;

        // An unrecognised component adds an empty name here, which picturesShownBy strips at the
        // end; its children are still searched.
        names.addIfNotAlreadyThere (pictureOf (*child));
        collect (*child, names);
    }
}
} // namespace

juce::StringArray picturesShownBy (juce::Component& root)
{
    juce::StringArray names;
    // The root is added without the visibility test that collect makes of its descendants.
    names.add (pictureOf (root));
    collect (root, names);
    names.removeEmptyStrings();
    return names;
}
