/*
 * Tests scale edits at two levels: the static functions that turn one packed scale into another,
 * and the undoable action that writes the result to processors. The first are driven by a table of
 * edits and a note-lock case and need no processor. The others build ScaleEditors, compute a new
 * scale, pass it to SetScaleAction::apply through an undo reference, and read the processors'
 * scales back after apply, undo or redo. Group members share one undo manager, so a rig has to
 * join its group before its reference can point at that history.
 */
#include "editor/SetScaleAction.h"
#include "presets/InstanceGroupManager.h"
#include "presets/TargetedUndoManagerReference.h"
#include "support/LumenoRig.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumeno::test;
using S = PackedScales;

// Bit n of the mask is the note n semitones above C, whatever the root is: 0xAB5 has bits 0, 2, 4,
// 5, 7, 9 and 11 set, the white keys.
constexpr PackedScale cMajor = S::packScale (0xAB5, 0, S::major);

//==============================================================================
struct EditCase
{
    const char* name;
    PackedScale before;
    std::function<std::optional<PackedScale> (PackedScale)> edit;
    std::optional<PackedScale> after;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in EditCase's namespace;
// without it a case would be printed as raw bytes instead of by name.
void PrintTo (const EditCase& c, std::ostream* os) { *os << c.name; }

class SetScaleActionEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P (SetScaleActionEdits, GiveThePackedScale)
{
    const auto& c = GetParam();
    const auto result = c.edit (c.before);
    // Ends the test when only one side holds a scale, so both optionals can be dereferenced below.
    ASSERT_EQ (result.has_value(), c.after.has_value());

