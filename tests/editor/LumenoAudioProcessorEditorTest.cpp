/*
 * Drives a live plugin editor through its parameters, buttons and text boxes and checks what it
 * then shows or does, down to sprite rows, visible knobs and the processor's state. The fixture
 * owns a rig that holds the processor and its editor, and the tests reach both through it.
 * Parameter changes made through the rig are mostly checked straight after the call, while clicks,
 * changes from other threads and rewritten label text need the message loop pumped first. The last
 * test has no fixture, because it closes and reopens its editor while another thread keeps writing
 * parameters.
 */
#include "editor/EditorLayout.h"
#include "editor/ModuleStates.h"
#include "pitch/PitchCorrector.h"
#include "presets/InstanceGroupManager.h"
#include "resources/SpriteRows.h"
#include "support/AllocationCounter.h"
#include "support/EditorRig.h"
#include "support/MessageLoop.h"
#include "ui/ValueEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace lumeno::test;

// GoogleTest builds a new fixture for each test, so parameter changes and panel switches made in
// one test do not reach the next through the rig. The rig has to be declared first: the two
// references below it are initialised from it, and members are constructed in order of
// declaration.
class ProductEditor : public ::testing::Test
{
protected:
    // The rig's set takes a value in the parameter's own units, here the mode index, and elsewhere
    // semitones such as 24 or -24. That differs from setValueNotifyingHost, used by the threaded
    // tests, which takes 0 to 1.
    void setMode (int mode) { rig.set (p.paramPitchShiftMode, (float) mode); }

    EditorRig rig;
    LumenoAudioProcessorEditor& e = rig.editor();
    const LumenoParameters& p = rig.parameters();
};

/** The frame row a sprite button draws for a state (column 0 throughout). */
int rowFor (SpriteButton& button, bool toggled, bool disabled)
{
    // Looks the row up in the button's cell table without painting or changing the button, so a
    // test can ask about a state the button is not in. The last two state flags stay false
    // throughout.
    return button.frameCells[(size_t) SpriteButton::getCellIndex (toggled, disabled, false, false)].row;
}

/** The most opaque pixel a component paints, its own alpha included. */
float peakAlpha (juce::Component& c)
{
    // The image starts cleared, so pixels the component leaves unpainted count as alpha 0.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    // Passing false keeps the component's own alpha in the painting. A button faded to half would
    // peak near 0.5 here, which is how fading is told apart from a disabled sprite row.
    c.paintEntireComponent (g, false);
    auto peak = 0.0f;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            peak = juce::jmax (peak, image.getPixelAt (x, y).getFloatAlpha());

    return peak;
}

TEST_F (ProductEditor, DisabledSwitchesShowTheirSwitchedOffRowAndTheGroupButtonsKeepTheirLookWhenOff)
{
    // Enabled or not, by power and mode; a disabled switch shows its sheet's disabled row,
    // drawn whole like everything else, and the groups keep working and their look.
    struct Case { bool power; int mode; bool link, tunePower, shiftPower; };
    // The tune power switch stays enabled in Realtime, since only the shift module depends on the
    // mode. With power off, all three switches are disabled.
    const Case cases[] {
        { true, ModuleStates::highQuality, true, true, true },
        { true, ModuleStates::realtime, false, true, false },
        { false, ModuleStates::highQuality, false, false, false },
    };

    // Ties three things together for one button: its enabled state, the row it draws, and full
    // opacity. The row check works both ways, so an enabled button drawing the disabled row fails
    // just as a disabled button drawing another row does.
    const auto shows = [] (SpriteButton& button, bool enabled, int disabledRow)
    {
        EXPECT_EQ (button.isEnabled(), enabled) << button.getName();
        const auto drawn = rowFor (button, button.getToggleState(), ! button.isEnabled());
        EXPECT_EQ (drawn == disabledRow, ! enabled) << button.getName() << " row " << drawn;
        EXPECT_NEAR (peakAlpha (button), 1.0f, 0.01f) << button.getName();
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "power " << c.power << " mode " << c.mode);
        rig.setPower (c.power);
        setMode (c.mode);

        shows (e.formantLinkButton, c.link, SpriteRows::SmallSwitch::disabled);
        shows (e.tuneModuleBypassButton, c.tunePower, SpriteRows::ModulePower::disabled);
        shows (e.shiftModuleBypassButton, c.shiftPower, SpriteRows::ModulePower::disabled);

        // No row is numbered -1, so for the group buttons the row check can only confirm that they
        // are enabled. They are expected to stay enabled even in the case with power off.
        for (auto& group : e.groupButton)
            shows (group, true, -1);
    }

    // Fine steps: whenever the editor disables it.
    rig.setPower (true);
    // Disabled by hand, so that only the drawn row is tested here. When the editor itself disables
    // this button is covered by the next test.
    e.fineShiftButton.setEnabled (false);
    shows (e.fineShiftButton, false, SpriteRows::SmallSwitch::disabled);
}

