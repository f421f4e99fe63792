/*
 * Checks the value editor, a box with a text field that a SpriteKnob creates beside itself, from
 * its creation to its hiding. Pressing the knob fades the box in, releasing it starts a countdown,
 * and the countdown's end hides it unless the text field has the keyboard focus. The first tests
 * drive show(), startTimer() and timerCallback() directly without a window. The on-screen fixture
 * then goes the whole way with real mouse, focus and key input, up to the parameter and its undo
 * history.
 */
#include "support/ControlTestProcessor.h"
#include "support/MessageLoop.h"
#include "support/ReferenceFade.h"
#include "support/TestArt.h"
#include "support/TestDisplay.h"
#include "ui/SpriteKnob.h"
#include "ui/ValueEditor.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;
using P = ControlTestProcessor;

// Asks the animator shared by the whole desktop, which runs the fades.
bool isFading (juce::Component& component)
{
    return juce::Desktop::getInstance().getAnimator().isAnimating (&component);
}

/** A knob on the test sheet in a parent, with a value editor on the 40 x 20 test picture
    to its right. */
struct KnobScene
{
    KnobScene()
    {
        registerTestArt();
        parent.setBounds (0, 0, 300, 200);
        knob.setSprite (testPrefix + "knob");
        knob.setBounds (20, 20, 60, 60);
        parent.addAndMakeVisible (knob);
    }

    // Valid only after createValueEditor(), as the pointer is not checked.
    ValueEditor& editor() const { return *knob.getValueEditor(); }

    // The rig and the parent are declared before the knob so that they outlive it: the knob may
    // still be bound to the rig's parameter and is a child of the parent.
    ControlRig rig;
    juce::Component parent;
    SpriteKnob knob;
};

//==============================================================================
TEST (ValueEditor, IsMadeHiddenInTheSlidersParentSizedToItsPictureAndBoundLikeTheSlider)
{
    KnobScene scene;
    // Only the position is given; the size of 40 x 20 comes from the picture.
    scene.knob.createValueEditor (90, 30, testPrefix + "tooltip");
    auto& editor = scene.editor();

    EXPECT_EQ (editor.getParentComponent(), &scene.parent);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (90, 30, 40, 20));
    EXPECT_FALSE (editor.isVisible());
    // The text field inside stays visible, so showing or hiding the outer box is enough.
    EXPECT_TRUE (editor.editor.isVisible());
    EXPECT_EQ (editor.getControlParameter(), nullptr);
    EXPECT_FLOAT_EQ (editor.editor.getFont().getHeight(), EditableParamValue::fontHeight);
    EXPECT_FLOAT_EQ (editor.editor.getFont().getExtraKerningFactor(), 0.0f);   // the value font, without the box's spacing

    // Bound with the slider, whichever comes first.
    scene.knob.setParameter (scene.rig.parameter (P::amount), scene.rig.reference.get());
    // Here the box existed before the binding; further down a second box is made while the knob is
    // already bound. Both orders must end with the same parameter.
    EXPECT_EQ (editor.getControlParameter(), scene.rig.parameter (P::amount));
    EXPECT_EQ (editor.editor.getText(), "1.0000000");

    scene.knob.createValueEditor (10, 10, testPrefix + "plain");
    // Fetched anew, because the second call replaces the first box and the old reference must no
    // longer be used.
    auto& second = scene.editor();
    EXPECT_EQ (second.getControlParameter(), scene.rig.parameter (P::amount));
    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (10, 10, 12, 10));

    // Counts the boxes left in the parent: replacing one must not leave the earlier one behind.
    int editors = 0;

    for (auto* child : scene.parent.getChildren())
        editors += dynamic_cast<ValueEditor*> (child) != nullptr ? 1 : 0;

    EXPECT_EQ (editors, 1);

    // Rebinding the slider rebinds the box.
    scene.knob.setParameter (scene.rig.parameter (P::pitch), scene.rig.reference.get());
    EXPECT_EQ (second.getControlParameter(), scene.rig.parameter (P::pitch));
    EXPECT_EQ (second.editor.getText(), "0.0000000");
    // Unbinding the knob has to unbind the box too, so that it keeps no pointer to a parameter
    // that may go away.
    scene.knob.setParameter (nullptr, nullptr);
    EXPECT_EQ (second.getControlParameter(), nullptr);
}

