/*
 * Drives the plug-in editor the way a host and a user would, and checks what its components,
 * history, settings and preset files show afterwards. Most tests take a FrameRig, open a wrapper
 * around an editor on one of the rig's processors, then call button callbacks directly or change
 * parameters. Parameter changes reach the editor through its watcher, either by a flush in the
 * test or by a poller tick; history changes, posted clicks, fades and the opener's answers need
 * the message loop pumped first. The rig outlives the wrapper, so its records can still be read
 * once the editor is closed.
 */
#include "presets/ChangeParameterAction.h"
#include "presets/InstanceGroupManager.h"
#include "presets/PlatformFolders.h"
#include "presets/SettingsFile.h"
#include "resources/PaletteContrast.h"
#include "support/ContrastReading.h"
#include "support/ControlTestProcessor.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/TestEditor.h"
#include "ui/ParameterRefreshPoller.h"
#include "ui/UiScaleSetting.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace lumeno::test;

// These index both the processor's parameters and the gesture recorder's counters, so they have to
// follow the order in which the test processor declares its parameters.
constexpr int power = 0;   // "globalEnable"
constexpr int alpha = 1;
constexpr int beta = 2;

// Reads cell 0, a resting cell, so hovering does not matter. In these tests row 0 is the plain
// picture, row 1 marks the size in effect, and row 3 is the picture of a disabled or switched-off
// button.
int rowOf (const SpriteButton& button) { return button.frameCells[0].row; }

bool overlayFadedIn (OrvoAudioProcessorEditor& editor)
{
    // The fade runs on the message loop, so it has to be pumped. Full alpha alone is not enough:
    // the animator must also have let go of the image, or a later step could still change it.
    return pumpMessagesUntil ([&]
    {
        return editor.bypassImage.isVisible() && editor.bypassImage.getAlpha() == 1.0f
               && ! juce::Desktop::getInstance().getAnimator().isAnimating (&editor.bypassImage);
    });
}

// Builds the wrapper by hand instead of through the rig, so that the moment before the creation
// sequence can be inspected and a hook placed inside its last step.
TEST (OrvoAudioProcessorEditor, RunsItsCreationStepsInOrderInsideItsWrapperAndListensOnlyAfterThem)
{
    FrameRig rig;
    auto& processor = rig.addProcessor();
    auto wrapper = std::make_unique<FrameRig::Wrapper> (processor);
    auto& editor = wrapper->getContent();
    EXPECT_TRUE (editor.steps.isEmpty()) << "the wrapper runs nothing of the editor's own";

    // A change during the last step is not heard; the same change after creation is.
    editor.duringPostgen = [&] { processor.parameter (alpha)->setValueNotifyingHost (0.25f); };
    // Set by hand because this wrapper does not come from the rig's open call, and before the
    // sequence so that the steps already find it.
    editor.opener = &rig.opener;
    editor.runCreationSequence();

    // The brackets list what already existed when the step began. The history appears from the
    // second step on, layout and header after the generated UI, and the credit screen in the last
    // step, so a swapped pair changes the text as well as the order.
    const juce::StringArray expected {
        "initUndoManager [wrapped]",
        "initPopups [wrapped history]",
        "initUI_pregen [wrapped history]",
        "initUI_gen [wrapped history]",
        "initCreditScreen [wrapped history layout header]",
        "initUI_postgen [wrapped history layout header credit]",
    };
    EXPECT_EQ (editor.steps, expected);
    // Flushing delivers whatever is pending now instead of on the next poller tick, so an empty
    // list means the change made in the last step was not recorded at all.
    editor.getParameterWatcher().flush();
    EXPECT_TRUE (editor.changedParameters.empty());

    processor.parameter (alpha)->setValueNotifyingHost (0.75f);
    editor.getParameterWatcher().flush();
    // Exactly one entry: the change to 0.75 is heard once, and the earlier one to 0.25 does not
    // turn up late.
    EXPECT_EQ (editor.changedParameters, std::vector<int> { alpha });

    // The last step: the settings file is followed (the size buttons mark a new size).
    FrameRig::settings().setValue (SettingsFile::uiScaleKey, 50);
    // The settings file announces changes asynchronously; this delivers the announcement at once.
    // Button 0 stands for 50, so its resting row becomes 1.
    FrameRig::settings().dispatchPendingMessages();
    EXPECT_EQ (rowOf (editor.uiScaleButtons[0]), 1);
}

TEST (OrvoAudioProcessorEditor, TheWrappersCreateRunsTheWholeSequenceOnce)
{
    FrameRig rig;
    std::unique_ptr<FrameRig::Wrapper> wrapper (FrameRig::Wrapper::create (rig.addProcessor()));
    // Six matches the list of steps in the test above; a sequence run twice would give twelve.
    EXPECT_EQ (wrapper->getContent().steps.size(), 6);
    EXPECT_EQ (wrapper->getContent().getBounds(), juce::Rectangle<int> (0, 0, 1094, 700));
}

TEST (OrvoAudioProcessorEditor, FirstRunSwitchesTooltipsOnInTheVeryFirstEditorOnly)
{
    FrameRig rig;
    // The order of opening matters: creating the first editor uses up the first-run flag, which
    // the second then finds cleared.
    auto first = rig.open (&rig.addProcessor());
    auto second = rig.open (&rig.addProcessor());

    // Returns whether tooltips are on, and on the way checks that the tooltips, the toggle state
    // and the button's picture agree.
    const auto tooltipsOn = [] (TestEditor& editor)
    {
        int enabled = 0;

        for (auto* tooltip : editor.tooltips)
            enabled += tooltip->isEnabled() ? 1 : 0;

        EXPECT_TRUE (enabled == 0 || enabled == editor.tooltips.size()) << "all tooltips follow the switch";
        EXPECT_EQ (rowOf (editor.tooltipToggleButton), editor.tooltipToggleButton.getToggleState() ? 0 : 3);
        // Both conditions are needed. With an empty tooltip list the check above would pass at 0
        // of 0, and the toggle alone would then report tooltips that do not exist.
        return editor.tooltipToggleButton.getToggleState() && enabled > 0;
    };

    EXPECT_TRUE (tooltipsOn (first->getContent()));
    EXPECT_FALSE (tooltipsOn (second->getContent()));
    // The fallback is true, so a missing key would fail here: the flag has to have been stored as
    // false.
    EXPECT_FALSE (FrameRig::settings().getBoolValue (SettingsFile::firstRunKey, true));

    // The switch is the user's: a click turns them on in the later editor too.
    second->getContent().tooltipToggleButton.triggerClick();
    // triggerClick posts the click instead of running it, unlike the direct onClick calls
    // elsewhere, so the toggle changes only once messages are pumped.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return second->getContent().tooltipToggleButton.getToggleState(); }));
    EXPECT_TRUE (tooltipsOn (second->getContent()));
}