TEST_F (ProductEditor, ShiftModuleOverModeShiftSwitchAndPower)
{
    // Runs all 2 x 2 x 3 combinations. Each pass sets all three inputs again, so no combination
    // relies on what the one before it left behind. Mode 1 is High Quality and mode 2 is Realtime.
    for (int power = 0; power < 2; ++power)
    {
        for (int shiftOn = 0; shiftOn < 2; ++shiftOn)
        {
            for (int mode = 0; mode < 3; ++mode)
            {
                SCOPED_TRACE (testing::Message() << "power " << power << " shift " << shiftOn << " mode " << mode);
                rig.setPower (power != 0);
                rig.set (p.paramPitchShiftOn, (float) shiftOn);
                setMode (mode);

                // The module works only with power on, its own switch on and a mode other than
                // Realtime. With power 1, shift 1 and mode 0 it is active, yet the pitch-shift
                // knob stays hidden, because that one also needs mode 1.
                const auto active = power != 0 && shiftOn != 0 && mode != 2;
                EXPECT_EQ (e.pitchShiftKnob.isVisible(), active && mode == 1);
                EXPECT_EQ (e.pitchShiftValue.isVisible(), active && mode == 1);

                for (juce::Component* c : { (juce::Component*) &e.formantKnob, (juce::Component*) &e.formantValue,
                                            (juce::Component*) &e.mixKnob, (juce::Component*) &e.mixValue })
                    EXPECT_EQ (c->isVisible(), active) << c->getName();

                EXPECT_EQ (e.shiftModuleHeader.frameRow, active ? 0 : 1);
                // The link acts wherever the module works; fine steps belong to the pitch-shift
                // knob, shown in High Quality only.
                EXPECT_EQ (e.formantLinkButton.isEnabled(), active);
                EXPECT_EQ (e.fineShiftButton.isEnabled(), active && mode == 1);
                // Shift on or off is deliberately absent from this condition: the switch must stay
                // usable while the module is off, or it could not be switched on again.
                EXPECT_EQ (e.shiftModuleBypassButton.isEnabled(), power != 0 && mode != 2);
                EXPECT_EQ (e.shiftGlow.isVisible(), active);
                EXPECT_EQ (e.formantDisplay.frameColumn, active ? 0 : 1);
                // The dividers follow power alone. They stay lit when the shift switch or the mode
                // makes the module inactive.
                EXPECT_EQ (e.shiftDivider[0].frameRow, power != 0 ? 0 : 1);
                EXPECT_EQ (e.shiftDivider[1].frameRow, power != 0 ? 0 : 1);
                // The mode button depends on power only, so that Realtime, which disables the
                // module's other controls, can still be left.
                EXPECT_EQ (e.shiftModeButton[1].isEnabled(), power != 0);
                EXPECT_EQ (e.pitchReferenceValue.isEnabled(), power != 0);
                EXPECT_EQ (e.tuneModuleBypassButton.isEnabled(), power != 0);
            }
        }
    }

    // A disabled module power button is drawn in row 6, on or off; a disabled mode button in row 4.
    EXPECT_EQ (rowFor (e.shiftModuleBypassButton, true, true), 6);
    EXPECT_EQ (rowFor (e.shiftModuleBypassButton, false, true), 6);
    EXPECT_EQ (rowFor (e.shiftModuleBypassButton, true, false), 0);
    EXPECT_EQ (rowFor (e.shiftModeButton[0], true, true), 4);
    EXPECT_EQ (rowFor (e.shiftModeButton[0], true, false), 3);
    EXPECT_EQ (rowFor (e.groupButton[2], true, false), 3);
    EXPECT_EQ (rowFor (e.formantLinkButton, false, false), 2);
}

