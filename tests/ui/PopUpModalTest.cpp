/*
 * Exercises PopUpModal, a component that covers its parent and holds a panel, and DialogBox, which
 * adds a title, a message and a row of buttons to such a panel. The first tests check geometry,
 * deletion order and painted pixels without a window. The on-screen fixture then puts the pop-up
 * over a button in a real window and sends mouse and key events, to see which are swallowed, which
 * are reported through the callbacks and which travel on to the window.
 */
#include "support/MessageLoop.h"
#include "support/TestArt.h"
#include "support/TestDisplay.h"
#include "ui/DialogBox.h"
#include "ui/PopUpModal.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;

TEST (PopUpModal, CoversItsParentAndFollowsItsSizeButNotItsMoves)
{
    juce::Component editor, other;
    editor.setBounds (10, 10, 500, 300);
    other.setBounds (0, 0, 200, 100);
    PopUpModal popUp;
    popUp.setVisible (false);

    // addChildComponent leaves the pop-up hidden, so its size has to come from joining the parent,
    // not from being shown. Its origin is 0, 0 and not 10, 10 because a child's bounds are
    // relative to its parent.
    editor.addChildComponent (popUp);
    EXPECT_EQ (popUp.getBounds(), juce::Rectangle<int> (0, 0, 500, 300));

    editor.setSize (640, 480);   // hidden, still followed
    EXPECT_EQ (popUp.getBounds(), juce::Rectangle<int> (0, 0, 640, 480));
    editor.setTopLeftPosition (70, 80);
    EXPECT_EQ (popUp.getBounds(), juce::Rectangle<int> (0, 0, 640, 480));

    // A new parent: the old one is no longer heard.
    other.addChildComponent (popUp);
    EXPECT_EQ (popUp.getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
    editor.setSize (300, 300);
    EXPECT_EQ (popUp.getBounds(), juce::Rectangle<int> (0, 0, 200, 100));

    // Without a parent there is no size to follow, so the pop-up keeps the last one, 200 x 100.
    other.removeChildComponent (&popUp);
    other.setSize (50, 50);
    EXPECT_EQ (popUp.getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
}

// Tries both orders of destruction. The pop-up follows its parent's size, so whichever goes first
// must not leave the other with a dangling pointer; the final resize would call a listener left
// behind.
TEST (PopUpModal, APopUpOrParentDeletedFirstLeavesNothingBehind)
{
    auto editor = std::make_unique<juce::Component>();
    auto popUp = std::make_unique<PopUpModal>();
    editor->addChildComponent (*popUp);
    editor.reset();   // the listener's parent is gone
    popUp.reset();

    juce::Component parent;
    auto second = std::make_unique<PopUpModal>();
    parent.addChildComponent (*second);
    second.reset();
    parent.setSize (30, 30);   // no listener left to call
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST (PopUpModal, PaintsOnlyTheShadowedOutlinedPanelBox)
{
    juce::Component editor;
    editor.setBounds (0, 0, 200, 160);
    PopUpModal popUp;
    editor.addAndMakeVisible (popUp);
    // The panel covers x 40 to 139 and y 30 to 109. The outline is 2 thick and centred on that
    // edge, so columns 40 and 139 are its inner half; the probes below are derived from these
    // numbers.
    popUp.panel.setBounds (40, 30, 100, 80);
    popUp.backgroundColour = juce::Colour (0xff102030);
    popUp.outlineColour = juce::Colour (0xffc0c0c0);
    popUp.outlineThickness = 2.0f;

    // The same points are probed at both scales, so the painting may not depend on the pixel
    // density.
    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto image = snapshot (popUp, scale);
        EXPECT_EQ (pixelAt (image, scale, { 90, 70 }), popUp.backgroundColour);
        EXPECT_EQ (pixelAt (image, scale, { 40, 70 }), popUp.outlineColour);      // the outline's inner half
        EXPECT_EQ (pixelAt (image, scale, { 139, 70 }), popUp.outlineColour);
        EXPECT_LT (pixelAt (image, scale, { 40, 30 }).getAlpha(), 0xff);        // a rounded corner

        // The shadow falls to the lower right, and nothing else is painted.
        EXPECT_GT (pixelAt (image, scale, { 143, 100 }).getAlpha(), 0);
        // x 143 lies past the outline's outer half, which ends at 141, so this is the shadow
        // alone. The empty probes lie 10 outside the upper left corner and well beyond the lower
        // right.
        EXPECT_EQ (pixelAt (image, scale, { 143, 100 }).getRed(), 0);
        EXPECT_EQ (pixelAt (image, scale, { 30, 20 }).getAlpha(), 0);
        EXPECT_EQ (pixelAt (image, scale, { 190, 150 }).getAlpha(), 0);
    }
}

TEST (DialogBox, ButtonsLineUpOneHundredAndThirtyThreeApartWhateverTheirWidths)
{
    // Comes before the buttons are added, as they name their pictures with the test prefix.
    registerTestArt();
    DialogBox dialog;
    EXPECT_EQ (dialog.panel.getBounds(), juce::Rectangle<int> (419, 67, 289, 147));
    EXPECT_EQ (dialog.titleLabel.getBounds(), juce::Rectangle<int> (19, 18, 251, 20));
    EXPECT_EQ (dialog.messageText.getBounds(), juce::Rectangle<int> (19, 38, 251, 71));
    EXPECT_TRUE (dialog.messageText.isReadOnly());
    EXPECT_TRUE (dialog.messageText.isMultiLine());

    std::vector<int> clicks;
    dialog.addButton (testPrefix + "cells", [&] { clicks.push_back (0); });   // 6 x 6
    dialog.addButton (testPrefix + "plain", [&] { clicks.push_back (1); });   // 12 x 10
    dialog.addButton (testPrefix + "cells", [&] { clicks.push_back (2); });

    // Left edges step by 133 from 18: 151, then 284. The middle picture is twice as wide as its
    // neighbours, which must not shift the third.
    const juce::Rectangle<int> expected[] { { 18, 86, 6, 6 }, { 151, 86, 12, 10 }, { 284, 86, 6, 6 } };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (dialog.buttons[i]->getBounds(), expected[i]) << "button " << i;
        EXPECT_EQ (dialog.buttons[i]->getParentComponent(), &dialog.panel);
        EXPECT_TRUE (dialog.buttons[i]->isVisible());
    }

    dialog.buttons[2]->triggerClick();
    dialog.buttons[0]->triggerClick();
    // triggerClick only posts a message, so the handlers run once the loop is pumped, in the order
    // of the calls and not of the buttons.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return clicks.size() == 2; }));
    EXPECT_EQ (clicks, (std::vector<int> { 2, 0 }));

    // Rebuilt: the row starts again at the left.
    dialog.clearButtons();
    // The two children left are the title and the message.
    EXPECT_EQ (dialog.panel.getNumChildComponents(), 2);
    dialog.addButton (testPrefix + "plain", {});
    EXPECT_EQ (dialog.buttons[0]->getX(), 18);
}

//==============================================================================
/** A pop-up over a button of the editor, its panel holding a button of its own. */
class PopUpModalOnScreen : public OnScreenTest
{
protected:
    void SetUp() override
    {
        OnScreenTest::SetUp();

        // Without a window there is nothing to show the components in; TearDown makes the same
        // check.
        if (window == nullptr)
            return;

        beneath.setBounds (10, 10, 80, 60);
        beneath.onClick = [this] { ++clicksBeneath; };
        show (beneath);

        popUp.panel.setBounds (150, 100, 200, 150);
        panelButton.setBounds (10, 10, 50, 30);
        panelButton.onClick = [this] { ++panelClicks; };
        popUp.panel.addAndMakeVisible (panelButton);
        popUp.onBackgroundClick = [this] (const juce::MouseEvent& e)
        {
            backgroundPresses.push_back (e.getPosition());
            EXPECT_EQ (e.eventComponent, &popUp);
        };
        // Shown after the button, so it lies above it and gets the mouse first.
        show (popUp);
    }

    void TearDown() override
    {
        // Detaches the components, which are members of this fixture and not the window's to
        // delete, before the base class tears down.
        if (window != nullptr)
            window->removeAllChildren();

        OnScreenTest::TearDown();
    }

    juce::TextButton beneath, panelButton;
    PopUpModal popUp;
    int clicksBeneath = 0, panelClicks = 0;
    std::vector<juce::Point<int>> backgroundPresses;
};

TEST_F (PopUpModalOnScreen, APressOutsideThePanelIsSwallowedAndReported)
{
    // The pop-up fills the window, so the positions its callback reports equal the window
    // coordinates clicked below.
    ASSERT_EQ (popUp.getBounds(), window->getLocalBounds());

    mouse->click (*window, { 30, 30 });     // over the editor's button
    // The panel ends at 350, 250, so this point is just 2 to the right and 5 below: painted shadow
    // still counts as outside.
    mouse->click (*window, { 352, 255 });   // on the panel's shadow
    EXPECT_EQ (clicksBeneath, 0);
    EXPECT_EQ (backgroundPresses, (std::vector<juce::Point<int>> { { 30, 30 }, { 352, 255 } }));

    // Inside the panel, on its empty area or on a child, is not outside.
    mouse->click (*window, { 300, 200 });
    // In the panel's own coordinates, where the button spans 10 to 60 by 10 to 40.
    mouse->click (popUp.panel, { 20, 20 });
    EXPECT_EQ (backgroundPresses.size(), 2u);
    EXPECT_EQ (panelClicks, 1);

    // Hidden, it takes nothing.
    popUp.setVisible (false);
    mouse->click (*window, { 30, 30 });
    EXPECT_EQ (clicksBeneath, 1);
}

/** Counts the keys that reach the window, that is that nothing on the way took. */
struct KeyCounter : juce::KeyListener
{
    bool keyPressed (const juce::KeyPress&, juce::Component*) override
    {
        ++keys;
        // Reports the key as used, so that it ends here once counted.
        return true;
    }

    int keys = 0;
};

// Follows Escape along the focus chain, from the focused component up through its parents to the
// window. The window's counter tells a key that was taken from one that passed.
TEST_F (PopUpModalOnScreen, ShownItTakesTheFocusSoThatEscapeReachesIt)
{
    int escapes = 0;
    popUp.onEscapeKey = [&]
    {
        ++escapes;
        popUp.setVisible (false);
    };
    KeyCounter reachedWindow;
    window->addKeyListener (&reachedWindow);
    const juce::KeyPress escape (juce::KeyPress::escapeKey);

    // The control beneath had the focus when the pop-up opened.
    popUp.setVisible (false);
    beneath.grabKeyboardFocus();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return beneath.hasKeyboardFocus (false); }));
    // Nothing here grabs the focus for the pop-up: showing it must take the focus from the button
    // beneath, or the key would go past the handler.
    popUp.setVisible (true);
    pressKey (*window, escape);
    EXPECT_EQ (escapes, 1);
    EXPECT_FALSE (popUp.isVisible());
    // Passing true includes children, so neither the pop-up nor its panel may keep the focus once
    // hidden.
    EXPECT_FALSE (popUp.hasKeyboardFocus (true));

    // From a control on the panel, which leaves the key; closed, it takes none.
    popUp.setVisible (true);
    panelButton.grabKeyboardFocus();
    pressKey (*window, escape);
    EXPECT_EQ (escapes, 2);
    // The handler hid the pop-up on the previous press, so this third Escape is the first to reach
    // the window.
    pressKey (*window, escape);
    EXPECT_EQ (escapes, 2);
    EXPECT_EQ (reachedWindow.keys, 1);

    // Without a handler, and any other key, go on to the parent.
    popUp.onEscapeKey = nullptr;
    popUp.setVisible (true);
    pressKey (*window, escape);
    pressKey (*window, juce::KeyPress ('x'));
    // One from the closed pop-up, then the Escape without a handler and the x: 1 + 2 = 3.
    EXPECT_EQ (reachedWindow.keys, 3);
    EXPECT_TRUE (popUp.isVisible());
    // The counter is local to this test while the window lives on until TearDown, so it must be
    // unregistered here.
    window->removeKeyListener (&reachedWindow);
}

// The callback is optional, but the press is swallowed either way: the button beneath must not get
// it.
TEST_F (PopUpModalOnScreen, WithoutACallbackAnOutsidePressDoesNothingAtAll)
{
    popUp.onBackgroundClick = nullptr;
    mouse->click (*window, { 30, 30 });
    EXPECT_EQ (clicksBeneath, 0);
    EXPECT_TRUE (popUp.isVisible());
}
} // namespace
