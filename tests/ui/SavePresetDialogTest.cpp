/*
 * Checks the save-preset dialog at three levels: against a table of made-up presets, against a
 * real preset manager working on files, and in a window driven by mouse and keyboard. In the table
 * tests a name goes in through typeName(), which runs the dialog's change handler, and the result
 * is read back as an Offer and compared with an expected one. Clicks, whether triggered or caused
 * by a key, run later from the message loop, so tests drain or pump it before they look at saves,
 * boxes or visibility. Failed saves land in a RecordedBoxes list instead of on screen.
 */
#include "resources/PaletteContrast.h"
#include "support/ContrastReading.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/PresetEditorRig.h"
#include "support/RecordedBoxes.h"
#include "support/TestDisplay.h"
#include "ui/GraphicsResource.h"
#include "ui/SavePresetDialogV1ForPresetManager.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using namespace lumeno::test;

/** A dialog whose presets are a table, whose saves are recorded and answered as told. */
struct TableDialog : SavePresetDialogV1
{
    TableDialog()
    {
        // A failed save reports through this pointer, so the test can read the box from the list
        // afterwards.
        messageBoxes = &boxes;
        // The 7 stands for a status the dialog has no rule for. The other two entries cover a name
        // that may not be overwritten and one that may.
        statuses = { { "Default", factoryPreset }, { "Mine", userPreset }, { "Odd", 7 } };
    }

    NameAndStatus getCurrentPresetNameStatus() override { return current; }

    // The lookup is exact, so "Mine" is a user preset here while "mine" would count as new.
    // Ignoring case is the job of the manager-backed dialog, tested further down.
    int getPresetNameStatus (const juce::String& name) override
    {
        const auto found = statuses.find (name);
        return found != statuses.end() ? found->second : newName;
    }

    // The name is recorded before the answer is given, so saves counts attempts, failed ones
    // included.
    juce::Result savePresetFile (const juce::String& name) override
    {
        saves.push_back (name);
        return saveResult;
    }

    NameAndStatus current;
    std::map<juce::String, int> statuses;
    std::vector<juce::String> saves;
    // Success unless a test replaces it. A test that needs the dialog to stay open after a click
    // sets a failure here.
    juce::Result saveResult = juce::Result::ok();
    RecordedBoxes boxes;
};

/** What the dialog offers for the typed name. */
struct Offer
{
    bool saveNew = false, overwrite = false, error = false, tooltip = false;

    // Reads the dialog as it is now, without typing anything, so it also serves to check what
    // open() or a rescan did to the buttons. isVisible() looks only at the error's own flag, which
    // is why this works on a dialog that was never shown.
    explicit Offer (SavePresetDialogV1& dialog)
        : saveNew (dialog.saveNewButton.isEnabled()), overwrite (dialog.overwriteButton.isEnabled()),
          error (dialog.illegalCharacterError.isVisible()), tooltip (dialog.overwriteLibraryTooltip.isEnabled())
    {
        // A usable button rests on frame row 0, an unusable one on row 3.
        EXPECT_EQ (dialog.saveNewButton.frameCells[0].row, saveNew ? 0 : 3);
        EXPECT_EQ (dialog.overwriteButton.frameCells[0].row, overwrite ? 0 : 3);
    }

    // Builds an expected value by hand, in the order save new, overwrite, error, tooltip. No
    // dialog is involved, so the frame check of the other constructor does not run.
    constexpr Offer (bool s, bool o, bool e, bool t) : saveNew (s), overwrite (o), error (e), tooltip (t) {}

