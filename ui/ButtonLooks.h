#pragma once

class SpriteButton;

/*  A SpriteButton's sixteen frame cells, told as looks instead of cells. A look is the three
    rows (column 0) a button shows at rest, under the mouse and pressed; a button has a look
    for each toggle state, enabled and disabled. JUCE paints a disabled button at rest, so a
    disabled look shows its first row only. Message thread only.
*/
struct ButtonLook
{
    int normal = 0, over = 0, down = 0;

    /** Three consecutive rows from `first`: the usual look. */
    static constexpr ButtonLook from (int first) noexcept { return { first, first + 1, first + 2 }; }

    /** One row whatever the mouse does. */
    static constexpr ButtonLook fixed (int row) noexcept { return { row, row, row }; }
};

struct ButtonLooks
{
    ButtonLook off, on, disabledOff, disabledOn;

    /** One look in every state. */
    static constexpr ButtonLooks same (ButtonLook look) noexcept { return { look, look, look, look }; }

    /** A look per toggle state, kept while disabled. */
    static constexpr ButtonLooks toggling (ButtonLook offLook, ButtonLook onLook) noexcept
    {
        return { offLook, onLook, offLook, onLook };
    }

    /** These looks, with `row` for both disabled ones. */
    constexpr ButtonLooks disabledAt (int row) const noexcept
    {
        return { off, on, ButtonLook::fixed (row), ButtonLook::fixed (row) };
    }

    /** Fills every frame cell of the button and repaints it. */
    void applyTo (SpriteButton& button) const;

    /** Fills the cells of one toggle state and enablement with a look; repaints. */
    static void applyLook (SpriteButton& button, bool toggled, bool disabled, ButtonLook look);

    /** Sets the resting cells (not over, not pressed) of every toggle state and enablement to
        `row`, keeping the cells under the mouse and pressed; repaints. */
    static void applyRestingRow (SpriteButton& button, int row);
};
