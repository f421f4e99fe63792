/*
 * Writes looks into a SpriteButton's frame cells, four mouse cells for each toggle state and
 * enablement, and repaints the button once the cells are set.
 */
#include "ui/ButtonLooks.h"

#include "ui/SpriteButton.h"

namespace
{
void writeLook (SpriteButton& button, bool toggled, bool disabled, ButtonLook look)
{
    // Pressed wins over hover: a cell with both takes look.down, and so does one pressed without
    // the mouse over it.
    for (const auto over : { false, true })
        for (const auto down : { false, true })
            button.frameCells[(size_t) SpriteButton::getCellIndex (toggled, disabled, over, down)]
                = { 0, down ? look.down : (over ? look.over : look.normal) };
}
} // namespace

void ButtonLooks::applyTo (SpriteButton& button) const
{
    // Four looks of four cells each cover all sixteen.
    writeLook (button, false, false, off);
    writeLook (button, true, false, on);
    writeLook (button, false, true, disabledOff);
    writeLook (button, true, true, disabledOn);
    button.repaint();
}

void ButtonLooks::applyLook (SpriteButton& button, bool toggled, bool disabled, ButtonLook look)
{
    writeLook (button, toggled, disabled, look);
    button.repaint();
}

void ButtonLooks::applyRestingRow (SpriteButton& button, int row)
{
    for (const auto toggled : { false, true })
        for (const auto disabled : { false, true })
            button.frameCells[(size_t) SpriteButton::getCellIndex (toggled, disabled, false, false)] = { 0, row };

    button.repaint();
}