    bool operator== (const Offer& other) const
    {
        return saveNew == other.saveNew && overwrite == other.overwrite && error == other.error && tooltip == other.tooltip;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Offer.
// Without it a failed comparison would print raw bytes.
void PrintTo (const Offer& offer, std::ostream* os)
{
    *os << "save new " << offer.saveNew << ", overwrite " << offer.overwrite << ", error " << offer.error
        << ", tooltip " << offer.tooltip;
}

// Passing false makes setText() send no change message, so the handler is called by hand. That
// runs it once and at once, and the Offer can be read without pumping messages.
Offer typeName (SavePresetDialogV1& dialog, const juce::String& name)
{
    dialog.nameEditor.setText (name, false);
    dialog.onNameTextChanged();
    return Offer (dialog);
}

// A blank name is not an error: both buttons are off, but no picture and no tooltip explain it.
constexpr Offer nothing { false, false, false, false };
constexpr Offer refused { false, false, true, false };
constexpr Offer saveNew { true, false, false, false };
constexpr Offer overwrite { false, true, false, false };
// A factory name turns both buttons off like a blank one. Only the enabled tooltip tells the two
// apart.
constexpr Offer factory { false, false, false, true };

// One dialog goes through all the rows, so each row also proves that the state of the row before
// is cleared: "Mine" after "Default" must switch the tooltip off again. Some rows fix the limits
// of a rule. "lpt1.take" is reserved despite its extension, while "Console" only starts like a
// reserved name. "a/.." has a slash as well as dots, and the slash decides the picture. "Fine..."
// shows that dots are refused only when nothing else is there.
TEST (SavePresetDialog, TheTypedNameDecidesTheButtonsTheErrorAndTheTooltip)
{
    TableDialog dialog;

    // (name, offer, the picture that says why it is refused)
    const std::tuple<juce::String, Offer, const char*> cases[] = {
        { "", nothing, "" },
        { "   ", nothing, "" },
        { "Fresh", saveNew, "" },
        { "Default", factory, "" },
        { "Mine", overwrite, "" },
        { "CON", refused, "reserved-name-error" },
        { "lpt1.take", refused, "reserved-name-error" },
        { "..", refused, "dots-name-error" },
        { "Tab\there", refused, "control-character-error" },
        { juce::String ("Bell") + juce::String::charToString (7), refused, "control-character-error" },
        { "a/..", refused, "illegal-character-error" },
        { "Fine...", saveNew, "" },
        { "Console", saveNew, "" },
    };

    for (const auto& [name, offer, picture] : cases)
    {
        EXPECT_EQ (typeName (dialog, name), offer) << '"' << name << '"';

        if (offer.error)
        {
            EXPECT_EQ (dialog.illegalCharacterError.getImageName(), picture) << '"' << name << '"';
        }
    }

    // Each character is tried alone in the middle of an otherwise good name, as in "Pre#set", so a
    // failure points to that one character.
    for (const auto c : juce::String ("\"#@,;:<>*^|?\\/"))
    {
        EXPECT_EQ (typeName (dialog, "Pre" + juce::String::charToString (c) + "set"), refused) << "with " << juce::String::charToString (c);
        EXPECT_EQ (dialog.illegalCharacterError.getImageName(), "illegal-character-error");
    }

    // An unknown status leaves the buttons as they were.
    typeName (dialog, "Mine");
    // "Mine" was typed first to leave a state that can be recognised. If status 7 reset the
    // buttons, this would read as nothing instead of overwrite.
    EXPECT_EQ (typeName (dialog, "Odd"), overwrite);

    // Deleting the offending character brings the name back.
    EXPECT_EQ (typeName (dialog, "Fresh/"), refused);
    EXPECT_EQ (typeName (dialog, "Fresh"), saveNew);
}

TEST (SavePresetDialog, EveryRefusalHasAPictureOfItsOwn)
{
    // Each picture is drawn, the size of the one it replaces, and says something else.
    std::set<juce::String> pictures;

    for (const auto* name : { "a/b", "..", "CON", "Tab\there" })
    {
        const auto picture = SavePresetDialogV1::getNameErrorImageName (name);
        // The size is compared with a fixed 300 x 18, so a picture of another size fails even if
        // its name is right.
        EXPECT_EQ (GraphicsResource::getInstance()->getImageSize (picture), juce::Point<int> (300, 18)) << picture;
        pictures.insert (picture);
    }

    // A set keeps one copy of a repeated name, so two refusals sharing a picture would give 3
    // here.
    EXPECT_EQ (pictures.size(), 4u);
}

TEST (SavePresetDialog, OpeningProposesTheCurrentNameSelectedWholeAndHidesTheTooltip)
{
    TableDialog dialog;
    // Shown beforehand so that the check after open() proves it was hidden, not that it never
    // appeared.
    dialog.overwriteLibraryTooltip.setVisible (true);

    // (current name, its status) -> proposal
    const std::tuple<const char*, int, const char*, Offer> cases[] = {
        { "Default", SavePresetDialogV1::factoryPreset, "Default - User", saveNew },
        { "Mine", SavePresetDialogV1::userPreset, "Mine", overwrite },
        { "", SavePresetDialogV1::newName, "", nothing },
    };

    for (const auto& [name, status, proposal, offer] : cases)
    {
        // Each row starts from a hidden dialog, otherwise isVisible() would still be true from the
        // row before.
        dialog.setVisible (false);
        dialog.current = { name, status };
        dialog.open();
        EXPECT_TRUE (dialog.isVisible());
        EXPECT_FALSE (dialog.overwriteLibraryTooltip.isVisible());
        EXPECT_EQ (dialog.nameEditor.getText(), proposal);
        // The selection must span the whole proposal: 0 to 14 for "Default - User", and the empty
        // range 0 to 0 for an empty name.
        EXPECT_EQ (dialog.nameEditor.getHighlightedRegion(), juce::Range<int> (0, juce::String (proposal).length()));
        // Nothing was typed, so open() itself has to bring the buttons in line with the proposal.
        // "Default - User" is not in the table and therefore counts as new, although the current
        // preset is a factory one.
        EXPECT_EQ (Offer (dialog), offer) << name;
    }
}

/** Records which of the dialog's buttons were clicked. */
struct ClickLog : juce::Button::Listener
{
    // Registers with the dialog's buttons and keeps a reference to it, so a log must be declared
    // after its dialog. It is then destroyed first and can still remove itself.
    explicit ClickLog (SavePresetDialogV1& d) : dialog (d)
    {
        for (auto* b : { &dialog.cancelButton, &dialog.saveNewButton, &dialog.overwriteButton })
            b->addListener (this);
    }

    ~ClickLog() override
    {
        for (auto* b : { &dialog.cancelButton, &dialog.saveNewButton, &dialog.overwriteButton })
            b->removeListener (this);
    }

    // Names are kept rather than pointers, so the expected lists can be written as plain strings.
    void buttonClicked (juce::Button* b) override { clicks.push_back (b->getName()); }

    SavePresetDialogV1& dialog;
    std::vector<juce::String> clicks;
};

using Clicks = std::vector<juce::String>;

// Overwrite is preferred, but only when it is both enabled and visible; "overwrite hidden" has it
// enabled and still expects a click on save new. With neither button usable nothing is clicked,
// yet the key must still count as taken.
TEST (SavePresetDialog, ReturnClicksOverwriteFirstThenSaveNewAndIsAlwaysTaken)
{
    struct Case
    {
        const char* what;
        bool overwriteEnabled, overwriteVisible, saveNewEnabled;
        // Also gives the expected number of saves, since each of these clicks leads to one
        // attempt.
        Clicks clicked;
    };

    const Case cases[] = {
        { "both usable", true, true, true, { "overwriteButton" } },
        { "overwrite disabled", false, true, true, { "saveNewButton" } },
        { "overwrite hidden", true, false, true, { "saveNewButton" } },
        { "neither usable", false, true, false, {} },
    };

    for (const auto& c : cases)
    {
        for (const auto fromTheField : { false, true })
        {
            TableDialog dialog;
            dialog.setVisible (true);
            // A failing save keeps the dialog open, so closing it has no part in what is measured.
            dialog.saveResult = juce::Result::fail ("kept open");
            ClickLog log (dialog);
            // The states are set directly, after the dialog is shown and without typing a name.
            // Running the change handler here would replace them with its own choice.
            dialog.overwriteButton.setEnabled (c.overwriteEnabled);
            dialog.overwriteButton.setVisible (c.overwriteVisible);
            dialog.saveNewButton.setEnabled (c.saveNewEnabled);

            const juce::KeyPress returnKey (juce::KeyPress::returnKey);
            EXPECT_TRUE (fromTheField ? dialog.nameEditor.keyPressed (returnKey) : dialog.keyPressed (returnKey));
            // The key press only asks for a click. The listener and the save are reached when the
            // message loop runs.
            ASSERT_TRUE (drainMessages());
            EXPECT_EQ (log.clicks, c.clicked) << c.what << (fromTheField ? ", in the field" : "");
            EXPECT_EQ (dialog.saves.size(), c.clicked.size()) << c.what;
        }
    }

    TableDialog dialog;
    // Other keys are left for someone else to handle, here a plain letter.
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress ('a')));
}

