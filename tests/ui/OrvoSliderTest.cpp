/*
 * Binds sprite knobs and buttons to the parameters of a ControlRig and checks the traffic in both
 * directions. Host changes go into the parameter and reach a bound control through the message
 * loop or a tick of the rig, without leaving an undo step. Keys, drags, clicks and wheel steps go
 * from the knob into the parameter, where the tests count gestures begun and ended and walk back
 * through the undo history. The first tests call the knob directly; the OrvoSliderOnScreen fixture
 * shows it in a window and works it with a simulated mouse.
 */
#include "support/AllocationCounter.h"
#include "support/ControlTestProcessor.h"
#include "support/MessageLoop.h"
#include "support/TestArt.h"
#include "support/TestDisplay.h"
#include "ui/SpriteKnob.h"
#include "ui/SpriteParamRadioButton.h"
#include "ui/SpriteParamToggleButton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace lumeno::test;
using P = ControlTestProcessor;

/** A knob on the test sheet whose alt-click clock the test sets. */
struct TestKnob : SpriteKnob
{
    TestKnob()
    {
        registerTestArt();
        setSprite (testPrefix + "knob");
        // 60 by 60 pixels, so the local point (30, 30) that the mouse tests click is the centre.
        setBounds (20, 20, 60, 60);
    }

    juce::uint32 getMillisecondCounter() const override { return now; }

    // In milliseconds. It stands still until a test moves it, so the half second after an
    // alt-click passes only on demand.
    juce::uint32 now = 1000000;
};

// Turns a normalised value into the parameter's own units. It takes a double because knob values
// and snapValue() results are doubles, while the parameter works in float.
float plainValue (const juce::RangedAudioParameter& p, double normalised)
{
    return p.convertFrom0to1 ((float) normalised);
}

//==============================================================================
TEST (OrvoSlider, BindingShowsTheValueAtOnceWithoutAnUndoStep)
{
    ControlRig rig;
    rig.hostSets (P::alpha, 0.25f);

    TestKnob knob;
    knob.setParameter (rig.parameter (P::alpha), rig.reference.get());
    EXPECT_FLOAT_EQ ((float) knob.getValue(), 0.25f);
    EXPECT_EQ (knob.getControlParameter(), rig.parameter (P::alpha));
    // The picture is checked apart from the value: a knob could hold 0.25 and still draw an old
    // frame.
    EXPECT_EQ (knob.frameRow, 32);

    // Whatever the binding may have posted runs first, so a late write to the parameter or a late
    // undo step would show in the two checks below.
    ASSERT_TRUE (drainMessages());
    EXPECT_FALSE (rig.history().canUndo());
    EXPECT_FLOAT_EQ (rig.parameter (P::alpha)->getValue(), 0.25f);

    // Two nulls unbind the knob. It keeps showing its last value, 0.25, and does not go on to the
    // host's 0.9.
    knob.setParameter (nullptr, nullptr);
    EXPECT_EQ (knob.getControlParameter(), nullptr);
    rig.hostSets (P::alpha, 0.9f);
    EXPECT_FLOAT_EQ ((float) knob.getValue(), 0.25f);
}

TEST (OrvoSlider, AChangeOnAnotherThreadArrivesOnlyThroughTheMessageLoop)
{
    ControlRig rig;
    TestKnob knob;
    knob.setParameter (rig.parameter (P::alpha), rig.reference.get());

    rig.hostSetsOnAnotherThread (P::alpha, 0.8f);
    // 0.5 is the value the knob was bound at. Seeing 0.8 here would mean the other thread had
    // reached into the component.
    EXPECT_FLOAT_EQ ((float) knob.getValue(), 0.5f);

    // The value comes from a float: 0.8f lies about 1.2e-8 above the double 0.8, so the wait needs
    // a tolerance instead of equality.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (knob.getValue() - 0.8) < 1.0e-6; }));
    EXPECT_EQ (knob.frameRow, 102);

    // On the message thread the change takes the same road, at the next tick.
    rig.hostSets (P::alpha, 0.1f);
    rig.tick();
    EXPECT_FLOAT_EQ ((float) knob.getValue(), 0.1f);
    EXPECT_FALSE (rig.history().canUndo());
}

