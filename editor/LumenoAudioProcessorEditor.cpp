#include "editor/LumenoAudioProcessorEditor.h"

#include "ui/GeneratedLayout.h"
#include "ui/ResizableEditor.h"

LumenoAudioProcessorEditor::LumenoAudioProcessorEditor (LumenoAudioProcessor& processorToEdit)
    : OrvoAudioProcessorEditor (processorToEdit),
      lumenoProcessor (processorToEdit)
{
}

LumenoAudioProcessorEditor::~LumenoAudioProcessorEditor() = default;

void LumenoAudioProcessorEditor::initUI_gen()
{
    using GeneratedLayout::placeRow;
    auto& editor = *this;

    placeRow (editor, backgroundImage, "backgroundImage", "background", 0, 0);
    placeRow (creditScreen, creditScreenBackground, "creditScreenBackground", "credit-screen", 0, 0);
    placeRow (editor, pluginLogoButton, "pluginLogoButton", "plugin-logo", 5, 13);
    placeRow (editor, undoButton, "undoButton", "undo-button", 228, 19);
    placeRow (editor, redoButton, "redoButton", "redo-button", 268, 19);
    placeRow (editor, presetPrevButton, "presetPrevButton", "prev-preset-button", 607, 18);
    placeRow (editor, presetNextButton, "presetNextButton", "next-preset-button", 649, 18);
    placeRow (editor, presetSaveButton, "presetSaveButton", "save-button", 701, 19);
    placeRow (editor, tooltipToggleButton, "tooltipToggleButton", "tooltip-button", 942, 19);
    placeRow (editor, bypassButton, "bypassButton", "bypass-button", 994, 19);

    placeRow (creditScreen, creditPdfButton, "creditPdfButton", "pdf-button", 207, 545);
    placeRow (creditScreen, creditUpdateButton, "creditUpdateButton", "update-button", 449, 545);
    placeRow (creditScreen, creditSupportButton, "creditSupportButton", "support-button", 726, 545);
    placeRow (creditScreen, creditVersionLabel, "creditVersionLabel", 0, 241, 1094, 32);
    placeRow (creditScreen, uiScaleButtons[0], "uiScaleButtons[0]", "gui-size-xs", 425, 30);
    placeRow (creditScreen, uiScaleButtons[1], "uiScaleButtons[1]", "gui-size-s", 478, 30);
    placeRow (creditScreen, uiScaleButtons[2], "uiScaleButtons[2]", "gui-size-default", 525, 30);
    placeRow (creditScreen, uiScaleButtons[3], "uiScaleButtons[3]", "gui-size-l", 609, 30);
    placeRow (creditScreen, uiScaleButtons[4], "uiScaleButtons[4]", "gui-size-xl", 655, 30);
    placeRow (creditScreen, creditCloseButton, "creditCloseButton", "close-button", 19, 30);
    placeRow (editor, bypassImage, "bypassImage", "bypass-overlay", 2, 78);
    placeRow (editor, glareImage, "glareImage", "glare", 0, 0);

    addTooltip ("tooltip-undo-redo", 191, 58, { &undoButton, &redoButton });
    addTooltip ("tooltip-preset", 411, 58, { &presetPrevButton, &presetNextButton });
    addTooltip ("tooltip-save-new", 617, 58, { &presetSaveButton });
    addTooltip ("tooltip-toggle", 781, 58, { &tooltipToggleButton });
    addTooltip ("tooltip-bypass", 863, 58, { &bypassButton });
}

//==============================================================================
// Defined here, not beside the processor: the processor's folder lies below the editor's.
juce::AudioProcessorEditor* LumenoAudioProcessor::createEditor()
{
    return ResizableEditor<LumenoAudioProcessorEditor>::create (*this);
}