TEST (SavePresetDialog, EscapeInTheFieldOrTheDialogDoesWhatCancelDoes)
{
    for (const auto fromTheField : { false, true })
    {
        TableDialog dialog;
        dialog.open();
        typeName (dialog, "Fresh");
        int cancels = 0;
        // The replaced handler counts the clicks, which shows that Escape goes through the cancel
        // button and not along a path of its own. It hides the dialog itself, because whatever was
        // in onClick before no longer runs.
        dialog.cancelButton.onClick = [&] { ++cancels; dialog.setVisible (false); };

        const juce::KeyPress escape (juce::KeyPress::escapeKey);
        EXPECT_TRUE (fromTheField ? dialog.nameEditor.keyPressed (escape) : dialog.keyPressed (escape));
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! dialog.isVisible(); })) << (fromTheField ? "in the field" : "");
        EXPECT_EQ (cancels, 1);
        EXPECT_TRUE (dialog.saves.empty());
    }
}

TEST (SavePresetDialog, ADoubleReturnSavesOnceAndALaterOneSavesAgain)
{
    for (const auto fromTheField : { false, true })
    {
        TableDialog dialog;
        dialog.open();
        typeName (dialog, "Fresh");
        // The dialog has to survive the first save for the later Return to have something to act
        // on.
        dialog.saveResult = juce::Result::fail ("Couldn't write to file 'Fresh.veskpr'");
        const juce::KeyPress returnKey (juce::KeyPress::returnKey);
        auto pressReturn = [&] { return fromTheField ? dialog.nameEditor.keyPressed (returnKey) : dialog.keyPressed (returnKey); };

        // Both before the click has run.
        EXPECT_TRUE (pressReturn());
        // The second press is still reported as taken, although it must not lead to a second save.
        EXPECT_TRUE (pressReturn());
        ASSERT_TRUE (drainMessages());
        EXPECT_EQ (dialog.saves, (std::vector<juce::String> { "Fresh" }));

        // The save failed and the dialog stayed: a new confirmation tries again.
        ASSERT_TRUE (dialog.isVisible());
        // The block on repeated presses has to end once the click has run, or a user could not try
        // again after an error.
        EXPECT_TRUE (pressReturn());
        ASSERT_TRUE (drainMessages());
        EXPECT_EQ (dialog.saves.size(), 2u);
    }
}

