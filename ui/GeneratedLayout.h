#pragma once

#include "ui/ImageComponent.h"
#include "ui/PopUpModal.h"
#include "ui/SpriteButton.h"
#include "ui/SpriteComponentBase.h"

/*  The steps of one row of a generated layout (an editor's or a panel's initUI_gen): name the
    component, give it its picture with its class's own setter (which sizes it to one frame,
    or to the image), move it to (x, y) at that size, show it, and add it above the parent's
    children so far: the order of the rows is the z-order. Message thread only.
*/
namespace GeneratedLayout
{
/** Gives the component its picture with its class's own setter: a sprite button's or a
    sprite's sheet (one frame's size), or an image (the image's size). */
inline void applyPicture (juce::Component& component, const juce::String& picture)
{
    if (auto* button = dynamic_cast<SpriteButton*> (&component))
        button->setSpriteName (picture);
    else if (auto* sprite = dynamic_cast<SpriteComponentBase*> (&component))
        sprite->setSprite (picture);
    else if (auto* image = dynamic_cast<ImageComponent*> (&component))
        image->setImageName (picture);
    else
        jassertfalse;   // a row with a picture on a component that cannot show one
}

/** Moves and shows a component that already has its name and size; the caller adds it. */
inline void placeUnstacked (juce::Component& component, int x, int y)
{
    component.setBounds (x, y, component.getWidth(), component.getHeight());
    component.setVisible (true);
}

/** Moves, shows and adds a component that already has its name and size. */
inline void finishRow (juce::Component& parent, juce::Component& component, int x, int y)
{
    placeUnstacked (component, x, y);
    parent.addChildComponent (component, -1);
}

/** A row whose size comes from its picture. */
inline void placeRow (juce::Component& parent, juce::Component& component, const juce::String& name,
                      const juce::String& picture, int x, int y)
{
    component.setName (name);
    applyPicture (component, picture);
    finishRow (parent, component, x, y);
}

/** A row without a picture, at an explicit size. */
inline void placeRow (juce::Component& parent, juce::Component& component, const juce::String& name, int x, int y,
                      int width, int height)
{
    component.setName (name);
    component.setSize (width, height);
    finishRow (parent, component, x, y);
}
/** A pop-up row: the pop-up covers the parent, its panel goes to (x, y) at the size, and it
    is added above the parent's children so far, hidden. */
inline void placePopUp (juce::Component& parent, PopUpModal& popUp, const juce::String& name, int x, int y, int width,
                        int height)
{
    popUp.setName (name);
    popUp.setBounds (parent.getLocalBounds());
    popUp.panel.setBounds (x, y, width, height);
    parent.addChildComponent (popUp, -1);
}
} // namespace GeneratedLayout
