/*
 * Builds a save dialog around one name field and lets the typed name decide which button can be
 * pressed. Opening it fills in the current preset's name, and each edit sorts the text into
 * unusable, new, a factory preset's or a user preset's. Both save buttons and the Return key lead
 * to the same save call, which hides the dialog on success and leaves it open with an error box on
 * failure. Cancel, Escape and a press outside the panel hide it without saving.
 */
#include "ui/SavePresetDialogV1.h"

#include "graph/AsyncSafe.h"
#include "presets/PresetManager.h"
#include "resources/Palette.h"
#include "resources/SpriteRows.h"
#include "ui/Fades.h"
#include "ui/FontCache.h"
#include "ui/TextFieldColours.h"

namespace
{
void placeButton (juce::Component& panel, SpriteButton& button, const char* name, const char* sprite, int x, int y)
{
    button.setName (name);
    button.setSpriteName (sprite);
    button.setTopLeftPosition (x, y);
    panel.addAndMakeVisible (button);
}
} // namespace

SavePresetDialogV1::SavePresetDialogV1()
{
    panel.setBounds (377, 67, 418, 200);

    titleLabel.setText ("Save User Preset", juce::dontSendNotification);
    titleLabel.setFont (FontCache::getFont (FontCache::semiBold, 14.0f));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    titleLabel.setJustificationType (juce::Justification::topLeft);
    titleLabel.setBounds (15, 18, juce::jmax (0, panel.getWidth() - 30), 20);
    panel.addAndMakeVisible (titleLabel);

    const auto outline = palette::outline;
    nameEditor.setBounds (19, 69, 377, 35);
    nameEditor.setFont (FontCache::getFont (FontCache::regular, 14.0f));
    // A recessed field, as the editor's own fields are. The selected name turns bright on the
    // outline's colour: the name is selected whenever the dialog opens, and a dark text on a
    // light highlight would read poorly once the field loses the focus and JUCE halves it.
    TextFieldColours { palette::textMid, palette::well, outline, palette::textBright, outline, outline }.applyTo (nameEditor);
    nameEditor.setBorder ({ 3, 7, 3, 15 });
    nameEditor.onTextChange = [this] { onNameTextChanged(); };
    // Return pressed in the field arrives here; keyPressed covers the focus being elsewhere in the
    // dialog.
    nameEditor.onReturnKey = [this] { pressDefaultButton(); };
    // The field keeps Escape to itself and reports it here.
    nameEditor.onEscapeKey = [this]
    {
        if (onEscapeKey != nullptr)
            onEscapeKey();
    };
    panel.addAndMakeVisible (nameEditor);

    placeButton (panel, cancelButton, "cancelButton", "cancel-button", 18, 138);
    placeButton (panel, saveNewButton, "saveNewButton", "save-new-button", 151, 138);
    placeButton (panel, overwriteButton, "overwriteButton", "overwrite-button", 279, 138);
    cancelButton.onClick = [this] { setVisible (false); };
    // Escape goes through the cancel button's callback, looked up at the time of the key press, so
    // replacing that callback changes both.
    onEscapeKey = [this]
    {
        if (cancelButton.onClick != nullptr)
            cancelButton.onClick();
    };
    saveNewButton.onClick = [this] { onSaveButtonClicked(); };
    overwriteButton.onClick = [this] { onSaveButtonClicked(); };

    overwriteLibraryTooltip.setName ("overwriteLibraryTooltip");
    overwriteLibraryTooltip.setImageName ("overwrite-tooltip");
    overwriteLibraryTooltip.attachTo (&overwriteButton);
    // The tooltip is wanted just when its target is disabled: a factory preset's name turns the
    // overwrite button off and the tooltip on.
    overwriteLibraryTooltip.showForDisabledTargets = true;
    // These are dialog coordinates, since the tooltip is a child of the dialog and so is not
    // clipped at the panel's bottom edge, y = 267. The overwrite button's corner is at (377 + 279,
    // 67 + 138) = (656, 205), which puts the tooltip 5 to its left and 53 below.
    overwriteLibraryTooltip.setTopLeftPosition (651, 258);
    addChildComponent (overwriteLibraryTooltip);

    illegalCharacterError.setName ("illegalCharacterError");
    illegalCharacterError.setImageName ("illegal-character-error");
    illegalCharacterError.setTopLeftPosition (19, 42);
    panel.addChildComponent (illegalCharacterError);

    onBackgroundClick = [this] (const juce::MouseEvent&) { setVisible (false); };
}

