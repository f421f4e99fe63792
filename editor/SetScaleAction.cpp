/*
 * Computes edited scales and applies them as undoable steps. An edit starts in one of the pure
 * functions, whose result goes to apply; that pairs it with the processor's present scale and
 * hands the action to the current history. The history then calls perform or undo, and both end in
 * setScaleOn, the one place that writes to a processor.
 */
#include "editor/SetScaleAction.h"

#include "presets/TargetedUndoManagerReference.h"
#include "processor/LumenoAudioProcessor.h"

SetScaleAction::SetScaleAction (const ActionTarget& actionTarget, PackedScale scaleBefore, PackedScale scaleAfter)
    : TargetedUndoableAction (actionTarget),
      oldScale (scaleBefore),
      newScale (scaleAfter)
{
}

bool SetScaleAction::apply (TargetedUndoManagerReference& reference, PackedScale scale)
{
    auto* history = reference.getUndoManager();
    auto* processor = dynamic_cast<LumenoAudioProcessor*> (&reference.processor);

    if (history == nullptr || processor == nullptr)
        return false;

    // The scale before is read at this moment, so apply has to run before anything else changes
    // the processor's scale. The raw pointer passes to the history; nothing here keeps or deletes
    // it.
    return history->perform (new SetScaleAction (ActionTarget (&reference.processor), processor->getScale(), scale));
}

bool SetScaleAction::apply (TargetedUndoManagerReference& reference, const juce::String& transactionName, PackedScale scale)
{
    // Without a history there is nothing to name, and the other overload then returns false.
    if (auto* history = reference.getUndoManager())
        history->beginNewTransaction (transactionName);

    return apply (reference, scale);
}

//==============================================================================
PackedScale SetScaleAction::withRoot (PackedScale current, int root) noexcept
{
    const auto type = PackedScales::getScaleType (current);
    // The current mask is passed along because a custom scale has no pattern to rotate and keeps
    // its own notes.
    return PackedScales::packScale (PackedScales::maskForScale (type, root, PackedScales::getNoteMask (current)), root, type);
}

PackedScale SetScaleAction::withType (PackedScale current, int scaleType) noexcept
{
    const auto root = PackedScales::getRoot (current);
    return PackedScales::packScale (PackedScales::maskForScale (scaleType, root, PackedScales::getNoteMask (current)), root, scaleType);
}

std::optional<PackedScale> SetScaleAction::withNoteEdited (PackedScale current, int note, bool remove) noexcept
{
    if (! juce::isPositiveAndBelow (note, PackedScales::numNotes))
        return std::nullopt;

    const auto bit = 1 << note;
    // With C major, mask 0xAB5, adding note 1 sets bit 0x002 and gives 0xAB7. Adding a note that
    // is already in leaves the mask alone, yet a named scale still becomes Custom.
    const auto mask = remove ? (PackedScales::getNoteMask (current) & ~bit) : (PackedScales::getNoteMask (current) | bit);

    if (mask == 0)
        return std::nullopt;

    // The unused bits above the twelve notes travel unchanged.
    const auto spareBits = current & 0xF000u;
    return spareBits | PackedScales::packScale (mask, PackedScales::getRoot (current), PackedScales::custom);
}

// Example: notes 0 and 4 detected (mask 17), note 0 forced out, note 2 forced in, the rest
// following. Notes 2 and 4 remain, mask 20. The result is 0 when no note qualifies, and
// lockedScale packs whatever mask it is given.
int SetScaleAction::lockedNoteMask (const DetectionMarks& marks, int detectedNotes) noexcept
{
    auto mask = 0;

    for (int n = 0; n < PackedScales::numNotes; ++n)
    {
        const auto detected = (detectedNotes & (1 << n)) != 0;

        if (marks[(size_t) n] == forcedIn || (marks[(size_t) n] == followsDetector && detected))
            mask |= 1 << n;
    }

    return mask;
}

PackedScale SetScaleAction::lockedScale (PackedScale current, int noteMask) noexcept
{
    return PackedScales::packScale (noteMask, PackedScales::getRoot (current), PackedScales::custom);
}

//==============================================================================
bool SetScaleAction::changesNothing() const noexcept
{
    // Compares the action's own two scales, not the scale the processor holds. A group member
    // whose scale differed from the editing instance's is therefore still written to.
    return PackedScales::getNoteMask (oldScale) == PackedScales::getNoteMask (newScale)
           && PackedScales::getRoot (oldScale) == PackedScales::getRoot (newScale)
           && PackedScales::getScaleType (oldScale) == PackedScales::getScaleType (newScale);
}

bool SetScaleAction::setScaleOn (PluginInstance* processor, PackedScale scale) const
{
    auto* lumeno = dynamic_cast<LumenoAudioProcessor*> (processor);

    // Returning false tells the history that nothing was done. A null processor ends here too, as
    // the cast of null gives null.
    if (lumeno == nullptr || changesNothing())
        return false;

    lumeno->setScale (scale);
    return true;
}

bool SetScaleAction::perform (PluginInstance* processor)
{
    return setScaleOn (processor, newScale);
}

bool SetScaleAction::undo (PluginInstance* processor)
{
    return setScaleOn (processor, oldScale);
}
