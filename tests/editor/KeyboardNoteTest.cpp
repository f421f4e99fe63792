/*
 * Drives the scale editor's on-screen keys and checks what they show, what their buttons change
 * and what the note player sounds. Each test builds its own ScaleEditorFixture, which holds a
 * processor with its editor and renders blocks on demand. An add or remove button edits the
 * processor's scale and the undo history, or only detectionNoteStates while key detection runs. A
 * speaker button queues key presses and releases for the note player, and the next rendered block
 * or a call to voicesOf applies them. A released voice therefore stays readable until something is
 * rendered, and several checks depend on that.
 */
#include "editor/EditorLayout.h"
#include "editor/ScaleEditorFixture.h"
#include "pitch/NotePlayer.h"
#include "pitch/VantrelKey.h"
#include "support/MessageLoop.h"
#include "support/PitchMeasure.h"
#include "support/TestDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace lumeno::test;
using S = PackedScales;

// Takes the value in the parameter's own unit, such as milliseconds. setValueNotifyingHost expects
// a normalised 0 to 1 value, so the parameter's own range has to convert it first.
void setPlain (juce::RangedAudioParameter* p, float value)
{
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

/** Feeds the key detector steady notes (pitch classes in octave 4) for `seconds` each, so
    that each becomes detected. */
void singNotes (LumenoAudioProcessor& processor, std::initializer_list<int> pitchClasses, double sampleRate, double seconds = 0.4)
{
    // The detector node is run directly, without the rest of the processor. Its input here is not
    // audio: both channels carry the pitch period in samples, held constant through the block.
    auto& node = *processor.getNodes().vantrelKey;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (auto pc : pitchClasses)
    {
        // Pitch class plus 60 gives the MIDI note in octave 4. For E, 4 + 60 = 64 lies five
        // semitones under A 69, so hz is 440 x 2^(-5/12) = 329.63, and the period at 48 kHz is
        // about 145.6 samples.
        const auto hz = 440.0 * std::exp2 ((pc + 60 - 69) / 12.0);
        const auto period = (float) (sampleRate / hz);

        // Whole blocks of 256 are fed, so a duration that is no multiple of 256 is rounded up. The
        // default 0.4 s at 48 kHz is 19200 samples, exactly 75 blocks.
        for (int done = 0; done < (int) (seconds * sampleRate); done += 256)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), period, 256);

            node.processBlock (buffer, midi);
        }
    }

    // Pending messages are handled before the caller looks at the editor. A failed ASSERT returns
    // from this helper only; the calling test carries on.
    ASSERT_TRUE (drainMessages());
}

/** The key's three buttons in their child order, bottom to top (only their relative order). */
std::vector<std::string> buttonOrder (KeyboardNote& key)
{
    std::vector<std::string> order;

    for (auto* child : key.getChildren())
    {
        // JUCE keeps children back to front, so a later entry lies on top. Children that are none
        // of the three buttons, such as the label, are skipped.
        if (child == &key.addButton)         order.push_back ("add");
        else if (child == &key.removeButton) order.push_back ("remove");
        else if (child == &key.playButton)   order.push_back ("play");
    }

    return order;
}

//==============================================================================
struct StateCase
{
    const char* name;
    bool detectionView;
    bool inScale;          // scale view: the note's bit
    // 0 forces the note in, 1 forces it out and 2 leaves the decision to the detector.
    int mark;              // detection view
    bool detected;         // detection view
    bool hovered;
    // 0 is in, 1 is out and 2 is detected. The same number selects the label's row and, times
    // three, the speaker's row.
    int state;
    // Two rows per state, the second for hover: 2 x state + hovered. A detected, hovered key gives
    // 2 x 2 + 1 = 5.
    int backgroundRow;
    bool addEnabled, removeEnabled;
    std::vector<std::string> order;   // the buttons brought to front, bottom to top
};

