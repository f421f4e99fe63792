/*
 * Runs the editor window of a pitch-correction and pitch-shift plug-in: it binds controls to host
 * parameters, keeps their looks in step with the parameters, and decides which panel lies over the
 * display area. Setup comes in three steps that must keep their order: binding to parameters,
 * table-driven layout, then the wiring that reads both. After that, control arrives through
 * parameterChanged, powerStateChanged, button callbacks and a mouse listener, and ends in small
 * refresh methods. These recompute a module's whole look from the processor's current parameters
 * instead of tracking differences, so they can be called at any time once setup is done.
 * currentPanel is the shared state that the hover handling, key detection and the tune module's
 * switch all go through, and showPanel changes it after setup.
 */
#include "editor/LumenoAudioProcessorEditor.h"

#include "editor/EditorLayout.h"
#include "editor/ModuleStates.h"
#include "editor/ValueTexts.h"
#include "pitch/PitchCorrector.h"
#include "pitch/VantrelKey.h"
#include "presets/InstanceGroupManager.h"
#include "processor/ParameterEdits.h"
#include "resources/Palette.h"
#include "resources/SpriteRows.h"
#include "ui/ButtonLooks.h"
#include "ui/Fades.h"
#include "ui/FontCache.h"
#include "ui/ResizableEditor.h"
#include "ui/ValueEditor.h"

using lumeno::isOn;

namespace
{
/** The modules' power buttons: lit while on; disabled (the power off, or Realtime for the
    shifter's), switched off whatever their state. */
constexpr auto modulePowerLooks = ButtonLooks::toggling (ButtonLook::from (SpriteRows::ModulePower::off),
                                                         ButtonLook::from (SpriteRows::ModulePower::on))
                                      .disabledAt (SpriteRows::ModulePower::disabled);

/** The link and fine-step switches: the mouse over them changes nothing. */
constexpr auto smallSwitchLooks = ButtonLooks::toggling (
    { SpriteRows::SmallSwitch::off, SpriteRows::SmallSwitch::off, SpriteRows::SmallSwitch::offDown },
    { SpriteRows::SmallSwitch::on, SpriteRows::SmallSwitch::on, SpriteRows::SmallSwitch::onDown })
                                      .disabledAt (SpriteRows::SmallSwitch::disabled);

/** The shift modes: the selected one shows its selected row whatever the mouse does. */
constexpr auto shiftModeLooks = ButtonLooks::toggling (ButtonLook::from (SpriteRows::ModeButton::normal),
                                                       ButtonLook::fixed (SpriteRows::ModeButton::selected))
                                    .disabledAt (SpriteRows::ModeButton::disabled);

// No disabled row is given, as nothing here disables the group buttons.
constexpr auto groupLooks = ButtonLooks::toggling (ButtonLook::from (SpriteRows::GroupButton::out),
                                                   ButtonLook::from (SpriteRows::GroupButton::joined));

// Gives a knob a drag length in pixels for its full range, so a larger number makes for finer
// control. The velocity settings keep the knob's own threshold and offset and replace only the
// sensitivity; holding the command modifier during a drag swaps between normal and velocity-based
// dragging. For a knob with a value label this must run before attachValueLabel, which copies the
// settings.
void setDragSettings (juce::Slider& knob, int fullRangePixels)
{
    knob.setMouseDragSensitivity (fullRangePixels);
    knob.setVelocityModeParameters (0.1, knob.getVelocityThreshold(), knob.getVelocityOffset(), true,
                                    juce::ModifierKeys::commandModifier);
}

void setTextColours (juce::Component& c, juce::Colour text, juce::Colour highlightedText, juce::Colour highlight,
                     juce::Colour caret)
{
    c.setColour (juce::TextEditor::textColourId, text);
    c.setColour (juce::TextEditor::highlightedTextColourId, highlightedText);
    c.setColour (juce::TextEditor::highlightColourId, highlight);
    c.setColour (juce::CaretComponent::caretColourId, caret);
}

// Colours the label and the text editor inside it alike, so the text does not change its look when
// it is being edited.
void setTextColours (DraggableParamValue& label, juce::Colour text, juce::Colour highlightedText,
                     juce::Colour highlight, juce::Colour caret)
{
    // The cast selects the general overload. Without it this call would choose the present
    // function again and recurse without end.
    setTextColours (static_cast<juce::Component&> (label), text, highlightedText, highlight, caret);
    setTextColours (static_cast<juce::Component&> (label.editor), text, highlightedText, highlight, caret);
    label.editor.setColourAndRefresh (juce::TextEditor::textColourId, text);
}
} // namespace

