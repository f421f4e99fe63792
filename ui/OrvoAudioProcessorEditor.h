#pragma once

#include "presets/TargetedUndoManagerReference.h"
#include "processor/OrvoAudioProcessor.h"
#include "ui/DialogBox.h"
#include "ui/ExternalOpener.h"
#include "ui/ImageComponent.h"
#include "ui/LegacyPresetBrowser.h"
#include "ui/MessageBoxPresenter.h"
#include "ui/OrvoLookAndFeel.h"
#include "ui/ParameterWatcher.h"
#include "ui/PresetNameForPresetManager.h"
#include "ui/SavePresetDialogV1ForPresetManager.h"
#include "ui/SpriteButton.h"
#include "ui/Tooltip.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

/*  The framework's editor: what every product editor shares. It owns the header (logo,
    power, undo and redo, tooltip switch, preset name, previous, next and save preset), the
    credit screen, the list of tooltips, the choice of undo history, the power display and the
    look-and-feel; the product builds its panels in three steps of its own (initUI_pregen,
    initUI_gen, initUI_postgen) and reacts to the power switch in powerStateChanged.

    The product's generated layout (initUI_gen) names, skins, places and shows the frame's
    members as well as its own, and creates the tooltips with addTooltip; the frame lays
    nothing out itself.

    Creation: the editor is never shown by itself. The processor's createEditor puts it into
    a ResizableEditor, which then runs runCreationSequence once.

    Undo: every edit goes through undoManagerReference, whose history is the instance
    group's shared one, else a private one (initUndoManager, run again when the product's
    group buttons move the instance). Every kind of action weighs at least one unit, so a
    history keeps its 200 newest steps and trims what lies beyond a million units.

    Parameters: the editor owns its processor's ParameterWatcher, the one road by which
    every control, panel and display target bound to that processor hears of a parameter
    change. The editor itself follows every host parameter (parameterChanged) through it:
    a change made on any thread (a host's automation, a click) reaches it at the watcher's
    next tick, in the same tick as the controls; the changing thread touches only the
    watcher's flags, never the editor. The frame itself reacts to the power switch.

    Teardown: whoever deletes the editor first calls stopListening (its ResizableEditor
    does), so that no change of a parameter, the settings file or the undo history reaches
    a product editor whose parts are going; then the product's destructor, then the frame's
    members in reverse order (the frame's destructor stops listening too, for an editor
    deleted otherwise). A posted refresh, a fade or a pending result of the desktop that
    arrives after the editor has gone does nothing.

    Message thread only, unless a function says otherwise.
*/
class OrvoAudioProcessorEditor : public juce::Component,
                                 public juce::ChangeListener
{
public:
    static constexpr int baseWidth = 1094;
    static constexpr int baseHeight = 700;

    /** The corner of the pop-ups' panel: the art's card corner. */
    static constexpr float popUpCornerSize = 10.0f;

    explicit OrvoAudioProcessorEditor (OrvoAudioProcessor& processorToEdit);
    ~OrvoAudioProcessorEditor() override;

    /** The creation sequence, run once by the editor's ResizableEditor: initUndoManager,
        initPopups, initUI_pregen, initUI_gen, initHeader, initCreditScreen, initUI_postgen,
        then the editor starts following every parameter and the settings file. */
    void runCreationSequence();

    /** Stops following the parameters, the settings file and the undo history: once it
        returns no change reaches the editor, from any thread, and none still pending will.
        Called before the editor is deleted. */
    void stopListening();

    //==============================================================================
    /** A host parameter changed; read its current value. Message thread, at the parameter
        watcher's tick, once per tick however many changes came. The frame reacts to the
        power switch; a product that overrides this calls it too. */
    virtual void parameterChanged (int parameterIndex);

    /** The watcher of this editor's processor: see the class comment. */
    ParameterWatcher& getParameterWatcher() noexcept { return parameterWatcher; }

    /** The undo history changed or was replaced, or the settings file changed. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Chooses the undo history: the instance group's, else a new private one. */
    virtual void initUndoManager();

    virtual void initUI_gen() = 0;
    virtual void initUI_pregen() = 0;
    virtual void initUI_postgen() = 0;

    virtual void initPopups();
    virtual void initCreditScreen();

    /** Applies the tooltip switch: its frame row, and every tooltip enabled or disabled. */
    virtual void updateTooltipState();

    /** Called whenever the power display changes, and once at creation. */
    virtual void powerStateChanged (bool /*isOff*/) {}

    /** Wires the header's buttons: see runCreationSequence. */
    void initHeader();

    /** Shows the power state: at once when switched on; when switched off the overlay fades
        in (Fades::fadeIn). Nothing happens when the state is the one shown, unless forced. */
    void updatePowerState (bool force);

    /** Loads the preset one step away (-1 previous, +1 next) in the preset list, wrapping
        around and skipping the Quick Load presets, as one undoable step across the
        instance group; the first entry when the current preset is not listed. Nothing
        happens when the step comes back to the current preset. */
    void loadAdjacentPreset (int direction);

    /** The index in the list that loadAdjacentPreset chooses from the current id: one step
        away, wrapping, Quick Load entries skipped, the current index again when nothing else
        is left; 0 when the current id is not listed; -1 for an empty list. */
    static int findAdjacentPreset (const juce::Array<PresetEntry>& presets, int currentId, int direction);

    /** Marks the size button of the stored size on the credit screen. */
    void updateUiScaleButtons();

    /** Creates a tooltip showing the image at (x, y), attached to the targets, appended to
        tooltips and added to the editor hidden (the layout's tooltip rows). */
    Tooltip& addTooltip (const juce::String& imageName, int x, int y, std::initializer_list<juce::Component*> targets);

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    //==============================================================================
    /** Where the desktop is asked to open the user guide and the web pages; a test may
        replace it (it must outlive the editor). */
    ExternalOpener* opener = &ExternalOpener::getDefault();

    /** Where the editor's message boxes go (a failed deletion, and the save dialog's); a
        test may replace it before the creation sequence (it must outlive the editor). */
    MessageBoxPresenter* messageBoxes = &MessageBoxPresenter::getDefault();

    /** Tells the user something in messageDialog, above everything else the editor shows
        (the credit screen too), with one "OK" button that Return and Escape press too. A
        message that comes while another shows waits its turn: OK brings up the next. */
    void showMessage (const juce::String& title, const juce::String& text);

    /** The width of messageDialog's panel: a path of the system's folders fits on two lines. */
    static constexpr int messagePanelWidth = 418;

    /** Shows the delete confirmation for the preset, rebuilt for it (title, message, buttons). */
    void confirmPresetDeletion (int presetId);

    /** The confirmation's delete button: moves the preset's file to the trash (the list
        follows at once); a failure shows the "Error" box and changes nothing. The
        confirmation closes in every case. */
    void deletePreset (int presetId);

    /** The user guide's file: in the product's folder of the system data. */
    static juce::File getUserGuideFile();

    TargetedUndoManagerReference undoManagerReference;
    OrvoAudioProcessor& processor;
    OrvoLookAndFeel lookAndFeel;
    PresetManager* const presetManager;

    ImageComponent backgroundImage, glareImage, bypassImage;
    SpriteButton pluginLogoButton, bypassButton, undoButton, redoButton, tooltipToggleButton;
    PresetNameForPresetManager presetName;
    SpriteButton presetPrevButton, presetNextButton, presetSaveButton;

    // Made by initPopups (null before), placed and added by the layout; the layout names
    // them "*savePresetDialog", "*presetBrowser" and "*deletePresetDialog".
    std::unique_ptr<SavePresetDialogV1ForPresetManager> savePresetDialog;
    std::unique_ptr<LegacyPresetBrowser> presetBrowser;
    std::unique_ptr<DialogBox> deletePresetDialog;
    // Made by initPopups too, but added by showMessage: it must lie above the credit screen.
    std::unique_ptr<DialogBox> messageDialog;

    juce::OwnedArray<Tooltip> tooltips;

    juce::Component creditScreen;
    ImageComponent creditScreenBackground;
    SpriteButton creditCloseButton, creditPdfButton, creditSupportButton, creditUpdateButton;
    juce::Label creditVersionLabel;
    std::array<SpriteButton, 5> uiScaleButtons;

    bool powerIsOff = false;

private:
    void refreshUndoButtons();
    void togglePower();
    void openUserGuide();
    void openWebPage (const juce::URL& page);
    void openExternally (const juce::String& pathOrAddress, const juce::String& failureTitle, const juce::String& failureText);
    void showNextMessage();

    bool creationSequenceRun = false;
    std::vector<std::pair<juce::String, juce::String>> waitingMessages;   // title, text
    ParameterWatcher parameterWatcher { processor };
    ParameterWatcher::Reaction hostParameters { [this] (int parameterIndex) { parameterChanged (parameterIndex); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoAudioProcessorEditor)
};
