/*
 * Carries out the scale edits of the keys and the start and end of key detection on top of the
 * editor's virtual services. One key click takes one of two paths: a mark in detectionNoteStates,
 * or an undoable SetScaleAction.
 */
#include "editor/ScaleEditorServices.h"

#include "processor/LumenoAudioProcessor.h"

void ScaleEditorServices::editCustomScaleNote (int note, bool remove)
{
    if (! juce::isPositiveAndBelow (note, PackedScales::numNotes))
        return;

    if (isKeyDetectionPanelShown())
    {
        // Only the mark changes here; the scale and the undo history stay untouched.
        detectionNoteStates[(size_t) note] = remove ? SetScaleAction::forcedOut : SetScaleAction::forcedIn;

        if (onDetectionMarksChanged)
            onDetectionMarksChanged();
    }
    else if (const auto edited = SetScaleAction::withNoteEdited (getProductProcessor().getScale(), note, remove))
    {
        SetScaleAction::apply (getUndoManagerReference(), SetScaleAction::customTransaction, *edited);
    }

    refreshKeyboardNote (note);
}

void ScaleEditorServices::resetDetectionNoteStates()
{
    for (int note = 0; note < PackedScales::numNotes; ++note)
    {
        detectionNoteStates[(size_t) note] = SetScaleAction::followsDetector;
        refreshKeyboardNote (note);
    }

    if (onDetectionMarksChanged)
        onDetectionMarksChanged();
}

void ScaleEditorServices::startKeyDetection()
{
    // Marks go first, so that the panel never appears with those of the previous run.
    resetDetectionNoteStates();
    showKeyDetectionPanel();
    getProductProcessor().setKeyDetectionActive (true);
}

bool ScaleEditorServices::endKeyDetection()
{
    auto& processor = getProductProcessor();

    // The flag, not the visible panel, decides, so a repeated call leaves the processor alone.
    if (! processor.isKeyDetectionActive())
        return false;

    processor.setKeyDetectionActive (false);
    return true;
}
