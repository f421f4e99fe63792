/*
 * Runs the parts of the editor around the sound controls: undo, presets, pop-ups, tooltips, power
 * switch, credit screen and messages. The constructor does little; runCreationSequence() then
 * builds the pieces in a fixed order and starts the listening that stopListening() ends. Buttons
 * mostly change a model, such as the undo history, a host parameter or the settings file, and the
 * pictures follow when the change is reported back. Preset steps go through the undo history, and
 * failures to open a file or page are queued for one shared message dialog.
 */
#include "ui/OrvoAudioProcessorEditor.h"

#include "presets/InstanceGroupManager.h"
#include "presets/LoadPresetAction.h"
#include "presets/SettingsFile.h"
#include "resources/Palette.h"
#include "resources/SpriteRows.h"
#include "ui/ButtonLooks.h"
#include "ui/Fades.h"
#include "ui/FontCache.h"
#include "ui/ProductIdentity.h"
#include "ui/UiScaleSetting.h"

// Members are initialised in the order of their declaration, so presetManager must stay declared
// before presetName, which dereferences it. The pop-ups do not exist yet after construction:
// initPopups() creates them.
OrvoAudioProcessorEditor::OrvoAudioProcessorEditor (OrvoAudioProcessor& processorToEdit)
    : undoManagerReference (processorToEdit),
      processor (processorToEdit),
      presetManager (processorToEdit.getPresetManager()),
      presetName (*presetManager)
{
    setSize (baseWidth, baseHeight);
    setLookAndFeel (&lookAndFeel);
    setWantsKeyboardFocus (true);
}

OrvoAudioProcessorEditor::~OrvoAudioProcessorEditor()
{
    // The component must let go of the look-and-feel while that object still exists, hence before
    // the members are destroyed.
    setLookAndFeel (nullptr);
    stopListening();
}

void OrvoAudioProcessorEditor::stopListening()
{
    // Also called by the destructor, so it has to work when the creation sequence has not run. The
    // settings are fetched without creating them, since teardown should not bring a new settings
    // object to life.
    parameterWatcher.stop();

    // Removing a listener that was never added does nothing.
    if (auto* settings = SettingsFile::getInstanceWithoutCreating())
        settings->removeChangeListener (this);

    undoManagerReference.removeChangeListener (this);
}

void OrvoAudioProcessorEditor::runCreationSequence()
{
    // A second run would build the pop-ups again and register the callbacks twice; the assertion
    // catches this in debug builds.
    jassert (! creationSequenceRun);
    creationSequenceRun = true;

    // The order matters. The undo manager comes first because the browser and the header buttons
    // work through its reference, and the pop-ups come before the steps that may lead to them.
    // Parameter and settings changes are listened to last, when the controls they update have been
    // set up.
    initUndoManager();
    initPopups();
    initUI_pregen();
    initUI_gen();
    initHeader();
    initCreditScreen();
    initUI_postgen();

    hostParameters.watch (parameterWatcher, processor.getParameters());

    if (auto* settings = SettingsFile::getInstance())
        settings->addChangeListener (this);
}

//==============================================================================
void OrvoAudioProcessorEditor::initUndoManager()
{
    // An instance that belongs to a group uses the group's undo manager, so its history is shared
    // with the other members. Without a group manager the index is -1 and the group stays null,
    // which leads to a new undo manager for this editor alone. The flag is true for the manager
    // created here and false for the one that belongs to the group.
    auto* groups = InstanceGroupManager::getInstance();
    const auto groupIndex = groups != nullptr ? groups->getGroupIndex (&processor) : -1;

    if (auto* group = groups != nullptr ? groups->getGroup (groupIndex) : nullptr)
        undoManagerReference.setUndoManager (&group->undoManager, false);
    else
        undoManagerReference.setUndoManager (new TargetedUndoManager(), true);
}