TEST (SavePresetDialog, AFailedSaveShowsAnErrorBoxAndStaysOpenASuccessfulOneCloses)
{
    TableDialog dialog;
    dialog.open();
    typeName (dialog, "Fresh");
    dialog.saveResult = juce::Result::fail ("Couldn't write to file '/presets/Fresh.veskpr'");
    // The text of the failed Result must reach the box unchanged, and the typed name must stay in
    // the field so it can be tried again.
    dialog.saveNewButton.triggerClick();
    ASSERT_TRUE (drainMessages());

    ASSERT_EQ (dialog.boxes.shown.size(), 1u);
    const auto& box = dialog.boxes.shown[0];
    EXPECT_EQ (box.getTitle(), "Error");
    EXPECT_EQ (box.getMessage(), "Couldn't write to file '/presets/Fresh.veskpr'");
    EXPECT_EQ (box.getNumButtons(), 1);
    EXPECT_EQ (box.getButtonText (0), "OK");
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.nameEditor.getText(), "Fresh");

    dialog.saveResult = juce::Result::ok();
    dialog.saveNewButton.triggerClick();
    ASSERT_TRUE (drainMessages());
    EXPECT_FALSE (dialog.isVisible());
    // The count is still 1, so the successful save showed no box. Saves stand at 2 because the
    // failed attempt was recorded too.
    EXPECT_EQ (dialog.boxes.shown.size(), 1u);
    EXPECT_EQ (dialog.saves.size(), 2u);
}

