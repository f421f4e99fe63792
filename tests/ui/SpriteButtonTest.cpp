/*
 * Checks which frame a sprite button draws for its state, and how its variants tied to a parameter
 * follow that parameter and record undo steps. The drawing tests use a sheet whose pixels can be
 * decoded back to a column and row, so a rendered image tells which cell was picked. The parameter
 * tests work on a ControlRig, which changes values as a host would and counts gestures. There a
 * click takes effect through the message loop, so the tests pump it before reading the result.
 */
#include "support/ControlTestProcessor.h"
#include "support/MessageLoop.h"
#include "support/TestArt.h"
#include "support/TestDisplay.h"
#include "ui/SpriteButton.h"
#include "ui/SpriteParamRadioButton.h"
#include "ui/SpriteParamToggleButton.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;
using P = ControlTestProcessor;

/** A button on the 4 x 8 test sheet whose 16 cells are 16 different frames: cell i is
    column i % 4, row i / 4. */
struct CellButton : SpriteButton
{
    CellButton()
    {
        registerTestArt();
        setSpriteName (testPrefix + "cells");

        // Gives each state a frame of its own, so a wrong choice cannot look right by chance. Cell
        // 13, for example, is column 1, row 3.
        for (int i = 0; i < 16; ++i)
            frameCells[(size_t) i] = { i % 4, i / 4 };
    }