TEST (OrvoAudioProcessorEditor, ThePowerButtonIsOneHostGestureAndNoUndoStep)
{
    FrameRig rig;
    auto& processor = rig.addProcessor();
    GestureRecorder gestures;
    // Attached before the editor opens, so a gesture made during creation would show up in the
    // counts checked below.
    processor.parameter (power)->addListener (&gestures);
    auto wrapper = rig.open (&processor);
    auto& editor = wrapper->getContent();

    // An entry is true when the power is off. Creation therefore reports one false, for a
    // processor that starts switched on.
    EXPECT_EQ (editor.powerReports, std::vector<bool> { false }) << "the forced display at creation";
    // The two pictures work in opposition: with power on the bypass button is in row 3 and the
    // logo in row 0, and with power off they swap.
    EXPECT_EQ (rowOf (editor.bypassButton), 3);
    EXPECT_EQ (rowOf (editor.pluginLogoButton), 0);

    editor.bypassButton.onClick();
    EXPECT_EQ (processor.getGlobalEnableParameter()->get(), false);
    // A host records automation between the begin and end of a gesture, so one click has to give
    // one matching pair.
    EXPECT_EQ (gestures.begun[power], 1);
    EXPECT_EQ (gestures.ended[power], 1);
    EXPECT_FALSE (editor.undoManagerReference.getUndoManager()->canUndo());
    // Switching off fades the overlay in, which takes time. Switching on, further down, is checked
    // straight after a flush with no pumping.
    EXPECT_TRUE (overlayFadedIn (editor));
    EXPECT_EQ (rowOf (editor.bypassButton), 0);
    EXPECT_EQ (rowOf (editor.pluginLogoButton), 3);

    editor.bypassButton.onClick();
    EXPECT_EQ (processor.getGlobalEnableParameter()->get(), true);
    EXPECT_EQ (gestures.begun[power], 2);
    editor.getParameterWatcher().flush();
    EXPECT_EQ (editor.bypassImage.getAlpha(), 0.0f) << "switching on shows at once";
    // Three reports for creation and two clicks: on, off, on. An extra entry would mean a click
    // was shown twice, once by the button and once by the parameter watcher.
    EXPECT_EQ (editor.powerReports, (std::vector<bool> { false, true, false }));
    // The recorder is destroyed before the rig and its processor, so it must be detached here or
    // the parameter would keep a pointer to a dead listener.
    processor.parameter (power)->removeListener (&gestures);
}

TEST (OrvoAudioProcessorEditor, PowerSwitchedOffAgainMidFadeRestartsTheFadeAndRepeatsShowOnce)
{
    FrameRig rig;
    auto& processor = rig.addProcessor();
    auto wrapper = rig.open (&processor);
    auto& editor = wrapper->getContent();

    // The second pass sets the same value again. It notifies the listeners once more, yet must not
    // add a report.
    for (int i = 0; i < 2; ++i)
    {
        processor.parameter (power)->setValueNotifyingHost (0.0f);
        editor.getParameterWatcher().flush();
    }

    EXPECT_EQ (editor.powerReports, (std::vector<bool> { false, true })) << "a repeated state shows once";

    // Part way through the fade (the animator's next step would have carried it on).
    editor.bypassImage.setAlpha (0.5f);
    // Called directly, not through the parameter, because a repeated parameter state would be
    // filtered out as shown above. With the alpha at 0.5 the overlay counts as unfinished, so the
    // fade begins again at 0.
    editor.updatePowerState (true);
    EXPECT_EQ (editor.bypassImage.getAlpha(), 0.0f) << "an unfinished fade starts again from transparent";
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (&editor.bypassImage));
    EXPECT_TRUE (overlayFadedIn (editor));

    // Fully shown: forcing it again animates nothing.
    editor.updatePowerState (true);
    // At alpha 1 with no animation left there is nothing to fade; restarting would make a fully
    // shown overlay flicker.
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (&editor.bypassImage));
    EXPECT_EQ (editor.bypassImage.getAlpha(), 1.0f);
}

TEST (OrvoAudioProcessorEditor, PowerSwitchedOnDuringTheFadeLeavesTheOverlayTransparent)
{
    FrameRig rig;
    auto& processor = rig.addProcessor();
    auto wrapper = rig.open (&processor);
    auto& editor = wrapper->getContent();
    auto& animator = juce::Desktop::getInstance().getAnimator();
    auto& globalEnable = *processor.parameter (power);

    // On again before the fade's first step, and once the overlay has begun to show.
    for (const auto partWay : { false, true })
    {
        SCOPED_TRACE (partWay ? "part way" : "at once");
        globalEnable.setValueNotifyingHost (0.0f);
        editor.getParameterWatcher().flush();
        ASSERT_TRUE (animator.isAnimating (&editor.bypassImage));

        if (partWay)
        {
            // Waits for the animator's first visible step, so that the second case really
            // interrupts a fade in progress.
            ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.bypassImage.getAlpha() > 0.0f; }));
        }

        globalEnable.setValueNotifyingHost (1.0f);
        editor.getParameterWatcher().flush();
        EXPECT_EQ (editor.bypassImage.getAlpha(), 0.0f);

        // Nothing left under way brings the overlay back.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! animator.isAnimating (&editor.bypassImage); }));
        EXPECT_EQ (editor.bypassImage.getAlpha(), 0.0f);
    }
}