TEST (SavePresetDialog, CancelAndAPressOutsideThePanelCloseWithoutSaving)
{
    TableDialog dialog;
    dialog.open();
    dialog.cancelButton.triggerClick();
    ASSERT_TRUE (drainMessages());
    EXPECT_FALSE (dialog.isVisible());

    dialog.open();
    // Asserted rather than expected, since the next line calls the handler. The call is direct, so
    // the result can be checked without draining messages.
    ASSERT_TRUE (dialog.onBackgroundClick != nullptr);
    dialog.onBackgroundClick (pressOn (dialog));
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (dialog.saves.empty());
}

//==============================================================================
/** The dialog on a real preset manager: a user preset "Bright", factory presets "Warm" and
    "Fast" (a Quick Load one), and a folder in the way of a preset file "Blocked". */
struct SaveRig : PresetEditorRig
{
    // The preset files are written before the processor is added because no rescan follows; the
    // tests expect the manager to know them from the start. The dialog comes last, as it is built
    // on that manager.
    SaveRig()
    {
        writeUserPreset ("Bright.veskpr", 0.8f);
        writeFactoryPreset ("Vocals/Warm.veskpr");
        writeFactoryPreset ("Quick Load/Fast.veskpr");
        // Writing a file below "Blocked.veskpr" makes that path a folder, so a preset of that name
        // cannot be written there.
        folders.write (folders.userFolder().getChildFile ("Blocked.veskpr/keep.txt"), "a folder, not a file");
        addProcessor();
        dialog = std::make_unique<SavePresetDialogV1ForPresetManager> (manager());
        dialog->messageBoxes = &boxes;
    }

    // The dialog points to boxes and is built on the manager held by the base rig, so it goes
    // before both.
    ~SaveRig() { dialog.reset(); }

    RecordedBoxes boxes;
    std::unique_ptr<SavePresetDialogV1ForPresetManager> dialog;
};

TEST (SavePresetDialogForPresetManager, NamesAreLookedUpInTheListIgnoringCase)
{
    SaveRig rig;

    // "Fast" exists as a factory file but counts as new, because the Quick Load folder is left out
    // of the lookup. "warm" and "bRIGHT" differ from the stored names only in case.
    const std::pair<const char*, int> cases[] = {
        { "Default", SavePresetDialogV1::factoryPreset }, { "warm", SavePresetDialogV1::factoryPreset },
        { "bRIGHT", SavePresetDialogV1::userPreset },     { "Fast", SavePresetDialogV1::newName },
        { "Nobody", SavePresetDialogV1::newName },
    };

    for (const auto& [name, status] : cases)
        EXPECT_EQ (rig.dialog->getPresetNameStatus (name), status) << name;

    const std::pair<const char*, int> currents[] = {
        { "Default", SavePresetDialogV1::factoryPreset },
        { "Warm", SavePresetDialogV1::factoryPreset },
        { "Bright", SavePresetDialogV1::userPreset },
    };

    // Each preset is made current through its id, and the dialog must report it in its stored
    // spelling.
    for (const auto& [name, status] : currents)
    {
        ASSERT_TRUE (rig.manager().setCurrentPreset (rig.idOf (name), false));
        const auto current = rig.dialog->getCurrentPresetNameStatus();
        EXPECT_EQ (current.name, name);
        EXPECT_EQ (current.status, status) << name;
    }
}

TEST (SavePresetDialogForPresetManager, ReturnOverwritesAUserPresetAndSavesANewOne)
{
    SaveRig rig;
    auto& dialog = *rig.dialog;
    // Bright.veskpr was written with 0.8, so finding "0.3" in it later proves that the file was
    // replaced with the current state.
    rig.processors[0]->parameter (1)->setValueNotifyingHost (0.3f);

    dialog.open();
    EXPECT_EQ (dialog.nameEditor.getText(), "Default - User");
    typeName (dialog, "bright");
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_TRUE (drainMessages());
    EXPECT_FALSE (dialog.isVisible());
    // The name was typed as "bright", but the existing preset keeps its own spelling.
    EXPECT_EQ (rig.currentPreset(), "Bright");
    EXPECT_TRUE (rig.folders.userFolder().getChildFile ("Bright.veskpr").loadFileAsString().contains ("0.3"));

    dialog.open();
    EXPECT_EQ (dialog.nameEditor.getText(), "Bright");
    typeName (dialog, "Second Take");
    // This time Return goes through the field, so both key routes are tried against real files.
    dialog.nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (drainMessages());
    EXPECT_EQ (rig.currentPreset(), "Second Take");
    EXPECT_TRUE (rig.folders.userFolder().getChildFile ("Second Take.veskpr").existsAsFile());
    EXPECT_TRUE (rig.boxes.shown.empty());
}