void OrvoAudioProcessorEditor::initPopups()
{
    presetBrowser = std::make_unique<LegacyPresetBrowser> (*presetManager, undoManagerReference);
    presetName.onMouseDown = [this] (const juce::MouseEvent&) { presetBrowser->open(); };
    presetBrowser->onBackgroundClick = [this] (const juce::MouseEvent&) { presetBrowser->setVisible (false); };
    presetBrowser->onEscapeKey = [this] { presetBrowser->setVisible (false); };

    savePresetDialog = std::make_unique<SavePresetDialogV1ForPresetManager> (*presetManager);
    // The save dialog gets the presenter the editor holds at this moment, so its errors go where
    // those of deletePreset() go. Replacing the editor's pointer later does not reach the dialog.
    savePresetDialog->messageBoxes = messageBoxes;
    presetSaveButton.onClick = [this] { savePresetDialog->open(); };

    deletePresetDialog = std::make_unique<DialogBox>();
    presetBrowser->onDeletePreset = [this] (int presetId) { confirmPresetDeletion (presetId); };

    messageDialog = std::make_unique<DialogBox>();
    messageDialog->setName ("messageDialog");
    // One button for every message: a click never deletes the button it came from.
    messageDialog->addButton ("ok-button", [this] { showNextMessage(); });
    messageDialog->onReturnKey = messageDialog->onEscapeKey = [this] { showNextMessage(); };

    // The pop-ups stand on the art's card surface with its hairline and corner, as the
    // editor's own panels do, not on the modal's plain black.
    for (PopUpModal* popUp : { (PopUpModal*) presetBrowser.get(), (PopUpModal*) savePresetDialog.get(),
                               (PopUpModal*) deletePresetDialog.get(), (PopUpModal*) messageDialog.get() })
    {
        // The casts in the list above give four different pointer types one common type, which a
        // braced list in a range-for needs.
        popUp->backgroundColour = palette::panel;
        popUp->outlineColour = palette::line;
        popUp->cornerSize = popUpCornerSize;
    }
}

// Asks before deleting and leaves the work to deletePreset(). One dialog serves all such
// questions, so its text, buttons and Escape handler are set anew for the given preset.
void OrvoAudioProcessorEditor::confirmPresetDeletion (int presetId)
{
    const auto entry = presetManager->getPresetEntry (presetId);
    auto& dialog = *deletePresetDialog;

    // Without this, each question would add another pair of buttons, and the old delete button
    // would still carry the earlier preset's id.
    dialog.clearButtons();
    dialog.titleLabel.setText ("Delete User Preset", juce::dontSendNotification);
    dialog.messageText.setText ("Are you sure you want to delete \"" + entry.name + "\"? This cannot be undone.", false);
    const auto cancel = [this] { deletePresetDialog->setVisible (false); };
    dialog.addButton ("cancel-button", cancel);
    dialog.onEscapeKey = cancel;
    // The id, not the entry: the list may change while the question is open.
    dialog.addButton ("delete-button", [this, presetId] { deletePreset (presetId); });
    dialog.setVisible (true);
}

void OrvoAudioProcessorEditor::deletePreset (int presetId)
{
    // The dialog closes whether or not the deletion worked; a failure is told in a separate box,
    // whose show() does not wait for an answer.
    const auto result = presetManager->deletePresetFile (presetId);

    if (result.failed())
        messageBoxes->show (MessageBoxPresenter::makeErrorBox (result.getErrorMessage()));

    deletePresetDialog->setVisible (false);
}

void OrvoAudioProcessorEditor::initHeader()
{
    pluginLogoButton.onClick = [this] { creditScreen.setVisible (true); };

    undoButton.onClick = [this]
    {
        if (auto* history = undoManagerReference.getUndoManager())
            history->undo();
    };

    redoButton.onClick = [this]
    {
        if (auto* history = undoManagerReference.getUndoManager())
            history->redo();
    };

    // The listener reports later changes only, so the starting state of both buttons is set by
    // hand.
    refreshUndoButtons();
    undoManagerReference.addChangeListener (this);

    presetPrevButton.onClick = [this] { loadAdjacentPreset (-1); };
    presetNextButton.onClick = [this] { loadAdjacentPreset (1); };
    presetSaveButton.setFrameRow (SpriteRows::SaveButton::normal);

    tooltipToggleButton.setClickingTogglesState (true);
    tooltipToggleButton.onStateChange = [this] { updateTooltipState(); };

    // Tooltips start on in the very first editor of this user only.
    auto* settings = SettingsFile::getInstance();
    // A missing key reads as true, which makes the first editor the one that finds it; it then
    // stores false for those that follow. With no settings object nothing can be read or stored,
    // so the run counts as a first one.
    const auto firstRun = settings == nullptr || settings->getBoolValue (SettingsFile::firstRunKey, true);

    if (firstRun && settings != nullptr)
        settings->setValue (SettingsFile::firstRunKey, false);

    tooltipToggleButton.setToggleState (firstRun, juce::sendNotificationSync);
    // setToggleState() sends nothing when the button already has the requested state, as with
    // false on a button that starts off. This direct call brings the frame and the tooltips into
    // line in that case too.
    updateTooltipState();

    bypassButton.onClick = [this] { togglePower(); };
    addAndMakeVisible (bypassButton);
    // Forced, because the parameter may already match the initial powerIsOff, and the pictures
    // would then not be set at all.
    updatePowerState (true);
}