TEST (ValueEditor, FollowsItsSliderToEachNewParentHidden)
{
    registerTestArt();
    juce::Component first, second;
    auto knob = std::make_unique<SpriteKnob>();
    // The knob has no parent yet, so the box has none either; it joins one when the knob does.
    knob->createValueEditor (5, 5, testPrefix + "tooltip");
    EXPECT_EQ (knob->getValueEditor()->getParentComponent(), nullptr);

    first.addAndMakeVisible (*knob);
    EXPECT_EQ (knob->getValueEditor()->getParentComponent(), &first);

    // Made visible first, so that being hidden after the move can only come from the move itself.
    knob->getValueEditor()->setVisible (true);
    second.addAndMakeVisible (*knob);
    EXPECT_EQ (knob->getValueEditor()->getParentComponent(), &second);
    EXPECT_FALSE (knob->getValueEditor()->isVisible());
    // Neither the knob nor its box may stay behind in the old parent.
    EXPECT_EQ (first.getNumChildComponents(), 0);

    // The knob owns its box: deleting the knob also takes the box out of the parent.
    knob.reset();
    EXPECT_EQ (second.getNumChildComponents(), 0);
}

TEST (ValueEditor, ShowFadesInOnceAndStopsTheCountdownWhichThenHidesIt)
{
    KnobScene scene;
    scene.knob.createValueEditor (90, 30, testPrefix + "tooltip");
    auto& editor = scene.editor();

    editor.show();
    EXPECT_TRUE (editor.isVisible());
    // Visible at once but fully transparent; the fade raises the alpha from here.
    EXPECT_EQ (editor.getAlpha(), 0.0f);
    EXPECT_TRUE (isFading (editor));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! isFading (editor); }));
    EXPECT_EQ (editor.getAlpha(), 1.0f);

    // The fade in lasts 100 ms.
    EXPECT_TRUE (fadesOver (editor, 1.0f, 100, [&] { editor.setVisible (false); editor.show(); }));

    // The release of the knob starts the countdown; a new press stops it, without a new fade.
    editor.startTimer (ValueEditor::hideDelayMilliseconds);
    editor.show();
    EXPECT_FALSE (editor.isTimerRunning());
    EXPECT_FALSE (isFading (editor));

    // The countdown running out hides it (at once, off screen); again, it changes nothing.
    editor.timerCallback();
    EXPECT_FALSE (editor.isVisible());
    editor.timerCallback();
    EXPECT_FALSE (editor.isVisible());
    // The callback also has to stop the timer, which would otherwise keep firing on a hidden box.
    EXPECT_FALSE (editor.isTimerRunning());
}

TEST (ValueEditor, HidesOnlyWhenTheCountdownHasRunOut)
{
    KnobScene scene;
    scene.knob.createValueEditor (90, 30, testPrefix + "tooltip");
    auto& editor = scene.editor();
    editor.show();
    // The fade in has to be over before the countdown is measured, so that only the countdown can
    // change the box.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! isFading (editor); }));

    // Measured by a timer of 1500 ms started just before the countdown, whose ticks JUCE
    // counts as it counts the countdown's (JUCE may call a timer a little early).
    TimerTicks yardstick (1500);
    editor.startTimer (ValueEditor::hideDelayMilliseconds);   // as the knob's release does
    // Handles what is already waiting, to show that starting the countdown does not hide the box
    // by itself.
    ASSERT_TRUE (drainMessages());
    EXPECT_TRUE (editor.isVisible());

    // The limit of 10000 is far above the delay, so that a slow machine does not fail the test.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! editor.isVisible(); }, 10000));
    // The yardstick started first, so it must have ticked by the time the box hides; a countdown
    // cut short would leave the count at 0.
    EXPECT_GE (yardstick.count, 1) << "hidden before the countdown ran out";
}

//==============================================================================
class ValueEditorOnScreen : public OnScreenTest
{
protected:
    void SetUp() override
    {
        OnScreenTest::SetUp();

        // Without a window there is nothing to show the components in.
        if (window == nullptr)
            return;

        registerTestArt();
        knob.setSprite (testPrefix + "knob");
        knob.setBounds (20, 20, 60, 60);
        show (knob);
        knob.createValueEditor (100, 30, testPrefix + "tooltip");
        knob.setParameter (rig.parameter (P::amount), rig.reference.get());
        // Gives the text field a fixed place inside the 40 x 20 picture, which clickIntoTheBox()
        // relies on.
        editor().editor.setBounds (4, 1, 30, 18);

        // A second component that can take the keyboard focus, for moving it away from the box.
        elsewhere.setBounds (20, 200, 100, 24);
        show (elsewhere);
    }

    ValueEditor& editor() { return *knob.getValueEditor(); }

    // Leaves the button down, so the caller has to release it. The point is the middle of the 60 x
    // 60 knob.
    void pressKnob()
    {
        mouse->moveTo (knob, { 30, 30 });
        mouse->press();
    }