SavePresetDialogV1::~SavePresetDialogV1() = default;

void SavePresetDialogV1::open()
{
    const auto current = getCurrentPresetNameStatus();
    // A factory preset's name puts both save buttons out of use, so the dialog proposes that name
    // with the suffix added.
    nameEditor.setText (current.status == factoryPreset ? current.name + userSuffix : current.name, true);
    // The notification above does not come when the text was already the same.
    onNameTextChanged();

    setVisible (true);
    Fades::stop (overwriteLibraryTooltip);
    overwriteLibraryTooltip.setVisible (false);

    // This has to follow setVisible, as a component that is not showing cannot take the focus. It
    // also moves the focus on from the dialog, which may have grabbed it on becoming visible.
    nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();
}

// Picks the picture that explains what is wrong with a name; an empty result means there is none
// to show. A blank name gives an empty result too, so clearing the field brings up no error.
juce::String SavePresetDialogV1::getNameErrorImageName (const juce::String& name)
{
    using Problem = PresetManager::NameProblem;

    switch (PresetManager::findNameProblem (name))
    {
        case Problem::illegalCharacter:  return "illegal-character-error";
        case Problem::controlCharacter:  return "control-character-error";
        case Problem::onlyDots:          return "dots-name-error";
        case Problem::reservedName:      return "reserved-name-error";
        case Problem::none:
        case Problem::blank:
        default:                         return {};
    }
}

void SavePresetDialogV1::onNameTextChanged()
{
    const auto name = nameEditor.getText();
    const auto error = getNameErrorImageName (name);

    // Usability and the error picture are decided separately, so a name can disable the buttons
    // without any picture being shown.
    if (! PresetManager::isUsablePresetName (name))
    {
        saveNewButton.setEnabled (false);
        overwriteButton.setEnabled (false);
        overwriteLibraryTooltip.setEnabled (false);

        if (error.isNotEmpty())
            illegalCharacterError.setImageName (error);

        illegalCharacterError.setVisible (error.isNotEmpty());
    }
    else
    {
        illegalCharacterError.setVisible (false);

        // At most one save button ends up enabled: save-new for an unused name, overwrite for a
        // user preset's, neither for a factory preset's.
        switch (getPresetNameStatus (name))
        {
            case newName:
                saveNewButton.setEnabled (true);
                overwriteButton.setEnabled (false);
                overwriteLibraryTooltip.setEnabled (false);
                break;

            case factoryPreset:
                saveNewButton.setEnabled (false);
                overwriteButton.setEnabled (false);
                overwriteLibraryTooltip.setEnabled (true);
                break;

            case userPreset:
                saveNewButton.setEnabled (false);
                overwriteButton.setEnabled (true);
                overwriteLibraryTooltip.setEnabled (false);
                break;

            default:
                break;
        }
    }

    // The frame row is derived from the enabled state after all branches, so a new branch need
    // only call setEnabled.
    for (auto* button : { &saveNewButton, &overwriteButton })
        button->setFrameRow (button->isEnabled() ? SpriteRows::PlainButton::normal : SpriteRows::PlainButton::disabled);
}

void SavePresetDialogV1::onSaveButtonClicked()
{
    const auto result = savePresetFile (nameEditor.getText());

    // On failure the dialog keeps the typed name, so the user can change it and try again.
    if (result.failed())
        messageBoxes->show (MessageBoxPresenter::makeErrorBox (result.getErrorMessage()));
    else
        setVisible (false);
}

bool SavePresetDialogV1::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return PopUpModal::keyPressed (key);

    // Return counts as handled even when no button can be pressed, so it does not travel on to the
    // parent.
    pressDefaultButton();
    return true;
}

void SavePresetDialogV1::pressDefaultButton()
{
    // Holding Return down repeats the key; presses that come before the posted click has had its
    // turn are dropped, so they cannot queue up further saves.
    if (clickPending)
        return;

    auto usable = [] (SpriteButton& button) { return button.isVisible() && button.isEnabled(); };
    auto* button = usable (overwriteButton) ? &overwriteButton : usable (saveNewButton) ? &saveNewButton : nullptr;

    if (button == nullptr)
        return;

    // The click is posted; so is the end of the wait, behind it, whether the click then
    // runs or finds its button disabled.
    clickPending = true;
    button->triggerClick();
    kelp::callAsyncSafeComponent (this, [] (SavePresetDialogV1* dialog) { dialog->clickPending = false; });
}
