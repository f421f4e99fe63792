#pragma once

#include "ui/ImageComponent.h"
#include "ui/MessageBoxPresenter.h"
#include "ui/PopUpModal.h"
#include "ui/SpriteButton.h"
#include "ui/Tooltip.h"

/*  The pop-up in which the user names and saves a user preset: a title, the name field, and
    cancel, save-new and overwrite buttons. Which button may be used follows from the typed
    name:
      - empty: neither, no error shown;
      - blanks only: as empty;
      - a name a preset file cannot have: neither, and the error picture says why, before
        anything touches a file: one of the fourteen characters " # @ , ; : < > * ^ | ? \ /
        ("illegal-character-error", which lists them), a control character, only dots, a
        device name that Windows reserves (getNameErrorImageName);
      - a factory preset's name: neither, and the overwrite button's tooltip explains why;
      - a user preset's name: overwrite only;
      - a new name: save new only.
    Return (in the field or anywhere in the dialog) clicks overwrite if it is usable, else
    save new if it is, else nothing; the key is taken either way. The click is asynchronous,
    and further Returns before it has run are ignored, so one confirmation saves once.

    A failed save shows its message in an "Error" box (through messageBoxes) and leaves the
    dialog open; a successful one closes it, as do cancel, Escape (in the field or anywhere
    in the dialog: whatever cancel does) and a press outside the panel.

    A subclass says what the current preset is, what a typed name is, and writes the file.
    Message thread only.
*/
class SavePresetDialogV1 : public PopUpModal
{
public:
    enum PresetNameStatus : int
    {
        newName = 0,         // no preset has it, or there is no current preset
        factoryPreset = 1,
        userPreset = 2
    };

    struct NameAndStatus
    {
        juce::String name;
        int status = newName;
    };

    static constexpr const char* userSuffix = " - User";

    SavePresetDialogV1();
    ~SavePresetDialogV1() override;

    /** Proposes the current preset's name (a factory preset's with " - User" after it),
        shows the dialog, and gives the field the focus with its whole text selected. */
    void open();

    /** Enables the buttons and shows the error picture and tooltip for the typed name. */
    virtual void onNameTextChanged();

    /** The picture that says why a preset cannot have the name; empty for a usable, empty
        or blank name. */
    static juce::String getNameErrorImageName (const juce::String& name);

    /** Saves under the typed name; closes on success, reports a failure. */
    virtual void onSaveButtonClicked();

    virtual NameAndStatus getCurrentPresetNameStatus() = 0;
    virtual int getPresetNameStatus (const juce::String& name) = 0;
    virtual juce::Result savePresetFile (const juce::String& name) = 0;

    bool keyPressed (const juce::KeyPress& key) override;

    juce::Label titleLabel;
    juce::TextEditor nameEditor;
    SpriteButton cancelButton, saveNewButton, overwriteButton;
    Tooltip overwriteLibraryTooltip;
    ImageComponent illegalCharacterError;

    /** Where a failed save is reported; the owner may replace it (it must outlive the
        dialog). */
    MessageBoxPresenter* messageBoxes = &MessageBoxPresenter::getDefault();

private:
    void pressDefaultButton();

    bool clickPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePresetDialogV1)
};