TEST_F (ProductEditor, TuneModuleFollowsCorrectionAndPower)
{
    // Each entry gives power, correction, and whether the module should then be on, which takes
    // both.
    const std::tuple<bool, bool, bool> cases[] = { { true, true, true }, { true, false, false }, { false, true, false } };

    for (const auto& [power, correction, on] : cases)
    {
        rig.setPower (power);
        rig.set (p.paramPitchCorrectionOn, correction ? 1.0f : 0.0f);

        for (auto* knob : { &e.speedKnob, &e.strengthKnob, &e.humanizeKnob })
            EXPECT_EQ (knob->isVisible(), on);

        EXPECT_EQ (e.tuneModuleHeader.frameRow, on ? 0 : 1);
        EXPECT_EQ (e.tuneDisplay.setScaleLabel.frameRow, on ? 0 : 1);
        EXPECT_EQ (e.tuneDisplay.vantrelKeyButton.isEnabled(), on);
    }

    // Switching correction off while the set-scale panel shows brings the tune display back.
    rig.setPower (true);
    // The panel check needs a change from on to off while the panel is showing, so correction is
    // on before the panel is opened.
    rig.set (p.paramPitchCorrectionOn, 1.0f);
    e.showPanel (&e.setScalePanel);
    rig.set (p.paramPitchCorrectionOn, 0.0f);
    EXPECT_EQ (e.currentPanel, &e.tuneDisplay);
}

TEST_F (ProductEditor, FormantDisplayShowsTheFormantsTheModeApplies)
{
    // Low Latency shifts no pitch: the display shows the formants heard (linked, the pitch
    // shift's value) against an unshifted voice.
    const std::tuple<int, float, float, bool, int> cases[] = {
        { ModuleStates::highQuality, 0.0f, 0.0f, false, 64 },   { ModuleStates::highQuality, 24.0f, -24.0f, false, 0 },
        { ModuleStates::highQuality, -24.0f, 24.0f, false, 127 }, { ModuleStates::highQuality, 5.0f, 5.0f, false, 64 },
        { ModuleStates::highQuality, 12.0f, -3.0f, true, 64 },  { ModuleStates::lowLatency, 5.0f, 5.0f, false, 70 },
        { ModuleStates::lowLatency, 5.0f, 0.0f, true, 70 },     { ModuleStates::lowLatency, -12.0f, -12.0f, true, 48 },
    };

    // The row is (formant - pitch + 48) * 127 / 96, rounded. In High Quality, 24 and -24 give 0,
    // while equal values give 63.5, which rounds to 64. Low Latency counts the pitch as 0, so 5
    // and 5 give 53 * 127 / 96 = 70.1, row 70. Linked, the pitch value replaces the formant's: 12
    // and -3 in High Quality again differ by 0 and give 64.
    for (const auto& [mode, pitch, formant, linked, row] : cases)
    {
        setMode (mode);
        rig.set (p.paramLinkPitchAndFormant, linked ? 1.0f : 0.0f);
        rig.set (p.paramPitchShift, pitch);
        rig.set (p.paramFormantShift, formant);
        EXPECT_EQ (e.formantDisplay.frameRow, row) << "mode " << mode << ": " << pitch << ", " << formant;
        // Column 0 is the lit one. Power and the shift switch keep their starting values here, and
        // both modes used leave the module active.
        EXPECT_EQ (e.formantDisplay.frameColumn, 0);
    }
}