TEST (SavePresetDialogForPresetManager, AWriteThatFailsIsShownAndChangesNothing)
{
    SaveRig rig;
    auto& dialog = *rig.dialog;
    const auto presetsBefore = rig.manager().getPresets().size();

    dialog.open();
    // The folder is not a preset in the list, so the name looks new and the failure only shows
    // when the file is written.
    EXPECT_EQ (typeName (dialog, "Blocked"), saveNew);
    dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (drainMessages());

    ASSERT_EQ (rig.boxes.shown.size(), 1u);
    EXPECT_EQ (rig.boxes.shown[0].getTitle(), "Error");
    EXPECT_EQ (rig.boxes.shown[0].getMessage(),
               "Couldn't write to file '" + rig.folders.userFolder().getChildFile ("Blocked.veskpr").getFullPathName() + "'");
    EXPECT_TRUE (dialog.isVisible());
    // A failed write must add nothing to the list and must leave the current preset selected.
    EXPECT_EQ (rig.manager().getPresets().size(), presetsBefore);
    EXPECT_EQ (rig.currentPreset(), "Default");
}

TEST (SavePresetDialogForPresetManager, TheButtonsFollowPresetsThatComeOrGoWhileItIsOpen)
{
    SaveRig rig;
    auto& dialog = *rig.dialog;
    dialog.open();
    EXPECT_EQ (typeName (dialog, "Later"), saveNew);

    // Saved by another instance meanwhile: "save new" would now overwrite it.
    const auto later = rig.writeUserPreset ("Later.veskpr");
    PresetEditorRig::rescan();
    // The name is not typed again. The dialog has to hear of the changed list and look up the text
    // already in the field.
    EXPECT_EQ (Offer (dialog), overwrite);

    later.deleteFile();
    PresetEditorRig::rescan();
    EXPECT_EQ (Offer (dialog), saveNew);

    // Closed with its editor: later changes no longer reach it.
    rig.dialog.reset();
    rig.writeUserPreset ("After.veskpr");
    PresetEditorRig::rescan();
    // Proves that the rescan did find a change, so the destroyed dialog was really put to the
    // test.
    EXPECT_NE (rig.idOf ("After"), 0);
}

TEST (SavePresetDialogForPresetManager, AManagerGoneFirstLeavesADialogThatSavesNothing)
{
    SaveRig rig;
    // Takes the manager away while the dialog lives on, the reverse of the order in ~SaveRig().
    rig.processors.clear();
    PresetEditorRig::rescan();   // nothing may reach the dialog now

    auto& dialog = *rig.dialog;
    dialog.open();
    EXPECT_EQ (dialog.nameEditor.getText(), "");
    EXPECT_EQ (typeName (dialog, "Orphan"), saveNew);
    // Called directly, so the error box is there on return, without draining messages. The save
    // has to end in that box and leave no file.
    dialog.onSaveButtonClicked();
    ASSERT_EQ (rig.boxes.shown.size(), 1u);
    EXPECT_FALSE (rig.folders.userFolder().getChildFile ("Orphan.veskpr").exists());
}

//==============================================================================
class SavePresetDialogOnScreen : public OnScreenTest
{
};