    // A full click in the middle of the 30 x 18 text field. The box must be showing, or the click
    // would not reach it.
    void clickIntoTheBox() { mouse->click (editor().editor, { 15, 9 }); }

    ControlRig rig;
    SpriteKnob knob;
    juce::TextEditor elsewhere;
};

TEST_F (ValueEditorOnScreen, PressingShowsItAndTheReleaseStartsTheCountdownToAFadeOut)
{
    pressKnob();
    EXPECT_TRUE (editor().isVisible());
    EXPECT_TRUE (isFading (editor()));
    // While the knob is held there is no countdown, however long the drag lasts.
    EXPECT_FALSE (editor().isTimerRunning());

    mouse->release();
    EXPECT_TRUE (editor().isTimerRunning());
    EXPECT_EQ (editor().getTimerInterval(), ValueEditor::hideDelayMilliseconds);
    // Let the first fade finish, so that a fade seen after the second press could only be a new
    // one.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! isFading (editor()); }));

    // Pressed again before it hides: the countdown stops and nothing fades in again.
    pressKnob();
    EXPECT_FALSE (editor().isTimerRunning());
    EXPECT_FALSE (isFading (editor()));
    mouse->release();

    // Run out while showing: it fades out through a picture of itself and is hidden at once.
    editor().timerCallback();
    EXPECT_FALSE (editor().isVisible());
    EXPECT_TRUE (isFading (editor()));
    // The fading picture is given time to finish before the fixture is torn down.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! isFading (editor()); }));
}

TEST_F (ValueEditorOnScreen, TheFocusInItsBoxHoldsItUntilReturn)
{
    // Indexed by the interaction state: hovering is state 1 and gives 0.9, having the focus is
    // state 2 and gives 0.8. The values differ so that each state can be told by its alpha.
    editor().editor.stateAlphas = { 1.0f, 0.9f, 0.8f, 0.4f };
    pressKnob();
    mouse->release();
    mouse->moveTo (editor().editor, { 15, 9 });
    EXPECT_EQ (editor().editor.getInteractionState(), 1);
    EXPECT_NEAR (editor().editor.getAlpha(), 0.9f, 1.0f / 255.0f);   // kept in eight bits

    clickIntoTheBox();
    ASSERT_TRUE (editor().editor.hasKeyboardFocus (false));
    EXPECT_EQ (editor().editor.getInteractionState(), 2);
    EXPECT_NEAR (editor().editor.getAlpha(), 0.8f, 1.0f / 255.0f);
    // The release had started the countdown; taking the focus must have stopped it.
    EXPECT_FALSE (editor().isTimerRunning());
    editor().timerCallback();   // however long the user types
    EXPECT_TRUE (editor().isVisible());

    // Selects all the text, so that what is typed replaces the old value instead of being added to
    // it.
    pressKey (*window, juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
    typeText (*window, "0.3");
    pressKey (*window, juce::KeyPress (juce::KeyPress::returnKey));

    // Return hands the text to the parameter as one undoable change, then gives up the focus,
    // which starts the countdown again.
    EXPECT_FLOAT_EQ (rig.parameter (P::amount)->getValue(), 0.3f);
    EXPECT_EQ (rig.history().getUndoDescription(), "EditableParamValue change Amount");
    EXPECT_FALSE (editor().editor.hasKeyboardFocus (false));
    EXPECT_TRUE (editor().isTimerRunning());
    EXPECT_EQ (editor().getTimerInterval(), ValueEditor::hideDelayMilliseconds);

    // The same callback that did nothing while the field had the focus now hides the box.
    editor().timerCallback();
    EXPECT_FALSE (editor().isVisible());
}

TEST_F (ValueEditorOnScreen, FocusLeavingStartsTheCountdownAndComingBackStopsIt)
{
    pressKnob();
    mouse->release();
    clickIntoTheBox();
    // The focus has to be in the box first, or the click elsewhere would not take it away.
    ASSERT_TRUE (editor().editor.hasKeyboardFocus (false));

    mouse->click (elsewhere, { 10, 10 });
    ASSERT_TRUE (elsewhere.hasKeyboardFocus (false));
    // Losing the focus restarts the countdown that the click into the box had stopped, just as a
    // release of the knob would.
    EXPECT_TRUE (editor().isTimerRunning());

    clickIntoTheBox();
    EXPECT_FALSE (editor().isTimerRunning());
    // Going in and out of the field without typing must not write the shown text back, which would
    // leave an empty step in the undo history.
    EXPECT_FALSE (rig.history().canUndo());   // nothing was typed
}
} // namespace