//==============================================================================
void LumenoAudioProcessorEditor::MouseMoveListener::mouseMove (const juce::MouseEvent& e)
{
    // The callback is empty until the end of initUI_postgen and again once the destructor has
    // cleared it, so it is tested before each call.
    if (onMouseMove != nullptr)
        onMouseMove (e);
}

void LumenoAudioProcessorEditor::MouseMoveListener::mouseExit (const juce::MouseEvent& e)
{
    if (onMouseExit != nullptr)
        onMouseExit (e);
}

//==============================================================================
//==============================================================================
LumenoAudioProcessorEditor::LumenoAudioProcessorEditor (LumenoAudioProcessor& processorToEdit)
    : OrvoAudioProcessorEditor (processorToEdit),
      productProcessor (processorToEdit),
      tuneDisplay (processorToEdit),
      setScalePanel (*this),
      vantrelKeyPanel (*this)
{
    // The member initialisers have already built the display and the panels by now. Each key gets
    // its index, the same number that refreshKeyboardNote takes, and its note starts out following
    // the detector.
    for (int i = 0; i < numKeys; ++i)
    {
        keyboardNotes[(size_t) i] = std::make_unique<KeyboardNote> (*this, i);
        detectionNoteStates[(size_t) i] = SetScaleAction::followsDetector;
    }

    processingChanges.watchEveryTick (getParameterWatcher());
}

LumenoAudioProcessorEditor::~LumenoAudioProcessorEditor()
{
    // Nothing may reach the members from here on: the wrapper has stopped the frame's
    // listening (parameters, settings, history), and with it every control's and panel's
    // reaction to a parameter, and the mouse callbacks go first.
    removeMouseListener (&mouseMoveListener);
    mouseMoveListener.onMouseMove = nullptr;
    mouseMoveListener.onMouseExit = nullptr;

    // Closing the editor ends key detection, as its cancel button does.
    endKeyDetection();

    // The keys go before the panels and controls they were laid out among.
    for (auto& key : keyboardNotes)
        key.reset();
}