    if (result)
    {
        EXPECT_EQ (juce::String::toHexString ((int) *result), juce::String::toHexString ((int) *c.after));
    }
}

// withRoot and withType return a plain scale, wrapped here to fit the signature of EditCase::edit;
// withNoteEdited can refuse an edit and returns an optional already.
auto root (int r)    { return [r] (PackedScale s) { return std::optional<PackedScale> (SetScaleAction::withRoot (s, r)); }; }
auto type (int t)    { return [t] (PackedScale s) { return std::optional<PackedScale> (SetScaleAction::withType (s, t)); }; }
auto add (int n)     { return [n] (PackedScale s) { return SetScaleAction::withNoteEdited (s, n, false); }; }
auto remove (int n)  { return [n] (PackedScale s) { return SetScaleAction::withNoteEdited (s, n, true); }; }

// A note edit sets or clears one bit and makes the type custom: clearing bit 4 takes 0xAB5 to
// 0xAA5. It is refused when no note would be left or the note is above 11. withType builds the
// mask from type and root, not from the old mask: harmonic minor's steps 0, 2, 3, 5, 7, 8, 11 from
// root 11 wrap to notes 11, 1, 2, 4, 6, 7, 10, which is 0xCD6. A custom mask stays as it is when
// the root moves.
INSTANTIATE_TEST_SUITE_P (Table, SetScaleActionEdits, ::testing::Values (
    EditCase { "RemovingEFromCMajorMakesItCustom",   cMajor,                                 remove (4), S::packScale (0xAA5, 0, S::custom) },
    EditCase { "AddingToANamedScaleMakesItCustom",   cMajor,                                 add (1),    S::packScale (0xAB7, 0, S::custom) },
    EditCase { "AddingAPresentNoteChangesNothing",   S::packScale (0x095, 2, S::custom),     add (2),    S::packScale (0x095, 2, S::custom) },
    EditCase { "RemovingAbsentNoteKeepsTheNotes",    S::packScale (0x091, 0, S::custom),     remove (2), S::packScale (0x091, 0, S::custom) },
    EditCase { "RemovingTheLastNoteIsRefused",       S::packScale (0x004, 2, S::custom),     remove (2), std::nullopt },
    EditCase { "ANoteOutsideTheOctaveIsRefused",     cMajor,                                 add (12),   std::nullopt },
    EditCase { "SpareBitsTravelWithANoteEdit",       cMajor | 0x3000u,                       remove (4), S::packScale (0xAA5, 0, S::custom) | 0x3000u },
    EditCase { "RootDWithMinorIsDMinor",             S::packScale (0x5AD, 0, S::minor),      root (2),   S::packScale (0x6B5, 2, S::minor) },
    EditCase { "MajorAtRootAIsAMajor",               S::packScale (0x6B5, 9, S::minor),      type (S::major), S::packScale (0xB56, 9, S::major) },
    EditCase { "ChromaticAtAnyRootHasEveryNote",     S::packScale (0x6B5, 7, S::minor),      type (S::chromatic), S::packScale (0xFFF, 7, S::chromatic) },
    EditCase { "ChromaticRootClickKeepsEveryNote",   S::packScale (0xFFF, 0, S::chromatic),  root (11),  S::packScale (0xFFF, 11, S::chromatic) },
    EditCase { "CustomRootClickKeepsTheMask",        S::packScale (0x091, 0, S::custom),     root (2),   S::packScale (0x091, 2, S::custom) },
    EditCase { "HarmonicMinorWrapsAroundTheOctave",  S::packScale (0, 11, S::major),         type (S::harmonicMinor), S::packScale (0xCD6, 11, S::harmonicMinor) },
    EditCase { "SameRootOfANamedScaleIsTheSame",     S::packScale (0x6B5, 2, S::minor),      root (2),   S::packScale (0x6B5, 2, S::minor) }));

TEST (ScaleLock, TakesForcedInAndDetectedNotesButNotForcedOut)
{
    // Detected D, E, F#, A, B; F# forced out, C forced in; root D.
    SetScaleAction::DetectionMarks marks;
    marks.fill (SetScaleAction::followsDetector);
    marks[6] = SetScaleAction::forcedOut;
    marks[0] = SetScaleAction::forcedIn;
    // These bits make 0xA54; clearing the forced-out bit 6 (0x40) gives 0xA14, and setting the
    // forced-in bit 0 gives the expected 0xA15.
    const auto detected = (1 << 2) | (1 << 4) | (1 << 6) | (1 << 9) | (1 << 11);

    const auto mask = SetScaleAction::lockedNoteMask (marks, detected);
    EXPECT_EQ (mask, 0xA15);
    EXPECT_EQ (SetScaleAction::lockedScale (S::packScale (0x6B5, 2, S::minor), mask), S::packScale (0xA15, 2, S::custom));

    marks.fill (SetScaleAction::forcedOut);
    EXPECT_EQ (SetScaleAction::lockedNoteMask (marks, 0xFFF), 0) << "every note forced out locks nothing";
}

//==============================================================================
/** Product processors with the undo reference their editors would hold; with a group,
    all of them join it and share its history. */
struct ScaleEditors
{
    explicit ScaleEditors (int count, int group = -1)
    {
        for (int i = 0; i < count; ++i)
        {
            auto& rig = *rigs.emplace_back (std::make_unique<LumenoRig>());
            rig.processor->setScale (S::packScale (0xFFF, i, S::chromatic));
            InstanceGroupManager::getInstance()->joinGroup (rig.processor.get(), group, false);

            auto& reference = *references.emplace_back (std::make_unique<TargetedUndoManagerReference> (*rig.processor));

            // The flag passed with the manager is false for the one that lives inside the group
            // and true for the one allocated here, which the reference has to own. Without a
            // group, each processor gets a separate history.
            if (auto* shared = InstanceGroupManager::getInstance()->getGroup (group))
                reference.setUndoManager (&shared->undoManager, false);
            else
                reference.setUndoManager (new TargetedUndoManager(), true);
        }
    }

    ~ScaleEditors()
    {
        // The references go first, while the processors and the undo managers they point at still
        // exist. The processors then leave their groups while they are alive, since the group
        // manager is a singleton that the tests share.
        references.clear();

        for (auto& rig : rigs)
            InstanceGroupManager::getInstance()->leaveGroup (rig->processor.get());
    }

