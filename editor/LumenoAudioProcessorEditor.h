#pragma once

#include "editor/KeyboardNote.h"
#include "editor/ScaleEditorServices.h"
#include "editor/SetScalePanel.h"
#include "editor/TuneDisplay.h"
#include "editor/VantrelKeyPanel.h"
#include "processor/LumenoAudioProcessor.h"
#include "ui/DraggableParamValue.h"
#include "ui/OrvoAudioProcessorEditor.h"
#include "ui/SpriteComponent.h"
#include "ui/SpriteKnob.h"
#include "ui/SpriteParamRadioButton.h"
#include "ui/SpriteParamToggleButton.h"

#include <array>
#include <functional>
#include <memory>

/*  The product's editor on the framework's frame: the tune module (power, header, the
    Transition, Strength and Sustain knobs, and a centre area showing the tune display, the
    set-scale panel or the key-detection panel), the shift module (power, header, the three
    mode buttons, the pitch-shift, formant and mix knobs with their value labels, the formant
    display, the link and fine switches, the glow), the twelve keys, the reference pitch and
    the four instance-group buttons.

    Every control, panel and the editor itself hear of parameter changes through the
    frame's ParameterWatcher, all in the same tick, once per tick however dense the host's
    automation (the changing thread only stores a flag), and the reactions read the
    parameters' current values. The editor follows the power switch, pitch correction,
    pitch shifting, the mode, the two shifts and the link. In the same way the keys and the
    key-detection panel hear of the corrector's note and the detected notes: the audio
    thread only stores them and marks the change, and the editor sends the nodes' change
    messages at the end of each of the watcher's ticks.

    Centre area: hovering the tune display while correction and power are on shows the
    set-scale panel; leaving that panel's area, or the editor, shows the tune display again.
    Key detection (started from the tune display, cancelled from its own panel) holds the
    centre area until it ends. Every panel change fades (Fades) and refreshes the keys.

    Linked, the formant knob and its value edit the pitch shift, which the formants follow
    in every mode (AppliedShifts); the fine button, like the pitch-shift knob it steps, is
    enabled in High Quality only.

    Built only by LumenoAudioProcessor::createEditor, inside a ResizableEditor. Message
    thread only.
*/
class LumenoAudioProcessorEditor : public OrvoAudioProcessorEditor,
                                   public ScaleEditorServices
{
public:
    static constexpr int numKeys = 12;
    static constexpr int numGroups = 4;

    /** Pointer travel, in pixels, across the whole range of the knobs that take more than
        the toolkit's 450: finest for the pitch shift. Mix and Sustain keep the toolkit's. */
    struct KnobDragSpans
    {
        static constexpr int pitchShift = 690, formant = 600, speed = 550, strength = 500;
    };

    explicit LumenoAudioProcessorEditor (LumenoAudioProcessor& processorToEdit);
    ~LumenoAudioProcessorEditor() override;

    //==============================================================================
    void parameterChanged (int parameterIndex) override;
    void powerStateChanged (bool isOff) override;

    void initUI_pregen() override;

    /** The generated layout: names, skins, places and shows every component in the
        1094 x 700 space, in z-order, and creates the value editors and the tooltips. */
    void initUI_gen() override;

    void initUI_postgen() override;

    //==============================================================================
    /** Makes a centre panel current: the old one fades out, the new one in; the keys are
        refreshed. Nothing happens for the current panel. */
    void showPanel (juce::Component* panel);

    void refreshTuneModule();
    void refreshShiftModule();
    void refreshFormantDisplay();
    void refreshFormantLink();
    void refreshGroupButtons();

    /** A group button: joins group `index`, or leaves it when it is the current group, and
        takes the group's undo history. */
    void groupButtonClicked (int index);

    /** Puts a value label over a knob at the layout's place, bound to the knob's parameter
        and dragged like it. */
    void attachValueLabel (const LayoutTable::ValueLabelRow& row);

    /** Ends key detection from its panel's cancel button. */
    void cancelKeyDetection();

    //==============================================================================
    // ScaleEditorServices
    LumenoAudioProcessor& getProductProcessor() override { return productProcessor; }
    TargetedUndoManagerReference& getUndoManagerReference() override { return undoManagerReference; }
    ParameterWatcher& getParameterWatcher() noexcept override { return OrvoAudioProcessorEditor::getParameterWatcher(); }
    bool isKeyDetectionPanelShown() const override { return currentPanel == &vantrelKeyPanel; }
    void showTuneDisplayPanel() override { showPanel (&tuneDisplay); }
    void showKeyDetectionPanel() override { showPanel (&vantrelKeyPanel); }
    void refreshKeyboardNote (int note) override;

    //==============================================================================
    /** Hands the mouse moves over the editor and everything in it to two callbacks. */
    class MouseMoveListener : public juce::MouseListener
    {
    public:
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;

        std::function<void (const juce::MouseEvent&)> onMouseMove, onMouseExit;
    };

    LumenoAudioProcessor& productProcessor;
    MouseMoveListener mouseMoveListener;
    SpriteParamToggleButton tuneModuleBypassButton;
    SpriteComponent tuneModuleHeader;
    juce::Rectangle<int> tuneDisplayHoverBounds;
    juce::Rectangle<int> setScalePanelHoverBounds;
    TuneDisplay tuneDisplay;
    SetScalePanel setScalePanel;
    VantrelKeyPanel vantrelKeyPanel;
    juce::Component* currentPanel = &tuneDisplay;
    DraggableParamValue pitchReferenceValue;
    std::array<std::unique_ptr<KeyboardNote>, numKeys> keyboardNotes;
    SpriteParamToggleButton shiftModuleBypassButton;
    SpriteComponent shiftModuleHeader;
    std::array<SpriteComponent, 2> shiftDivider;
    SpriteComponent shiftGlow;
    SpriteComponent formantDisplay;
    std::array<SpriteParamRadioButton, 3> shiftModeButton;
    SpriteKnob speedKnob, strengthKnob, humanizeKnob, pitchShiftKnob, formantKnob, mixKnob;
    DraggableParamValue pitchShiftValue, formantValue, mixValue;
    SpriteParamToggleButton formantLinkButton;
    SpriteButton fineShiftButton;
    std::array<SpriteButton, numGroups> groupButton;

private:
    void handleMouseMove (const juce::MouseEvent& e);
    void handleMouseExit (const juce::MouseEvent& e);
    void fineShiftClicked();

    /** Tells the keys and the key-detection panel, at every tick of the parameter watcher,
        what processing only marked on the nodes: a new note of the corrector, a new set of
        detected notes. */
    void relayProcessingChanges();

    ParameterWatcher::Reaction processingChanges { [this] (int) { relayProcessingChanges(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumenoAudioProcessorEditor)
};
