#include "editor/EditorLayout.h"

#include "editor/LumenoAudioProcessorEditor.h"
#include "ui/GeneratedLayout.h"
#include "ui/ValueEditor.h"

namespace
{
juce::Component& getKeyPart (KeyboardNote& key, int part)
{
    juce::Component* parts[] = { &key.background, &key.label, &key.addButton, &key.removeButton, &key.playButton,
                                 &key.currentOverlay };
    return *parts[part];
}

/** Places the six parts of all twelve keys, part by part across the keys. */
void placeKeyboard (LumenoAudioProcessorEditor& editor)
{
    using namespace EditorLayout;

    for (int part = 0; part < (int) keyParts.size(); ++part)
    {
        const auto& row = keyParts[(size_t) part];

        for (int i = 0; i < LumenoAudioProcessorEditor::numKeys; ++i)
        {
            auto& key = *editor.keyboardNotes[(size_t) i];
            auto& component = getKeyPart (key, part);
            const auto black = PackedScales::isBlackKey (i);
            const auto* sprite = row.whiteSprite == nullptr ? keyLabelSprites[(size_t) i]
                                                            : (black ? row.blackSprite : row.whiteSprite);

            component.setName ("keyboardNotes[" + juce::String (i) + "]->" + row.member);

            if (auto* button = dynamic_cast<SpriteButton*> (&component))
                button->setSpriteName (sprite);
            else if (auto* picture = dynamic_cast<SpriteComponent*> (&component))
                picture->setSprite (sprite);

            GeneratedLayout::finishRow (key, component, keyAnchorX[(size_t) i] + (black ? row.blackX : row.whiteX),
                                        (black ? blackKeyY : whiteKeyY) + (black ? row.blackY : row.whiteY));
        }
    }
}

/** A knob's value editor at (x, y) in the editor, with its text box inside. */
void placeValueEditor (SpriteKnob& knob, int x, int y, const juce::String& image)
{
    knob.createValueEditor (x, y, image);

    if (auto* valueEditor = knob.getValueEditor())
        valueEditor->editor.setBounds (4, 1, juce::jmax (valueEditor->getWidth() - 10, 0), 18);
}
} // namespace