// GoogleTest looks this up by the argument's type, so a failure prints the case's name instead of
// the raw bytes of the struct.
void PrintTo (const StateCase& c, std::ostream* os) { *os << c.name; }

class KeyStates : public ::testing::TestWithParam<StateCase> {};

TEST_P (KeyStates, ShowTheStateInBothViews)
{
    const auto& c = GetParam();
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    constexpr int note = 4;   // E

    // The two masks differ only in bit 4, the note under test: 0xAB5 holds bits 0, 2, 4, 5, 7, 9
    // and 11, and 0xAB5 - 0x10 = 0xAA5. In the detection cases the bit is set against the expected
    // state, so a key that still read the scale there would fail.
    processor.setScale (S::packScale (c.inScale ? 0xAB5 : 0xAA5, 0, S::custom));

    if (c.detectionView)
    {
        f.editor->startKeyDetection();

        if (c.detected)
            singNotes (processor, { note }, 48000.0);

        // The mark and the hover flag are written directly rather than through a click or a mouse
        // move, so the test calls refresh() itself before it reads the key.
        f.editor->detectionNoteStates[note] = c.mark;
    }

    ASSERT_TRUE (drainMessages());
    auto& key = *f.editor->keyboardNotes[note];
    key.hovered = c.hovered;
    key.refresh();

    EXPECT_EQ (key.getKeyState(), c.state);
    EXPECT_EQ (key.background.frameRow, c.backgroundRow);
    EXPECT_EQ (key.label.frameRow, c.state);
    EXPECT_EQ (key.playButton.frameCells[0].row, 3 * c.state) << "speaker rows 3 x state";
    EXPECT_EQ (key.addButton.isEnabled(), c.addEnabled);
    EXPECT_EQ (key.removeButton.isEnabled(), c.removeEnabled);
    const auto order = buttonOrder (key);
    // Must be fatal: the next line steps back from order.end() by the expected count, which would
    // leave the vector if fewer buttons were found.
    ASSERT_GE (order.size(), c.order.size());
    // Only the topmost buttons are compared. For a detected key the list is just "play", so the
    // speaker has to be on top while the order of add and remove below it is left open.
    EXPECT_TRUE (std::equal (c.order.begin(), c.order.end(), order.end() - (std::ptrdiff_t) c.order.size())) << "front order";

    // A disabled button draws from another cell than an enabled one, so the cell is chosen by the
    // expected enablement before its row is read.
    const auto addRow = key.addButton.frameCells[(size_t) SpriteButton::getCellIndex (false, ! c.addEnabled, false, false)].row;
    const auto removeRow = key.removeButton.frameCells[(size_t) SpriteButton::getCellIndex (false, ! c.removeEnabled, false, false)].row;
    // Indexed by state. State 1, for example, expects row 1 for the enabled add button and row 3
    // for the disabled remove button.
    constexpr int addRows[] = { 0, 1, 4 }, removeRows[] = { 0, 3, 4 };
    EXPECT_EQ (addRow, addRows[c.state]);
    EXPECT_EQ (removeRow, removeRows[c.state]);
}