TEST_F (ProductEditor, TheLinkBindsTheFormantControlsToThePitchShiftInEveryMode)
{
    setMode (ModuleStates::highQuality);
    rig.set (p.paramLinkPitchAndFormant, 1.0f);
    // Linking points the formant knob and its label at another parameter instead of copying values
    // between the two. The knob then takes the pitch shift's step of 1 as well, and goes back to 0
    // when unlinked.
    EXPECT_EQ (e.formantKnob.getParameter(), p.paramPitchShift);
    EXPECT_EQ (e.formantValue.getParameter(), p.paramPitchShift);
    EXPECT_EQ (e.formantKnob.snapSteps[0], 1.0f);
    EXPECT_TRUE (e.formantLinkButton.isEnabled());

    rig.set (p.paramLinkPitchAndFormant, 0.0f);
    EXPECT_EQ (e.formantKnob.getParameter(), p.paramFormantShift);
    EXPECT_EQ (e.formantValue.getParameter(), p.paramFormantShift);
    EXPECT_EQ (e.formantKnob.snapSteps[0], 0.0f);

    // Linked in Low Latency the formant knob edits the pitch shift, which the formants follow
    // there too. A mode switch moves no value: back in High Quality the knob, the pitch shift
    // and the formants heard are where they were.
    rig.set (p.paramPitchShift, 0.0f);
    // The formant value differs from every pitch value used below, so an edit that reached the
    // wrong parameter, or a display reading the wrong one, would show.
    rig.set (p.paramFormantShift, -2.0f);
    setMode (ModuleStates::lowLatency);
    rig.set (p.paramLinkPitchAndFormant, 1.0f);
    EXPECT_TRUE (e.formantLinkButton.isEnabled());
    EXPECT_EQ (e.formantKnob.getParameter(), p.paramPitchShift);
    EXPECT_EQ (e.formantValue.getParameter(), p.paramPitchShift);

    // The knob works in 0 to 1, hence the conversion from 7 semitones. The synchronous
    // notification makes the parameter change before the next line reads it.
    e.formantKnob.setValue (p.paramPitchShift->convertTo0to1 (7.0f), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (p.paramPitchShift->get(), 7.0f);
    EXPECT_FLOAT_EQ (p.paramFormantShift->get(), -2.0f);
    // In Low Latency the processor applies the linked value of 7 to the formants and leaves the
    // pitch at 0, although the pitch-shift parameter itself now holds 7.
    EXPECT_FLOAT_EQ (rig.processor().getAppliedShifts().formant, 7.0f);
    EXPECT_FLOAT_EQ (rig.processor().getAppliedShifts().pitch, 0.0f);

    setMode (ModuleStates::highQuality);
    EXPECT_EQ (e.formantKnob.getParameter(), p.paramPitchShift);
    EXPECT_FLOAT_EQ (p.paramPitchShift->get(), 7.0f);
    EXPECT_FLOAT_EQ (p.paramFormantShift->get(), -2.0f);
    EXPECT_FLOAT_EQ ((float) e.formantKnob.getValue(), p.paramPitchShift->convertTo0to1 (7.0f));
    EXPECT_FLOAT_EQ (rig.processor().getAppliedShifts().formant, 7.0f);
}

TEST_F (ProductEditor, FineStepsSnapThePitchShiftToTenthsAndBack)
{
    EXPECT_EQ (e.pitchShiftKnob.snapSteps[0], 1.0f);
    // A triggered click is posted as a message, so the toggle state changes only once the loop
    // runs. The wait is an ASSERT because the checks after it mean nothing without the click.
    e.fineShiftButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return e.fineShiftButton.getToggleState(); }));
    EXPECT_EQ (e.pitchShiftKnob.snapSteps[0], 0.1f);
    EXPECT_EQ (e.pitchShiftValue.snapSteps[0], 0.1f);
    // The formant knob is unlinked here, so the finer pitch step must not reach it.
    EXPECT_EQ (e.formantKnob.snapSteps[0], 0.0f);

    e.fineShiftButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! e.fineShiftButton.getToggleState(); }));
    EXPECT_EQ (e.pitchShiftKnob.snapSteps[0], 1.0f);
}