void OrvoAudioProcessorEditor::refreshUndoButtons()
{
    // With no undo manager both buttons are disabled, just as with an empty history.
    auto* history = undoManagerReference.getUndoManager();

    const auto refresh = [] (SpriteButton& button, bool available)
    {
        button.setEnabled (available);
        button.setFrameRow (available ? SpriteRows::PlainButton::normal : SpriteRows::PlainButton::disabled);
    };

    refresh (undoButton, history != nullptr && history->canUndo());
    refresh (redoButton, history != nullptr && history->canRedo());
}

void OrvoAudioProcessorEditor::togglePower()
{
    // Not undoable: the switch is one host gesture and nothing else.
    juce::AudioProcessorParameter& power = *processor.getGlobalEnableParameter();
    power.beginChangeGesture();
    // Values from 0.5 up count as on, the same limit updatePowerState() uses: 0.5 goes to 0, 0.49
    // goes to 1. The pictures are not touched here; they change in updatePowerState(), reached
    // through parameterChanged().
    power.setValueNotifyingHost (power.getValue() >= 0.5f ? 0.0f : 1.0f);
    power.endChangeGesture();
}

void OrvoAudioProcessorEditor::updateTooltipState()
{
    // The toggle state is the single source for both the button's frame and the tooltips, so
    // calling this repeatedly does no harm.
    const auto on = tooltipToggleButton.getToggleState();
    tooltipToggleButton.setFrameRow (on ? SpriteRows::OnOffButton::on : SpriteRows::OnOffButton::off);

    for (auto* tooltip : tooltips)
        tooltip->setEnabled (on);
}

// Creates a tooltip that the tooltips array owns, so the returned reference holds as long as the
// array keeps it. Its enabled state comes from updateTooltipState(), which initHeader() calls; one
// added later keeps its own default until the next such call.
Tooltip& OrvoAudioProcessorEditor::addTooltip (const juce::String& imageName, int x, int y,
                                               std::initializer_list<juce::Component*> targets)
{
    auto* tooltip = tooltips.add (std::make_unique<Tooltip>());
    tooltip->setImageName (imageName);
    // Only the position is new here. Width and height are those the tooltip has after
    // setImageName(), so the name must be set first.
    tooltip->setBounds (x, y, tooltip->getWidth(), tooltip->getHeight());

    for (auto* target : targets)
        tooltip->attachTo (target);

    // Index -1 puts it in front of the present children, and addChildComponent() does not make it
    // visible.
    addChildComponent (tooltip, -1);
    return *tooltip;
}

//==============================================================================
void OrvoAudioProcessorEditor::parameterChanged (int parameterIndex)
{
    // Changes of other parameters are ignored here, and the power switch is redrawn only if its
    // on/off side differs from the one shown.
    if (parameterIndex == processor.getGlobalEnableParameter()->getParameterIndex())
        updatePowerState (false);
}

void OrvoAudioProcessorEditor::updatePowerState (bool force)
{
    const juce::AudioProcessorParameter& power = *processor.getGlobalEnableParameter();
    const auto isOff = power.getValue() < 0.5f;

    if (! force && isOff == powerIsOff)
        return;

    powerIsOff = isOff;

    if (! isOff)
    {
        // A fade-in still under way would bring the overlay back.
        Fades::stop (bypassImage);
        bypassImage.setAlpha (0.0f);
        pluginLogoButton.setFrameRow (SpriteRows::OnOffButton::on);
        bypassButton.setFrameRow (SpriteRows::PowerSwitch::running);
    }
    else
    {
        Fades::fadeIn (bypassImage);
        pluginLogoButton.setFrameRow (SpriteRows::OnOffButton::off);
        bypassButton.setFrameRow (SpriteRows::PowerSwitch::bypassed);
    }

    // Called last, so whatever reacts to it finds powerIsOff and the pictures already updated.
    powerStateChanged (powerIsOff);
}