TEST (OrvoAudioProcessorEditor, PowerChangedOnAnotherThreadShowsOnTheNextTickAndNeverAfterTheEditorHasGone)
{
    FrameRig rig;
    auto& processor = rig.addProcessor();
    auto wrapper = rig.open (&processor);
    auto& editor = wrapper->getContent();

    // Joining means the notification is complete before the next line. The message loop has not
    // run since, so an editor already showing the new state would have been updated from the other
    // thread.
    std::thread ([&] { processor.parameter (power)->setValueNotifyingHost (0.0f); }).join();
    EXPECT_FALSE (editor.powerIsOff) << "the changing thread touches no component";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.powerIsOff; }));

    // Closed with a change pending and a fade under way: nothing runs on the closed editor.
    editor.bypassButton.onClick();
    // Power is off at this point: the click turns it on, this line turns it off again, and the
    // thread leaves a change to on waiting. No messages are pumped between these steps and the
    // close.
    processor.parameter (power)->setValueNotifyingHost (0.0f);
    std::thread ([&] { processor.parameter (power)->setValueNotifyingHost (1.0f); }).join();
    // A copy, because the comparison comes after the editor is gone. The list itself belongs to
    // the rig and would still grow if a late callback reported a state.
    const auto reports = rig.powerReports;
    wrapper.reset();
    std::thread ([&] { processor.parameter (power)->setValueNotifyingHost (0.0f); }).join();

    // Past two ticks of the refresh poller's period, what was posted, and the fade.
    TimerTicks ticks (ParameterRefreshPoller::intervalMilliseconds);
    // Two ticks span at least one full poller period, so a watcher left registered by the closed
    // editor would have been called by then.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ticks.count >= 2; }));
    ASSERT_TRUE (drainMessages());
    ASSERT_TRUE (pumpMessagesUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    EXPECT_EQ (rig.powerReports, reports);
}

TEST (OrvoAudioProcessorEditor, NoParameterChangeReachesAnEditorWhoseTeardownHasBegun)
{
    FrameRig rig;
    auto& processor = rig.addProcessor();
    auto wrapper = rig.open (&processor);
    auto& editor = wrapper->getContent();
    // A shared resource pointer gives access to the one poller instance the editors share, so the
    // test can force a tick at an exact moment instead of waiting for the timer.
    juce::SharedResourcePointer<ParameterRefreshPoller> poller;

    processor.parameter (alpha)->setValueNotifyingHost (0.25f);
    editor.getParameterWatcher().flush();
    // No flush follows, so this change stays pending. That is why the list below still holds alpha
    // alone.
    std::thread ([&] { processor.parameter (power)->setValueNotifyingHost (0.0f); }).join();   // pending at the close
    ASSERT_EQ (editor.changedParameters, std::vector<int> { alpha });

    // Changes made while the product's destructor runs, on this thread and another, and a tick.
    std::vector<int> heard;
    // Tries three routes into the dying editor: a change on this thread, one on another thread,
    // and a poll that would deliver these and the pending power change.
    editor.duringTeardown = [&]
    {
        processor.parameter (alpha)->setValueNotifyingHost (0.75f);
        std::thread ([&] { processor.parameter (beta)->setValueNotifyingHost (0.75f); }).join();
        poller->poll();
        // Copied out here because the editor's own list does not survive the reset.
        heard = editor.changedParameters;
    };
    wrapper.reset();
    // The result starts empty, so finding one alpha also proves that the teardown hook ran. A
    // second alpha, a beta or a power entry would mean a change got through.
    EXPECT_EQ (heard, std::vector<int> { alpha });
}

TEST (OrvoAudioProcessorEditor, UndoAndRedoButtonsFollowTheHistory)
{
    FrameRig rig;
    auto& processor = rig.addProcessor();
    auto wrapper = rig.open (&processor);
    auto& editor = wrapper->getContent();
    auto& history = *editor.undoManagerReference.getUndoManager();

    const auto state = [&] (const SpriteButton& button) { return std::make_pair (button.isEnabled(), rowOf (button)); };
    // A usable button is enabled with row 0 and an unusable one disabled with row 3. Comparing the
    // pair catches a button whose picture and behaviour disagree.
    const auto enabled = std::make_pair (true, 0), disabled = std::make_pair (false, 3);
    EXPECT_EQ (state (editor.undoButton), disabled);
    EXPECT_EQ (state (editor.redoButton), disabled);

    // The history announces its changes through the message loop.
    history.beginNewTransaction ("edit");
    // Carries the old value 0.5 and the new value 0.9, so undo has to restore 0.5 and redo has to
    // bring back 0.9.
    history.perform (new ChangeParameterAction (ActionTarget (&processor), alpha, 0.5f, 0.9f));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state (editor.undoButton) == enabled; }));
    EXPECT_EQ (state (editor.redoButton), disabled);

    // The parameter changes at once, but the buttons follow the history's asynchronous
    // announcement, hence the pumping before their state is checked.
    editor.undoButton.onClick();
    EXPECT_FLOAT_EQ (processor.parameter (alpha)->getValue(), 0.5f);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state (editor.redoButton) == enabled; }));
    EXPECT_EQ (state (editor.undoButton), disabled);

    editor.redoButton.onClick();
    EXPECT_FLOAT_EQ (processor.parameter (alpha)->getValue(), 0.9f);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state (editor.undoButton) == enabled; }));
    EXPECT_EQ (state (editor.redoButton), disabled);

    // Another history (the instance joins a group): the buttons show that one.
    editor.undoManagerReference.setUndoManager (new TargetedUndoManager(), true);
    // The undo button is the telling one: it was enabled by the old history, and turns disabled
    // only if the editor now follows the new, empty one. Redo was disabled already.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state (editor.undoButton) == disabled; }));
}