TEST_F (ProductEditor, ValueLabelsShowSemitonesWithoutUnitAndMixWithIt)
{
    rig.set (p.paramPitchShift, 3.0f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return e.pitchShiftValue.editor.getText() == "+3"; }))
        << e.pitchShiftValue.editor.getText();
    EXPECT_FALSE (e.pitchShiftValue.showLabel);
    EXPECT_TRUE (e.mixValue.showLabel);
    // An index one above the knob's puts the label directly in front of it, with no other child
    // between them.
    EXPECT_EQ (e.getIndexOfChildComponent (&e.pitchShiftValue), e.getIndexOfChildComponent (&e.pitchShiftKnob) + 1);
    EXPECT_EQ (e.pitchShiftValue.getBounds(),
               EditorLayout::toRectangle (LayoutTable::valueLabelPlace (LayoutTable::placeOf ({ LayoutTable::EditorMember::pitchShiftKnob }),
                                                                     LayoutTable::valueLabelOf (LayoutTable::EditorMember::pitchShiftValue).textHeight)));
}

TEST_F (ProductEditor, EachKnobTakesItsDragSpanAndTheCommandKeyForVelocityDragging)
{
    using Spans = LumenoAudioProcessorEditor::KnobDragSpans;
    // The names only label failures; "sustain" is the humanize knob. The last two knobs keep the
    // slider's general drag span.
    const std::pair<const char*, std::pair<SpriteKnob*, int>> cases[] {
        { "pitch shift", { &e.pitchShiftKnob, Spans::pitchShift } },
        { "formant", { &e.formantKnob, Spans::formant } },
        { "speed", { &e.speedKnob, Spans::speed } },
        { "strength", { &e.strengthKnob, Spans::strength } },
        { "sustain", { &e.humanizeKnob, OrvoSlider::rotaryDragPixels } },
        { "mix", { &e.mixKnob, OrvoSlider::rotaryDragPixels } },
    };

    for (const auto& [name, knobAndSpan] : cases)
    {
        const auto& [knob, span] = knobAndSpan;
        EXPECT_EQ (knob->getMouseDragSensitivity(), span) << name;

        // Velocity settings are checked just for knobs whose span differs from the general one.
        // Their sensitivity is 0.1, a tenth of JUCE's default of 1.
        if (span != OrvoSlider::rotaryDragPixels)
        {
            EXPECT_DOUBLE_EQ (knob->getVelocitySensitivity(), 0.1) << name;
            EXPECT_TRUE (knob->getVelocityModeIsSwappable()) << name;
        }
    }
}