//==============================================================================
int OrvoAudioProcessorEditor::findAdjacentPreset (const juce::Array<PresetEntry>& presets, int currentId, int direction)
{
    // Returns an index into the list, or -1 when the list is empty, the one case without an
    // answer.
    if (presets.isEmpty())
        return -1;

    int index = 0;

    for (; index < presets.size(); ++index)
        if (presets.getReference (index).id == currentId)
            break;

    // The current id is not in the list: the first entry is the answer, whatever the direction.
    if (index == presets.size())
        return 0;

    if (direction == 0)
        return index;

    // Remembering the start ends the search after one full round. If the other entries are all
    // Quick Load ones, the result is the start itself, which loadAdjacentPreset() takes as nothing
    // to do.
    const auto start = index;
    const auto step = direction > 0 ? 1 : -1;

    do
    {
        // Adding the size keeps the left side of % from going negative. With 5 presets, a step
        // back from 0 gives (0 - 1 + 5) % 5 = 4, and a step on from 4 gives (4 + 1 + 5) % 5 = 0.
        // If index 1 is a Quick Load entry, a step on from 0 passes it and ends at 2.
        index = (index + step + presets.size()) % presets.size();
    } while (index != start && presets.getReference (index).isQuickLoad);

    return index;
}

void OrvoAudioProcessorEditor::loadAdjacentPreset (int direction)
{
    const auto& presets = presetManager->getPresets();
    const auto current = presetManager->getCurrentPresetId();
    const auto index = findAdjacentPreset (presets, current, direction);

    if (index < 0)
        return;

    const auto chosen = presets[index];   // a copy: loading may change the list

    // Stepping back onto the current preset, as in a list with one choice, neither reloads it nor
    // adds an empty-looking step to the history.
    if (chosen.id == presetManager->getPresetEntry (current).id)
        return;

    auto* history = undoManagerReference.getUndoManager();

    // Checked before anything is recorded: the load runs as an undoable action, so without a
    // history it does not happen.
    if (history == nullptr)
        return;

    // The same name for both directions: the history shows it nowhere.
    history->beginNewTransaction ("Load prev preset: " + chosen.name);
    history->perform (new LoadPresetAction (ActionTarget (&processor), chosen.id));
}

//==============================================================================
void OrvoAudioProcessorEditor::initCreditScreen()
{
    // Clicks on the screen itself and on its children are both taken, so they do not fall through
    // to the controls it covers.
    creditScreen.setInterceptsMouseClicks (true, true);

    creditCloseButton.onClick = [this] { creditScreen.setVisible (false); };
    creditPdfButton.onClick = [this] { openUserGuide(); };
    creditUpdateButton.onClick = [this] { openWebPage (ProductIdentity::versionHistoryPageUrl); };
    creditSupportButton.onClick = [this] { openWebPage (ProductIdentity::supportPageUrl); };

    creditVersionLabel.setText ("Version " + ProductIdentity::versionText, juce::dontSendNotification);
    creditVersionLabel.setFont (FontCache::getFont (FontCache::regular, 16.0f).withExtraKerningFactor (0.05f));
    creditVersionLabel.setColour (juce::Label::textColourId, palette::textMid);   // opaque: legible on the screen
    creditVersionLabel.setJustificationType (juce::Justification::centredTop);

    // Buttons and choices are paired by index, so UiScaleSetting::choices needs at least as many
    // values as there are buttons.
    for (size_t i = 0; i < uiScaleButtons.size(); ++i)
    {
        auto& button = uiScaleButtons[i];
        const auto percent = UiScaleSetting::choices[i];
        // updateUiScaleButtons() finds the button of the size in effect by this name, so the
        // prefix must be the same in both places.
        button.setName ("uiscale_" + juce::String (percent));

        // The clickable area grows around the picture, which stays where the layout put it.
        button.padding = juce::BorderSize<int> (15, 20, 15, 20);
        // The two calls order their numbers differently: the padding is top, left, bottom, right,
        // while expanded() takes horizontal, then vertical. A 40 by 20 button at (100, 50) becomes
        // 80 by 50 at (80, 35), and the padding of 20 at the sides and 15 above and below leaves
        // the old 40 by 20 area for the picture.
        button.setBounds (button.getBounds().expanded (20, 15));

        // The click just stores the percentage. The marking of the buttons follows from the
        // settings' change message, through changeListenerCallback().
        button.onClick = [percent]
        {
            if (auto* settings = SettingsFile::getInstance())
                settings->setValue (SettingsFile::uiScaleKey, percent);
        };
    }

    // Sets the first marking, since no change message has come yet.
    updateUiScaleButtons();

    creditScreen.setBounds (getLocalBounds());
    addChildComponent (creditScreen);
}

