/*
 * Drives the set-scale panel, the key-detection panel and its slider in the product editor, mostly
 * by calling the buttons' onClick, and reads the result from the processor's scale, the undo
 * history and the buttons' states. A scale is a packed value of a twelve-bit note mask (bit 0 is
 * C), a root and a type. The processor holds the scale, and the panels follow it through messages,
 * so a test drains the message loop before it reads which buttons are lit. Detection is fed by
 * sing(), which hands pitch periods straight to the detector's node.
 */
#include "editor/EditorLayout.h"
#include "editor/ScaleEditorFixture.h"
#include "pitch/VantrelKey.h"
#include "presets/InstanceGroupManager.h"
#include "support/MessageLoop.h"
#include "support/SkinOf.h"
#include "support/TestDisplay.h"
#include "ui/GraphicsResource.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;
using S = PackedScales;

// Takes the value in the parameter's own range and normalises it, as setValueNotifyingHost expects
// 0 to 1.
void setPlain (juce::RangedAudioParameter* p, float value)
{
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

void sing (LumenoAudioProcessor& processor, std::initializer_list<int> pitchClasses)
{
    auto& node = *processor.getNodes().vantrelKey;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (auto pc : pitchClasses)
    {
        // The period in samples of the note in the octave from middle C (MIDI 60). For pitch class
        // 9 the exponent is 0, which gives 440 Hz and a period of about 109.09 samples.
        const auto period = (float) (48000.0 / (440.0 * std::exp2 ((pc + 60 - 69) / 12.0)));

        for (int done = 0; done < 19200; done += 256)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), period, 256);

            node.processBlock (buffer, midi);
        }
    }

    ASSERT_TRUE (drainMessages());
}

/** A panel's generated layout is its table's: each row's part (found by componentOf) has
    the row's name, sprite and place in the panel's coordinates before the panel fits itself
    around its parts, one frame of the sprite, which is the row's size, and is stacked in the
    rows' order. */
template <typename Part, size_t numRows, typename ComponentOf>
void expectLayout (juce::Component& panel, const LayoutTable::PanelRow<Part> (&rows)[numRows], ComponentOf&& componentOf)
{
    // The equal count catches a child that has no row, which the loop over the rows would miss.
    ASSERT_EQ (panel.getNumChildComponents(), (int) numRows);

    for (size_t i = 0; i < numRows; ++i)
    {
        const auto& row = rows[i];
        auto* part = &componentOf (row.part, row.element);
        SCOPED_TRACE (row.name);
        EXPECT_EQ (panel.getChildComponent ((int) i), part)
            << "stacked in the layout's order, not " << panel.getChildComponent ((int) i)->getName();
        EXPECT_EQ (part->getName(), row.name);
        EXPECT_EQ (skinOf (*part), juce::String (row.sprite));
        // A part's bounds are relative to the panel, so the panel's position is added to get back
        // to the table's coordinates.
        EXPECT_EQ (part->getBounds() + panel.getPosition(), EditorLayout::toRectangle (row.place));
        EXPECT_EQ (juce::Point<int> (part->getWidth(), part->getHeight()),
                   GraphicsResource::getInstance()->getSpriteFrameSize (row.sprite)) << "one frame of the sprite";
    }
}

// Indices of the lit note buttons. Entries 12 to 23 are the flat-named ones; for a white key such
// an entry is the same button as the one twelve below, so only black keys count there. B flat lit
// gives 10 and 22, D lit gives 2 alone.
std::vector<int> lit (const std::array<SpriteButton*, 24>& buttons)
{
    std::vector<int> on;

    for (int i = 0; i < 24; ++i)
        if (buttons[(size_t) i]->getToggleState() && (i < 12 || PackedScales::isBlackKey (i - 12)))
            on.push_back (i);

    return on;
}

// Indices of the lit scale types; empty when the scale matches none of the six, as with a custom
// one.
std::vector<int> litTypes (const SetScalePanel& panel)
{
    std::vector<int> on;

    for (int t = 0; t < 6; ++t)
        if (panel.scaleButtons[(size_t) t]->getToggleState())
            on.push_back (t);

    return on;
}