TEST_F (SavePresetDialogOnScreen, HoveringTheDisabledOverwriteButtonExplainsAFactoryName)
{
    TableDialog dialog;
    dialog.panel.setBounds (0, 0, 418, 200);
    // The panel ends at y = 200, so the tooltip starts right below it and does not cover the
    // button being hovered.
    dialog.overwriteLibraryTooltip.setTopLeftPosition (100, 200);
    window->addChildComponent (dialog);
    dialog.open();
    ASSERT_TRUE (drainMessages());

    auto& tooltip = dialog.overwriteLibraryTooltip;
    // Asks the animator shared by the whole desktop, but only about this tooltip.
    const auto fading = [&] { return juce::Desktop::getInstance().getAnimator().isAnimating (&tooltip); };

    typeName (dialog, "Default");
    mouse->moveTo (dialog.overwriteButton, { 20, 10 });
    EXPECT_TRUE (tooltip.isVisible());
    mouse->leave();
    // The fade out must finish first, or the check after the next hover would see this animation
    // instead of a new one.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! fading(); }));

    typeName (dialog, "Fresh");
    mouse->moveTo (dialog.overwriteButton, { 20, 10 });   // a fade in would have begun by now
    EXPECT_FALSE (fading());
    // Alpha is checked here rather than visibility: a tooltip that has faded out must not come
    // back for a name that is not a factory one.
    EXPECT_EQ (tooltip.getAlpha(), 0.0f);
    // The dialog is a local object, so it is taken out of the fixture's window before it goes.
    window->removeAllChildren();
}

TEST_F (SavePresetDialogOnScreen, EscapeTypedIntoTheNameClosesItWithoutSaving)
{
    TableDialog dialog;
    dialog.panel.setBounds (0, 0, 418, 200);
    window->addChildComponent (dialog);
    dialog.open();
    // Focus arrives through the message loop. The keys below are sent to the window, so they reach
    // the field only once it has the focus.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return dialog.nameEditor.hasKeyboardFocus (false); }));

    typeText (*window, "Fresh");
    pressKey (*window, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! dialog.isVisible(); }));
    EXPECT_TRUE (dialog.saves.empty());
    window->removeAllChildren();
}

TEST_F (SavePresetDialogOnScreen, TheProposedNameReadsSelectedOnTheRecessedFieldWithTheFocusAndWithout)
{
    TableDialog dialog;
    dialog.panel.setBounds (0, 0, 418, 200);
    window->addChildComponent (dialog);
    dialog.current = { "Default", SavePresetDialogV1::factoryPreset };
    dialog.open();
    auto& field = dialog.nameEditor;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return field.hasKeyboardFocus (false); }));

    // The highlight JUCE paints behind the selected name, in the dialog's coordinates.
    const auto selection = dialog.getLocalArea (&field, field.getTextBounds ({ 0, field.getTotalNumChars() }).getBounds());
    // A strip 40 wide at the right end of the field, trimmed by 10 at top and bottom, where the
    // short name does not reach. It gives the bare field colour to compare with.
    const auto blankOfField = dialog.getLocalArea (&field, field.getLocalBounds()).removeFromRight (40).reduced (0, 10);
    ASSERT_FALSE (selection.isEmpty());

    // Takes a picture at normal and double scale and multiplies the areas by the scale to get
    // pixels. The blank strip must have the field's colour, the selection must have another, and
    // the text on it must reach the readable ratio. The first check guards the second: against a
    // wrong field colour, a missing highlight could pass unnoticed.
    const auto readSelection = [&] (const char* focus)
    {
        for (const auto scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (testing::Message() << focus << ", scale " << scale);
            const auto picture = snapshot (dialog, scale);
            EXPECT_EQ (readContrast (picture, (blankOfField.toFloat() * scale).toNearestInt()).ground, palette::well);

            const auto reading = readContrast (picture, (selection.toFloat() * scale).toNearestInt());
            EXPECT_NE (reading.ground, palette::well) << "the highlight shows";
            EXPECT_GE (reading.ratio, palette::readable) << testing::PrintToString (reading);
        }
    };

    readSelection ("focused");

    // A press on the panel takes the focus from the field; JUCE then paints the highlight
    // at half strength and keeps the selection.
    dialog.grabKeyboardFocus();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! field.hasKeyboardFocus (false); }));
    // If the selection were lost with the focus, the second reading would measure plain text and
    // not the weaker highlight.
    ASSERT_EQ (field.getHighlightedRegion().getLength(), field.getTotalNumChars());
    readSelection ("unfocused");
    window->removeAllChildren();
}
} // namespace