TEST (OrvoAudioProcessorEditor, AnEditorOfAGroupSharesTheGroupsHistoryAndOtherwiseOwnsOne)
{
    FrameRig rig;
    auto& alone = rig.addProcessor();
    auto& grouped = rig.addProcessor();
    auto& partner = rig.addProcessor();
    // Both join before their editors open, because this test is about which history an editor
    // picks up while it is being created.
    InstanceGroupManager::getInstance()->joinGroup (&grouped, 2, true);
    InstanceGroupManager::getInstance()->joinGroup (&partner, 2, true);

    auto a = rig.open (&alone), g = rig.open (&grouped), p = rig.open (&partner);
    // Pointers are compared, not contents: two separate empty histories would look alike but would
    // not undo each other's edits.
    EXPECT_EQ (g->getContent().undoManagerReference.getUndoManager(), p->getContent().undoManagerReference.getUndoManager());
    EXPECT_EQ (g->getContent().undoManagerReference.getUndoManager(), &InstanceGroupManager::getInstance()->getGroup (2)->undoManager);
    EXPECT_NE (a->getContent().undoManagerReference.getUndoManager(), nullptr);
    EXPECT_NE (a->getContent().undoManagerReference.getUndoManager(), g->getContent().undoManagerReference.getUndoManager());

    // The editors close first, since two of them use a history that lives in the group. The
    // members then leave because the group manager is shared beyond this test.
    a.reset(); g.reset(); p.reset();
    for (auto* member : { &grouped, &partner })
        InstanceGroupManager::getInstance()->leaveGroup (member);
}

//==============================================================================
/** User presets A and B, and two in the user's Quick Load folder, listed as
    Default, A, B, Q1, Q2. */
struct PresetStepping : ::testing::Test
{
    void SetUp() override
    {
        // Written before the processor and its editor exist, so that the presets are on disk when
        // the list is built.
        for (const auto* path : { "A.veskpr", "B.veskpr", "Quick Load/Q1.veskpr", "Quick Load/Q2.veskpr" })
            rig.folders.write (rig.folders.userFolder().getChildFile (path), TemporaryPresetFolders::presetText ({ { "alpha", "0.3" } }));

        processor = &rig.addProcessor();
        wrapper = rig.open (processor);
    }

    PresetManager& manager() const { return *processor->getPresetManager(); }
    juce::String current() const { return manager().getPresetEntry (manager().getCurrentPresetId()).name; }
    // Takes the first entry with the name, and returns -1 when there is none.
    int idOf (const juce::String& name) const
    {
        for (const auto& entry : manager().getPresets())
            if (entry.name == name)
                return entry.id;

        return -1;
    }

    // The order of these members matters: they are destroyed in reverse, so the wrapper and its
    // editor go before the rig that owns the processor. The processor pointer is borrowed from the
    // rig.
    FrameRig rig;
    TestProcessor* processor = nullptr;
    std::unique_ptr<FrameRig::Wrapper> wrapper;
};

TEST_F (PresetStepping, StepsWrapAroundSkipQuickLoadAndLoadAsOneUndoableStep)
{
    juce::StringArray names;
    for (const auto& entry : manager().getPresets())
        names.add (entry.name + (entry.isQuickLoad ? "*" : ""));
    // The table below depends on this exact order, so a different listing stops the test here
    // instead of giving misleading step failures.
    ASSERT_EQ (names, (juce::StringArray { "Default", "A", "B", "Q1*", "Q2*" }));

    struct Case { const char* from; int direction; const char* to; };
    // From B, index 2, a step forward passes indices 3 and 4, both Quick Load, and wraps to
    // Default at index 0. From Default a step back wraps to index 4 and passes 4 and 3 before it
    // reaches B.
    const Case cases[] = {
        { "Default", +1, "A" }, { "A", +1, "B" }, { "B", +1, "Default" },   // Q1 and Q2 skipped, wrapped
        { "Default", -1, "B" }, { "B", -1, "A" }, { "A", -1, "Default" },
    };

    auto& editor = wrapper->getContent();
    auto& history = *editor.undoManagerReference.getUndoManager();

    for (const auto& c : cases)
    {
        const juce::String from (c.from);
        manager().setCurrentPreset (idOf (from), false);

        // Cleared after the starting preset is set, so that the description and the undo below can
        // only belong to the click.
        history.clearUndoHistory();
        (c.direction > 0 ? editor.presetNextButton : editor.presetPrevButton).onClick();

        EXPECT_EQ (current(), c.to) << c.from << " by " << c.direction;
        EXPECT_EQ (history.getUndoDescription(), "Load prev preset: " + juce::String (c.to));

        // A single undo has to bring back the starting preset, which shows that the load was
        // recorded as one transaction.
        history.undo();
        EXPECT_EQ (current(), from) << "undone";
    }
}