TEST_F (ProductEditor, TheTransitionBoxTakesSecondsAsWellAsMilliseconds)
{
    // Prepared, the mode's graph preset gives the Transition its mapping onto 400 to 0 ms.
    rig.rig.prepare (44100.0, 512);
    auto& box = e.speedKnob.getValueEditor()->editor;
    const auto& speed = *rig.processor().getNodes().pitchCorrector->getSpeedParameter();
    // Setting the text sends no change notification, so it is the return key that commits the
    // entry, as it is for a user typing.
    const auto typeIn = [&box] (const char* text)
    {
        box.setText (text, false);
        box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    };

    // The corrector's time in ms after each, within the mapper's 0 to 400 ms.
    const std::pair<const char*, float> cases[] = { { "0.2 s", 200.0f }, { "0.05S", 50.0f }, { "120 ms", 120.0f },
                                                    { "0.5s", 400.0f } };

    for (const auto& [typed, milliseconds] : cases)
    {
        // Every case starts from the same value, so none depends on the result of the one before.
        rig.set (p.paramSpeed, 0.5f);
        typeIn (typed);
        // Read from the corrector itself and not from the text box: "0.2 s" must arrive as 200 ms,
        // and "0.5s", which is 500 ms, must stop at the 400 ms limit. The tolerance allows for the
        // trip through the 0 to 1 parameter.
        EXPECT_NEAR (speed.get(), milliseconds, 0.5f) << typed;
        // The box must be rewritten in ms after the commit. "120 ms" already ends that way, so the
        // text must also differ from what was typed.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return box.getText().endsWith ("ms") && box.getText() != typed; }))
            << typed << " shows " << box.getText();
    }

    // A unit of another family leaves the transition as it was.
    rig.set (p.paramSpeed, 0.5f);
    // The whole entry has to be refused. Dropping just the unit would leave a plain 0.2 that could
    // be applied.
    typeIn ("0.2 Hz");
    EXPECT_EQ (p.paramSpeed->get(), 0.5f);
}

TEST_F (ProductEditor, GroupButtonsJoinMoveAndLeaveAndTakeTheGroupsHistory)
{
    auto* groups = InstanceGroupManager::getInstance();
    ASSERT_NE (groups, nullptr);
    // Kept from before joining, so that the switch to another undo history can be seen by
    // comparing pointers.
    auto* privateHistory = e.undoManagerReference.getUndoManager();
    // Gives the four toggles as one string, such as "0100" for group 1, so a single comparison
    // also catches a second button left lit.
    const auto toggles = [&]
    {
        juce::String s;
        for (auto& b : e.groupButton)
            s << (b.getToggleState() ? "1" : "0");
        return s;
    };

    EXPECT_EQ (toggles(), "0000");
    e.groupButton[1].triggerClick();
    // Waits for any change and not for "0100" itself, so a wrong button lighting up fails below
    // with the string it produced instead of running out the wait.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return toggles() != "0000"; }));
    EXPECT_EQ (groups->getGroupIndex (&rig.processor()), 1);
    EXPECT_EQ (toggles(), "0100");
    EXPECT_NE (e.undoManagerReference.getUndoManager(), privateHistory);

    // Clicking another group's button moves the instance in one step, without leaving first.
    // Clicking the lit button, as done next, leaves the group and gives index -1.
    e.groupButton[3].triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return toggles() == "0001"; }));
    EXPECT_EQ (groups->getGroupIndex (&rig.processor()), 3);

    e.groupButton[3].triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return toggles() == "0000"; }));
    EXPECT_EQ (groups->getGroupIndex (&rig.processor()), -1);
    EXPECT_EQ (toggles(), "0000");
}

TEST_F (ProductEditor, JoiningAGroupTakesTheGroupsStateAndShowsIt)
{
    // Another instance already in group 2, with its own mix and shift mode.
    LumenoRig other;
    auto* groups = InstanceGroupManager::getInstance();
    LumenoRig::set (other.processor->getHostParameters().paramMix, 0.25f);
    LumenoRig::set (other.processor->getHostParameters().paramPitchShiftMode, (float) ModuleStates::realtime);
    groups->joinGroup (other.processor.get(), 2, false);

    e.groupButton[2].triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return e.groupButton[2].getToggleState(); }));
    EXPECT_FLOAT_EQ (p.paramMix->get(), 0.25f);
    EXPECT_EQ (p.getPitchShiftMode(), PitchShiftMode::realtime);

    // The editor shows the state it took: Realtime leaves the shift module inactive.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! e.mixKnob.isVisible(); }));
    EXPECT_EQ (e.shiftModuleHeader.frameRow, 1);

    // The manager is a single shared instance, so both members leave here to keep group 2 from
    // carrying over into later tests.
    groups->leaveGroup (&rig.processor());
    groups->leaveGroup (other.processor.get());
}