TEST (OrvoSlider, AutomationOnAnotherThreadCostsThatThreadNoAllocation)
{
    // A host may automate from its audio thread, where an allocation can block. So changing a
    // bound parameter must allocate nothing there, and the controls catch up later on the message
    // thread.
    ControlRig rig;
    TestKnob alphaKnob, pitchKnob;
    SpriteParamToggleButton power;
    SpriteParamRadioButton modes[3];

    alphaKnob.setParameter (rig.parameter (P::alpha), rig.reference.get());
    pitchKnob.setParameter (rig.parameter (P::pitch), rig.reference.get());
    power.setParameter (rig.parameter (P::power), rig.reference.get());

    // One button for each of the mode values 0, 1 and 2; exactly one of them should end up on.
    for (int i = 0; i < 3; ++i)
        modes[i].setParameter (rig.parameter (P::mode), rig.reference.get(), (float) i);

    const int automated[] = { P::alpha, P::pitch, P::power, P::mode };
    std::atomic<size_t> allocations { 0 };
    constexpr int blocks = 2000;

    std::thread host ([&]
    {
        // Once outside the count: the first change marks the current preset as modified,
        // which the preset list announces with a message of its own.
        for (auto index : automated)
            rig.hostSets (index, 0.3f);

        // Begins on the host thread itself and after the warm-up, so neither that first round nor
        // the start of the thread is counted.
        const ScopedAllocationCounter counter;

        // The remainder runs from 0 to 99, so the values cover 0 to 1. Steps of 7 make each
        // block's value differ from the one before.
        for (int block = 0; block < blocks; ++block)
            for (auto index : automated)
                rig.hostSets (index, (float) ((block * 7 + index) % 100) / 99.0f);

        allocations = counter.getCount();
    });
    host.join();

    EXPECT_EQ (allocations.load(), 0u);

    // Works out again what the final block wrote. For alpha, whose index is 1: (1999 * 7 + 1) %
    // 100 = 94, and 94 / 99 is about 0.95.
    const auto last = [&] (int index) { return (float) (((blocks - 1) * 7 + index) % 100) / 99.0f; };
    // The mode in plain units, rounded, is the index of the button that must be on.
    const auto chosen = juce::roundToInt (plainValue (*rig.parameter (P::mode), rig.parameter (P::mode)->getValue()));
    const auto allShowTheLastValues = [&]
    {
        auto shown = std::abs ((float) alphaKnob.getValue() - last (P::alpha)) < 1.0e-6f
                     && std::abs ((float) pitchKnob.getValue() - rig.parameter (P::pitch)->getValue()) < 1.0e-6f
                     && power.getToggleState() == (rig.parameter (P::power)->getValue() >= 0.5f);

        for (int i = 0; i < 3; ++i)
            shown = shown && modes[i].getToggleState() == (i == chosen);

        return shown;
    };

    EXPECT_TRUE (pumpMessagesUntil (allShowTheLastValues));
    // Repeats the pitch, power and mode parts of the wait one by one, so that a timeout names the
    // control that lags behind.
    EXPECT_NEAR ((float) pitchKnob.getValue(), rig.parameter (P::pitch)->getValue(), 1.0e-6f);
    EXPECT_EQ (power.getToggleState(), rig.parameter (P::power)->getValue() >= 0.5f);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (modes[i].getToggleState(), i == chosen) << "mode button " << i;

    EXPECT_FALSE (rig.history().canUndo());
}

