#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  Gives a component one sprite sheet of the GraphicsResource registry and a current frame
    cell: binding a sheet sizes the component to one frame, and the component draws that
    frame stretched into whatever area it chooses. A mixin, not a component: the sprite
    sliders share it with the plain sprite picture.

    Whoever owns the frame choice writes frameColumn and frameRow directly and repaints
    owner. A cell outside the sheet's grid draws the registry's magenta placeholder. Message
    thread only.
*/
class SpriteComponentBase
{
public:
    explicit SpriteComponentBase (juce::Component& ownerComponent) : owner (ownerComponent) {}
    virtual ~SpriteComponentBase() = default;

    /** Binds the sheet: the owner keeps its position and takes the size of one frame (in
        single-resolution pixels), and repaints. Runs in full also for the current name.
        The frame cell is left as it is. */
    virtual void setSprite (const juce::String& name);

    /** Shows the frame cell, repainting the owner only when it differs from the one shown. */
    void showFrame (int column, int row);

    /** Draws the current frame cell stretched into the area (the aspect ratio is not kept),
        from the sheet of the resolution that the context needs. */
    void drawSpriteFrame (juce::Graphics& g, juce::Rectangle<float> area);

    juce::Component& owner;
    juce::String spriteName;
    int frameColumns = 1;
    int frameRows = 1;
    bool isVertical = true;   // the frames of one strip run down a column (fewer columns than rows)
    int frameColumn = 0;
    int frameRow = 0;

    JUCE_DECLARE_NON_COPYABLE (SpriteComponentBase)
};