void OrvoAudioProcessorEditor::updateUiScaleButtons()
{
    // The size in effect is marked: a value the file may hold but no button offers counts as
    // the size it stands for.
    const auto target = "uiscale_" + juce::String (UiScaleSetting::read (SettingsFile::getInstanceWithoutCreating()));

    namespace SizeButton = SpriteRows::SizeButton;

    // The size in effect rests on the row the others show under the mouse; the hovered and
    // pressed cells stay the sheet's own.
    for (auto& button : uiScaleButtons)
        ButtonLooks::applyRestingRow (button, button.getName() == target ? SizeButton::chosen : SizeButton::normal);
}

juce::File OrvoAudioProcessorEditor::getUserGuideFile()
{
    return PlatformFolders::getSystemProductDataFolder().getChildFile (ProductIdentity::userGuideFileName);
}

void OrvoAudioProcessorEditor::openUserGuide()
{
    const auto guide = getUserGuideFile();
    const auto path = guide.getFullPathName();
    static const juce::String failureTitle ("User guide could not be opened!");

    // A missing guide is reported at once, with the path where it was expected, and nothing is
    // handed to the opener.
    if (path.isEmpty() || ! guide.existsAsFile())
    {
        showMessage (failureTitle, path);
        return;
    }

    openExternally (path, failureTitle, path);
}

void OrvoAudioProcessorEditor::openWebPage (const juce::URL& page)
{
    // Passing true keeps the query parameters in the address.
    const auto address = page.toString (true);
    openExternally (address, "Web page could not be opened!", address);
}

// Shared by the guide and the web pages. Without an opener it does nothing; otherwise the two
// texts are copied into the callback, because the caller's strings may be gone when the answer
// comes.
void OrvoAudioProcessorEditor::openExternally (const juce::String& pathOrAddress, const juce::String& failureTitle,
                                               const juce::String& failureText)
{
    if (opener == nullptr)
        return;

    // The answer comes later: the editor may have closed by then.
    opener->open (pathOrAddress, [safeThis = juce::Component::SafePointer<OrvoAudioProcessorEditor> (this), failureTitle,
                                  failureText] (const juce::Result& result)
    {
        if (safeThis != nullptr && result.failed())
            safeThis->showMessage (failureTitle, failureText + "\n\n" + result.getErrorMessage());
    });
}

// Messages are shown one at a time, in the order they came. While the dialog is open a new one
// just joins the queue, and the dialog's button fetches it.
void OrvoAudioProcessorEditor::showMessage (const juce::String& title, const juce::String& text)
{
    waitingMessages.emplace_back (title, text);

    if (! messageDialog->isVisible())
        showNextMessage();
}

void OrvoAudioProcessorEditor::showNextMessage()
{
    auto& dialog = *messageDialog;

    // This is also what the button, Return and Escape call, so with nothing left to show they
    // close the dialog.
    if (waitingMessages.empty())
    {
        dialog.setVisible (false);
        return;
    }

    // Copied, not referenced: the erase on the next line destroys or overwrites the front element.
    const auto [title, text] = waitingMessages.front();
    waitingMessages.erase (waitingMessages.begin());

    dialog.titleLabel.setText (title, juce::dontSendNotification);
    dialog.messageText.setText (text, false);
    dialog.fitToMessage (messagePanelWidth);

    // The dialog becomes a child of the editor with the first message and is reused after that.
    if (dialog.getParentComponent() != this)
        addChildComponent (dialog);

    // Above whatever came since: the credit screen, the tooltips.
    dialog.toFront (false);
    // Done after fitToMessage(), since centring goes by the size the panel has at this moment.
    dialog.panel.setCentrePosition (getLocalBounds().getCentre());
    dialog.setVisible (true);
}

//==============================================================================
void OrvoAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Two broadcasters report here. The null check matters because getInstanceWithoutCreating()
    // can return null too, and a null source would then pass for the settings.
    if (source == &undoManagerReference)
        refreshUndoButtons();
    else if (source != nullptr && source == SettingsFile::getInstanceWithoutCreating())
        updateUiScaleButtons();
}

void OrvoAudioProcessorEditor::mouseMove (const juce::MouseEvent&)
{
    // Inside a host's window the cursor does not always follow the component under it.
    juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
}

void OrvoAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The plain fill is needed only while the background picture is hidden.
    if (backgroundImage.isVisible())
        return;

    const auto colour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // Scales a channel to about five sevenths and cuts off the fraction: 255 becomes 182 and 100
    // becomes 71. Alpha is passed on unscaled.
    const auto darker = [] (juce::uint8 channel) { return (juce::uint8) (int) ((float) channel * 0.71428573f); };
    g.fillAll (juce::Colour (darker (colour.getRed()), darker (colour.getGreen()), darker (colour.getBlue()), colour.getAlpha()));
}