INSTANTIATE_TEST_SUITE_P (Table, KeyStates, ::testing::Values (
    //         name                          detect  inScale mark detected hover state bg  add    remove  order
    StateCase { "InTheScale",                false,  true,   2,   false,  false, 0,   0,  false, true,  { "play", "remove" } },
    StateCase { "InTheScaleHovered",         false,  true,   2,   false,  true,  0,   1,  false, true,  { "play", "remove" } },
    StateCase { "OutOfTheScale",             false,  false,  2,   false,  false, 1,   2,  true,  false, { "play", "add" } },
    StateCase { "OutOfTheScaleHovered",      false,  false,  2,   false,  true,  1,   3,  true,  false, { "play", "add" } },
    StateCase { "DetectedFollowsDetector",   true,   false,  2,   true,   false, 2,   4,  true,  true,  { "play" } },
    StateCase { "DetectedHovered",           true,   false,  2,   true,   true,  2,   5,  true,  true,  { "play" } },
    StateCase { "NotDetected",               true,   true,   2,   false,  false, 1,   2,  true,  false, { "play", "add" } },
    StateCase { "ForcedInThoughNotDetected", true,   false,  0,   false,  false, 0,   0,  false, true,  { "play", "remove" } },
    StateCase { "ForcedOutThoughDetected",   true,   true,   1,   true,   false, 1,   2,  true,  false, { "play", "add" } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (KeyboardNote, OverlayLightsTheKeyOfTheCurrentNoteOnly)
{
    ScaleEditorFixture f;
    // Every key is told the same note number, and those whose overlay is then visible are
    // collected. A second lit key or a stale overlay from the previous call would show up as an
    // extra entry.
    auto litKeys = [&] (int noteNumber)
    {
        std::vector<int> lit;

        for (auto& key : f.editor->keyboardNotes)
        {
            key->showCurrentNote (noteNumber);

            if (key->currentOverlay.isVisible())
                lit.push_back (key->noteIndex);
        }

        return lit;
    };

    // The octave drops out: 61 = 5 x 12 + 1 lights key 1, and 72 = 6 x 12 lights key 0. A modulo
    // that wraps negatives upwards would turn -1 into 11 and -11 into 1, so both numbers are
    // tried.
    EXPECT_EQ (litKeys (61), std::vector<int> { 1 });
    EXPECT_EQ (litKeys (72), std::vector<int> { 0 });
    EXPECT_EQ (litKeys (-1), std::vector<int> {});
    EXPECT_EQ (litKeys (-11), std::vector<int> {}) << "a negative number matches no key";
}

TEST (KeyboardNote, PartsSitWhereTheLayoutPutsThemAndTheKeyFitsAroundThem)
{
    ScaleEditorFixture f;
    auto& black = *f.editor->keyboardNotes[1];
    auto& white = *f.editor->keyboardNotes[0];

    EXPECT_EQ (black.playButton.getName(), "keyboardNotes[1]->playButton");
    using LayoutTable::KeyPart;
    const auto place = [] (int key, KeyPart part) { return EditorLayout::toRectangle (LayoutTable::keyPartPlace (key, part)); };
    EXPECT_EQ (black.getBounds(), place (1, KeyPart::background)) << "fitted around its parts";
    // A part's bounds are relative to its key, while the table's places are in editor coordinates,
    // so the key's position is added before comparing.
    EXPECT_EQ (black.playButton.getBounds() + black.getPosition(), place (1, KeyPart::playButton));
    EXPECT_EQ (white.getBounds(), place (0, KeyPart::background));
    // With a margin of 17 on each side, the 105 x 143 white key takes the mouse in a 71 x 109 area
    // that starts at (17, 17).
    EXPECT_EQ (white.hitBounds, white.getLocalBounds().reduced (LayoutTable::keyPadMargin));
    EXPECT_EQ (white.getNumChildComponents(), 6);
    EXPECT_FALSE (white.currentOverlay.isVisible());
    EXPECT_FALSE (white.playButton.isVisible()) << "buttons only while hovered";
    EXPECT_TRUE (white.label.isVisible());
}

//==============================================================================
TEST (KeyboardNote, AddAndRemoveEditTheScaleOrOnlyMarkDuringDetection)
{
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    auto& history = *f.editor->undoManagerReference.getUndoManager();
    processor.setScale (S::packScale (0xAB5, 0, S::major));

    // Calling onClick directly runs the button's handler at once, with no mouse and no message
    // loop. Taking out bit 4 turns 0xAB5 into 0xAA5 and also changes the type from major to
    // custom; undo has to bring back both.
    f.editor->keyboardNotes[4]->removeButton.onClick();
    EXPECT_EQ (processor.getScale(), S::packScale (0xAA5, 0, S::custom));
    EXPECT_EQ (history.getUndoDescription(), "Edit custom scale");
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (processor.getScale(), S::packScale (0xAB5, 0, S::major));

    f.editor->startKeyDetection();
    f.editor->keyboardNotes[1]->addButton.onClick();
    f.editor->keyboardNotes[2]->removeButton.onClick();
    EXPECT_EQ (f.editor->detectionNoteStates[1], 0);
    EXPECT_EQ (f.editor->detectionNoteStates[2], 1);
    EXPECT_EQ (processor.getScale(), S::packScale (0xAB5, 0, S::major)) << "marks only";
    // The earlier edit was already undone, so a step that can be undone here could only have come
    // from the two clicks during detection.
    EXPECT_FALSE (history.canUndo()) << "no step while detection runs";
    EXPECT_EQ (f.editor->keyboardNotes[1]->getKeyState(), 0);
}

TEST (KeyboardNote, RemovingTheLastNoteIsRefusedWithoutAStep)
{
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    // 0x004 has only bit 2 set, so removing note 2 would leave an empty mask. The click must
    // change neither the scale nor the history.
    processor.setScale (S::packScale (0x004, 2, S::custom));

    f.editor->keyboardNotes[2]->removeButton.onClick();

    EXPECT_EQ (processor.getScale(), S::packScale (0x004, 2, S::custom));
    EXPECT_FALSE (f.editor->undoManagerReference.getUndoManager()->canUndo());
    EXPECT_EQ (f.editor->keyboardNotes[2]->getKeyState(), 0) << "the key stays lit";
}

//==============================================================================
/** The note player's voices as the next block finds them (the queued keys applied), read
    under the state lock. */
NotePlayerVoiceList voicesOf (LumenoAudioProcessor& processor)
{
    // The lock is held until the return value has been built. Applying the queue here changes the
    // player: keys that would have waited for the next block take effect now, without any samples
    // being rendered.
    const juce::ScopedLock sl (processor.getStateLock());
    auto& player = *processor.getNodes().notePlayer;
    player.applyQueuedKeys();
    return player.getVoices();
}

struct RampCase
{
    const char* name;
    float attackMs, releaseMs;
    // Milliseconds times 48, the samples per millisecond at 48 kHz: 15 ms gives 720, 30 ms gives
    // 1440 and 250 ms gives 12000.
    int attackSamples, releaseSamples;
};

void PrintTo (const RampCase& c, std::ostream* os) { *os << c.name; }

class Audition : public ::testing::TestWithParam<RampCase> {};

TEST_P (Audition, PressAndReleaseRampAtFortyEightKilohertz)
{
    const auto& c = GetParam();
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    auto& player = *processor.getNodes().notePlayer;
    setPlain (player.getAttackParameter(), c.attackMs);
    setPlain (player.getReleaseParameter(), c.releaseMs);
    auto& speaker = f.editor->keyboardNotes[0]->playButton;

    speaker.setState (juce::Button::buttonDown);
    auto voices = voicesOf (processor);
    ASSERT_EQ (voices.size(), 1);
    // Turns the phase step per sample back into hertz. Key 0 in octave 5 is MIDI note 60, which is
    // 261.6256 Hz at a 440 Hz reference.
    EXPECT_NEAR (voices[0].phaseIncrement * 48000.0 / juce::MathConstants<double>::twoPi, 261.6256, 1.0e-3) << "key 0, octave 5";
    EXPECT_EQ (voices[0].rampSamplesLeft, c.attackSamples);
    // With an attack the voice starts silent and has its whole ramp ahead; with none it starts at
    // full level.
    EXPECT_FLOAT_EQ (voices[0].level, c.attackSamples > 0 ? 0.0f : 1.0f);

    // Renders past the end of the attack, so the release is measured from a voice that has
    // finished rising.
    f.render (c.attackSamples + 512);
    // Leaving the down state is what releases the key, even though the pointer is still on the
    // button.
    speaker.setState (juce::Button::buttonOver);   // released, pointer still over it
    voices = voicesOf (processor);
    ASSERT_EQ (voices.size(), 1);
    EXPECT_EQ (voices[0].rampSamplesLeft, c.releaseSamples);
    EXPECT_FLOAT_EQ (voices[0].targetLevel, 0.0f);

    // A zero release drops the level immediately, yet the voice stays in the list until a block is
    // rendered, which is why the size of 1 above holds for this case too.
    if (c.releaseSamples == 0)
    {
        EXPECT_FLOAT_EQ (voices[0].level, 0.0f) << "silent at once";
    }

    f.render (c.releaseSamples + 1024);
    EXPECT_TRUE (voicesOf (processor).isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Table, Audition, ::testing::Values (
    RampCase { "PresetRamps",     15.0f, 15.0f, 720,  720 },
    RampCase { "LongRamps",       30.0f, 250.0f, 1440, 12000 },
    RampCase { "ZeroAttack",      0.0f,  15.0f, 0,    720 },
    RampCase { "ZeroRelease",     15.0f, 0.0f,  720,  0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (KeyboardNote, KeyZeroSoundsMiddleCAtTheOutput)
{
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    f.render (4096);   // past the start-up

    f.editor->keyboardNotes[0]->playButton.setState (juce::Button::buttonDown);
    const auto out = f.render (32768);
    // Only the second half of the recording is measured, which leaves out the attack and the delay
    // before the tone reaches the output. The limit of one cent is about 0.15 Hz at this pitch.
    const auto estimate = estimatePitch (out.data() + 16384, 16384, 48000.0, 60.0, 2000.0);
    ASSERT_TRUE (estimate.voiced);
    EXPECT_LT (std::abs (centsBetween (estimate.hz, 261.63)), 1.0) << estimate.hz;
    f.editor->keyboardNotes[0]->playButton.setState (juce::Button::buttonNormal);
    // Reading element 0 relies on no block being rendered since the release; rendering first could
    // have removed the voice.
    EXPECT_FALSE (voicesOf (processor)[0].isSounding());
}

// A block may run for a while under the state lock; the speaker must not wait for it.
TEST (KeyboardNote, TheSpeakerNeverWaitsForTheStateLock)
{
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    f.render (4096);

    // `locked` says that the worker owns the lock, `letGo` tells it to stop, and `heldThroughout`
    // records whether it stopped because it was told to or because its time ran out.
    std::atomic<bool> locked { false }, letGo { false }, heldThroughout { true };
    std::thread block ([&]
    {
        const juce::ScopedLock sl (processor.getStateLock());
        locked = true;

        // Lets go by itself after a while, so that a speaker that waits fails rather than hangs.
        for (int waited = 0; ! letGo && waited < 5000; ++waited)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        heldThroughout = letGo.load();
    });

    // Without this wait the presses could run before the worker has the lock, and the test would
    // pass without testing anything.
    while (! locked)
        std::this_thread::yield();

    auto& speaker = f.editor->keyboardNotes[9]->playButton;
    speaker.setState (juce::Button::buttonDown);
    speaker.setState (juce::Button::buttonNormal);
    speaker.setState (juce::Button::buttonDown);
    // Reached only once all three state changes have returned. Had one of them waited for the
    // lock, the worker would have given up after 5000 sleeps with letGo still false, leaving
    // heldThroughout false.
    letGo = true;
    // No fatal assertion may stand between the thread's start and this join, because destroying a
    // joinable std::thread terminates the program.
    block.join();
    EXPECT_TRUE (heldThroughout) << "a press or release waited for the lock";

    // The next block plays what was pressed meanwhile, in order.
    const auto voices = voicesOf (processor);
    // Press, release and press again make two voices, the first released and the second still
    // held. Losing or reordering a queued key would change the count or the flags.
    ASSERT_EQ (voices.size(), 2);
    EXPECT_FALSE (voices[0].isSounding());
    EXPECT_TRUE (voices[1].isSounding());
    speaker.setState (juce::Button::buttonNormal);
}

// The audio thread only stores the corrector's note and the detected notes; the editor's
// tick brings them to the keys.
TEST (KeyboardNote, TheKeysFollowTheNotesThatTheAudioThreadFinds)
{
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    f.render (4096);
    f.editor->startKeyDetection();

    auto& e = *f.editor->keyboardNotes[4];
    auto& g = *f.editor->keyboardNotes[7];
    // Both starting conditions are asserted so that the later checks can only pass through a
    // change the sung notes cause.
    ASSERT_FALSE (e.currentOverlay.isVisible());
    ASSERT_EQ (e.getKeyState(), 1);

    const auto sing = [&] (double hz)
    {
        // The sine runs through the processor on a second thread while this one pumps messages, so
        // the editor can update alongside. The join comes before either result is returned,
        // because the thread writes to `done`, which lives in this call. 24000 samples are half a
        // second.
        std::atomic<bool> done { false };
        std::thread audio ([&]
        {
            f.rig.run (lumeno::signals::sine (hz, 48000.0, 24000, 0.3f));
            done = true;
        });

        const auto sung = pumpMessagesUntil ([&] { return done.load(); }, 20000);
        audio.join();
        return sung;
    };

    ASSERT_TRUE (sing (329.63));   // E4
    EXPECT_TRUE (pumpMessagesUntil ([&] { return e.currentOverlay.isVisible() && e.getKeyState() == 2
                                                 && e.background.frameRow == 4; }, 2000));

    ASSERT_TRUE (sing (392.0));    // G4
    EXPECT_TRUE (pumpMessagesUntil ([&] { return g.currentOverlay.isVisible() && ! e.currentOverlay.isVisible(); }, 2000));
    EXPECT_TRUE (f.editor->vantrelKeyPanel.lockButton.isEnabled()) << "the panel heard the detected notes";
    // 0x90 is bit 4 plus bit 7, E and G. The mask lets the test pass if further notes were
    // detected as well.
    EXPECT_EQ (processor.getNodes().vantrelKey->getDetectedNotes() & 0x90, 0x90);
}

TEST (KeyboardNote, TheToneFollowsThePitchReferenceAndTheOctaveAtBothEndsOfTheKeyboard)
{
    // The expected tone is referenceHz x 2^((key + 12 x octave - 69) / 12). Key 11 in octave 6 is
    // note 83, so at 445 Hz it is 445 x 2^(14/12) = 998.99.
    struct Case { int key; float referenceHz; int octave; double heardHz; };
    const Case cases[] = {
        { 0, 440.0f, 5, 261.63 },    // middle C
        { 0, 432.0f, 4, 128.43 },
        { 11, 440.0f, 5, 493.88 },
        { 11, 445.0f, 6, 998.99 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "key " << c.key << ", " << c.referenceHz << " Hz, octave " << c.octave);
        ScaleEditorFixture f;
        f.editors.set (f.rig.processor->getHostParameters().paramPitchReference, c.referenceHz);
        setPlain (f.rig.processor->getNodes().notePlayer->getOctaveParameter(), (float) c.octave);
        f.render (4096);   // past the start-up

        auto& speaker = f.editor->keyboardNotes[(size_t) c.key]->playButton;
        speaker.setState (juce::Button::buttonDown);
        const auto out = f.render (32768);
        speaker.setState (juce::Button::buttonNormal);

        const auto estimate = estimatePitch (out.data() + 16384, 16384, 48000.0, 60.0, 2000.0);
        ASSERT_TRUE (estimate.voiced);
        EXPECT_LT (std::abs (centsBetween (estimate.hz, c.heardHz)), 1.0) << estimate.hz << " Hz";
    }
}

TEST (KeyboardNote, ReleasingOneSpeakerEndsEveryToneStillHeld)
{
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    // No attack makes the tone full at once, and a 5 ms release is 240 samples at 48 kHz, well
    // within the 2048 rendered beyond the latency later on.
    setPlain (processor.getNodes().notePlayer->getAttackParameter(), 0.0f);
    setPlain (processor.getNodes().notePlayer->getReleaseParameter(), 5.0f);
    f.render (4096);

    // Two held at once (one pointer cannot, the buttons' states can), the first let go.
    auto& first = f.editor->keyboardNotes[0]->playButton;
    auto& second = f.editor->keyboardNotes[7]->playButton;

    for (auto* speaker : { &first, &second })
    {
        speaker->setVisible (true);   // as while its key is hovered
        speaker->setState (juce::Button::buttonDown);
    }

    const auto held = f.render (8192);
    // Proves that a tone was audible, without which the silence checked at the end would mean
    // nothing.
    ASSERT_GT (juce::FloatVectorOperations::findMaximum (held.data(), 8192), 0.01f);
    ASSERT_EQ (voicesOf (processor).size(), 2);

    // The second speaker is still down, yet both voices have to end.
    first.setState (juce::Button::buttonNormal);

    // The output lags by the processor's latency; then the release, then silence.
    f.render (processor.getLatencySamples() + 2048);
    const auto after = f.render (4096);
    // Maximum and minimum together require every sample to be exactly zero; either one alone would
    // miss a signal that lies on the other side.
    EXPECT_EQ (juce::FloatVectorOperations::findMaximum (after.data(), 4096), 0.0f);
    EXPECT_EQ (juce::FloatVectorOperations::findMinimum (after.data(), 4096), 0.0f);
    EXPECT_TRUE (voicesOf (processor).isEmpty());
}

struct LossCase
{
    const char* name;
    // Called while the tone is held. It may close the editor or destroy the key, so it gets the
    // whole fixture rather than a button.
    std::function<void (ScaleEditorFixture&)> loseTheMouse;
};

void PrintTo (const LossCase& c, std::ostream* os) { *os << c.name; }

class HeldTone : public ::testing::TestWithParam<LossCase> {};

TEST_P (HeldTone, EndsWhenTheButtonLosesTheMouseOrTheKeyGoes)
{
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    setPlain (processor.getNodes().notePlayer->getAttackParameter(), 0.0f);
    setPlain (processor.getNodes().notePlayer->getReleaseParameter(), 5.0f);
    f.render (4096);

    auto& speaker = f.editor->keyboardNotes[9]->playButton;
    // Speaker buttons start hidden, and hiding a hidden component changes nothing, so
    // HoverEndedHidesIt needs the button visible first.
    speaker.setVisible (true);   // as while the key is hovered
    speaker.setState (juce::Button::buttonDown);
    const auto held = f.render (8192);
    ASSERT_GT (juce::FloatVectorOperations::findMaximum (held.data(), 8192), 0.01f);

    // From here on `speaker` may refer to a destroyed button, so the remaining lines use only the
    // fixture and the processor.
    GetParam().loseTheMouse (f);

    // The output lags by the processor's latency; then the release, then silence.
    f.render (f.rig.processor->getLatencySamples() + 2048);
    const auto after = f.render (4096);
    EXPECT_EQ (juce::FloatVectorOperations::findMaximum (after.data(), 4096), 0.0f);
    EXPECT_EQ (juce::FloatVectorOperations::findMinimum (after.data(), 4096), 0.0f);
    EXPECT_TRUE (voicesOf (processor).isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Table, HeldTone, ::testing::Values (
    LossCase { "PointerDraggedOff",   [] (ScaleEditorFixture& f) { f.editor->keyboardNotes[9]->playButton.setState (juce::Button::buttonNormal); } },
    LossCase { "HoverEndedHidesIt",   [] (ScaleEditorFixture& f) { f.editor->keyboardNotes[9]->playButton.setVisible (false); } },
    LossCase { "EditorClosed",        [] (ScaleEditorFixture& f) { f.closeEditor(); } },
    LossCase { "KeyDestroyed",        [] (ScaleEditorFixture& f) { f.editor->keyboardNotes[9].reset(); } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
class KeyboardNoteOnScreen : public OnScreenTest {};

TEST_F (KeyboardNoteOnScreen, TakesTheMouseOnlyInsideTheInsetAndItsButtonsEditTheScale)
{
    ScaleEditorFixture f;
    auto& processor = *f.rig.processor;
    processor.setScale (S::packScale (0xAB5, 0, S::major));
    window->setSize (OrvoAudioProcessorEditor::baseWidth, OrvoAudioProcessorEditor::baseHeight);
    show (*f.editors.wrapper);
    auto& key = *f.editor->keyboardNotes[2];   // D, a white key: background 105 x 143
    auto& neighbour = *f.editor->keyboardNotes[3];

    // Within 17 pixels of the background's edge the key lets the mouse through.
    const std::pair<juce::Point<int>, bool> probes[] = {
        { { 17, 17 }, true }, { { 16, 60 }, false }, { { 87, 125 }, true }, { { 88, 60 }, false }, { { 50, 126 }, false },
    };

    for (const auto& [point, inside] : probes)
    {
        // Each probe enters from outside, so a hover left over from the previous point cannot
        // decide the result. The key accepts x from 17 to 87 and y from 17 to 125, because 105 -
        // 17 = 88 and 143 - 17 = 126 are the first values outside.
        mouse->leave();
        ASSERT_TRUE (drainMessages());
        mouse->moveTo (key, point);
        ASSERT_TRUE (drainMessages());
        EXPECT_EQ (key.hovered, inside) << point.toString();
    }

    EXPECT_FALSE (neighbour.hovered);

    // Hovered, the buttons replace the label; remove takes D out of the scale.
    mouse->moveTo (key, { 40, 100 });
    ASSERT_TRUE (drainMessages());
    ASSERT_TRUE (key.removeButton.isShowing());
    EXPECT_FALSE (key.label.isVisible());
    mouse->click (key.removeButton, key.removeButton.getLocalBounds().getCentre());
    // The click arrives through the message queue, so the scale is polled rather than read at
    // once. Clearing bit 2 gives 0xAB5 - 0x004 = 0xAB1.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return processor.getScale() == S::packScale (0xAB1, 0, S::custom); }));
    EXPECT_FALSE (key.removeButton.isEnabled()) << "D is out now";

    // Leaving from the button that the click disabled still ends the hover.
    mouse->moveTo (*f.editor, { 1000, 650 });
    ASSERT_TRUE (drainMessages());
    EXPECT_FALSE (key.hovered);
    EXPECT_TRUE (key.label.isVisible());
    mouse->moveTo (key, { 40, 100 });
    ASSERT_TRUE (drainMessages());

    // The speaker sounds while held, through real presses.
    mouse->moveTo (key.playButton, key.playButton.getLocalBounds().getCentre());
    mouse->press();
    ASSERT_TRUE (drainMessages());
    EXPECT_TRUE (key.isAuditioning());
    mouse->dragTo (*f.editor, { 5, 690 });   // off the button, still pressed
    ASSERT_TRUE (drainMessages());
    EXPECT_FALSE (key.isAuditioning());
    // The voice is still listed because nothing has been rendered since. The mouse is released
    // only after this check, so the tone must have ended by leaving the button and not by the
    // mouse going up.
    EXPECT_FALSE (voicesOf (processor)[0].isSounding()) << "released when the pointer left it";
    mouse->release();
}
} // namespace