    PackedScale scale (size_t i) const { return rigs[i]->processor->getScale(); }
    TargetedUndoManager& history (size_t i) const { return *references[i]->getUndoManager(); }

    std::vector<std::unique_ptr<LumenoRig>> rigs;
    std::vector<std::unique_ptr<TargetedUndoManagerReference>> references;
};

TEST (SetScaleAction, RemovingEAndUndoReachEveryGroupMember)
{
    ScaleEditors editors (2, 1);
    editors.rigs[0]->processor->setScale (cMajor);
    editors.rigs[1]->processor->setScale (S::packScale (0x5AD, 9, S::minor));

    const auto edited = SetScaleAction::withNoteEdited (editors.scale (0), 4, true);
    ASSERT_TRUE (edited.has_value());
    EXPECT_TRUE (SetScaleAction::apply (*editors.references[0], SetScaleAction::customTransaction, *edited));

    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ (editors.scale (i), S::packScale (0xAA5, 0, S::custom)) << i;

    EXPECT_EQ (editors.history (1).getUndoDescription(), "Edit custom scale");
    ASSERT_TRUE (editors.history (1).undo()) << "undone from the other member's editor";

    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ (editors.scale (i), cMajor) << "every member gets the editing instance's old scale: " << i;

    ASSERT_TRUE (editors.history (0).redo());
    EXPECT_EQ (editors.scale (1), S::packScale (0xAA5, 0, S::custom));
}

TEST (SetScaleAction, AnEditThatChangesNothingLeavesNoStep)
{
    ScaleEditors editors (1);
    editors.rigs[0]->processor->setScale (S::packScale (0x6B5, 2, S::minor));

    // D minor with its root set to D again is the same packed value, so apply reports false.
    // canUndo is checked before the next apply adds a step, and also shows that the direct
    // setScale above records none.
    EXPECT_FALSE (SetScaleAction::apply (*editors.references[0], SetScaleAction::rootTransaction,
                                         SetScaleAction::withRoot (editors.scale (0), 2)));
    EXPECT_FALSE (editors.history (0).canUndo());

    EXPECT_TRUE (SetScaleAction::apply (*editors.references[0], SetScaleAction::typeTransaction,
                                        SetScaleAction::withType (editors.scale (0), S::major)));
    EXPECT_EQ (editors.history (0).getUndoDescription(), "Set scale type");
    // The major steps 0, 2, 4, 5, 7, 9, 11 from root 2 give notes 2, 4, 6, 7, 9, 11 and 1, which
    // is 0xAD6.
    EXPECT_EQ (editors.scale (0), S::packScale (0xAD6, 2, S::major));
    EXPECT_EQ (editors.rigs[0]->processor->getHostParameters().paramScaleType->getIndex(), S::major) << "the type switch follows";
}

TEST (SetScaleAction, UndoAfterAMemberJoinedReachesItToo)
{
    ScaleEditors editors (2);
    auto& groups = *InstanceGroupManager::getInstance();
    groups.joinGroup (editors.rigs[0]->processor.get(), 3, false);
    // Replaces the separate history the constructor gave this reference. The join has to come
    // first, because the result of getGroup is dereferenced here.
    editors.references[0]->setUndoManager (&groups.getGroup (3)->undoManager, false);
    editors.rigs[0]->processor->setScale (cMajor);

    ASSERT_TRUE (SetScaleAction::apply (*editors.references[0], SetScaleAction::rootTransaction, SetScaleAction::withRoot (cMajor, 7)));
    // Joins after the step was recorded, so undo has to reach the members the group has at that
    // moment, not those it had when apply ran.
    groups.joinGroup (editors.rigs[1]->processor.get(), 3, false);

    ASSERT_TRUE (editors.history (0).undo());
    EXPECT_EQ (editors.scale (1), cMajor);
}
} // namespace