//==============================================================================
TEST (OrvoSlider, ARunOfArrowKeysIsOneGestureAndOneUndoStep)
{
    ControlRig rig;
    rig.hostSets (P::alpha, 0.5f);
    TestKnob knob;
    knob.setParameter (rig.parameter (P::alpha), rig.reference.get());

    for (int press = 0; press < 3; ++press)
        EXPECT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));

    // The first press opens the gesture and the next two join it. It stays open until the keys are
    // up, so the host sees one edit.
    EXPECT_EQ (rig.gestures.begun[P::alpha], 1);
    EXPECT_EQ (rig.gestures.ended[P::alpha], 0);
    // Stands for the release: false says that no key is down any more, and this ends the run.
    knob.keyStateChanged (false);
    EXPECT_EQ (rig.gestures.ended[P::alpha], 1);
    // Each press moves the value by 0.01: three up from 0.5 give 0.53, and the two to the left
    // below give 0.51.
    EXPECT_NEAR (rig.parameter (P::alpha)->getValue(), 0.53f, 1.0e-5f);

    // A second run, to the left: its own step.
    knob.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    knob.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    knob.keyStateChanged (false);
    EXPECT_NEAR (rig.parameter (P::alpha)->getValue(), 0.51f, 1.0e-5f);
    EXPECT_EQ (rig.gestures.begun[P::alpha], 2);
    EXPECT_EQ (rig.gestures.ended[P::alpha], 2);

    auto& history = rig.history();
    EXPECT_EQ (history.getUndoDescription(), "Slider change Alpha");
    // Each undo takes back a whole run, not one press: 0.51 to 0.53, then to 0.5. The host's own
    // 0.5 at the start is no step, so the history is then empty.
    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (rig.parameter (P::alpha)->getValue(), 0.53f, 1.0e-5f);
    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (rig.parameter (P::alpha)->getValue(), 0.5f, 1.0e-5f);
    EXPECT_FALSE (history.canUndo());

    // Keys with a modifier, and a lost focus with no run open, change nothing.
    EXPECT_FALSE (knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    knob.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (rig.gestures.begun[P::alpha], 2);
}

TEST (OrvoSlider, LosingFocusEndsAKeyRun)
{
    ControlRig rig;
    TestKnob knob;
    knob.setParameter (rig.parameter (P::alpha), rig.reference.get());

    knob.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // Once the focus is gone the knob may never hear of the key's release, so the gesture has to
    // end here or the host would see it stay open.
    knob.focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_EQ (rig.gestures.begun[P::alpha], 1);
    EXPECT_EQ (rig.gestures.ended[P::alpha], 1);

    // Rebinding mid-run ends it on the old parameter too.
    knob.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // The end must go to alpha, where the gesture began. Beta gets none, as binding is not an
    // edit.
    knob.setParameter (rig.parameter (P::beta), rig.reference.get());
    EXPECT_EQ (rig.gestures.ended[P::alpha], 2);
    EXPECT_EQ (rig.gestures.begun[P::beta], 0);
}

// One knob position and what snapping must make of it, both in the plain units of the pitch.
struct SnapCase
{
    float plain;
    bool shift;
    juce::Slider::DragMode mode;
    float expected;
};

TEST (OrvoSlider, DragsSnapToWholeStepsHalvesAwayFromZero)
{
    ControlRig rig;
    TestKnob knob;
    knob.setParameter (rig.parameter (P::pitch), rig.reference.get());
    // The first step applies without shift, the second with it; a step of 0 means no snapping.
    knob.snapSteps = { 1.0f, 0.0f };
    auto& p = *rig.parameter (P::pitch);

    // Both signs of 2.5 are needed: rounding halves upwards would turn -2.5 into -2, and rounding
    // them to even would turn 2.5 into 2.
    const SnapCase cases[] = {
        { 2.5f,   false, juce::Slider::absoluteDrag, 3.0f },
        { -2.5f,  false, juce::Slider::absoluteDrag, -3.0f },
        { 2.4f,   false, juce::Slider::absoluteDrag, 2.0f },
        { -0.4f,  false, juce::Slider::absoluteDrag, 0.0f },
        { 23.7f,  false, juce::Slider::velocityDrag, 24.0f },
        { 2.5f,   true,  juce::Slider::absoluteDrag, 2.5f },   // shift: step 0, free
        { 2.5f,   false, juce::Slider::notDragging,  2.5f },   // wheel steps never snap
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.plain) + (c.shift ? " with shift" : "") + " mode " + juce::String ((int) c.mode));
        // snapValue() gets no modifiers as an argument, so shift is put into JUCE's current
        // modifiers.
        juce::ModifierKeys::currentModifiers = c.shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys();
        // The value goes in and comes out normalised while the steps count in plain units, hence a
        // conversion on either side and a small tolerance for rounding.
        const auto snapped = knob.snapValue (p.convertTo0to1 (c.plain), c.mode);
        EXPECT_NEAR (plainValue (p, snapped), c.expected, 1.0e-4f);
    }

    // This state is shared by the whole process, so it is cleared whatever the last case left in
    // it.
    juce::ModifierKeys::currentModifiers = {};
    knob.snapSteps = { 0.0f, 0.0f };
    EXPECT_NEAR (plainValue (p, knob.snapValue (p.convertTo0to1 (2.3f), juce::Slider::absoluteDrag)), 2.3f, 1.0e-4f);
}