//==============================================================================
void LumenoAudioProcessorEditor::initUI_pregen()
{
    // First setup step. The bindings made here are needed later: attachValueLabel takes each
    // label's parameter from its knob, so a knob still unbound at that point would leave its label
    // without one.
    const auto& p = productProcessor.getHostParameters();
    auto* undo = &undoManagerReference;

    tuneModuleBypassButton.setParameter (p.paramPitchCorrectionOn, undo);
    modulePowerLooks.applyTo (tuneModuleBypassButton);

    pitchReferenceValue.setParameter (p.paramPitchReference, undo);
    pitchReferenceValue.setFont (FontCache::getFont (2, 12.0f));
    pitchReferenceValue.spaceBeforeLabel = true;   // "440 Hz", as the header's art spaces it
    pitchReferenceValue.editor.spaceBeforeLabel = true;
    // The art's label colour and its brighter steps, opaque: translucent grey on the field's
    // black did not reach 4.5:1. Disabled (power off) it takes the art's colour of text that
    // is switched off.
    pitchReferenceValue.stateColours = { palette::textDim, palette::textMid, palette::textBright, palette::textOff };
    setTextColours (pitchReferenceValue, palette::textBright, palette::selectedTextOnMid, palette::textMid, palette::cyan);

    shiftModuleBypassButton.setParameter (p.paramPitchShiftOn, undo);
    modulePowerLooks.applyTo (shiftModuleBypassButton);

    // The mode buttons share one parameter, and each stands for the value equal to its index:
    // button 0 for 0.0, button 1 for 1.0 and so on. Reordering the array therefore changes which
    // mode a button selects.
    for (int k = 0; k < (int) shiftModeButton.size(); ++k)
        shiftModeButton[(size_t) k].setParameter (p.paramPitchShiftMode, undo, (float) k);

    speedKnob.setParameter (p.paramSpeed, undo);
    strengthKnob.setParameter (p.paramStrength, undo);
    humanizeKnob.setParameter (p.paramHumanize, undo);
    pitchShiftKnob.setParameter (p.paramPitchShift, undo);
    // Whole steps match the fine-step switch in its off state. That switch is bound to no
    // parameter, so its setting lives only as long as this editor.
    pitchShiftKnob.snapSteps[0] = 1.0f;
    pitchShiftValue.snapSteps[0] = 1.0f;
    formantKnob.setParameter (p.paramFormantShift, undo);
    mixKnob.setParameter (p.paramMix, undo);

    formantLinkButton.setParameter (p.paramLinkPitchAndFormant, undo);

    // The button flips its toggle state before onClick runs, so fineShiftClicked reads the new
    // state.
    fineShiftButton.setClickingTogglesState (true);
    fineShiftButton.onClick = [this] { fineShiftClicked(); };

    setScalePanel.initUI_pregen();
    vantrelKeyPanel.initUI_pregen();

    for (auto& key : keyboardNotes)
        key->initUI_pregen();
}

void LumenoAudioProcessorEditor::initUI_gen()
{
    EditorLayout::apply (*this);
}