    /** The frame drawn for the given mouse state, as a cell index. */
    int paintedCell (bool over, bool down, float scale)
    {
        // The image grows with the scale, 6 x 6 or 12 x 12 pixels, and the transform makes the
        // button fill it in both cases. The pixel in the middle is the one decoded.
        juce::Image image (juce::Image::ARGB, (int) (6 * scale), (int) (6 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintButton (g, over, down);

        const auto cell = decodeCell (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2));
        EXPECT_TRUE (cell.has_value());
        // Above scale 1 the button must choose the other variant of the art instead of enlarging
        // the first. The empty ArtCell stands in when nothing could be decoded, so the check fails
        // without reading an empty optional.
        EXPECT_EQ (cell.value_or (ArtCell {}).variant, scale > 1.0f ? 1 : 0);
        // Undoes the numbering of the constructor: column 1, row 3 gives 1 + 4 * 3 = 13. The -1
        // matches no cell.
        return cell ? cell->column + 4 * cell->row : -1;
    }
};

TEST (SpriteButton, EachStateDrawsItsOwnCell)
{
    juce::Component parent;
    CellButton button;
    parent.addAndMakeVisible (button);

    for (int cell = 0; cell < 16; ++cell)
    {
        // The cell number is a set of bits: 8 for toggled, 4 for disabled, 2 for down, 1 for over.
        // Cell 13 is therefore toggled, disabled and hovered.
        const bool toggled = (cell & 8) != 0, disabled = (cell & 4) != 0;
        const bool down = (cell & 2) != 0, over = (cell & 1) != 0;
        button.setToggleState (toggled, juce::dontSendNotification);

        // A disabled parent counts as disabled.
        parent.setEnabled (! disabled || (cell % 2 == 0));
        // Even disabled cells are disabled on the button itself, odd ones through the parent. For
        // cell 4 the parent stays enabled and the button is off; for cell 5 it is the other way
        // round.
        button.setEnabled (! disabled || (cell % 2 != 0));

        for (const auto scale : { 1.0f, 2.0f })
            EXPECT_EQ (button.paintedCell (over, down, scale), cell)
                << "toggled " << toggled << ", disabled " << disabled << ", over " << over << ", down " << down;
    }
}

TEST (SpriteButton, ADimmingButtonIsDrawnFaintWhileItOrAParentIsDisabled)
{
    // Its sheet has no disabled row: the disabled cells show the enabled frames.
    struct Case { bool dims, buttonEnabled, parentEnabled; float alpha; };
    // The last row is the counterpart: without dimming, a disabled button keeps its full opacity.
    const Case cases[] {
        { true, true, true, 1.0f },
        { true, false, true, SpriteButton::disabledOpacity },
        { true, true, false, SpriteButton::disabledOpacity },
        { false, false, true, 1.0f },
    };

    for (const auto& c : cases)
    {
        juce::Component parent;
        SpriteButton button;
        registerTestArt();
        button.setSpriteName (testPrefix + "cells");
        parent.addAndMakeVisible (button);
        button.dimsWhenDisabled = c.dims;
        button.setEnabled (c.buttonEnabled);
        parent.setEnabled (c.parentEnabled);

        juce::Image image (juce::Image::ARGB, 6, 6, true);
        juce::Graphics g (image);
        // Passing false keeps the component's own alpha in the result, so fading counts whether it
        // is done inside the painting or on the whole component.
        button.paintEntireComponent (g, false);

        // Alpha is stored in steps of 1/255, about 0.004, so the tolerance allows for rounding.
        EXPECT_NEAR (image.getPixelAt (3, 3).getFloatAlpha(), c.alpha, 0.01f)
            << "dims " << c.dims << ", button enabled " << c.buttonEnabled << ", parent enabled " << c.parentEnabled;
    }
}

TEST (SpriteButton, AFrameRowMakesALookOfThreeRows)
{
    SpriteButton button;
    button.setFrameRow (3);

    for (int cell = 0; cell < 16; ++cell)
    {
        const auto state = cell % 4;
        EXPECT_EQ (button.frameCells[(size_t) cell].column, 0);
        // Row 3 is the normal look, 4 is over, and 5 serves both down states. Only cell % 4
        // counts, so disabled and toggled states repeat the same three rows: cell 6 is state 2 and
        // uses row 5.
        EXPECT_EQ (button.frameCells[(size_t) cell].row, state == 0 ? 3 : (state == 1 ? 4 : 5)) << "cell " << cell;
    }
}

TEST (SpriteButton, PaddingInsetsTheFrameAndTheHitAreaNarrowsTheMouse)
{
    CellButton button;
    button.setSize (200, 40);
    // The order is top, left, bottom, right. The width left is 200 - 100 - 5 = 95 and the height
    // 40 - 8 - 4 = 28.
    button.padding = juce::BorderSize<int> (8, 100, 4, 5);
    const auto image = snapshot (button, 1.0f);

    // Drawn into (100, 8, 95, 28).
    for (const auto& inside : { juce::Point<int> (100, 8), juce::Point<int> (194, 35) })
        EXPECT_TRUE (decodeCell (pixelAt (image, 1.0f, inside)).has_value()) << inside.x << ", " << inside.y;

    for (const auto& outside : { juce::Point<int> (99, 20), juce::Point<int> (150, 7), juce::Point<int> (195, 20),
                                 juce::Point<int> (150, 36) })
        EXPECT_EQ (pixelAt (image, 1.0f, outside).getAlpha(), 0) << outside.x << ", " << outside.y;

    // This point lies in the padding and still counts as a hit: padding moves the picture, not the
    // area that reacts to the mouse.
    EXPECT_TRUE (button.hitTest (2, 2));
    button.hitArea = { 10, 10, 20, 20 };
    EXPECT_FALSE (button.hitTest (9, 15));
    EXPECT_TRUE (button.hitTest (10, 10));
    // The area starts at 10 and is 20 wide, so 29 is the last position inside and 30 is already
    // outside.
    EXPECT_TRUE (button.hitTest (29, 29));
    EXPECT_FALSE (button.hitTest (30, 29));
}

//==============================================================================
TEST (SpriteParamToggleButton, MirrorsItsParameterAndAClickIsOneUndoableStep)
{
    ControlRig rig;
    rig.hostSets (P::power, 0.0f);
    SpriteParamToggleButton power;
    EXPECT_FALSE (power.getToggleState());

    power.setParameter (rig.parameter (P::power), rig.reference.get());
    EXPECT_FALSE (power.getToggleState());

    power.triggerClick();
    // Waits for both sides, since the parameter and the button's own state have to agree after the
    // click.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.parameter (P::power)->getValue() > 0.5f && power.getToggleState(); }));
    EXPECT_EQ (rig.parameter (P::power)->getValue(), 1.0f);
    EXPECT_EQ (rig.gestures.begun[P::power], 1);
    EXPECT_EQ (rig.gestures.ended[P::power], 1);
    EXPECT_EQ (rig.history().getUndoDescription(), "Button change Power");

    ASSERT_TRUE (rig.history().undo());
    // Lets the button catch up with a value that was changed from outside it, here by undo.
    rig.tick();
    EXPECT_FALSE (power.getToggleState());

    // A value of exactly 0.5 counts as on; the click turns it off.
    rig.hostSets (P::alpha, 0.5f);
    // The same button is bound to a second parameter and must take over its value at once.
    power.setParameter (rig.parameter (P::alpha), rig.reference.get());
    EXPECT_TRUE (power.getToggleState());
    power.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! power.getToggleState(); }));
    // The click writes a full 0, not the mirror image of 0.5, which would be 0.5 again and leave
    // the button on.
    EXPECT_EQ (rig.parameter (P::alpha)->getValue(), 0.0f);
    EXPECT_EQ (rig.history().getUndoDescription(), "Button change Alpha");
}