//==============================================================================
class OrvoSliderOnScreen : public OnScreenTest
{
protected:
    void SetUp() override
    {
        OnScreenTest::SetUp();

        if (window != nullptr)
            show (knob);
    }

    void TearDown() override
    {
        // The knob is a member of the fixture and not owned by the window, so it is taken out
        // before the base class tears down.
        if (window != nullptr)
            window->removeChildComponent (&knob);

        OnScreenTest::TearDown();
    }

    /** Drags from the knob's centre by (dx, dy) in steps, then releases. */
    void drag (int dx, int dy, juce::ModifierKeys keys = {})
    {
        const auto centre = knob.getLocalBounds().getCentre();
        mouse->moveTo (knob, centre);
        mouse->press (keys.withFlags (juce::ModifierKeys::leftButtonModifier));

        // The product is divided last, so integer rounding does not add up: a dx of 100 goes 16,
        // 33, 50, 66, 83, 100 and ends exactly on the target.
        for (int step = 1; step <= 6; ++step)
            mouse->dragTo (knob, centre + juce::Point<int> (dx * step / 6, dy * step / 6));

        mouse->release();
        // Held keys are dropped after the release, so a drag with shift does not pass it on to the
        // next action.
        mouse->held = {};
    }

    ControlRig rig;
    // Declared after the rig and so destroyed before it, while the bound parameter still exists.
    TestKnob knob;
};

TEST_F (OrvoSliderOnScreen, ADragIsOneGestureAndOneUndoStep)
{
    rig.hostSets (P::alpha, 0.25f);
    knob.setParameter (rig.parameter (P::alpha), rig.reference.get());

    // Right and up both raise the value, and the two distances add up: 100 + 58.
    drag (100, -58);   // 158 pixels of 450: to 0.6

    EXPECT_NEAR (rig.parameter (P::alpha)->getValue(), 0.25f + 158.0f / 450.0f, 1.0e-4f);
    EXPECT_EQ (rig.gestures.begun[P::alpha], 1);
    EXPECT_EQ (rig.gestures.ended[P::alpha], 1);
    // The six moves of the drag must have merged into a single action.
    EXPECT_EQ (rig.history().getNumActionsInCurrentTransaction(), 1);
    EXPECT_EQ (rig.history().getUndoDescription(), "Slider change Alpha");

    ASSERT_TRUE (rig.history().undo());
    // Undo writes to the parameter; the knob follows at this tick.
    rig.tick();
    EXPECT_FLOAT_EQ (rig.parameter (P::alpha)->getValue(), 0.25f);
    EXPECT_FLOAT_EQ ((float) knob.getValue(), 0.25f);
    EXPECT_FALSE (rig.history().canUndo());
}

TEST_F (OrvoSliderOnScreen, AStillClickAddsNoUndoStep)
{
    knob.setParameter (rig.parameter (P::alpha), rig.reference.get());
    mouse->click (knob, { 30, 30 });

    EXPECT_FALSE (rig.history().canUndo());
    // A click may open a gesture, but whatever it opens it must also end.
    EXPECT_EQ (rig.gestures.begun[P::alpha], rig.gestures.ended[P::alpha]);
}

