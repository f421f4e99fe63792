/*
 * Three suites take processors through a state restore, an undo history and a group join, and
 * compare raw parameter values with a snapshot taken before. Settings go in through apply(),
 * valuesOf() takes the snapshot, expectValues() compares it, and expectShifterFollows() looks at
 * the graph nodes behind the parameters. A mode change may finish in a posted message or under
 * running audio, so the tests drain messages or settle the rig before they look at the nodes.
 */
#include "graph/KelpGraph.h"
#include "pitch/PsolaShifter.h"
#include "presets/InstanceGroupManager.h"
#include "presets/TargetedUndoManager.h"
#include "presets/TargetedUndoManagerReference.h"
#include "support/LumenoRig.h"
#include "support/MessageLoop.h"
#include "support/ShiftRestoreCases.h"

#include <gtest/gtest.h>

/*  The pitch-shift mode, the link and the two shifts come back exactly as they were saved,
    undone or taken from a group, whatever order the values arrive in and whatever mode the
    instance was in: a mode switch moves no other value. JUCE restores a state in the order
    of the parameters' ids, so the shifts and the link arrive before the mode. */
namespace
{
using namespace lumeno::test;

// The mode parameter's own values, which also index modeNames.
constexpr int ll = 0, hq = 1, rt = 2;
const char* const modeNames[] { "LowLatency", "HighQuality", "Realtime" };

// The shifts are in the parameters' own units, not raw 0 to 1 values, so they compare directly
// with what get() returns on the shifter's parameters.
struct ShiftSettings
{
    int mode;
    bool linked;
    float pitch, formant;
};

/** Sets them as a host would: the mode first, then the values. */
void apply (LumenoAudioProcessor& p, const ShiftSettings& s)
{
    const auto& h = p.getHostParameters();
    LumenoRig::set (h.paramPitchShiftMode, (float) s.mode);
    // A linked instance still gets a formant value of its own below, so a test can tell the stored
    // formant from the pitch that the shifter uses in its place.
    LumenoRig::set (h.paramLinkPitchAndFormant, s.linked ? 1.0f : 0.0f);
    LumenoRig::set (h.paramPitchShift, s.pitch);
    LumenoRig::set (h.paramFormantShift, s.formant);
}

// Raw values in the order of getParameters(), so two snapshots match index by index, even when
// they come from two instances.
std::vector<float> valuesOf (LumenoAudioProcessor& p)
{
    std::vector<float> values;

    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

void expectValues (LumenoAudioProcessor& p, const std::vector<float>& expected)
{
    const auto& parameters = p.getParameters();
    // Guards the indexing below. A failure leaves this helper only, and the calling test goes on.
    ASSERT_EQ ((size_t) parameters.size(), expected.size());

    // EXPECT_EQ allows no rounding: a value that went through a conversion and came back one bit
    // off fails.
    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_EQ (parameters[i]->getValue(), expected[(size_t) i])
            << parameters[i]->getName (100).toStdString() << " reads " << parameters[i]->getCurrentValueAsText().toStdString();
}

/** What the shifting stage takes for the values: only High Quality shifts the pitch, a
    linked formant follows the pitch-shift value in every mode, Realtime bypasses it. */
void expectShifterFollows (LumenoAudioProcessor& p, const ShiftSettings& s)
{
    // With pitch 5 and formant -3, High Quality unlinked expects 5 and -3 at the shifter, Low
    // Latency linked expects 0 and 5, and Realtime linked expects the same 0 and 5 behind an
    // active bypass.
    const auto& n = p.getNodes();
    EXPECT_EQ (n.pitchShiftBypasser->getBypassParameter()->get(), s.mode == rt);
    EXPECT_FLOAT_EQ (n.psolaShifter->getPitchShiftParameter()->get(), s.mode == hq ? s.pitch : 0.0f);
    EXPECT_FLOAT_EQ (n.psolaShifter->getFormantShiftParameter()->get(), s.linked ? s.pitch : s.formant);
}

//==============================================================================
class ShiftRestore : public ::testing::TestWithParam<ShiftRestoreCase> {};

TEST_P (ShiftRestore, EveryParameterReadsBackAsSavedAndTheShifterFollowsIt)
{
    const auto& c = GetParam();
    // Both shifts differ from the 2 and 7 given to the target below, so a value left over from the
    // target shows.
    const ShiftSettings saved { c.savedMode, c.savedLinked, 5.0f, -3.0f };

    juce::MemoryBlock state;
    std::vector<float> savedValues;
    {
        LumenoRig source;
        apply (*source.processor, saved);
        // Lets a posted mode change finish before the state and the snapshot are taken, so that
        // both describe the same settled instance.
        ASSERT_TRUE (drainMessages());
        source.processor->getStateInformation (state);
        savedValues = valuesOf (*source.processor);
    }

    // The instance restored into: linked, with other shifts, in its own mode.
    LumenoRig target;
    auto& p = *target.processor;

    if (c.whileRunning)
    {
        target.prepare (48000.0, 512);
        // The mode is switched under audio first, and settle() then ends any fade, so the restore
        // starts from a running instance at rest in its own mode.
        ASSERT_TRUE (target.switchModeUnderAudio (c.currentMode));
        apply (p, { c.currentMode, true, 2.0f, 7.0f });
        ASSERT_TRUE (target.settle());
    }
    else
    {
        // Nothing is drained here, so messages from these edits may still be queued when the
        // restore arrives.
        apply (p, { c.currentMode, true, 2.0f, 7.0f });
    }

    p.setStateInformation (state.getData(), (int) state.getSize());
    // Checked before any message runs: the parameters must read back as soon as the call returns.
    expectValues (p, savedValues);

    // And once the restored mode has taken over, under its fade or posted.
    if (c.whileRunning)
        ASSERT_TRUE (target.settle());
    else
        ASSERT_TRUE (drainMessages());

    // The same snapshot again, to catch a mode change that moves a link or shift when it lands
    // late.
    expectValues (p, savedValues);
    expectShifterFollows (p, saved);

    // Saving once more compares the whole block, including whatever it holds besides the parameter
    // values.
    juce::MemoryBlock again;
    p.getStateInformation (again);
    EXPECT_EQ (again, state);
}

INSTANTIATE_TEST_SUITE_P (EveryMode, ShiftRestore, ::testing::ValuesIn (everyShiftRestore()),
                          [] (const auto& info) { return nameOf (info.param); });

//==============================================================================
TEST (ShiftUndo, UndoingEveryLinkShiftAndModeEditGivesTheStartingValuesAndRedoTheEnd)
{
    LumenoRig rig;
    auto& p = *rig.processor;
    const auto& h = p.getHostParameters();
    ASSERT_TRUE (drainMessages());

    TargetedUndoManagerReference history (p);
    history.setUndoManager (new TargetedUndoManager(), true);
    auto& undo = *history.getUndoManager();

    const auto start = valuesOf (p);
    // Link, shift and mode edits are interleaved, so shifts change in several modes and both link
    // states. The last value of each parameter gives the end state: Low Latency, unlinked, pitch
    // -2, formant 4.
    const std::pair<juce::RangedAudioParameter*, float> edits[] {
        { h.paramLinkPitchAndFormant, 1.0f }, { h.paramPitchShift, 5.0f },      { h.paramPitchShiftMode, (float) ll },
        { h.paramFormantShift, -3.0f },        { h.paramPitchShiftMode, (float) rt }, { h.paramPitchShift, -2.0f },
        { h.paramPitchShiftMode, (float) hq }, { h.paramLinkPitchAndFormant, 0.0f }, { h.paramFormantShift, 4.0f },
        { h.paramPitchShiftMode, (float) ll },
    };

    for (const auto& [parameter, value] : edits)
    {
        // A transaction for each edit lets undo and redo stop between edits instead of crossing
        // several at once.
        undo.beginNewTransaction ("Slider change " + parameter->getName (100));
        history.changeParameter (parameter, parameter->convertTo0to1 (value));
        ASSERT_TRUE (drainMessages());
    }

    const auto end = valuesOf (p);

    while (undo.canUndo())
    {
        ASSERT_TRUE (undo.undo());
        // A mode change set off by this step lands before the next one, as it did when the edit
        // was made.
        ASSERT_TRUE (drainMessages());
    }

    expectValues (p, start);
    // The instance must start in High Quality, unlinked. Its starting shifts are read from the
    // parameters, which the line above has just compared with the snapshot.
    expectShifterFollows (p, { hq, false, h.paramPitchShift->get(), h.paramFormantShift->get() });

    while (undo.canRedo())
    {
        ASSERT_TRUE (undo.redo());
        ASSERT_TRUE (drainMessages());
    }

    expectValues (p, end);
    expectShifterFollows (p, { ll, false, -2.0f, 4.0f });
}

//==============================================================================
struct JoinCase
{
    // The group's mode and link are those of the member that joins first; the joiner starts with
    // the opposite link.
    int groupMode, joinerMode;
    bool groupLinked;
};

class ShiftGroupJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P (ShiftGroupJoin, TheJoinerTakesTheGroupsValuesExactlyAndTheGroupKeepsThem)
{
    const auto& c = GetParam();
    const ShiftSettings group { c.groupMode, c.groupLinked, 5.0f, -3.0f };

    LumenoRig member, joiner;
    apply (*member.processor, group);
    // Link, pitch and formant all differ from the group's, so none can match by chance; the modes
    // are equal in some cases.
    apply (*joiner.processor, { c.joinerMode, ! c.groupLinked, 2.0f, 7.0f });
    ASSERT_TRUE (drainMessages());

    auto& groups = *InstanceGroupManager::getInstance();
    groups.joinGroup (member.processor.get(), 1, true);
    // Taken after the member is in the group and before the joiner comes, so it serves as the
    // expected result for both.
    const auto memberValues = valuesOf (*member.processor);

    groups.joinGroup (joiner.processor.get(), 1, true);
    ASSERT_TRUE (drainMessages());

    const auto& parameters = joiner.processor->getParameters();

    for (int i = 0; i < parameters.size(); ++i)
    {
        // Parameters outside the group's link stay the joiner's own and are not compared.
        if (joiner.processor->isParameterLinkedInGroup (i))
        {
            EXPECT_EQ (parameters[i]->getValue(), memberValues[(size_t) i]) << parameters[i]->getName (100).toStdString();
        }
    }

    // Joining must not write the joiner's values back into the member.
    expectValues (*member.processor, memberValues);
    expectShifterFollows (*joiner.processor, group);

    // The manager is shared by all cases, so both leave while their processors still exist, and
    // group 1 is free for the next case.
    groups.leaveGroup (joiner.processor.get());
    groups.leaveGroup (member.processor.get());
}

// Three group modes, three joiner modes and two link states give 18 cases, among them joins
// between equal modes.
std::vector<JoinCase> everyJoin()
{
    std::vector<JoinCase> cases;

    for (int groupMode = 0; groupMode < 3; ++groupMode)
        for (int joinerMode = 0; joinerMode < 3; ++joinerMode)
            for (const auto linked : { true, false })
                cases.push_back ({ groupMode, joinerMode, linked });

    return cases;
}

// Puts the joiner first: a High Quality instance joining a linked Realtime group gives
// HighQualityJoinsRealtimeLinked. GoogleTest needs unique names made of letters, digits and
// underscores.
std::string nameOf (const JoinCase& c)
{
    return std::string (modeNames[c.joinerMode]) + "Joins" + modeNames[c.groupMode] + (c.groupLinked ? "Linked" : "Unlinked");
}

INSTANTIATE_TEST_SUITE_P (EveryMode, ShiftGroupJoin, ::testing::ValuesIn (everyJoin()),
                          [] (const auto& info) { return nameOf (info.param); });
} // namespace