TEST_F (ProductEditor, KeyDetectionStartsFromTheDisplayAndEndsOnCancelOrClose)
{
    e.tuneDisplay.vantrelKeyButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return e.currentPanel == &e.vantrelKeyPanel; }));
    EXPECT_EQ (e.currentPanel, &e.vantrelKeyPanel);
    EXPECT_TRUE (rig.processor().isKeyDetectionActive());

    e.vantrelKeyPanel.cancelButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return e.currentPanel == &e.tuneDisplay; }));
    EXPECT_FALSE (rig.processor().isKeyDetectionActive());

    // Detection is started a second time so that closing the editor, and not the cancel button,
    // has to end it.
    e.tuneDisplay.vantrelKeyButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.processor().isKeyDetectionActive(); }));
    // After this the test asks only the processor, since the reference to the editor no longer has
    // an open editor behind it.
    rig.close();
    EXPECT_FALSE (rig.processor().isKeyDetectionActive());
}

TEST_F (ProductEditor, AChangeFromAnotherThreadAppliesOnlyOnTheMessageLoop)
{
    ASSERT_TRUE (e.formantKnob.isVisible());
    std::thread worker ([&] { p.paramPitchShiftOn->setValueNotifyingHost (0.0f); });
    // Joining first makes sure the parameter has already changed. The knob is still visible
    // afterwards because no messages have been pumped, which shows that the worker thread did not
    // touch the components itself.
    worker.join();

    EXPECT_TRUE (e.formantKnob.isVisible());
    EXPECT_EQ (e.shiftModuleHeader.frameRow, 0);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! e.formantKnob.isVisible(); }));
    EXPECT_EQ (e.shiftModuleHeader.frameRow, 1);
}

TEST_F (ProductEditor, AutomationOnAnotherThreadAllocatesNothingWithTheEditorOpen)
{
    // Written as a host's audio thread automates them, the parameters the editor reacts to,
    // in two phases that keep the processor's own by-design allocations out of the count
    // (a formant change redesigns the shifter's filters; a mode change queues a state
    // change): formant shift only while linked in High Quality, where the processor ignores
    // it. The power and correction switches are left out too: switching a module back on
    // resets its nodes, and the reset corrector and key detector tell their listeners (the
    // keys) through change messages, which post. The preset is marked modified first, by a parameter left alone afterwards: the
    // mark posts a message whenever the preset becomes modified again.
    rig.set (p.paramStrength, 0.3f);
    setMode (ModuleStates::highQuality);

    const auto automate = [&] (std::vector<juce::RangedAudioParameter*> parameters)
    {
        // Both are atomic because the automation thread writes them. The count is stored before
        // the done flag, so it is complete once the flag is seen.
        std::atomic<std::size_t> allocations { 0 };
        std::atomic<bool> done { false };

        std::thread automation ([&]
        {
            // Created inside the thread, so starting the thread does not enter the count.
            const ScopedAllocationCounter counter;

            // The values run 0.3, 1.0, 0.6, 0.2 and so on. As 7 and 11 share no factor, each 11
            // rounds visit every tenth from 0 to 1, and no value repeats in the next round, so
            // each write is a real change.
            for (int i = 0; i < 2000; ++i)
                for (auto* parameter : parameters)
                    parameter->setValueNotifyingHost ((float) ((i * 7 + 3) % 11) / 10.0f);

            allocations = counter.getCount();
            done = true;
        });

        // The editor keeps refreshing meanwhile.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return done.load(); }, 60000));
        automation.join();
        // Emptying the queue here keeps refreshes posted in one phase from running into the next.
        EXPECT_TRUE (drainMessages());
        return allocations.load();
    };

    EXPECT_EQ (automate ({ p.paramPitchShiftOn, p.paramPitchShift, p.paramMix, p.paramSpeed, p.paramScaleDisplayFlats }),
               (std::size_t) 0);

    // Switched from the test's own thread before the second phase, so whatever the link change
    // costs is not counted.
    rig.set (p.paramLinkPitchAndFormant, 1.0f);
    EXPECT_EQ (automate ({ p.paramFormantShift }), (std::size_t) 0);
}

