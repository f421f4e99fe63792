#pragma once

#include "editor/SetScaleAction.h"

#include <functional>

class LumenoAudioProcessor;
class ParameterWatcher;
class TargetedUndoManagerReference;

/*  What the keyboard keys and the two scale panels use of the product editor: a base of
    LumenoAudioProcessorEditor, so that the keys and panels depend on these few services
    rather than on the whole editor (and tests can stand in for it).

    The editor says which centre panel is shown, switches between the tune display and
    the key-detection panel and refreshes its keys. This class keeps the marks of key
    detection (`detectionNoteStates`) and does what the keys and panels ask of the editor
    with them: the keys' scale edits, and the start and the end of key detection.

    Key detection ends exactly once per start whatever ends it (the cancel button, the
    lock, the editor going away): endKeyDetection does something only while the processor's
    flag is set. Message thread only.
*/
class ScaleEditorServices
{
public:
    virtual ~ScaleEditorServices() = default;

    //==============================================================================
    virtual LumenoAudioProcessor& getProductProcessor() = 0;
    /** The editor's handle on its current undo history. */
    virtual TargetedUndoManagerReference& getUndoManagerReference() = 0;
    /** The editor's watcher, through which the panels hear of their switches. */
    virtual ParameterWatcher& getParameterWatcher() = 0;

    /** Whether the key-detection panel is the centre panel (the keys then show the marks
        and the detector's notes instead of the scale). */
    virtual bool isKeyDetectionPanelShown() const = 0;
    virtual void showTuneDisplayPanel() = 0;
    virtual void showKeyDetectionPanel() = 0;

    /** Brings key `note` (0 = C .. 11 = B) in line with the scale or the marks. */
    virtual void refreshKeyboardNote (int note) = 0;

    //==============================================================================
    /** A key's add (remove false) or remove button. While key detection is shown it only
        marks the key as forced into or out of the result; otherwise it is the undoable
        "Edit custom scale", refused when it would leave the scale without notes. The key
        is refreshed either way. */
    void editCustomScaleNote (int note, bool remove);

    /** Every key back to following the detector, and refreshed. */
    void resetDetectionNoteStates();

    /** Starts key detection: marks reset, the key-detection panel shown, the processor
        correcting to every note with its detector cleared. */
    void startKeyDetection();

    /** Ends key detection when it runs: the processor's flag cleared and its scale applied
        again, so the corrector returns to the scale's own notes. True when it ran. Does
        not change the centre panel. */
    bool endKeyDetection();

    /** Per key while key detection runs: SetScaleAction::followsDetector, forcedIn or
        forcedOut. Kept after detection ends; reset when it starts again. */
    SetScaleAction::DetectionMarks detectionNoteStates { 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2 };

    /** Called after the marks changed (the key-detection panel sets it: a mark can make
        the lock possible or impossible). */
    std::function<void()> onDetectionMarksChanged;
};
