#pragma once

#include "presets/TargetedUndoableAction.h"
#include "processor/PackedScale.h"

#include <array>
#include <optional>

class TargetedUndoManagerReference;

/*  One undoable change of the key and scale, made in the editor: a root or scale type
    picked in the set-scale panel, a note added to or removed from the scale with a key, or
    the notes found by key detection locked in as the scale.

    The action carries the whole packed scale before and after and hands it to the
    processor's setScale, which brings the key, type and note switches into line and sends
    the change message on which the keys and panels refresh. It reaches every member of
    the group it was made in: undo gives every member the scale the editing instance had
    before. An edit that leaves the scale as it was performs nothing, so the history keeps
    no step for it. Scale edits never merge.

    The static functions compute the new packed scale of each of the four edits; they are
    pure. Everything else runs on the message thread.
*/
class SetScaleAction : public TargetedUndoableAction
{
public:
    SetScaleAction (const ActionTarget& actionTarget, PackedScale scaleBefore, PackedScale scaleAfter);

    /** The transaction names of the four edits. */
    static constexpr const char* rootTransaction = "Set scale root note";
    static constexpr const char* typeTransaction = "Set scale type";
    static constexpr const char* customTransaction = "Edit custom scale";
    static constexpr const char* lockTransaction = "Lock vantrel scale";

    /** Makes an action from the reference's processor's current scale to newScale and
        performs it in the reference's current history. The caller names the transaction
        first. True when a step was recorded (false without a history, for a processor that
        is not the product's, or when nothing would change). */
    static bool apply (TargetedUndoManagerReference& reference, PackedScale newScale);

    /** Names a new transaction in the reference's current history, then apply. */
    static bool apply (TargetedUndoManagerReference& reference, const juce::String& transactionName, PackedScale newScale);

    //==============================================================================
    /** A root click: the type kept; a named scale's mask rotated to the new root, every
        note for Chromatic, a custom scale's notes kept where they are. */
    static PackedScale withRoot (PackedScale current, int root) noexcept;

    /** A type click (Major .. Chromatic): the root kept, the type's mask at that root. */
    static PackedScale withType (PackedScale current, int scaleType) noexcept;

    /** A key's add or remove: the note's bit set or cleared, the root kept, the type
        Custom. Nothing when the edit would leave no note at all: a scale without notes
        would make the corrector snap to every semitone while no key shows lit. */
    static std::optional<PackedScale> withNoteEdited (PackedScale current, int note, bool remove) noexcept;

    /** The marks of key detection per key: follow the detector, forced in, forced out. */
    enum DetectionMark
    {
        forcedIn = 0,
        forcedOut = 1,
        followsDetector = 2
    };

    using DetectionMarks = std::array<int, PackedScales::numNotes>;

    /** The notes that a lock takes: those forced in, and those that follow the detector
        and were detected (bit n of detectedNotes). */
    static int lockedNoteMask (const DetectionMarks& marks, int detectedNotes) noexcept;

    /** The lock's scale: that mask, the root kept, the type Custom. */
    static PackedScale lockedScale (PackedScale current, int noteMask) noexcept;

    //==============================================================================
    using TargetedUndoableAction::perform;
    using TargetedUndoableAction::undo;

    int getSizeInUnits() override { return 10; }
    bool perform (PluginInstance* processor) override;
    bool undo (PluginInstance* processor) override;
    bool appliesToInstanceGroup() override { return true; }

    const PackedScale oldScale;
    const PackedScale newScale;

private:
    bool changesNothing() const noexcept;
    /** False, setting nothing, for another kind of processor or an edit without change. */
    bool setScaleOn (PluginInstance* processor, PackedScale scale) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetScaleAction)
};