void LumenoAudioProcessorEditor::initUI_postgen()
{
    // The panels and keys go directly below the mode row's first divider.
    const auto z = getIndexOfChildComponent (&shiftDivider[0]);
    // Each insertion at z + k pushes the divider up by one. With the divider at index 10, the
    // panels take 10, 11 and 12 and the divider moves to 13; the first key then goes in at 13, the
    // next at 14, and the divider stays above them all. The order in this array is thus the
    // stacking order, with the keys over the panels.
    UISubComponent* panels[] = { &tuneDisplay, &setScalePanel, &vantrelKeyPanel };

    for (int k = 0; k < 3; ++k)
    {
        panels[k]->initUI_gen();
        addChildComponent (panels[k], z + k);
        panels[k]->initUI_postgen();
    }

    for (int i = 0; i < numKeys; ++i)
    {
        auto& key = *keyboardNotes[(size_t) i];
        key.initUI_gen();
        addChildComponent (key, z + 3 + i);
        key.initUI_postgen();
        key.setVisible (true);
    }

    // Set directly and not through showPanel, so the display is there at once when the editor
    // opens, with no fade. It must be set before the refresh calls and the mouse listener below,
    // which read it.
    currentPanel = &tuneDisplay;
    tuneDisplay.setVisible (true);

    tuneDisplay.vantrelKeyButton.onClick = [this] { startKeyDetection(); };
    vantrelKeyPanel.cancelButton.onClick = [this] { cancelKeyDetection(); };

    // The drag settings go first because attachValueLabel copies them from the knob to the label.
    // The text function follows the attaching, which binds the label to its parameter.
    setDragSettings (pitchShiftKnob, KnobDragSpans::pitchShift);
    attachValueLabel (LayoutTable::valueLabelOf (LayoutTable::EditorMember::pitchShiftValue));
    pitchShiftValue.setTextFromValueFunction (ValueTexts::semitoneValueToText);

    setDragSettings (formantKnob, KnobDragSpans::formant);
    attachValueLabel (LayoutTable::valueLabelOf (LayoutTable::EditorMember::formantValue));
    formantValue.setTextFromValueFunction (ValueTexts::semitoneValueToText);

    attachValueLabel (LayoutTable::valueLabelOf (LayoutTable::EditorMember::mixValue));
    // attachValueLabel turns the unit label off for each value it attaches, so the mix value turns
    // it back on afterwards, for both the label and its editor, and then renews the text already
    // shown.
    mixValue.showLabel = true;
    mixValue.editor.showLabel = true;
    mixValue.editor.updateText();
    mixValue.refreshDisplay();

    setDragSettings (speedKnob, KnobDragSpans::speed);

    // The speed knob brings its own value editor, if it has one, and so needs no row in the value
    // label table.
    if (auto* valueEditor = speedKnob.getValueEditor())
    {
        const auto& nodes = productProcessor.getNodes();
        auto& box = valueEditor->editor;

        // The display target needs both nodes. If either is absent the box keeps its present
        // target, but still gets the millisecond text below.
        if (nodes.mapperSpeed != nullptr && nodes.pitchCorrector != nullptr)
            box.setDisplayTarget (nodes.mapperSpeed, nodes.pitchCorrector->getSpeedParameter());

        box.valueToText = ValueTexts::msValueToText;
        // Renews the text, which was made before valueToText was replaced.
        box.updateText();
    }

    setDragSettings (strengthKnob, KnobDragSpans::strength);

    smallSwitchLooks.applyTo (formantLinkButton);
    smallSwitchLooks.applyTo (fineShiftButton);

    for (auto& button : shiftModeButton)
        shiftModeLooks.applyTo (button);

    for (int i = 0; i < numGroups; ++i)
    {
        groupLooks.applyTo (groupButton[(size_t) i]);
        groupButton[(size_t) i].onClick = [this, i] { groupButtonClicked (i); };
    }

    // parameterChanged reports only later changes, so the state at opening has to be fetched once
    // here. refreshFormantLink comes after attachValueLabel has bound the formant value, and moves
    // knob and value to the pitch shift if the link is already on.
    refreshGroupButtons();
    refreshTuneModule();
    refreshShiftModule();
    refreshFormantLink();

    mouseMoveListener.onMouseMove = [this] (const juce::MouseEvent& e) { handleMouseMove (e); };
    mouseMoveListener.onMouseExit = [this] (const juce::MouseEvent& e) { handleMouseExit (e); };
    // Added last, so that no mouse event reaches the panel switching before currentPanel is set.
    // The true argument includes nested child components; without it, moves over the knobs, keys
    // and panels would go unnoticed.
    addMouseListener (&mouseMoveListener, true);
}

//==============================================================================
void LumenoAudioProcessorEditor::parameterChanged (int parameterIndex)
{
    OrvoAudioProcessorEditor::parameterChanged (parameterIndex);

    const auto& p = productProcessor.getHostParameters();
    // Parameters are matched by index, the only thing the callback passes on. An index fits at
    // most one parameter, so the chain below may stop at its first match.
    const auto is = [parameterIndex] (const juce::AudioProcessorParameter* parameter)
    {
        return parameter->getParameterIndex() == parameterIndex;
    };

    // A mode change goes through refreshShiftModule because the mode decides which controls are
    // shown as well as the formant picture, which that method refreshes at its end. A change of
    // pitch or formant value affects the picture alone.
    if (is (p.paramPitchCorrectionOn))
        refreshTuneModule();
    else if (is (p.paramPitchShiftOn))
        refreshShiftModule();
    else if (is (p.paramPitchShift) || is (p.paramFormantShift))
        refreshFormantDisplay();
    else if (is (p.paramLinkPitchAndFormant))
        refreshFormantLink();
    else if (is (p.paramPitchShiftMode))
        refreshShiftModule();

    // The display is told of every parameter, including those handled above, and picks out what
    // concerns it.
    tuneDisplay.parameterChanged (parameterIndex);
}