//==============================================================================
TEST (SetScalePanel, ItsLayoutNamesSkinsPlacesAndStacksEveryPart)
{
    EditorRig rig;
    auto& panel = rig.editor().setScalePanel;

    using LayoutTable::SetScalePart;

    expectLayout (panel, LayoutTable::setScaleRows, [&] (SetScalePart part, int element) -> juce::Component&
    {
        switch (part)
        {
            case SetScalePart::dividers:     return panel.dividers;
            case SetScalePart::flatButton:   return panel.flatButton;
            case SetScalePart::sharpButton:  return panel.sharpButton;
            case SetScalePart::noteButtons:  return *panel.noteButtons[(size_t) element];
            case SetScalePart::scaleButtons: return *panel.scaleButtons[(size_t) element];
        }

        // Reached only by a part the switch does not name; the panel is not its own child, so the
        // comparison in expectLayout then fails.
        return panel;
    });

    // A white key's flat-named entry is its one button.
    EXPECT_EQ (panel.noteButtons[0 + 12], panel.noteButtons[0]);
    EXPECT_EQ (panel.noteButtons[11 + 12], panel.noteButtons[11]);
}

TEST (SetScalePanel, RootAndTypeClicksPickTheKeyAndFollowTheScale)
{
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    auto& panel = f.editor->setScalePanel;
    auto& history = *f.editor->undoManagerReference.getUndoManager();

    // Type and root are picked separately, and each click keeps the other's choice. The mask is
    // rebuilt from both: 0x6B5 has bits 0, 2, 4, 5, 7, 9 and 10, the notes C, D, E, F, G, A and B
    // flat.
    panel.scaleButtons[S::minor]->onClick();
    panel.noteButtons[2]->onClick();
    EXPECT_EQ (processor.getScale(), S::packScale (0x6B5, 2, S::minor)) << "D minor";
    EXPECT_EQ (history.getUndoDescription(), "Set scale root note");
    // The buttons light up in answer to the scale's change message, so it has to be delivered
    // before they are read.
    ASSERT_TRUE (drainMessages());
    EXPECT_EQ (lit (panel.noteButtons), (std::vector<int> { 2 }));
    EXPECT_EQ (litTypes (panel), (std::vector<int> { S::minor }));

    // The root moves first this time, then the type. The mask 0xB56 has bits 1, 2, 4, 6, 8, 9 and
    // 11: C#, D, E, F#, G#, A and B.
    panel.noteButtons[9]->onClick();
    panel.scaleButtons[S::major]->onClick();
    EXPECT_EQ (processor.getScale(), S::packScale (0xB56, 9, S::major)) << "A major";
    EXPECT_EQ (history.getUndoDescription(), "Set scale type");

    panel.noteButtons[10 + 12]->onClick();   // B flat, the flat twin
    EXPECT_EQ (PackedScales::getRoot (processor.getScale()), 10);
    ASSERT_TRUE (drainMessages());
    EXPECT_EQ (lit (panel.noteButtons), (std::vector<int> { 10, 22 })) << "both twins lit";

    // The size of the stored history shows whether a click recorded an action, even one that would
    // leave the scale as it was.
    const auto steps = history.getNumberOfUnitsTakenUpByStoredCommands();
    panel.scaleButtons[S::major]->onClick();
    panel.noteButtons[10]->onClick();
    EXPECT_EQ (history.getNumberOfUnitsTakenUpByStoredCommands(), steps) << "the selected root and type change nothing";

    // A custom scale keeps its notes when the root moves, and lights no type.
    processor.setScale (S::packScale (0x091, 0, S::custom));
    // The mask 0x091 is C, E and G. Only the root changes from 0 to 2; the notes are not
    // transposed with it.
    panel.noteButtons[2]->onClick();
    EXPECT_EQ (processor.getScale(), S::packScale (0x091, 2, S::custom));
    ASSERT_TRUE (drainMessages());
    EXPECT_EQ (litTypes (panel), std::vector<int> {});
    EXPECT_EQ (lit (panel.noteButtons), (std::vector<int> { 2 }));
}