TEST_F (OrvoSliderOnScreen, DoubleClickAndAltClickReturnTheDefault)
{
    rig.hostSets (P::amount, 0.3f);
    knob.setParameter (rig.parameter (P::amount), rig.reference.get());

    mouse->doubleClick (knob, { 30, 30 });
    EXPECT_FLOAT_EQ (rig.parameter (P::amount)->getValue(), 1.0f);
    EXPECT_EQ (rig.history().getUndoDescription(), "Slider change Amount");
    ASSERT_TRUE (rig.history().undo());
    EXPECT_FALSE (rig.history().canUndo());
    EXPECT_FLOAT_EQ (rig.parameter (P::amount)->getValue(), 0.3f);
    EXPECT_EQ (rig.gestures.begun[P::amount], rig.gestures.ended[P::amount]);
    rig.tick();   // the knob shows the undone value

    // Alt-click: the default, and no control parameter for half a second.
    mouse->leave();
    // Without this pause the next click could count as a continuation of the double click above.
    mouse->letTimePass (juce::MouseEvent::getDoubleClickTimeout() + 1);
    const auto start = knob.now;
    mouse->click (knob, { 30, 30 }, juce::ModifierKeys::altModifier);
    EXPECT_FLOAT_EQ (rig.parameter (P::amount)->getValue(), 1.0f);
    EXPECT_EQ (knob.getControlParameter(), nullptr);
    // The limits of the half second: at 499 ms the parameter is still withheld, at 500 ms it is
    // back.
    knob.now = start + 499;
    EXPECT_EQ (knob.getControlParameter(), nullptr);
    knob.now = start + 500;
    EXPECT_EQ (knob.getControlParameter(), rig.parameter (P::amount));
    ASSERT_TRUE (rig.history().undo());
    EXPECT_FALSE (rig.history().canUndo());
}

TEST_F (OrvoSliderOnScreen, ACommandAltClickIsNoAltClick)
{
    rig.hostSets (P::amount, 0.3f);
    knob.setParameter (rig.parameter (P::amount), rig.reference.get());

    // In JUCE the command modifier is Ctrl outside macOS, so this covers Ctrl with Alt there.
    mouse->click (knob, { 30, 30 }, juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);
    EXPECT_FLOAT_EQ (rig.parameter (P::amount)->getValue(), 0.3f);
    EXPECT_EQ (knob.getControlParameter(), rig.parameter (P::amount));
    EXPECT_FALSE (rig.history().canUndo());
}

TEST_F (OrvoSliderOnScreen, DragsSnapUnlessShiftIsHeldAndWheelStepsNever)
{
    knob.setParameter (rig.parameter (P::pitch), rig.reference.get());
    knob.snapSteps = { 1.0f, 0.0f };
    auto& pitch = *rig.parameter (P::pitch);

    drag (24, 0);   // 2.56 semitones
    EXPECT_FLOAT_EQ (plainValue (pitch, pitch.getValue()), 3.0f);

    // Starts from the snapped 3: 3 + 24 * 48 / 450 = 5.56, which would become 6 without shift.
    drag (24, 0, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (plainValue (pitch, pitch.getValue()), 3.0f + 24.0f * 48.0f / 450.0f, 1.0e-3f);

    const auto beforeWheel = plainValue (pitch, pitch.getValue());
    mouse->wheel (knob, { 30, 30 }, 0.1f);
    const auto afterWheel = plainValue (pitch, pitch.getValue());
    EXPECT_GT (afterWheel, beforeWheel);
    // More than 0.001 away from the nearest whole semitone, so the wheel step was left unsnapped.
    EXPECT_GT (std::abs (afterWheel - std::round (afterWheel)), 1.0e-3f);
    EXPECT_EQ (rig.history().getUndoDescription(), "Slider change Pitch");
    // Two drags and one wheel step, each a gesture of its own.
    EXPECT_EQ (rig.gestures.begun[P::pitch], 3);
    EXPECT_EQ (rig.gestures.ended[P::pitch], 3);
}

TEST_F (OrvoSliderOnScreen, TheCommandKeySwitchesToVelocityDragging)
{
    rig.hostSets (P::alpha, 0.5f);
    knob.setParameter (rig.parameter (P::alpha), rig.reference.get());

    drag (45, 0);
    const auto plainDrag = rig.parameter (P::alpha)->getValue() - 0.5f;
    EXPECT_NEAR (plainDrag, 0.1f, 1.0e-4f);

    rig.hostSets (P::alpha, 0.5f);
    // Without this tick the second drag would start from the 0.6 that the knob still shows.
    rig.tick();
    drag (45, 0, juce::ModifierKeys::commandModifier);
    const auto velocityDrag = rig.parameter (P::alpha)->getValue() - 0.5f;
    EXPECT_GT (velocityDrag, 0.0f);
    // Velocity dragging depends on the mouse's speed, so only limits are checked: the same 45
    // pixels must move the value by more than 0 but less than 0.05.
    EXPECT_LT (velocityDrag, plainDrag / 2.0f);
}
} // namespace