TEST (SpriteParamToggleButton, AChangeOnAnotherThreadArrivesOnlyThroughTheMessageLoop)
{
    ControlRig rig;
    SpriteParamToggleButton power;
    power.setParameter (rig.parameter (P::power), rig.reference.get());
    ASSERT_TRUE (power.getToggleState());

    rig.hostSetsOnAnotherThread (P::power, 0.0f);
    // Still the old state, since the button may only be changed on the message thread. The next
    // line lets the loop deliver the change.
    EXPECT_TRUE (power.getToggleState());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! power.getToggleState(); }));

    rig.hostSets (P::power, 1.0f);
    rig.tick();
    EXPECT_TRUE (power.getToggleState());
    // Changes made by the host are not the user's own steps and must leave the history empty.
    EXPECT_FALSE (rig.history().canUndo());
}

TEST (SpriteParamRadioButton, ExactlyTheChosenButtonIsOnAndOnlyAnOffButtonActs)
{
    ControlRig rig;
    rig.hostSets (P::mode, rig.parameter (P::mode)->convertTo0to1 (1.0f));
    SpriteParamRadioButton modes[3];

    // The three buttons share one parameter and differ only in the value each stands for: 0, 1 or
    // 2.
    for (int i = 0; i < 3; ++i)
        modes[i].setParameter (rig.parameter (P::mode), rig.reference.get(), (float) i);

    auto states = [&] { return std::vector<bool> { modes[0].getToggleState(), modes[1].getToggleState(), modes[2].getToggleState() }; };
    EXPECT_EQ (states(), (std::vector<bool> { false, true, false }));

    modes[1].triggerClick();   // already on
    ASSERT_TRUE (drainMessages());
    // Clicking the button that is already on must not begin a gesture or leave an undo step that
    // changes nothing.
    EXPECT_FALSE (rig.history().canUndo());
    EXPECT_EQ (rig.gestures.begun[P::mode], 0);

    modes[2].triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return modes[2].getToggleState(); }));
    EXPECT_EQ (states(), (std::vector<bool> { false, false, true }));
    EXPECT_EQ (rig.gestures.begun[P::mode], 1);
    EXPECT_EQ (rig.gestures.ended[P::mode], 1);
    EXPECT_EQ (rig.history().getUndoDescription(), "Button change Mode");

    ASSERT_TRUE (rig.history().undo());
    rig.tick();
    EXPECT_EQ (states(), (std::vector<bool> { false, true, false }));
    // One undo empties the history, so the click on the third button was recorded as a single
    // step.
    EXPECT_FALSE (rig.history().canUndo());
}

//==============================================================================
class SpriteButtonOnScreen : public OnScreenTest
{
};

TEST_F (SpriteButtonOnScreen, TheMouseMovesThroughNormalOverDownAndBack)
{
    CellButton button;
    button.setBounds (20, 20, 60, 60);
    juce::Component parent;
    parent.setBounds (0, 0, 200, 200);
    parent.addAndMakeVisible (button);
    show (parent);

    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    auto snapshotCell = [&]
    {
        // The point (30, 30) is the middle of the 60 x 60 button, in its own coordinates.
        const auto cell = decodeCell (pixelAt (snapshot (button, 1.0f), 1.0f, { 30, 30 }));
        return cell ? cell->column + 4 * cell->row : -1;
    };

    EXPECT_EQ (snapshotCell(), 0);
    mouse->moveTo (button, { 30, 30 });
    EXPECT_EQ (snapshotCell(), 1);
    mouse->press();
    // A pressed button is also hovered, so the bits add up to 2 + 1 = 3.
    EXPECT_EQ (snapshotCell(), 3);
    mouse->release();
    EXPECT_EQ (snapshotCell(), 1);
    EXPECT_EQ (clicks, 1);
    mouse->leave();
    EXPECT_EQ (snapshotCell(), 0);

    // Toggled, the same moves use the upper cells.
    button.setToggleState (true, juce::dontSendNotification);
    mouse->moveTo (button, { 30, 30 });
    // The toggled bit adds 8: 8 + 1 = 9 when hovered, and 8 + 2 + 1 = 11 when pressed.
    EXPECT_EQ (snapshotCell(), 9);
    mouse->press();
    EXPECT_EQ (snapshotCell(), 11);

    // Disabled (here through its parent), whatever the mouse does.
    parent.setEnabled (false);
    // The mouse button is still held down, but disabled wins over both over and down: 8 + 4 = 12.
    EXPECT_EQ (snapshotCell(), 12);
    mouse->release();
    mouse->moveTo (button, { 31, 31 });
    mouse->press();
    EXPECT_EQ (snapshotCell(), 12);
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (snapshotCell(), 4);
    mouse->release();
    // Neither letting go of the press begun before disabling nor a whole press while disabled may
    // count as a click.
    EXPECT_EQ (clicks, 1);
}
} // namespace