TEST (SetScalePanel, BothRowsOfScaleTypesAreCentredOnTheNoteGrid)
{
    ScaleEditorFixture f;
    auto& panel = f.editor->setScalePanel;
    // The smallest rectangle around the buttons of the given types, so that a row is measured as a
    // whole whatever the widths of its buttons.
    const auto span = [&] (std::initializer_list<int> types)
    {
        juce::Rectangle<int> r;

        for (auto t : types)
            r = r.isEmpty() ? panel.scaleButtons[(size_t) t]->getBounds() : r.getUnion (panel.scaleButtons[(size_t) t]->getBounds());

        return r;
    };

    juce::Rectangle<int> grid;

    // The first twelve entries are enough for the grid's extent here: they hold one button for
    // each pitch class.
    for (int n = 0; n < 12; ++n)
        grid = n == 0 ? panel.noteButtons[(size_t) n]->getBounds() : grid.getUnion (panel.noteButtons[(size_t) n]->getBounds());

    const auto first = span ({ S::major, S::minor, S::chromatic });
    const auto second = span ({ S::harmonicMinor, S::majorPentatonic, S::minorPentatonic });
    // Whole-pixel bounds can put a row's centre on a half pixel, which the tolerance of 0.5 allows
    // for; the grid is held to a looser 3 pixels.
    EXPECT_NEAR (first.toFloat().getCentreX(), second.toFloat().getCentreX(), 0.5f);
    EXPECT_NEAR (first.toFloat().getCentreX(), grid.toFloat().getCentreX(), 3.0f);
}

TEST (SetScalePanel, FlatsShowTheFlatTwinsOfTheBlackKeys)
{
    ScaleEditorFixture f;
    auto& panel = f.editor->setScalePanel;
    // Sprite names of the note buttons now showing, sorted. The name prefix keeps out the panel's
    // other buttons, and going through ownedButtons meets each button once, where noteButtons
    // lists the white keys twice.
    auto visible = [&]
    {
        std::vector<juce::String> names;

        for (auto* b : panel.ownedButtons)
            if (b->isVisible() && b->spriteName.contains ("-set") && b->getName().startsWith ("*noteButtons"))
                names.push_back (b->spriteName);

        std::sort (names.begin(), names.end());
        return names;
    };

    // One button for each pitch class: seven white keys and five black ones under their sharp
    // names.
    EXPECT_EQ (visible().size(), 12u);
    EXPECT_TRUE (panel.noteButtons[1]->isVisible());
    EXPECT_FALSE (panel.noteButtons[13]->isVisible());

    f.editors.set (f.rig.processor->getHostParameters().paramScaleDisplayFlats, 1.0f);
    const std::vector<juce::String> flats { "d-flat-set", "e-flat-set", "g-flat-set", "a-flat-set", "b-flat-set" };

    for (auto& name : flats)
        EXPECT_NE (std::find (visible().begin(), visible().end(), name), visible().end()) << name;

    // For each black key exactly one of the twins shows; were both visible, they would stand for
    // the same note twice.
    for (int black : { 1, 3, 6, 8, 10 })
    {
        EXPECT_FALSE (panel.noteButtons[(size_t) black]->isVisible()) << black;
        EXPECT_TRUE (panel.noteButtons[(size_t) black + 12]->isVisible()) << black;
    }

    // From another thread (host automation): the shared poller brings it over.
    std::thread host ([&] { setPlain (f.rig.processor->getHostParameters().paramScaleDisplayFlats, 0.0f); });
    // Once joined, the parameter has its new value, but the panel changes only as the message loop
    // is pumped below.
    host.join();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return panel.noteButtons[1]->isVisible(); }));
    EXPECT_FALSE (panel.noteButtons[13]->isVisible());
}

TEST (SetScalePanel, FollowsAnUndoMadeInAnotherGroupMembersEditor)
{
    auto& groups = *InstanceGroupManager::getInstance();
    ScaleEditorFixture a, b;
    // Both instances click the same group button, so that they share a scale and an undo history.
    a.editor->groupButtonClicked (0);
    b.editor->groupButtonClicked (0);

    a.editor->setScalePanel.noteButtons[7]->onClick();
    ASSERT_TRUE (drainMessages());
    EXPECT_EQ (lit (b.editor->setScalePanel.noteButtons), (std::vector<int> { 7 }));

    // Undone from the second editor although the click was made in the first; the root goes from 7
    // back to the initial 0 in both.
    ASSERT_TRUE (b.editor->undoManagerReference.getUndoManager()->undo());
    ASSERT_TRUE (drainMessages());
    EXPECT_EQ (lit (a.editor->setScalePanel.noteButtons), (std::vector<int> { 0 }));

    // The group manager is shared by the instances of the process, so both leave it here and later
    // tests start without members.
    groups.leaveGroup (a.rig.processor.get());
    groups.leaveGroup (b.rig.processor.get());
}

