/*
 * Moves and clicks a mouse over the editor in a real window and checks which panel the centre area
 * shows, by comparing the editor's current panel pointer with the address of the expected panel.
 * The fixture puts the rig's wrapper into the window before a test and takes it out afterwards.
 * The two hover tests repeat their steps at full and at half size, and the third goes through key
 * detection from its start to its cancelling.
 */
#include "editor/EditorLayout.h"
#include "support/EditorRig.h"
#include "support/MessageLoop.h"
#include "support/TestDisplay.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;

/** The whole editor, as a host shows it, in a real window driven through its peer. */
class CentrePanelOnScreen : public OnScreenTest
{
protected:
    void SetUp() override
    {
        OnScreenTest::SetUp();

        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be asked for here before the window is used.
        if (IsSkipped() || HasFatalFailure())
            return;

        window->setSize (1100, 710);
        show (*rig.wrapper);
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too, so the window may be null here.
        if (window != nullptr)
            mouse->leave();

        // The rig is a member and outlives TearDown, so its wrapper is detached before the base
        // class cleans up.
        if (rig.wrapper != nullptr && window != nullptr)
            window->removeChildComponent (rig.wrapper.get());

        OnScreenTest::TearDown();
    }

    void moveTo (juce::Point<int> editorPoint) { mouse->moveTo (e, editorPoint); }
    juce::Component* panel() const { return e.currentPanel; }

    /** Inside the tune display's hover area, inside only the set-scale panel's, outside both. */
    const juce::Point<int> onDisplay = EditorLayout::toRectangle (LayoutTable::tuneDisplayHoverArea).getCentre();
    // From the bottom left corner, 17 to the right and 20 up, since a rectangle's bottom edge
    // already lies outside it.
    const juce::Point<int> onPanelOnly = EditorLayout::toRectangle (LayoutTable::setScalePanelHoverArea).getBottomLeft() + juce::Point<int> (17, -20);
    const juce::Point<int> elsewhere { 600, 500 };

    // Must stay declared before e, which is bound to this rig's editor during construction.
    EditorRig rig;
    LumenoAudioProcessorEditor& e = rig.editor();
};

TEST_F (CentrePanelOnScreen, HoverOpensTheSetScalePanelAndLeavingClosesIt)
{
    for (const auto scale : { 1.0f, 0.5f })
    {
        SCOPED_TRACE (scale);
        // At 0.5 the wrapper becomes 547 by 350, while the points below stay the same because they
        // are given relative to the editor.
        rig.wrapper->setSize (juce::roundToInt (1094 * scale), juce::roundToInt (700 * scale));
        ASSERT_TRUE (drainMessages());

        moveTo (elsewhere);
        EXPECT_EQ (panel(), &e.tuneDisplay);

        moveTo (onDisplay);
        EXPECT_EQ (panel(), &e.setScalePanel);
        EXPECT_TRUE (e.setScalePanel.isVisible());

        moveTo (onPanelOnly);   // over the panel's own buttons now
        EXPECT_EQ (panel(), &e.setScalePanel);

        moveTo (elsewhere);
        EXPECT_EQ (panel(), &e.tuneDisplay);
        EXPECT_FALSE (e.setScalePanel.isVisible());

        // Leaving the editor while the panel shows closes it too.
        moveTo (onDisplay);
        EXPECT_EQ (panel(), &e.setScalePanel);
        mouse->leave();
        EXPECT_EQ (panel(), &e.tuneDisplay);
    }
}

TEST_F (CentrePanelOnScreen, HoverDoesNothingWhilePowerOrCorrectionIsOff)
{
    for (const auto scale : { 1.0f, 0.5f })
    {
        SCOPED_TRACE (scale);
        rig.wrapper->setSize (juce::roundToInt (1094 * scale), juce::roundToInt (700 * scale));
        ASSERT_TRUE (drainMessages());

        rig.setPower (false);
        moveTo (elsewhere);
        moveTo (onDisplay);
        EXPECT_EQ (panel(), &e.tuneDisplay);

        rig.setPower (true);
        rig.set (rig.parameters().paramPitchCorrectionOn, 0.0f);
        // The pointer still rests on the display from the previous case, so it moves away first to
        // make the next move a new entry.
        moveTo (elsewhere);
        moveTo (onDisplay);
        EXPECT_EQ (panel(), &e.tuneDisplay);

        rig.set (rig.parameters().paramPitchCorrectionOn, 1.0f);
        moveTo (elsewhere);
        moveTo (onDisplay);
        EXPECT_EQ (panel(), &e.setScalePanel);

        // Power off while the panel shows brings the tune display back.
        rig.setPower (false);
        // The pointer has not moved since the panel opened, so the power change alone must close
        // it.
        EXPECT_EQ (panel(), &e.tuneDisplay);
        rig.setPower (true);
    }
}

TEST_F (CentrePanelOnScreen, KeyDetectionHoldsTheCentreAreaUntilCancelled)
{
    moveTo (elsewhere);
    mouse->click (e.tuneDisplay.vantrelKeyButton, { 20, 10 });
    EXPECT_EQ (panel(), &e.vantrelKeyPanel);

    moveTo (onDisplay);
    EXPECT_EQ (panel(), &e.vantrelKeyPanel);
    moveTo (elsewhere);
    EXPECT_EQ (panel(), &e.vantrelKeyPanel);

    mouse->click (e.vantrelKeyPanel.cancelButton, { e.vantrelKeyPanel.cancelButton.getWidth() / 2,
                                                    e.vantrelKeyPanel.cancelButton.getHeight() / 2 });
    EXPECT_EQ (panel(), &e.tuneDisplay);
    EXPECT_FALSE (rig.processor().isKeyDetectionActive());
}
} // namespace