TEST (ProductEditorClosing, ChangesInFlightWhileTheEditorClosesAreSafe)
{
    // A local rig instead of the fixture, whose editor reference is bound once and would not
    // follow the reopening below.
    EditorRig rig;
    const auto& p = rig.parameters();
    auto& power = *rig.processor().getGlobalEnableParameter();
    std::atomic<bool> stop { false };

    std::thread automation ([&]
    {
        // Shift switch, link and power flip every 1, 2 and 4 rounds, so eight rounds pass through
        // all their combinations. Round 5, for example, writes shift on, link off, power on and a
        // pitch value of 0.5.
        for (int i = 0; ! stop; ++i)
        {
            p.paramPitchShiftOn->setValueNotifyingHost ((float) (i & 1));
            p.paramPitchShift->setValueNotifyingHost ((float) (i % 10) / 10.0f);
            p.paramLinkPitchAndFormant->setValueNotifyingHost ((float) ((i >> 1) & 1));
            power.setValueNotifyingHost ((float) ((i >> 2) & 1));
        }
    });

    // Closed with the changes' reactions posted, and opened again while more arrive.
    for (int round = 0; round < 5; ++round)
    {
        ASSERT_TRUE (drainMessages());
        rig.close();
        // Runs whatever was still queued when the editor closed. A reaction that held on to the
        // closed editor would touch it here, before a new one is open.
        ASSERT_TRUE (drainMessages());
        rig.open();
    }

    stop = true;
    automation.join();

    // The editor open when the storm ended shows where it ended.
    const auto& e = rig.editor();
    // Read only after the join, when the writer can no longer change them, so the expected state
    // below is worked out from one consistent set of values.
    const auto powerOn = power.get(), shiftOn = p.paramPitchShiftOn->get();
    const auto linked = p.paramLinkPitchAndFormant->get();
    const auto mode = (int) p.getPitchShiftMode();
    const auto module = ModuleStates::getShiftModule (powerOn, shiftOn, mode);
    const auto cell = ModuleStates::getFormantDisplayCell (p.paramPitchShift->get(), p.paramFormantShift->get(), linked, mode,
                                                           powerOn, shiftOn);
    // Linked, the formant knob must be bound to the pitch shift, and otherwise to the formant
    // parameter.
    auto* formantTarget = linked ? p.paramPitchShift : p.paramFormantShift;

    // All conditions sit in one wait, because the last changes may reach the editor over several
    // messages and only the settled state counts. A failed wait says just that, so the final
    // switch values are printed with it.
    EXPECT_TRUE (pumpMessagesUntil ([&]
    {
        return e.powerIsOff == ! powerOn && e.formantKnob.isVisible() == module.otherControlsShown
               && e.pitchShiftKnob.isVisible() == module.pitchShiftShown && e.shiftModuleHeader.frameRow == module.headerRow
               && e.formantLinkButton.isEnabled() == module.linkEnabled
               && juce::Point<int> (e.formantDisplay.frameColumn, e.formantDisplay.frameRow) == cell
               && e.formantKnob.getParameter() == formantTarget;
    })) << "power " << powerOn << ", shift " << shiftOn << ", linked " << linked;
}
} // namespace