//==============================================================================
TEST (KeyDetection, ThePanelsLayoutNamesSkinsPlacesAndStacksEveryPart)
{
    EditorRig rig;
    auto& panel = rig.editor().vantrelKeyPanel;

    using LayoutTable::VantrelKeyPart;

    expectLayout (panel, LayoutTable::vantrelKeyRows, [&] (VantrelKeyPart part, int) -> juce::Component&
    {
        switch (part)
        {
            case VantrelKeyPart::glow:          return panel.glow;
            case VantrelKeyPart::cancelButton:  return panel.cancelButton;
            case VantrelKeyPart::lockButton:    return panel.lockButton;
            case VantrelKeyPart::resetButton:   return panel.resetButton;
            case VantrelKeyPart::logo:          return panel.logo;
            case VantrelKeyPart::vantrelSlider: return panel.vantrelSlider;
            case VantrelKeyPart::notesLabel:    return panel.notesLabel;
        }

        return panel;
    });
}

TEST (KeyDetection, StartShowsThePanelAndLockTakesMarksAndDetectedNotes)
{
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    auto& panel = f.editor->vantrelKeyPanel;
    processor.setScale (S::packScale (0x6B5, 2, S::minor));

    f.editor->startKeyDetection();
    EXPECT_TRUE (processor.isKeyDetectionActive());
    EXPECT_EQ (f.editor->currentPanel, &panel);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_FALSE (panel.lockButton.isEnabled()) << "nothing to lock yet";
    EXPECT_FALSE (panel.resetButton.isEnabled());
    EXPECT_TRUE (panel.cancelButton.isEnabled());

    // Five notes give the mask 0xA54: bits 2, 4, 6, 9 and 11.
    sing (processor, { 2, 4, 6, 9, 11 });   // D, E, F#, A, B
    EXPECT_EQ (processor.getNodes().vantrelKey->getDetectedNotes(), 0xA54);
    EXPECT_TRUE (panel.lockButton.isEnabled()) << "the detector's message enables lock";
    EXPECT_TRUE (panel.resetButton.isEnabled());
    EXPECT_EQ (f.editor->keyboardNotes[6]->getKeyState(), 2);

    f.editor->keyboardNotes[6]->removeButton.onClick();   // F# forced out
    f.editor->keyboardNotes[0]->addButton.onClick();      // C forced in
    panel.lockButton.onClick();

    // The lock takes the detected notes with the marks applied: 0xA54 without F# (0x040) and with
    // C (0x001) is 0xA15. The root stays at D and the type becomes custom.
    EXPECT_EQ (processor.getScale(), S::packScale (0xA15, 2, S::custom));
    EXPECT_FALSE (processor.isKeyDetectionActive());
    EXPECT_EQ (f.editor->currentPanel, &f.editor->tuneDisplay);
    auto& history = *f.editor->undoManagerReference.getUndoManager();
    EXPECT_EQ (history.getUndoDescription(), "Lock vantrel scale");
    // endKeyDetection returns whether it ended anything, so a second call after the lock gives
    // false.
    EXPECT_FALSE (f.editor->endKeyDetection()) << "already ended, once";

    ASSERT_TRUE (history.undo());
    // The undo brings back the scale from before the lock, D minor with its type, in one step.
    EXPECT_EQ (processor.getScale(), S::packScale (0x6B5, 2, S::minor));
    EXPECT_FALSE (processor.isKeyDetectionActive()) << "undo leaves detection off";
}

