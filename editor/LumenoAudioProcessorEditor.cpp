#include "editor/LumenoAudioProcessorEditor.h"

#include "editor/EditorLayout.h"
#include "editor/ModuleStates.h"
#include "editor/ValueTexts.h"
#include "pitch/PitchCorrector.h"
#include "pitch/VantrelKey.h"
#include "presets/InstanceGroupManager.h"
#include "processor/ParameterEdits.h"
#include "ui/FontCache.h"
#include "ui/ResizableEditor.h"
#include "ui/ValueEditor.h"

using lumeno::isOn;

namespace
{
/** The frame rows of one look of a button: normal, mouse over, pressed. */
struct ButtonLook
{
    int normal, over, down;
};

/** Fills a button's sixteen frame cells from its four looks (off, on, and each disabled). */
void setButtonLooks (SpriteButton& button, ButtonLook off, ButtonLook on, ButtonLook disabledOff, ButtonLook disabledOn)
{
    for (int toggled = 0; toggled < 2; ++toggled)
    {
        for (int disabled = 0; disabled < 2; ++disabled)
        {
            const auto& look = disabled != 0 ? (toggled != 0 ? disabledOn : disabledOff) : (toggled != 0 ? on : off);
            const int rows[] = { look.normal, look.over, look.down, look.down };

            for (int state = 0; state < 4; ++state)
                button.frameCells[(size_t) SpriteButton::getCellIndex (toggled != 0, disabled != 0, state == 1 || state == 3,
                                                                       state >= 2)] = { 0, rows[state] };
        }
    }

    button.repaint();
}

void setButtonLooks (SpriteButton& button, ButtonLook off, ButtonLook on)
{
    setButtonLooks (button, off, on, off, on);
}

bool isShownAtFullOpacity (const juce::Component& c)
{
    return c.isVisible() && juce::approximatelyEqual (c.getAlpha(), 1.0f);
}

/** Fades a component in without a proxy, unless it already shows. */
void fadeIn (juce::Component& c, int milliseconds)
{
    if (isShownAtFullOpacity (c))
        return;

    c.setAlpha (0.0f);
    c.setVisible (true);
    juce::Desktop::getInstance().getAnimator().animateComponent (&c, c.getBounds(), 1.0f, milliseconds, false, 1.0, 1.0);
}

/** Fades a showing component out through a proxy image, and hides it. */
void fadeOutAndHide (juce::Component& c, int milliseconds)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation (&c, false);

    if (c.isShowing())
        animator.animateComponent (&c, c.getBounds(), 0.0f, milliseconds, true, 1.0, 1.0);

    c.setVisible (false);
}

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

void setTextColours (DraggableParamValue& label, juce::Colour text, juce::Colour highlightedText,
                     juce::Colour highlight, juce::Colour caret)
{
    setTextColours (static_cast<juce::Component&> (label), text, highlightedText, highlight, caret);
    setTextColours (static_cast<juce::Component&> (label.editor), text, highlightedText, highlight, caret);
    label.editor.setColourAndRefresh (juce::TextEditor::textColourId, text);
}
} // namespace