TEST (AdjacentPreset, ChoosesOneStepAwaySkippingQuickLoadAndTheFirstEntryForAnUnlistedCurrentPreset)
{
    // Builds entries with just an id and a Quick Load flag, so the choice can be tested without
    // files or an editor.
    const auto list = [] (std::initializer_list<std::pair<int, bool>> entries)   // id, Quick Load
    {
        juce::Array<PresetEntry> presets;

        for (const auto& [id, quick] : entries)
        {
            PresetEntry entry;
            entry.id = id;
            entry.isQuickLoad = quick;
            presets.add (entry);
        }

        return presets;
    };

    // Ids run from 1 while indices run from 0, so id 3 sits at index 2. The difference exposes a
    // result that returns an id where an index is expected.
    const auto mixed = list ({ { 1, false }, { 2, true }, { 3, false }, { 4, true } });
    const auto onlyQuickBesides = list ({ { 1, false }, { 2, true }, { 3, true } });

    // The current preset is given by id, but the chosen one is an index into the list, or -1 when
    // the list is empty.
    struct Case { const char* what; juce::Array<PresetEntry> presets; int current, direction, chosen; };
    // For "next wraps past the end", id 3 is at index 2; index 3 is Quick Load, so the search
    // wraps and stops at index 0. Where the others are all Quick Load, it comes round to the
    // current entry itself.
    const Case cases[] = {
        { "next skips", mixed, 1, +1, 2 },
        { "next wraps past the end", mixed, 3, +1, 0 },
        { "previous wraps past the start", mixed, 1, -1, 2 },
        { "previous skips", mixed, 3, -1, 0 },
        { "from a Quick Load entry", mixed, 2, +1, 2 },
        { "direction 0 is the current entry", mixed, 3, 0, 2 },
        { "unlisted current: entry 0", mixed, 99, +1, 0 },
        { "unlisted current, previous: entry 0", mixed, 99, -1, 0 },
        { "nothing else to go to", onlyQuickBesides, 1, +1, 0 },
        { "nothing else backwards", onlyQuickBesides, 1, -1, 0 },
        { "empty list", {}, 1, +1, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (OrvoAudioProcessorEditor::findAdjacentPreset (c.presets, c.current, c.direction), c.chosen) << c.what;
}

TEST (AdjacentPreset, ACurrentPresetAmongOnlyQuickLoadEntriesStaysAndRecordsNothing)
{
    FrameRig rig;
    rig.folders.write (rig.folders.userFolder().getChildFile ("Quick Load/Q1.veskpr"), TemporaryPresetFolders::presetText ({}));
    auto wrapper = rig.open (&rig.addProcessor());
    auto& editor = wrapper->getContent();
    // Neither direction has another preset to offer, so both searches come back to this one. The
    // clicks must then do nothing, not reload it and leave an undo step.
    const auto before = editor.presetManager->getCurrentPresetId();

    editor.presetNextButton.onClick();
    editor.presetPrevButton.onClick();
    EXPECT_EQ (editor.presetManager->getCurrentPresetId(), before);
    EXPECT_FALSE (editor.undoManagerReference.getUndoManager()->canUndo());
}

//==============================================================================
/** A user preset "Doomed" and an editor whose browser lists it. */
struct PresetPopUps : ::testing::Test
{
    void SetUp() override
    {
        // The file has to exist before the editor opens, so that the browser's list contains it
        // from the start.
        doomed = rig.folders.write (rig.folders.userFolder().getChildFile ("Doomed.veskpr"), TemporaryPresetFolders::presetText ({}));
        wrapper = rig.open();
    }

    TestEditor& editor() const { return wrapper->getContent(); }
    // Looked up afresh on each call, so it also tells whether the preset is still listed: the id
    // is 0 once it is gone.
    int doomedId() const { return editor().presetManager->findPreset ("User Presets", "Doomed").id; }

    /** The trash button of the preset, then the confirmation's delete button; what was
        printed meanwhile. */
    std::string confirmDeletion (int presetId)
    {
        editor().presetBrowser->onDeletePreset (presetId);
        EXPECT_TRUE (editor().deletePresetDialog->isVisible());
        // Capturing starts after the question is open, so the returned text comes from the
        // confirmed deletion alone.
        testing::internal::CaptureStdout();
        // Button 1 deletes and button 0 cancels. The callback is run directly, so the deletion has
        // been tried by the time the capture ends.
        editor().deletePresetDialog->buttons[1]->onClick();
        return testing::internal::GetCapturedStdout();
    }

    FrameRig rig;
    juce::File doomed;
    std::unique_ptr<FrameRig::Wrapper> wrapper;
};

TEST_F (PresetPopUps, ThePresetNameOpensTheBrowserAndTheSaveButtonTheSaveDialog)
{
    auto& e = editor();

    // The pop-ups are built together with the editor and stay hidden until needed, which is why
    // they can be dereferenced here before anything has been opened.
    for (auto* popUp : std::initializer_list<PopUpModal*> { e.presetBrowser.get(), e.deletePresetDialog.get(), e.savePresetDialog.get() })
        EXPECT_FALSE (popUp->isVisible());

    e.presetName.onMouseDown (pressOn (e.presetName));
    EXPECT_TRUE (e.presetBrowser->isVisible());
    e.presetBrowser->onBackgroundClick (pressOn (*e.presetBrowser));
    EXPECT_FALSE (e.presetBrowser->isVisible());

    e.presetSaveButton.onClick();
    EXPECT_TRUE (e.savePresetDialog->isVisible());
    // Compares addresses: the save dialog must hold the rig's recorder itself, or its errors would
    // escape the tests that count the boxes shown.
    EXPECT_EQ (e.savePresetDialog->messageBoxes, &rig.messageBoxes) << "the save dialog's errors go where the editor's go";
}

TEST_F (PresetPopUps, ADeletionAsksFirstThenMovesTheFileToTheTrashAndTheListFollows)
{
    const auto id = doomedId();
    // An id of 0 means not found, and the rest of the test would be meaningless with it.
    ASSERT_NE (id, 0);
    editor().presetBrowser->onDeletePreset (id);

    // The reference is kept across a cancel and a second question, because the same dialog object
    // is refilled for each.
    auto& dialog = *editor().deletePresetDialog;
    EXPECT_EQ (dialog.titleLabel.getText(), "Delete User Preset");
    EXPECT_EQ (dialog.messageText.getText(), "Are you sure you want to delete \"Doomed\"? This cannot be undone.");
    ASSERT_EQ (dialog.buttons.size(), 2);
    EXPECT_EQ (dialog.buttons[0]->spriteName, "cancel-button");
    EXPECT_EQ (dialog.buttons[1]->spriteName, "delete-button");
    EXPECT_EQ (dialog.buttons[0]->getPosition(), juce::Point<int> (18, 86));
    EXPECT_EQ (dialog.buttons[1]->getPosition(), juce::Point<int> (151, 86));

    // Cancel: nothing happens; asked again, the dialog is rebuilt, not added to.
    dialog.buttons[0]->onClick();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (doomed.existsAsFile());

    // The path is printed once the deletion is confirmed; the failure test below expects no output
    // at all.
    EXPECT_EQ (confirmDeletion (id), "Deleting " + doomed.getFullPathName().toStdString() + "\n");
    // The question has now been put twice. Adding buttons without clearing the old ones would give
    // four.
    EXPECT_EQ (dialog.buttons.size(), 2);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (doomed.exists());
    // The freedesktop layout keeps trashed items in a "files" folder inside the trash, so the
    // preset can still be recovered from there.
    EXPECT_TRUE (PlatformFolders::getFreedesktopTrashFolder().getChildFile ("files/Doomed.veskpr").existsAsFile());
    EXPECT_EQ (doomedId(), 0) << "the list follows at once";
    EXPECT_TRUE (rig.messageBoxes.shown.empty());
}

TEST_F (PresetPopUps, AFailedDeletionShowsTheErrorPrintsNothingAndChangesNothing)
{
    const auto id = doomedId();

    // A trash that cannot be made: a file where its folder would go.
    const auto trash = PlatformFolders::getFreedesktopTrashFolder();
    // The parent has to exist first, or the blocking file could not be written and the trash
    // folder could be created after all.
    trash.getParentDirectory().createDirectory();
    ASSERT_TRUE (trash.replaceWithText ("in the way"));

    EXPECT_EQ (confirmDeletion (id), "");
    EXPECT_FALSE (editor().deletePresetDialog->isVisible());
    EXPECT_TRUE (doomed.existsAsFile());
    // The same id as before: a failed deletion leaves the entry in the list.
    EXPECT_EQ (doomedId(), id);
    ASSERT_EQ (rig.messageBoxes.shown.size(), 1u);
    EXPECT_EQ (rig.messageBoxes.shown[0].getTitle(), "Error");
    EXPECT_EQ (rig.messageBoxes.shown[0].getMessage(), "Failed to move '" + doomed.getFullPathName() + "' to the trash");

    // The file removed behind the editor's back while the question was open.
    ASSERT_TRUE (trash.deleteFile());
    // The question is asked while the file still exists and the file removed afterwards, so the
    // check has to happen when the button is pressed, not when the dialog opens.
    editor().presetBrowser->onDeletePreset (id);
    ASSERT_TRUE (doomed.deleteFile());
    testing::internal::CaptureStdout();
    editor().deletePresetDialog->buttons[1]->onClick();
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ (rig.messageBoxes.shown.size(), 2u);
    EXPECT_EQ (rig.messageBoxes.shown[1].getMessage(), "Could not delete '" + doomed.getFullPathName() + "' as it does not exist");
    EXPECT_FALSE (editor().deletePresetDialog->isVisible());
}

TEST_F (PresetPopUps, EscapeClosesTheBrowserAndTheDialogsAsCancelWould)
{
    auto& e = editor();
    const juce::KeyPress escape (juce::KeyPress::escapeKey);

    e.presetName.onMouseDown (pressOn (e.presetName));
    // A true result means the key was consumed and is not passed on to the parent components or
    // the host.
    EXPECT_TRUE (e.presetBrowser->keyPressed (escape));
    EXPECT_FALSE (e.presetBrowser->isVisible());

    e.presetBrowser->onDeletePreset (doomedId());
    EXPECT_TRUE (e.deletePresetDialog->keyPressed (escape));
    EXPECT_FALSE (e.deletePresetDialog->isVisible());
    EXPECT_TRUE (doomed.existsAsFile());

    // Counted before the save dialog opens, so that an Escape which saved a preset after all would
    // show as one more entry.
    const auto presets = e.presetManager->getPresets().size();
    e.presetSaveButton.onClick();
    EXPECT_TRUE (e.savePresetDialog->keyPressed (escape));
    EXPECT_FALSE (e.savePresetDialog->isVisible());
    EXPECT_EQ (e.presetManager->getPresets().size(), presets);
    EXPECT_TRUE (rig.messageBoxes.shown.empty());
}

TEST_F (PresetPopUps, ClosingTheEditorWithEveryPopUpOpenIsSafe)
{
    // The browser, the question before a deletion, and the save dialog, whose Return has
    // posted its click; and the power overlay's fade under way.
    auto& e = editor();
    e.presetName.onMouseDown (pressOn (e.presetName));
    e.presetBrowser->onDeletePreset (doomedId());
    e.presetSaveButton.onClick();
    e.savePresetDialog->nameEditor.setText ("Kept", false);
    // The false passed to setText suppresses the change notification, so the handler is called by
    // hand. Without it the save button would not react to the new name.
    e.savePresetDialog->onNameTextChanged();
    ASSERT_TRUE (e.savePresetDialog->saveNewButton.isEnabled());
    // Return only posts the click on the save button. It is still in the queue when the wrapper is
    // reset, which is the situation being tested.
    ASSERT_TRUE (e.savePresetDialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    e.bypassButton.onClick();
    const auto reports = rig.powerReports;

    // What was left pending runs on nothing once the editor has gone.
    testing::internal::CaptureStdout();
    wrapper.reset();
    // Runs the posted click and anything else left in the queue. If the click still reached its
    // dialog, "Kept.veskpr" would appear in the user folder.
    EXPECT_TRUE (drainMessages());
    EXPECT_TRUE (pumpMessagesUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "") << "nothing saved or deleted";
    EXPECT_FALSE (rig.folders.userFolder().getChildFile ("Kept.veskpr").exists());
    EXPECT_TRUE (doomed.existsAsFile());
    EXPECT_TRUE (rig.messageBoxes.shown.empty());
    EXPECT_EQ (rig.powerReports, reports);
}

//==============================================================================
TEST (CreditScreen, OpensFromTheLogoShowsTheVersionAndClosesAgain)
{
    FrameRig rig;
    auto wrapper = rig.open();
    auto& editor = wrapper->getContent();

    EXPECT_FALSE (editor.creditScreen.isVisible());
    EXPECT_EQ (editor.creditScreen.getBounds(), editor.getLocalBounds());
    editor.pluginLogoButton.onClick();
    EXPECT_TRUE (editor.creditScreen.isVisible());
    EXPECT_EQ (editor.creditVersionLabel.getText(), "Version 1.5.2");

    bool clicks = false, childClicks = false;
    // Fills both flags by reference. Both must be true: one keeps clicks from falling through to
    // the controls underneath, the other lets the credit screen's own buttons receive them.
    editor.creditScreen.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_TRUE (clicks && childClicks) << "the controls below cannot be clicked";

    editor.creditCloseButton.onClick();
    EXPECT_FALSE (editor.creditScreen.isVisible());
}

TEST (CreditScreen, SizeButtonsAreNamedGrownAroundTheirPicturesAndMarkTheSizeInEffect)
{
    FrameRig rig;
    auto wrapper = rig.open();
    auto& editor = wrapper->getContent();

    for (size_t i = 0; i < 5; ++i)
    {
        // The test layout put them at (100 i, 30), 40 x 20.
        auto& button = editor.uiScaleButtons[i];
        EXPECT_EQ (button.getName(), "uiscale_" + juce::String (UiScaleSetting::choices[i]));
        // The layout's 40 x 20 grows by 20 on the left and right and by 15 above and below, giving
        // 80 x 50. Button 1 therefore goes from (100, 30) to (80, 15).
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (100 * (int) i - 20, 30 - 15, 80, 50));
        // The border is given as top, left, bottom, right. It equals the growth, so the picture
        // stays where the layout put it and only the clickable area is larger.
        EXPECT_EQ (button.padding, juce::BorderSize<int> (15, 20, 15, 20));
    }

    // Stored value -> the marked button (-1: none), and the cells a mark leaves alone.
    const std::pair<juce::var, int> cases[] = {
        { juce::var(), 2 }, { 50, 0 }, { 80, 1 }, { 100, 2 }, { 120, 3 }, { 150, 4 },
        { 0, -1 }, { -5, -1 }, { 73, 2 }, { 100000, 2 },
    };

    for (const auto& [stored, marked] : cases)
    {
        // An empty value stands for a missing key, so the key is removed instead of storing an
        // empty entry, and the value left by the previous case does not linger.
        if (stored.isVoid())
            FrameRig::settings().removeValue (SettingsFile::uiScaleKey);
        else
            FrameRig::settings().setValue (SettingsFile::uiScaleKey, stored);

        FrameRig::settings().dispatchPendingMessages();

        for (int i = 0; i < 5; ++i)
        {
            const auto& cells = editor.uiScaleButtons[(size_t) i].frameCells;
            const auto row = i == marked ? 1 : 0;

            // Cells 0, 4, 8 and 12 are the resting ones and carry the mark: row 1 for the size in
            // effect, row 0 for the others.
            for (const int resting : { 0, 4, 8, 12 })
                EXPECT_EQ (cells[(size_t) resting].row, row) << "stored " << stored.toString() << ", button " << i;

            // This cell is in row 1 with or without the mark, so marking must not rewrite it.
            EXPECT_EQ (cells[1].row, 1) << "the hovered cell is the sprite's own";
        }
    }
}

TEST (CreditScreen, ASizeButtonResizesEveryOpenEditor)
{
    FrameRig rig;
    auto first = rig.open (&rig.addProcessor());
    auto second = rig.open (&rig.addProcessor());

    first->getContent().uiScaleButtons[0].onClick();
    // Both editors learn of the new size from the settings file's announcement, not from the
    // click, so it is delivered before the bounds are read.
    FrameRig::settings().dispatchPendingMessages();
    EXPECT_EQ (FrameRig::settings().getIntValue (SettingsFile::uiScaleKey), 50);

    for (auto* wrapper : { first.get(), second.get() })
    {
        // Half of 1094 x 700. The wrapper shrinks while its content keeps unscaled bounds, so the
        // layout inside does not have to be recalculated.
        EXPECT_EQ (wrapper->getBounds(), juce::Rectangle<int> (0, 0, 547, 350));
        EXPECT_EQ (wrapper->getContent().getBounds(), juce::Rectangle<int> (0, 0, 1094, 700)) << "the content keeps its size";
        EXPECT_EQ (rowOf (wrapper->getContent().uiScaleButtons[0]), 1);
    }

    // The marked button again: the same value, the same size.
    second->getContent().uiScaleButtons[0].onClick();
    FrameRig::settings().dispatchPendingMessages();
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (0, 0, 547, 350));
}

/** The message the editor shows, as the user finds it: a visible message pop-up among the
    editor's children; null when none shows. */
DialogBox* shownMessage (OrvoAudioProcessorEditor& editor)
{
    // The question before a deletion is a dialog box among the same children, so it is excluded by
    // address. The returned pointer is borrowed from the editor.
    for (auto* child : editor.getChildren())
        if (auto* box = dynamic_cast<DialogBox*> (child); box != nullptr && box->isVisible()
                                                           && box != editor.deletePresetDialog.get())
            return box;

    return nullptr;
}

/** The title and text of the message showing, then its OK pressed; empty when none shows. */
std::pair<juce::String, juce::String> dismissMessage (OrvoAudioProcessorEditor& editor)
{
    auto* box = shownMessage (editor);

    if (box == nullptr)
        return {};

    // The texts are copied before the button is pressed, because dismissing one message can bring
    // up the next.
    std::pair<juce::String, juce::String> texts { box->titleLabel.getText(), box->messageText.getText() };
    EXPECT_EQ (box->buttons.size(), 1);

    // The expectation above does not stop the test, so this guards against indexing an empty list
    // after it has failed.
    if (! box->buttons.isEmpty())
        box->buttons[0]->onClick();

    return texts;
}

TEST (CreditScreen, TheGuideAndTheWebPagesGoToTheDesktopAndFailuresAreReported)
{
    FrameRig rig;
    auto wrapper = rig.open();
    auto& editor = wrapper->getContent();
    const auto guide = OrvoAudioProcessorEditor::getUserGuideFile();
    EXPECT_TRUE (guide.isAChildOf (PlatformFolders::getSystemProductDataFolder()));
    EXPECT_EQ (guide.getFileName(), "Lumeno User Guide.pdf");

    // No guide installed: nothing is started and the user is told where it was looked for.
    editor.creditPdfButton.onClick();
    // The missing file is noticed before the opener is asked, so the message is there at once,
    // without pumping, and gives just the path.
    EXPECT_TRUE (rig.opener.opened.isEmpty());
    EXPECT_EQ (dismissMessage (editor), std::make_pair (juce::String ("User guide could not be opened!"), guide.getFullPathName()));
    EXPECT_EQ (shownMessage (editor), nullptr);

    // A placeholder is enough: the opener in the rig records the request and shows nothing.
    ASSERT_TRUE (guide.getParentDirectory().createDirectory());
    ASSERT_TRUE (guide.replaceWithText ("%PDF-1.4"));
    editor.creditPdfButton.onClick();
    editor.creditSupportButton.onClick();
    editor.creditUpdateButton.onClick();
    // Listed in the order of the clicks. The first attempt without a guide has left no entry.
    EXPECT_EQ (rig.opener.opened, (juce::StringArray { guide.getFullPathName(), "https://veskaudio.example/support",
                                                       "https://veskaudio.example/lumeno/version-history" }));
    ASSERT_TRUE (drainMessages());   // the opener's answers
    EXPECT_EQ (shownMessage (editor), nullptr) << "successes say nothing";

    // The desktop refuses: each failure reaches the user with the opener's reason, the
    // second once the first is dismissed.
    rig.opener.answer = juce::Result::fail ("xdg-open was not found");
    // Both requests fail before either message is seen, which puts two messages in line at once.
    editor.creditSupportButton.onClick();
    editor.creditPdfButton.onClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shownMessage (editor) != nullptr; }));
    // Waits for the second answer as well, so that it is already queued behind the first message
    // when that one is dismissed.
    ASSERT_TRUE (drainMessages());
    const auto first = dismissMessage (editor);
    EXPECT_EQ (first.first, "Web page could not be opened!");
    // The text is the target, an empty line and the opener's reason, so the user can still copy
    // the address by hand.
    EXPECT_EQ (first.second, "https://veskaudio.example/support\n\nxdg-open was not found");
    EXPECT_EQ (dismissMessage (editor),
               std::make_pair (juce::String ("User guide could not be opened!"), guide.getFullPathName() + "\n\nxdg-open was not found"));
    EXPECT_EQ (shownMessage (editor), nullptr);
    EXPECT_TRUE (rig.messageBoxes.shown.empty()) << "no box of the desktop's";

    // An answer that arrives after the editor closed is dropped.
    editor.creditSupportButton.onClick();
    // Closes the editor before the loop has run, so the answer arrives with no editor to show it.
    // Draining completes normally if the callback notices this.
    wrapper.reset();
    ASSERT_TRUE (drainMessages());
}