TEST (KeyDetection, ResetClearsTheDetectedNotesAndEveryMark)
{
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    auto& panel = f.editor->vantrelKeyPanel;
    f.editor->startKeyDetection();
    // Leaves both kinds of state to clear: detected notes C and G, and a mark that forces D# in.
    sing (processor, { 0, 7 });
    f.editor->keyboardNotes[3]->addButton.onClick();
    ASSERT_TRUE (panel.resetButton.isEnabled());

    panel.resetButton.onClick();
    ASSERT_TRUE (drainMessages());

    EXPECT_EQ (processor.getNodes().vantrelKey->getDetectedNotes(), 0);
    // 2 is the value of a note without a mark, neither forced in nor forced out.
    EXPECT_EQ (f.editor->detectionNoteStates, (SetScaleAction::DetectionMarks { 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2 }));
    EXPECT_FALSE (panel.resetButton.isEnabled());
    EXPECT_FALSE (panel.lockButton.isEnabled());
    EXPECT_TRUE (processor.isKeyDetectionActive());
}

TEST (KeyDetection, LockStaysDisabledWhenEveryNoteIsForcedOut)
{
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    auto& panel = f.editor->vantrelKeyPanel;
    processor.setScale (S::packScale (0xAB5, 0, S::major));
    f.editor->startKeyDetection();
    // E is the only detected note, so forcing it out leaves an empty mask.
    sing (processor, { 4 });

    f.editor->keyboardNotes[4]->removeButton.onClick();

    EXPECT_FALSE (panel.lockButton.isEnabled()) << "the lock would leave the scale without notes";
    EXPECT_TRUE (panel.resetButton.isEnabled()) << "a mark is something to reset";
    // Called directly, past the disabled button: lockScale itself refuses an empty scale, and
    // detection goes on with the old scale kept.
    panel.lockScale();
    EXPECT_EQ (processor.getScale(), S::packScale (0xAB5, 0, S::major));
    EXPECT_TRUE (processor.isKeyDetectionActive());
}

TEST (KeyDetection, CorrectionOffDimsThePanelButCancelStaysReachable)
{
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    auto& panel = f.editor->vantrelKeyPanel;
    f.editor->startKeyDetection();
    sing (processor, { 9 });
    ASSERT_TRUE (panel.lockButton.isEnabled());

    f.editors.set (processor.getHostParameters().paramPitchCorrectionOn, 0.0f);
    EXPECT_FALSE (panel.lockButton.isEnabled());
    EXPECT_FALSE (panel.resetButton.isEnabled());
    EXPECT_FALSE (panel.vantrelSlider.isEnabled());
    // The two kinds of sprite count their rows the other way round: the logo's row 1 is its look
    // with the module off, while the lock button shows row 0 with the module off and row 1 with it
    // on.
    EXPECT_EQ (panel.logo.frameRow, 1);
    EXPECT_EQ (panel.lockButton.frameCells[(size_t) SpriteButton::getCellIndex (false, true, false, false)].row, 0) << "module off";
    EXPECT_TRUE (panel.cancelButton.isEnabled());

    // Switching correction back on enables lock again without new singing, so the detected note
    // has outlived the switch.
    f.editors.set (processor.getHostParameters().paramPitchCorrectionOn, 1.0f);
    EXPECT_TRUE (panel.lockButton.isEnabled());
    EXPECT_EQ (panel.lockButton.frameCells[(size_t) SpriteButton::getCellIndex (false, true, false, false)].row, 1);
    EXPECT_EQ (panel.logo.frameRow, 0);
}

// One way of ending detection, with the name that labels its test case.
struct EndCase
{
    const char* name;
    std::function<void (ScaleEditorFixture&)> end;
};

// GoogleTest finds this by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo (const EndCase& c, std::ostream* os) { *os << c.name; }

class DetectionEnd : public ::testing::TestWithParam<EndCase> {};