//==============================================================================
void LumenoAudioProcessorEditor::MouseMoveListener::mouseMove (const juce::MouseEvent& e)
{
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
      tuneDisplay (*this, processorToEdit),
      setScalePanel (*this),
      vantrelKeyPanel (*this)
{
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
    const auto& p = productProcessor.getHostParameters();
    auto* undo = &undoManagerReference;

    tuneModuleBypassButton.setParameter (p.paramPitchCorrectionOn, undo);
    setButtonLooks (tuneModuleBypassButton, { 3, 4, 5 }, { 0, 1, 2 });

    pitchReferenceValue.setParameter (p.paramPitchReference, undo);
    pitchReferenceValue.setFont (FontCache::getFont (2, 12.0f));
    pitchReferenceValue.spaceBeforeLabel = true;   // "440 Hz", as the header's art spaces it
    pitchReferenceValue.editor.spaceBeforeLabel = true;
    // The art's label colour and its brighter steps, opaque: translucent grey on the field's
    // black did not reach 4.5:1. Disabled (power off) it takes the art's colour of text that
    // is switched off.
    pitchReferenceValue.stateColours = { juce::Colour (0xff9194a1), juce::Colour (0xffa3a6b5), juce::Colour (0xffe8e9ef),
                                         juce::Colour (0xff686a76) };
    setTextColours (pitchReferenceValue, juce::Colour (0xffe8e9ef), juce::Colour (0xff0d0d0d), juce::Colour (0xffa3a6b5),
                    juce::Colour (0xffa3e9ff));

    shiftModuleBypassButton.setParameter (p.paramPitchShiftOn, undo);
    setButtonLooks (shiftModuleBypassButton, { 3, 4, 5 }, { 0, 1, 2 }, { 3, 3, 3 }, { 3, 3, 3 });

    for (int k = 0; k < (int) shiftModeButton.size(); ++k)
        shiftModeButton[(size_t) k].setParameter (p.paramPitchShiftMode, undo, (float) k);

    speedKnob.setParameter (p.paramSpeed, undo);
    strengthKnob.setParameter (p.paramStrength, undo);
    humanizeKnob.setParameter (p.paramHumanize, undo);
    pitchShiftKnob.setParameter (p.paramPitchShift, undo);
    pitchShiftKnob.snapSteps[0] = 1.0f;
    pitchShiftValue.snapSteps[0] = 1.0f;
    formantKnob.setParameter (p.paramFormantShift, undo);
    mixKnob.setParameter (p.paramMix, undo);

    formantLinkButton.setParameter (p.paramLinkPitchAndFormant, undo);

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

    currentPanel = &tuneDisplay;
    tuneDisplay.setVisible (true);

    tuneDisplay.vantrelKeyButton.onClick = [this] { startKeyDetection(); };
    vantrelKeyPanel.cancelButton.onClick = [this] { cancelKeyDetection(); };

    setDragSettings (pitchShiftKnob, 690);
    attachValueLabel (pitchShiftKnob, pitchShiftValue, 32);
    pitchShiftValue.setTextFromValueFunction (ValueTexts::semitoneValueToText);

    setDragSettings (formantKnob, 600);
    attachValueLabel (formantKnob, formantValue, 24);
    formantValue.setTextFromValueFunction (ValueTexts::semitoneValueToText);

    attachValueLabel (mixKnob, mixValue, 14);
    mixValue.showLabel = true;
    mixValue.editor.showLabel = true;
    mixValue.editor.updateText();
    mixValue.refreshDisplay();

    setDragSettings (speedKnob, 550);

    if (auto* valueEditor = speedKnob.getValueEditor())
    {
        const auto& nodes = productProcessor.getNodes();
        auto& box = valueEditor->editor;

        if (nodes.mapperSpeed != nullptr && nodes.pitchCorrector != nullptr)
            box.setDisplayTarget (nodes.mapperSpeed, nodes.pitchCorrector->getSpeedParameter());

        box.valueToText = ValueTexts::msValueToText;
        box.updateText();
    }

    setDragSettings (strengthKnob, 500);

    setButtonLooks (formantLinkButton, { 2, 2, 3 }, { 0, 0, 1 });
    setButtonLooks (fineShiftButton, { 2, 2, 3 }, { 0, 0, 1 });

    // These sheets have no disabled row: disabled, the buttons are drawn faint.
    for (auto* button : { (SpriteButton*) &formantLinkButton, (SpriteButton*) &fineShiftButton,
                          (SpriteButton*) &tuneModuleBypassButton, (SpriteButton*) &shiftModuleBypassButton })
        button->dimsWhenDisabled = true;

    for (auto& button : shiftModeButton)
        setButtonLooks (button, { 0, 1, 2 }, { 3, 3, 3 }, { 4, 4, 4 }, { 4, 4, 4 });

    for (int i = 0; i < numGroups; ++i)
    {
        setButtonLooks (groupButton[(size_t) i], { 0, 1, 2 }, { 3, 4, 5 });
        groupButton[(size_t) i].onClick = [this, i] { groupButtonClicked (i); };
    }

    refreshGroupButtons();
    refreshTuneModule();
    refreshShiftModule();
    refreshFormantLink();

    mouseMoveListener.onMouseMove = [this] (const juce::MouseEvent& e) { handleMouseMove (e); };
    mouseMoveListener.onMouseExit = [this] (const juce::MouseEvent& e) { handleMouseExit (e); };
    addMouseListener (&mouseMoveListener, true);
}

//==============================================================================
void LumenoAudioProcessorEditor::parameterChanged (int parameterIndex)
{
    OrvoAudioProcessorEditor::parameterChanged (parameterIndex);

    const auto& p = productProcessor.getHostParameters();
    const auto is = [parameterIndex] (const juce::AudioProcessorParameter* parameter)
    {
        return parameter->getParameterIndex() == parameterIndex;
    };

    if (is (p.paramPitchCorrectionOn))
        refreshTuneModule();
    else if (is (p.paramPitchShiftOn))
        refreshShiftModule();
    else if (is (p.paramPitchShift) || is (p.paramFormantShift))
        refreshFormantDisplay();
    else if (is (p.paramLinkPitchAndFormant))
        refreshFormantLink();
    else if (is (p.paramPitchShiftMode))
    {
        refreshShiftModule();
        refreshFormantLink();   // the link holds in High Quality only
    }

    tuneDisplay.parameterChanged (parameterIndex);
}

void LumenoAudioProcessorEditor::powerStateChanged (bool isOff)
{
    refreshTuneModule();
    refreshShiftModule();
    tuneModuleBypassButton.setEnabled (! isOff);

    for (auto& divider : shiftDivider)
        divider.showFrame (0, isOff ? 1 : 0);

    for (auto& button : shiftModeButton)
        button.setEnabled (! isOff);

    pitchReferenceValue.setEnabled (! isOff);

    // The group buttons keep working while the power is off, but the footer around them dims
    // (the mode buttons' disabled row): they dim by the same opacity as a disabled switch.
    for (auto& button : groupButton)
        button.setAlpha (isOff ? SpriteButton::disabledOpacity : 1.0f);
}

//==============================================================================
void LumenoAudioProcessorEditor::refreshTuneModule()
{
    const auto on = ModuleStates::isTuneModuleActive (productProcessor);

    for (auto* knob : { &speedKnob, &strengthKnob, &humanizeKnob })
        knob->setVisible (on);

    if (! on && currentPanel == &setScalePanel)
        showPanel (&tuneDisplay);

    tuneModuleHeader.showFrame (0, on ? ModuleStates::activeRow : ModuleStates::inactiveRow);
}

void LumenoAudioProcessorEditor::refreshShiftModule()
{
    const auto& p = productProcessor.getHostParameters();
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
        fadeIn (shiftGlow, fadeMilliseconds);
    else
        fadeOutAndHide (shiftGlow, fadeMilliseconds);

    refreshFormantDisplay();
}

void LumenoAudioProcessorEditor::refreshFormantDisplay()
{
    const auto& p = productProcessor.getHostParameters();
    const auto cell = ModuleStates::getFormantDisplayCell (p.paramPitchShift->get(), p.paramFormantShift->get(),
                                                           isOn (*p.paramLinkPitchAndFormant), (int) p.getPitchShiftMode(),
                                                           isOn (*productProcessor.getGlobalEnableParameter()),
                                                           isOn (*p.paramPitchShiftOn));
    formantDisplay.showFrame (cell.x, cell.y);
}

void LumenoAudioProcessorEditor::refreshFormantLink()
{
    const auto& p = productProcessor.getHostParameters();
    const auto editsPitch = ModuleStates::formantEditsPitchShift (isOn (*p.paramLinkPitchAndFormant),
                                                                  (int) p.getPitchShiftMode());
    auto* target = editsPitch ? p.paramPitchShift : p.paramFormantShift;

    // Rebinding ends a drag in progress; do it only when the target changes.
    if (formantKnob.getParameter() != target)
        formantKnob.setParameter (target, &undoManagerReference);

    if (formantValue.getParameter() != target)
        formantValue.setParameter (target, &undoManagerReference);

    const auto step = editsPitch ? 1.0f : 0.0f;
    formantKnob.snapSteps[0] = step;
    formantValue.snapSteps[0] = step;

    refreshFormantDisplay();
}

//==============================================================================
void LumenoAudioProcessorEditor::showPanel (juce::Component* panel)
{
    if (panel == currentPanel)
        return;

    if (currentPanel != nullptr)
        fadeOutAndHide (*currentPanel, fadeMilliseconds);

    if (panel != nullptr)
        fadeIn (*panel, fadeMilliseconds);

    currentPanel = panel;

    for (int i = 0; i < numKeys; ++i)
        refreshKeyboardNote (i);
}

void LumenoAudioProcessorEditor::relayProcessingChanges()
{
    const auto& nodes = productProcessor.getNodes();

    if (nodes.pitchCorrector != nullptr)
        nodes.pitchCorrector->sendPendingChangeMessage();

    if (nodes.vantrelKey != nullptr)
        nodes.vantrelKey->sendPendingChangeMessage();
}

void LumenoAudioProcessorEditor::refreshKeyboardNote (int note)
{
    if (juce::isPositiveAndBelow (note, numKeys) && keyboardNotes[(size_t) note] != nullptr)
        keyboardNotes[(size_t) note]->refresh();
}

void LumenoAudioProcessorEditor::handleMouseMove (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).getPosition();

    // The tune module's own test: with the power off the set-scale panel stays closed too.
    if (currentPanel == &tuneDisplay)
    {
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

    if (currentPanel == &setScalePanel && ! getLocalBounds().contains (position))
        showPanel (&tuneDisplay);
}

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
        if (groups->getGroupIndex (&productProcessor) == index)
            groups->leaveGroup (&productProcessor);
        else
            groups->joinGroup (&productProcessor, index, true);
    }

    refreshGroupButtons();
    initUndoManager();
}