void LumenoAudioProcessorEditor::powerStateChanged (bool isOff)
{
    // Everything the power switches off shows its switched-off look, once: these controls
    // their own, the rest the frame's power-off overlay. The group buttons keep working
    // while the power is off, and keep their look.
    refreshTuneModule();
    // This refresh reads the global enable parameter itself and does not take isOff, so the
    // parameter must already hold its new value when this method is called.
    refreshShiftModule();
    tuneModuleBypassButton.setEnabled (! isOff);

    for (auto& divider : shiftDivider)
        divider.showFrame (0, isOff ? SpriteRows::Dimmable::dimmed : SpriteRows::Dimmable::active);

    for (auto& button : shiftModeButton)
        button.setEnabled (! isOff);

    pitchReferenceValue.setEnabled (! isOff);
}

//==============================================================================
void LumenoAudioProcessorEditor::refreshTuneModule()
{
    // One test decides both the knobs and the set-scale panel. handleMouseMove uses the same test,
    // so the panel closed here does not open again under the mouse while the module is inactive. A
    // key detection panel that is showing stays where it is.
    const auto on = ModuleStates::isTuneModuleActive (productProcessor);

    for (auto* knob : { &speedKnob, &strengthKnob, &humanizeKnob })
        knob->setVisible (on);

    if (! on && currentPanel == &setScalePanel)
        showPanel (&tuneDisplay);

    tuneModuleHeader.showFrame (0, on ? SpriteRows::Dimmable::active : SpriteRows::Dimmable::dimmed);
}

void LumenoAudioProcessorEditor::refreshShiftModule()
{
    const auto& p = productProcessor.getHostParameters();
    // ModuleStates works out the complete state from power, module switch and mode, and the lines
    // below only carry it out. The pitch shift controls have a visibility flag of their own, apart
    // from the formant and mix controls, so a rule about which mode shows what belongs in
    // ModuleStates.
    const auto module = ModuleStates::getShiftModule (isOn (*productProcessor.getGlobalEnableParameter()),
                                                      isOn (*p.paramPitchShiftOn), (int) p.getPitchShiftMode());

    pitchShiftKnob.setVisible (module.pitchShiftShown);
    pitchShiftValue.setVisible (module.pitchShiftShown);

    for (juce::Component* c : { (juce::Component*) &formantKnob, (juce::Component*) &mixKnob,
                                (juce::Component*) &formantValue, (juce::Component*) &mixValue })
        c->setVisible (module.otherControlsShown);

    shiftModuleHeader.showFrame (0, module.headerRow);
    formantLinkButton.setEnabled (module.linkEnabled);
    fineShiftButton.setEnabled (module.fineEnabled);
    shiftModuleBypassButton.setEnabled (module.bypassEnabled);

    if (module.active)
        Fades::fadeIn (shiftGlow);
    else
        Fades::fadeOutAndHide (shiftGlow, Fades::RunningFade::cancelled);

    // The picture depends on the same power, switch and mode values, so it has to follow each
    // change of them.
    refreshFormantDisplay();
}

void LumenoAudioProcessorEditor::refreshFormantDisplay()
{
    const auto& p = productProcessor.getHostParameters();
    // Picks one cell of a two-dimensional sprite sheet, x across and y down, from the two shift
    // values, the link, the mode and both switches. A new input to this choice also needs a call
    // from wherever that input changes.
    const auto cell = ModuleStates::getFormantDisplayCell (p.paramPitchShift->get(), p.paramFormantShift->get(),
                                                           isOn (*p.paramLinkPitchAndFormant), (int) p.getPitchShiftMode(),
                                                           isOn (*productProcessor.getGlobalEnableParameter()),
                                                           isOn (*p.paramPitchShiftOn));
    formantDisplay.showFrame (cell.x, cell.y);
}

void LumenoAudioProcessorEditor::refreshFormantLink()
{
    const auto& p = productProcessor.getHostParameters();
    // Linked, the formants follow the pitch shift in every mode: the knob edits that value.
    const auto editsPitch = isOn (*p.paramLinkPitchAndFormant);
    auto* target = editsPitch ? p.paramPitchShift : p.paramFormantShift;

    // Rebinding ends a drag in progress; do it only when the target changes.
    if (formantKnob.getParameter() != target)
        formantKnob.setParameter (target, &undoManagerReference);

    if (formantValue.getParameter() != target)
        formantValue.setParameter (target, &undoManagerReference);

    // Whole steps while the controls edit the pitch shift, and 0 while they edit the formant
    // shift. This is set on every call, even if the target stayed the same, so knob and value
    // label cannot end up with different steps.
    const auto step = editsPitch ? 1.0f : 0.0f;
    formantKnob.snapSteps[0] = step;
    formantValue.snapSteps[0] = step;

    refreshFormantDisplay();
}