void EditorLayout::apply (LumenoAudioProcessorEditor& editor)
{
    using GeneratedLayout::placeRow;
    auto& e = editor;
    auto& credits = e.creditScreen;

    // The rows outside the keyboard.
    placeRow (e, e.backgroundImage, "backgroundImage", "background", 0, 0);
    placeRow (credits, e.creditScreenBackground, "creditScreenBackground", "credit-screen", 0, 0);
    placeRow (e, e.shiftGlow, "shiftGlow", "shift-glow", 850, 90);
    placeRow (e, e.pluginLogoButton, "pluginLogoButton", "plugin-logo", 5, 13);
    placeRow (e, e.undoButton, "undoButton", "undo-button", 228, 19);
    placeRow (e, e.redoButton, "redoButton", "redo-button", 268, 19);
    placeRow (e, e.presetName, "presetName", 402, 17, 205, 42);
    placeRow (e, e.presetPrevButton, "presetPrevButton", "prev-preset-button", 607, 18);
    placeRow (e, e.presetNextButton, "presetNextButton", "next-preset-button", 649, 18);
    placeRow (e, e.presetSaveButton, "presetSaveButton", "save-button", 701, 19);
    placeRow (e, e.tooltipToggleButton, "tooltipToggleButton", "tooltip-button", 942, 19);
    placeRow (e, e.bypassButton, "bypassButton", "bypass-button", 994, 19);
    placeRow (e, e.tuneModuleBypassButton, "tuneModuleBypassButton", "power-button", 3, 79);
    placeRow (e, e.tuneModuleHeader, "tuneModuleHeader", "tune-header", 78, 83);

    e.tuneDisplayHoverBounds = { 80, 160, 96, 96 };
    e.setScalePanelHoverBounds = { 43, 120, 172, 210 };

    // The keyboard.
    placeKeyboard (e);

    placeRow (e, e.pitchReferenceValue, "pitchReferenceValue", 785, 93, 45, 15);
    placeRow (e, e.shiftDivider[0], "shiftDivider[0]", "divider-shift", 1041, 670);
    placeRow (e, e.shiftModeButton[0], "shiftModeButton[0]", "low-latency", 952, 669);
    placeRow (e, e.shiftModeButton[1], "shiftModeButton[1]", "hq", 1051, 669);
    placeRow (e, e.shiftModeButton[2], "shiftModeButton[2]", "realtime", 880, 669);
    placeRow (e, e.shiftDivider[1], "shiftDivider[1]", "divider-shift", 942, 670);
    placeRow (e, e.shiftModuleHeader, "shiftModuleHeader", "shift-header", 914, 83);
    placeRow (e, e.shiftModuleBypassButton, "shiftModuleBypassButton", "power-button", 1049, 79);
    placeRow (e, e.formantDisplay, "formantDisplay", "formant-display", 927, 135);
    placeRow (e, e.strengthKnob, "strengthKnob", "strength-knob", 378, 470);
    placeRow (e, e.humanizeKnob, "humanizeKnob", "sustain-knob", 261, 385);
    placeRow (e, e.speedKnob, "speedKnob", "transition-knob", 37, 412);
    placeRow (e, e.pitchShiftKnob, "pitchShiftKnob", "knob-lg", 881, 413);
    placeRow (e, e.formantKnob, "formantKnob", "knob-md", 581, 470);
    placeRow (e, e.formantLinkButton, "formantLinkButton", "link-button", 689, 609);
    placeRow (e, e.fineShiftButton, "fineShiftButton", "fine-button", 999, 596);
    placeRow (e, e.mixKnob, "mixKnob", "knob-sm", 739, 385);
    placeRow (e, e.groupButton[0], "groupButton[0]", "group-button-1", 76, 658);
    placeRow (e, e.groupButton[1], "groupButton[1]", "group-button-2", 111, 658);
    placeRow (e, e.groupButton[2], "groupButton[2]", "group-button-3", 146, 658);
    placeRow (e, e.groupButton[3], "groupButton[3]", "group-button-4", 181, 658);
    placeRow (credits, e.creditPdfButton, "creditPdfButton", "pdf-button", 207, 545);
    placeRow (credits, e.creditUpdateButton, "creditUpdateButton", "update-button", 449, 545);
    placeRow (credits, e.creditSupportButton, "creditSupportButton", "support-button", 726, 545);
    placeRow (credits, e.creditVersionLabel, "creditVersionLabel", 0, 241, 1094, 32);
    placeRow (credits, e.uiScaleButtons[0], "uiScaleButtons[0]", "gui-size-xs", 425, 30);
    placeRow (credits, e.uiScaleButtons[1], "uiScaleButtons[1]", "gui-size-s", 478, 30);
    placeRow (credits, e.uiScaleButtons[2], "uiScaleButtons[2]", "gui-size-default", 525, 30);
    placeRow (credits, e.uiScaleButtons[3], "uiScaleButtons[3]", "gui-size-l", 609, 30);
    placeRow (credits, e.uiScaleButtons[4], "uiScaleButtons[4]", "gui-size-xl", 655, 30);
    placeRow (credits, e.creditCloseButton, "creditCloseButton", "close-button", 19, 30);
    placeRow (e, e.bypassImage, "bypassImage", "bypass-overlay", 2, 78);
    placeRow (e, e.glareImage, "glareImage", "glare", 0, 0);

    // The value editors.
    placeValueEditor (e.speedKnob, 94, 382, "value-editor-ms");
    placeValueEditor (e.humanizeKnob, 285, 353, "value-editor");
    placeValueEditor (e.strengthKnob, 421, 438, "value-editor");

    // The tooltips.
    e.addTooltip ("tooltip-tune-bypass", 3, 111, { &e.tuneModuleBypassButton });
    e.addTooltip ("tooltip-shift-bypass", 765, 111, { &e.shiftModuleBypassButton });
    e.addTooltip ("tooltip-undo-redo", 191, 58, { &e.undoButton, &e.redoButton });
    e.addTooltip ("tooltip-preset", 411, 58, { &e.presetPrevButton, &e.presetNextButton, &e.presetName });
    e.addTooltip ("tooltip-save-new", 617, 58, { &e.presetSaveButton });
    e.addTooltip ("tooltip-toggle", 781, 58, { &e.tooltipToggleButton });
    e.addTooltip ("tooltip-bypass", 863, 58, { &e.bypassButton });
    e.addTooltip ("tooltip-pitch-ref", 516, 111, { &e.pitchReferenceValue });
    e.addTooltip ("tooltip-vantrel-key", 103, 331, { &e.tuneDisplay.vantrelKeyButton });
    e.addTooltip ("tooltip-low latency", 726, 516, { &e.shiftModeButton[0], &e.shiftModeButton[1], &e.shiftModeButton[2] });
    e.addTooltip ("tooltip-sustain", 275, 475, { &e.humanizeKnob });
    e.addTooltip ("tooltip-transition", 93, 582, { &e.speedKnob });
    e.addTooltip ("tooltip-group", 13, 559, { &e.groupButton[0], &e.groupButton[1], &e.groupButton[2], &e.groupButton[3] });
    e.addTooltip ("tooltip-strength", 412, 599, { &e.strengthKnob });
    e.addTooltip ("tooltip-shift", 669, 582, { &e.pitchShiftKnob, &e.pitchShiftValue });
    e.addTooltip ("tooltip-formant", 336, 598, { &e.formantKnob, &e.formantValue });
    e.addTooltip ("tooltip-formant-link", 386, 507, { &e.formantLinkButton });
    e.addTooltip ("tooltip-shift-fine", 696, 493, { &e.fineShiftButton });
    e.addTooltip ("tooltip-mix", 485, 473, { &e.mixKnob, &e.mixValue });

    // The pop-ups, hidden.
    using GeneratedLayout::placePopUp;
    placePopUp (e, *e.presetBrowser, "*presetBrowser", 402, 70, 289, 417);
    placePopUp (e, *e.deletePresetDialog, "*deletePresetDialog", 402, 70, 289, 144);
    placePopUp (e, *e.savePresetDialog, "*savePresetDialog", 338, 70, 418, 200);
}