void LumenoAudioProcessorEditor::refreshGroupButtons()
{
    auto* groups = InstanceGroupManager::getInstance();
    const auto group = groups != nullptr ? groups->getGroupIndex (&productProcessor) : -1;

    for (int k = 0; k < numGroups; ++k)
        groupButton[(size_t) k].setToggleState (group == k, juce::dontSendNotification);
}

void LumenoAudioProcessorEditor::fineShiftClicked()
{
    const auto step = fineShiftButton.getToggleState() ? 0.1f : 1.0f;
    pitchShiftKnob.snapSteps[0] = step;
    pitchShiftValue.snapSteps[0] = step;
}

//==============================================================================
void LumenoAudioProcessorEditor::attachValueLabel (SpriteKnob& knob, DraggableParamValue& label, int textHeight)
{
    const auto b = knob.getBounds();
    const auto w = b.getWidth(), h = b.getHeight();
    label.setBounds (b.getX() + (w - w / 2) / 2, b.getY() + (h - textHeight - 4) / 2, w / 2, textHeight + 4);

    label.setParameter (knob.getParameter(), &undoManagerReference);
    label.setFont (FontCache::getFont (4, (float) textHeight));

    label.showLabel = false;
    label.editor.showLabel = false;
    label.editor.updateText();
    label.layoutNeeded = true;

    const juce::Colour cyan (0xffa3e9ff);
    setTextColours (label, cyan, juce::Colour (0xff1d1d1d), cyan, juce::Colour (0xff656773));
    label.stateColours = { cyan, cyan, cyan, cyan };

    label.setSliderStyle (knob.getSliderStyle());
    label.setMouseDragSensitivity (knob.getMouseDragSensitivity());
    label.setVelocityModeParameters (knob.getVelocitySensitivity(), knob.getVelocityThreshold(),
                                     knob.getVelocityOffset(), true, juce::ModifierKeys::commandModifier);

    label.setVisible (true);
    addChildComponent (label, getIndexOfChildComponent (&knob) + 1);
    label.repaint();
}

//==============================================================================
// Defined here, not beside the processor: the processor's folder lies below the editor's.
juce::AudioProcessorEditor* LumenoAudioProcessor::createEditor()
{
    return ResizableEditor<LumenoAudioProcessorEditor>::create (*this);
}