/** Counts the scale's change messages. */
struct ScaleMessages : juce::ChangeListener
{
    // Listens for exactly as long as it lives, so it must be destroyed before the processor; a
    // test declares it after the fixture for that.
    explicit ScaleMessages (LumenoAudioProcessor& p) : processor (p) { p.getScaleChangeBroadcaster().addChangeListener (this); }
    ~ScaleMessages() override { processor.getScaleChangeBroadcaster().removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    LumenoAudioProcessor& processor;
    int count = 0;
};

TEST_P (DetectionEnd, RestoresTheScalesOwnNotesOnceAndKeepsTheScale)
{
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    const auto dMinor = S::packScale (0x6B5, 2, S::minor);
    processor.setScale (dMinor);
    f.editor->startKeyDetection();
    // Delivers the messages of setScale and of the start first, so that the counter sees only what
    // the ending sends.
    ASSERT_TRUE (drainMessages());

    ScaleMessages messages (processor);
    GetParam().end (f);
    ASSERT_TRUE (drainMessages());
    EXPECT_FALSE (processor.isKeyDetectionActive());
    EXPECT_EQ (processor.getScale(), dMinor);
    EXPECT_EQ (messages.count, 1) << "setScale with the unchanged scale, once";

    // The case that closes the editor leaves a null pointer here, so the checks on the editor are
    // left out for it.
    if (f.editor != nullptr)
    {
        EXPECT_EQ (f.editor->currentPanel, &f.editor->tuneDisplay);
    }

    // Whatever comes after (the editor closing, another cancel) ends nothing more.
    if (f.editor != nullptr)
    {
        // Detection has already ended, so neither this call nor closing the editor may send
        // another scale message; the count below must stay at 1.
        EXPECT_FALSE (f.editor->endKeyDetection());
        f.closeEditor();
    }

    ASSERT_TRUE (drainMessages());
    EXPECT_EQ (messages.count, 1);
}

// The four ways out of detection: the two calls a cancel is made of, the editor's closing, two
// clicks on the same group button, and the panel's own cancel button. All of them go through the
// same checks.
INSTANTIATE_TEST_SUITE_P (Table, DetectionEnd, ::testing::Values (
    EndCase { "Cancel",      [] (ScaleEditorFixture& f) { f.editor->showTuneDisplayPanel(); f.editor->endKeyDetection(); } },
    EndCase { "EditorClosed", [] (ScaleEditorFixture& f) { f.closeEditor(); } },
    EndCase { "GroupChange",  [] (ScaleEditorFixture& f) { f.editor->groupButtonClicked (2); f.editor->groupButtonClicked (2); } },
    EndCase { "CancelButton", [] (ScaleEditorFixture& f) { f.editor->vantrelKeyPanel.cancelButton.onClick(); } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (VantrelSlider, ThumbGrowsWhileHoveredAndDragsAreNotUndoable)
{
    ScaleEditorFixture f;
    auto& panel = f.editor->vantrelKeyPanel;
    auto& slider = panel.vantrelSlider;
    auto* amount = f.rig.processor->getHostParameters().paramVantrelAmount;

    amount->setValueNotifyingHost (0.0f);
    f.editors.flush();
    EXPECT_EQ (slider.getThumbArea().getWidth(), 10) << "at rest";
    // The thumb lies 2 pixels in from the track's start, and the same 2 pixels from its end at
    // full amount. That centres its 10 pixels within the 14 it takes up while hovered.
    EXPECT_EQ (slider.getThumbArea().getX(), slider.trackStart.x + 2);

    amount->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return slider.getThumbArea().getX() == slider.trackEnd.x + 2; }));

    // The notification is synchronous, so the slider's listeners have run by the time the history
    // is asked.
    slider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_FALSE (f.editor->undoManagerReference.getUndoManager()->canUndo());

    slider.setEnabled (false);
    EXPECT_EQ (slider.frameRow, 1);
    slider.setEnabled (true);
    EXPECT_EQ (slider.frameRow, 0);
}

// Needs a real window and a mouse that moves over it, which the plain tests above do without.
class VantrelSliderOnScreen : public OnScreenTest {};

TEST_F (VantrelSliderOnScreen, ThumbIsFourteenPixelsWhileTheMouseIsOverIt)
{
    ScaleEditorFixture f;
    f.editor->startKeyDetection();
    // At the base size the editor fits the window unscaled, so the slider's coordinates are the
    // window's pixels.
    window->setSize (OrvoAudioProcessorEditor::baseWidth, OrvoAudioProcessorEditor::baseHeight);
    show (*f.editors.wrapper);
    auto& slider = f.editor->vantrelKeyPanel.vantrelSlider;

    // The hover arrives as a message, so the loop is drained before the thumb is measured, here
    // and again after the mouse leaves.
    mouse->moveTo (slider, slider.getThumbArea().getCentre());
    ASSERT_TRUE (drainMessages());
    EXPECT_EQ (slider.getThumbArea().getWidth(), 14);
    mouse->leave();
    ASSERT_TRUE (drainMessages());
    EXPECT_EQ (slider.getThumbArea().getWidth(), 10);
}
} // namespace
