#pragma once

#include "ui/ComponentWithPadding.h"
#include "ui/OrvoSlider.h"
#include "ui/SpriteComponentBase.h"

/*  A parameter slider drawn from a sprite sheet: its value, the mouse and its enablement
    choose one frame cell, so a knob is a film strip of pre-rendered positions.

    The sheet holds, per state group, stripsPerState strips; a strip is a column of a
    vertical sheet (fewer columns than rows) and a row otherwise, and its frames run along
    it. The value picks the frame across the group's strips (reversed: from the end of the
    range); the group is disabledStrip while the slider or a parent is disabled (unless -1),
    else downStrip while a mouse button is down on it, else overStrip while the mouse is
    over it, else normalStrip. A value exactly halfway between two frames takes the upper.

    The frame is recomputed after every event that can change it and the slider repaints
    only when the cell changed. An owner whose sheet has more strips or groups sets the
    fields before setSprite. Message thread, like OrvoSlider.
*/
class SpriteSlider : public OrvoSlider,
                     public SpriteComponentBase,
                     public ComponentWithPadding
{
public:
    explicit SpriteSlider (juce::Slider::SliderStyle style);

    /** Binds the sheet (the slider takes one frame's size) and picks the frame. */
    void setSprite (const juce::String& name) override;

    /** Grows the current bounds by the padding on every side: the frame keeps its place on
        screen and the margin still takes the mouse. Each call grows the bounds again. */
    virtual void setPadding (juce::BorderSize<int> newPadding);
    juce::BorderSize<int> getPadding() const override { return padding; }

    /** Chooses the frame cell; repaints when it changed. */
    virtual void updateFrame();

    /** Drawn after the frame; nothing here. */
    virtual void paintOverFrame (juce::Graphics&) {}

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void valueChanged() override;
    void refreshDisplay() override;

    int normalStrip = 0;
    int downStrip = 0;
    int overStrip = 0;
    int disabledStrip = -1;   // -1: no strip of its own while disabled
    bool reversed = false;
    int stripsPerState = 1;

protected:
    juce::BorderSize<int> padding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpriteSlider)
};