//==============================================================================
void LumenoAudioProcessorEditor::showPanel (juce::Component* panel)
{
    // Asking for the panel already showing does nothing, which keeps repeated calls from
    // restarting its fade. A null panel is accepted too: the current one fades out and nothing
    // takes its place.
    if (panel == currentPanel)
        return;

    if (currentPanel != nullptr)
        Fades::fadeOutAndHide (*currentPanel, Fades::RunningFade::cancelled);

    if (panel != nullptr)
        Fades::fadeIn (*panel);

    // Updated before the keys are refreshed, so a key that looks at currentPanel while redrawing
    // sees the new panel and not the one fading out.
    currentPanel = panel;

    for (int i = 0; i < numKeys; ++i)
        refreshKeyboardNote (i);
}

void LumenoAudioProcessorEditor::relayProcessingChanges()
{
    const auto& nodes = productProcessor.getNodes();

    // The nodes are tested one by one, so the absence of one does not hold back the other's
    // message.
    if (nodes.pitchCorrector != nullptr)
        nodes.pitchCorrector->sendPendingChangeMessage();

    if (nodes.vantrelKey != nullptr)
        nodes.vantrelKey->sendPendingChangeMessage();
}

void LumenoAudioProcessorEditor::refreshKeyboardNote (int note)
{
    // Indices outside 0 to numKeys - 1 are ignored, and so is a key that does not exist, as is the
    // case once the destructor has released it.
    if (juce::isPositiveAndBelow (note, numKeys) && keyboardNotes[(size_t) note] != nullptr)
        keyboardNotes[(size_t) note]->refresh();
}

void LumenoAudioProcessorEditor::handleMouseMove (const juce::MouseEvent& e)
{
    // Events also come from child components, with coordinates relative to the child, so they are
    // converted to the editor's before being compared with its hover areas.
    const auto position = e.getEventRelativeTo (this).getPosition();

    // The tune module's own test: with the power off the set-scale panel stays closed too.
    if (currentPanel == &tuneDisplay)
    {
        // Opening and closing use separate areas: entering tuneDisplayHoverBounds opens the
        // set-scale panel, and leaving setScalePanelHoverBounds closes it. While the key detection
        // panel is current neither branch applies, so moving the mouse cannot dismiss it.
        if (tuneDisplayHoverBounds.contains (position)
            && ModuleStates::isTuneModuleActive (productProcessor))
            showPanel (&setScalePanel);
    }
    else if (currentPanel == &setScalePanel && ! setScalePanelHoverBounds.contains (position))
    {
        showPanel (&tuneDisplay);
    }
}

void LumenoAudioProcessorEditor::handleMouseExit (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).getPosition();

    // Passing from one child component to another also raises an exit event. Only a position
    // outside the whole editor counts as leaving; this catches a mouse that goes out too fast for
    // a last move event outside the hover area.
    if (currentPanel == &setScalePanel && ! getLocalBounds().contains (position))
        showPanel (&tuneDisplay);
}

// Used by the cancel button and by a change of group. The destructor calls endKeyDetection alone,
// since there is no panel left to switch at that point.
void LumenoAudioProcessorEditor::cancelKeyDetection()
{
    showPanel (&tuneDisplay);
    endKeyDetection();
}