TEST (CreditScreen, AMessageStandsInTheEditorAboveTheCreditScreenOnThePopUpsPanelAndFitsItsText)
{
    FrameRig rig;
    auto wrapper = rig.open();
    auto& editor = wrapper->getContent();
    // The credit screen covers the whole editor, so a message placed behind it would be hidden.
    // Opening it first makes the order check below meaningful.
    editor.pluginLogoButton.onClick();
    ASSERT_TRUE (editor.creditScreen.isVisible());

    // A message of many lines, as a long path and the opener's reason make one.
    const auto longText = juce::String ("/a/folder/of/the/system/data/that/goes/on/for/a/while/") + juce::String::repeatedString ("deeper/", 12)
                          + "Lumeno User Guide.pdf\n\nThe desktop could not open it.";
    editor.showMessage ("User guide could not be opened!", longText);

    auto* box = shownMessage (editor);
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (rig.messageBoxes.shown.empty()) << "no box of the desktop's";
    // Among siblings, a higher child index is drawn further to the front.
    EXPECT_GT (editor.getIndexOfChildComponent (box), editor.getIndexOfChildComponent (&editor.creditScreen));
    EXPECT_EQ (box->titleLabel.getText(), "User guide could not be opened!");
    EXPECT_EQ (box->messageText.getText(), longText);
    EXPECT_EQ (box->backgroundColour, palette::panel);
    EXPECT_EQ (box->outlineColour, palette::line);

    // Everything lies on the panel, the panel in the editor: the message whole, the button
    // below it.
    const auto panel = box->panel.getBounds();
    EXPECT_TRUE (editor.getLocalBounds().contains (panel)) << panel.toString();
    // The label has to be at least as tall as its wrapped text, or the last lines would be cut
    // off.
    EXPECT_GE (box->messageText.getHeight(), box->messageText.getTextHeight());
    // Makes sure the sample text really wraps to more than four lines, without which the fitting
    // checks would prove little.
    EXPECT_GT (box->messageText.getTextHeight(), 4 * (int) box->messageText.getFont().getHeight()) << "many lines";

    // The casts give the list one common type. These parts are children of the panel, so their
    // bounds are compared with the panel's local area and not with its place in the editor.
    for (auto* part : { (juce::Component*) &box->titleLabel, (juce::Component*) &box->messageText, (juce::Component*) box->buttons[0] })
        EXPECT_TRUE (box->panel.getLocalBounds().contains (part->getBounds())) << part->getBounds().toString();

    EXPECT_GE (box->buttons[0]->getY(), box->messageText.getBottom());

    // The texts read on the panel's own surface.
    const auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 2.0f);
    // The snapshot is taken at twice the size, so an area is first converted to editor coordinates
    // and then doubled: a part at (10, 20) is read from (20, 40).
    const auto on = [&] (juce::Component& part) { return (editor.getLocalArea (&part, part.getLocalBounds()).toFloat() * 2.0f).toNearestInt(); };
    const auto title = readContrast (picture, on (box->titleLabel)), message = readContrast (picture, on (box->messageText));
    // The ground is read from the rendered picture, so this also catches something else being
    // drawn between the panel and its text.
    EXPECT_EQ (title.ground, palette::panel);
    EXPECT_EQ (message.ground, palette::panel);
    EXPECT_GE (title.ratio, palette::readable) << testing::PrintToString (title);
    EXPECT_GE (message.ratio, palette::readable) << testing::PrintToString (message);

    // Return and Escape dismiss a message as its button does.
    dismissMessage (editor);

    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        editor.showMessage ("Web page could not be opened!", "https://veskaudio.example/support");
        ASSERT_NE (shownMessage (editor), nullptr);
        EXPECT_TRUE (shownMessage (editor)->keyPressed (juce::KeyPress (key)));
        // The box has to be gone right after the key, with no pumping, and the next round relies
        // on that to find its own message.
        EXPECT_EQ (shownMessage (editor), nullptr) << key;
    }
}
} // namespace
