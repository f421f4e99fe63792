#pragma once

#include "ui/ComponentWithPadding.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/*  A button drawn from one frame of a sprite sheet, chosen from a table of 16 frame cells
    by its state: cell = 8 x toggled + 4 x disabled (the button or a parent) + 0 normal,
    1 over, 2 down but not over, 3 down and over. JUCE paints a disabled button as normal
    and a pressed one as over and down, so a button shows cells 0, 1, 3, 4 when off and 8,
    9, 11, 12 when on.

    setFrameRow makes the usual table: one look is three consecutive rows of column 0
    (normal, over, down). An owner that needs other looks per toggle state or while disabled
    describes them with ButtonLooks. The owner may widen the clickable area with the padding
    while the frame stays where it is drawn, or narrow it with hitArea.

    A sheet without a disabled look of its own shows its enabled frames while disabled; the
    owner of such a button sets dimsWhenDisabled, and the button is then drawn at
    disabledOpacity while it or a parent is disabled, so that it does not look usable.
    Message thread only.
*/
class SpriteButton : public juce::Button,
                     public ComponentWithPadding
{
public:
    struct FrameCell
    {
        int column = 0;
        int row = 0;
    };

    SpriteButton();

    /** Binds the sheet: the button keeps its position, takes one frame's size, repaints. */
    void setSpriteName (const juce::String& name);

    /** Every cell in column 0: normal at the row, over at row + 1, down at row + 2, for all
        toggle and enablement groups. */
    void setFrameRow (int row);

    /** Every cell of the disabled group (the button or a parent disabled) shows the row,
        in column 0, whatever the toggle state and the mouse; repaints. */
    void setDisabledRow (int row);

    /** With a hit area of positive size, only points inside it hit. */
    bool hitTest (int x, int y) override;

    juce::BorderSize<int> getPadding() const override { return padding; }

    static int getCellIndex (bool toggled, bool disabled, bool over, bool down) noexcept;

    /** The opacity of a disabled button that dims. */
    static constexpr float disabledOpacity = 0.5f;

    juce::String spriteName;
    std::array<FrameCell, 16> frameCells;
    juce::BorderSize<int> padding;
    juce::Rectangle<int> hitArea;
    bool dimsWhenDisabled = false;

protected:
    /** Draws the state's cell stretched into the bounds less the padding. */
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpriteButton)
};
