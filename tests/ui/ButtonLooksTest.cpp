#include "ui/ButtonLooks.h"
#include "ui/SpriteButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

/*  The looks fill every one of a button's sixteen cells, in column 0, each group (toggle state
    x enablement) from its own look; pressed cells show the look's down row whether or not the
    mouse is over them. The cells start on a frame no look names, so a cell left unwritten
    shows. */
namespace
{
using Rows = std::array<int, 16>;

struct Case
{
    const char* name;
    ButtonLooks looks;
    Rows rows;   // cell = 8 x toggled + 4 x disabled + 0 normal, 1 over, 2 down, 3 down and over
};

void fillWithJunk (SpriteButton& button)
{
    for (auto& cell : button.frameCells)
        cell = { 9, 99 };
}

void expectRows (const SpriteButton& button, const Rows& rows, const char* name)
{
    for (size_t cell = 0; cell < rows.size(); ++cell)
    {
        EXPECT_EQ (button.frameCells[cell].column, 0) << name << ", cell " << cell;
        EXPECT_EQ (button.frameCells[cell].row, rows[cell]) << name << ", cell " << cell;
    }
}

TEST (ButtonLooks, FillEveryCellFromTheLookOfItsGroup)
{
    const Case cases[] {
        { "one look everywhere", ButtonLooks::same (ButtonLook::from (3)),
          { 3, 4, 5, 5, 3, 4, 5, 5, 3, 4, 5, 5, 3, 4, 5, 5 } },
        { "a look per toggle state, kept while disabled", ButtonLooks::toggling (ButtonLook::from (3), ButtonLook::from (0)),
          { 3, 4, 5, 5, 3, 4, 5, 5, 0, 1, 2, 2, 0, 1, 2, 2 } },
        { "on fixed, one disabled row", ButtonLooks::toggling (ButtonLook::from (0), ButtonLook::fixed (3)).disabledAt (4),
          { 0, 1, 2, 2, 4, 4, 4, 4, 3, 3, 3, 3, 4, 4, 4, 4 } },
        { "rows out of order", ButtonLooks::toggling ({ 2, 2, 3 }, { 0, 0, 1 }),
          { 2, 2, 3, 3, 2, 2, 3, 3, 0, 0, 1, 1, 0, 0, 1, 1 } },
    };

    for (const auto& c : cases)
    {
        SpriteButton button;
        fillWithJunk (button);
        c.looks.applyTo (button);
        expectRows (button, c.rows, c.name);
    }
}

TEST (ButtonLooks, ALookForOneGroupLeavesTheOthers)
{
    SpriteButton button;
    fillWithJunk (button);
    ButtonLooks::applyLook (button, true, false, ButtonLook::from (6));

    for (size_t cell = 0; cell < 16; ++cell)
    {
        const auto inGroup = cell >= 8 && cell < 12;
        EXPECT_EQ (button.frameCells[cell].column, inGroup ? 0 : 9) << "cell " << cell;
        EXPECT_EQ (button.frameCells[cell].row, inGroup ? (int) std::min<size_t> (cell - 8, 2) + 6 : 99) << "cell " << cell;
    }
}

TEST (ButtonLooks, ARestingRowLeavesTheCellsUnderTheMouseAndPressed)
{
    SpriteButton button;
    fillWithJunk (button);
    ButtonLooks::applyRestingRow (button, 1);

    for (size_t cell = 0; cell < 16; ++cell)
    {
        const auto resting = cell % 4 == 0;
        EXPECT_EQ (button.frameCells[cell].column, resting ? 0 : 9) << "cell " << cell;
        EXPECT_EQ (button.frameCells[cell].row, resting ? 1 : 99) << "cell " << cell;
    }
}

TEST (ButtonLooks, ASpriteButtonsDisabledRowReplacesOnlyItsDisabledCells)
{
    SpriteButton button;
    fillWithJunk (button);
    button.setFrameRow (1);
    button.setDisabledRow (7);
    expectRows (button, { 1, 2, 3, 3, 7, 7, 7, 7, 1, 2, 3, 3, 7, 7, 7, 7 }, "setFrameRow, then setDisabledRow");
}
} // namespace