//==============================================================================
void LumenoAudioProcessorEditor::groupButtonClicked (int index)
{
    // The marks and the lock belong to the group and history the detection began in.
    if (currentPanel == &vantrelKeyPanel)
        cancelKeyDetection();

    if (auto* groups = InstanceGroupManager::getInstance())
    {
        // Clicking the button of the group already joined leaves it; clicking another joins that
        // one. In group 1, a click on button 1 leaves and a click on button 2 joins group 2.
        if (groups->getGroupIndex (&productProcessor) == index)
            groups->leaveGroup (&productProcessor);
        else
            groups->joinGroup (&productProcessor, index, true);
    }

    // Reads the membership back from the manager instead of assuming the click succeeded, so the
    // buttons show the group actually in force. The undo manager is set up after the change for
    // the same reason: it has to meet the new membership.
    refreshGroupButtons();
    initUndoManager();
}

void LumenoAudioProcessorEditor::refreshGroupButtons()
{
    auto* groups = InstanceGroupManager::getInstance();
    // Without a manager the index is -1, which equals no button's index, so all buttons show as
    // out.
    const auto group = groups != nullptr ? groups->getGroupIndex (&productProcessor) : -1;

    // At most one button is lit, the one whose index is the group's. A notification here would
    // count as a click and run groupButtonClicked again.
    for (int k = 0; k < numGroups; ++k)
        groupButton[(size_t) k].setToggleState (group == k, juce::dontSendNotification);
}

void LumenoAudioProcessorEditor::fineShiftClicked()
{
    // A tenth while the switch is on, a whole step while it is off. Knob and value label get the
    // same step, so dragging either one gives the same result. The current value is not touched
    // here.
    const auto step = fineShiftButton.getToggleState() ? 0.1f : 1.0f;
    pitchShiftKnob.snapSteps[0] = step;
    pitchShiftValue.snapSteps[0] = step;
}

//==============================================================================
void LumenoAudioProcessorEditor::attachValueLabel (const LayoutTable::ValueLabelRow& row)
{
    // The table row names both components. The casts are to references, so a row that names a
    // component of the wrong type throws std::bad_cast instead of going on with a null pointer.
    auto& knob = dynamic_cast<SpriteKnob&> (EditorLayout::componentOf (*this, { row.knob }));
    auto& label = dynamic_cast<DraggableParamValue&> (EditorLayout::componentOf (*this, { row.label }));
    // One number serves as both the height used for placing the label and the font size, so the
    // two stay matched when the table changes.
    const auto textHeight = row.textHeight;
    label.setBounds (EditorLayout::toRectangle (LayoutTable::valueLabelPlace (LayoutTable::placeOf ({ row.knob }), textHeight)));

    label.setParameter (knob.getParameter(), &undoManagerReference);
    label.setFont (FontCache::getFont (4, (float) textHeight));

    label.showLabel = false;
    label.editor.showLabel = false;
    label.editor.updateText();
    label.layoutNeeded = true;

    const auto cyan = palette::cyan;
    setTextColours (label, cyan, palette::selectedTextOnCyan, cyan, palette::valueLabelCaret);
    // The same colour for all four states: these labels do not react to the mouse or to being
    // disabled, unlike the pitch reference.
    label.stateColours = { cyan, cyan, cyan, cyan };

    // The label drags like its knob because style, pixel span and velocity settings are copied.
    // They are copied once, so a later change to the knob has to be made on the label as well.
    label.setSliderStyle (knob.getSliderStyle());
    label.setMouseDragSensitivity (knob.getMouseDragSensitivity());
    label.setVelocityModeParameters (knob.getVelocitySensitivity(), knob.getVelocityThreshold(),
                                     knob.getVelocityOffset(), true, juce::ModifierKeys::commandModifier);

    label.setVisible (true);
    // Placed directly above its knob, so that the label is drawn over it and gets the mouse first
    // where they overlap.
    addChildComponent (label, getIndexOfChildComponent (&knob) + 1);
    label.repaint();
}

//==============================================================================
// Defined here, not beside the processor: the processor's folder lies below the editor's.
juce::AudioProcessorEditor* LumenoAudioProcessor::createEditor()
{
    // JUCE calls this when the host opens the editor, and the caller takes ownership of the
    // returned object.
    return ResizableEditor<LumenoAudioProcessorEditor>::create (*this);
}
