#include "DemoPhrase.h"
#include "MessagePump.h"
#include "ParameterOptions.h"

#include "editor/LumenoAudioProcessorEditor.h"
#include "pitch/PitchCorrector.h"
#include "pitch/VantrelKey.h"
#include "processor/LumenoAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"
#include "ui/ResizableEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <optional>
#include <thread>

/*  The audio path of the whole plug-in neither allocates, frees nor posts a message in
    steady state, beyond the places where it does so by design: after preparation, in every
    pitch-shift mode, with blocks of changing length, while a host automates every parameter
    from the audio thread and the message thread runs beside it; and the same with the
    editor open, key detection running and keys auditioned meanwhile, so that the
    corrector's note, the detected notes and the note player's voices keep changing.

    The counter sees operator new and delete (std::function, standard containers, posted
    messages) and the C allocator (JUCE's buffers and arrays), allocations and frees alike,
    and every message posted to JUCE's message queue. Each heap call and post on the audio
    thread is put down to what was happening:
      - a parameter set: the pitch and formant shift (and their link) design the shifter's
        formant filters (filter design); the key, scale and notes post the switches'
        update to the message thread (scale message); the pitch-shift mode queues its
        state change (mode state change); any other parameter must not touch the heap;
      - a block: one in which the fade-out of a mode change ends posts its apply step
        (mode state change); one of another length than the block before, or right after a
        module was switched, makes JUCE 7.0.5's AudioProcessorGraph reallocate its buffers
        (the graph replays recent input in pieces when a module comes back on) (JUCE graph
        buffers); any other block must not touch the heap.
    The unattributed counts must be zero; the others are printed. No cascade of a filter is
    ever freed on this thread (IIRFilter.RetiredCascadesAreFreedOnlyByTheMessageThread
    shows it for the design itself). */
namespace
{
using lumeno::render::findParameter;
using lumeno::test::AllocationKind;

constexpr double sampleRate = 48000.0;
constexpr int maximumBlockSize = 512;
constexpr auto numKinds = (size_t) AllocationKind::numKinds;

struct ModeCase
{
    const char* name;
    const char* mode;
    int numChannels;
    bool editorOpen;
};

void PrintTo (const ModeCase& c, std::ostream* os) { *os << c.name; }

/** Heap calls (allocations and frees) and posted messages, per kind. */
struct HeapCalls
{
    size_t allocations[numKinds] {}, frees[numKinds] {}, posts[numKinds] {};

    /** What the counter saw, every kind counted as `kind` unless it was attributed already. */
    void add (const lumeno::test::ScopedAllocationCounter& counter, AllocationKind unattributedAs)
    {
        for (size_t k = 0; k < numKinds; ++k)
        {
            const auto target = k == (size_t) AllocationKind::unattributed ? (size_t) unattributedAs : k;
            allocations[target] += counter.getAllocations ((AllocationKind) k);
            frees[target] += counter.getFrees ((AllocationKind) k);
            posts[target] += counter.getPosts ((AllocationKind) k);
        }
    }

    size_t total (AllocationKind kind) const { return allocations[(size_t) kind] + frees[(size_t) kind]; }

    std::string describe() const
    {
        std::string text;

        for (size_t k = 0; k < numKinds; ++k)
            text += std::string (lumeno::test::getAllocationKindName ((AllocationKind) k)) + ": "
                    + std::to_string (allocations[k]) + " allocations, " + std::to_string (frees[k]) + " frees, "
                    + std::to_string (posts[k]) + " posts; ";

        return text;
    }
};

/** The user on the message thread: presses a key's speaker and lets it go, key after key,
    while the keys light the corrector's note and the key-detection panel is shown. */
class Auditioner : private juce::Timer
{
public:
    explicit Auditioner (LumenoAudioProcessorEditor& editorToPlay) : editor (editorToPlay) { startTimer (3); }
    ~Auditioner() override { stopTimer(); }

    int presses = 0;

private:
    void timerCallback() override
    {
        auto& speaker = editor.keyboardNotes[(size_t) (presses % 12)]->playButton;

        if (speaker.getState() == juce::Button::buttonDown)
        {
            speaker.setState (juce::Button::buttonNormal);
            ++presses;
        }
        else
        {
            speaker.setState (juce::Button::buttonDown);
        }
    }

    LumenoAudioProcessorEditor& editor;
};

/** Change messages of a node, as the editor's keys and panels hear them. */
struct ChangeCount : juce::ChangeListener
{
    explicit ChangeCount (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeCount() override { broadcaster.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};

/** Moves every host parameter the way a host's automation lanes do: the continuous ones
    every block, the switches, the key, the scale, single notes and the mode now and then. */
class Automation
{
public:
    explicit Automation (juce::AudioProcessor& processor)
    {
        for (const auto* id : { "paramSpeed", "paramStrength", "paramHumanize", "paramMix", "paramPitchReference",
                                "paramVantrelAmount" })
            continuous.push_back (find (processor, id));

        for (const auto* id : { "paramPitchShift", "paramFormantShift" })
            shifts.push_back (find (processor, id));

        for (const auto* id : { "globalEnable", "paramPitchCorrectionOn", "paramPitchShiftOn" })
            modules.push_back (find (processor, id));

        for (int n = 0; n < 12; ++n)
            notes.push_back (find (processor, "paramNoteEnable_" + juce::String (n)));

        link = find (processor, "paramLinkPitchAndFormant");
        flats = find (processor, "paramScaleDisplayFlats");
        root = find (processor, "paramScaleRoot");
        scaleType = find (processor, "paramScaleType");
        mode = find (processor, "paramPitchShiftMode");
        firstMode = mode->getValue();
    }

    /** Moves the continuous parameters; with `events`, the others too. Returns whether a
        module was switched. */
    bool step (int block, bool events)
    {
        for (size_t i = 0; i < continuous.size(); ++i)
            set (*continuous[i], 0.5f + 0.45f * std::sin (0.05f * (float) block + (float) i));

        {
            const lumeno::test::ScopedAllocationKind kind (AllocationKind::filterDesign);

            for (size_t i = 0; i < shifts.size(); ++i)
                set (*shifts[i], 0.5f + 0.45f * std::sin (0.03f * (float) block + (float) i));

            if (events && block % 70 == 0)
                set (*link, link->getValue() < 0.5f ? 1.0f : 0.0f);
        }

        if (! events)
            return false;

        auto moduleSwitched = false;

        // Each module spends most of its time on, so that the processing is heard.
        if (block % 40 == 0)
        {
            auto& toggled = *modules[(size_t) (block / 40) % modules.size()];
            set (toggled, 0.0f);
            switchedOff = &toggled;
            moduleSwitched = true;
        }
        else if (block % 40 == 12 && switchedOff != nullptr)
        {
            set (*switchedOff, 1.0f);
            moduleSwitched = true;
        }

        if (block % 50 == 0)
            set (*flats, flats->getValue() < 0.5f ? 1.0f : 0.0f);

        {
            const lumeno::test::ScopedAllocationKind kind (AllocationKind::scaleMessage);

            if (block % 57 == 0)
                set (*root, root->convertTo0to1 ((float) ((block / 57) % 12)));

            if (block % 91 == 0)
                set (*scaleType, scaleType->convertTo0to1 ((float) ((block / 91) % 6)));

            if (block % 33 == 0)
            {
                auto& note = *notes[(size_t) (block / 33) % notes.size()];
                set (note, note.getValue() < 0.5f ? 1.0f : 0.0f);
            }
        }

        // A mode change holds silence for a while: now and then, and back soon after; never
        // in the warm-up, so that the graphs are settled when the counting starts.
        if (block % 600 == 450 || block % 600 == 480)
        {
            const lumeno::test::ScopedAllocationKind kind (AllocationKind::stateChange);
            const auto other = mode->convertTo0to1 ((float) ((block / 600) % 3));
            set (*mode, block % 600 == 450 ? other : firstMode);
        }

        return moduleSwitched;
    }

private:
    static juce::RangedAudioParameter* find (juce::AudioProcessor& processor, const juce::String& id)
    {
        auto* parameter = findParameter (processor, id);
        EXPECT_NE (parameter, nullptr) << id;
        return parameter;
    }

    static void set (juce::RangedAudioParameter& parameter, float normalised)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }

    std::vector<juce::RangedAudioParameter*> continuous, shifts, modules, notes;
    juce::RangedAudioParameter* link = nullptr;
    juce::RangedAudioParameter* flats = nullptr;
    juce::RangedAudioParameter* root = nullptr;
    juce::RangedAudioParameter* scaleType = nullptr;
    juce::RangedAudioParameter* mode = nullptr;
    juce::RangedAudioParameter* switchedOff = nullptr;
    float firstMode = 0.0f;
};

// The test below relies on the counter seeing posts: a post of the counting thread counts
// once, as the kind it was made under, and a coalesced trigger not at all.
TEST (MessagePostCounter, SeesEveryPostOfTheCountingThread)
{
    struct Updater : juce::AsyncUpdater
    {
        void handleAsyncUpdate() override { ++delivered; }
        int delivered = 0;
    } updater;

    int called = 0;
    size_t unattributed = 0, scaleMessages = 0;

    std::thread poster ([&]
    {
        const lumeno::test::ScopedAllocationCounter counter;
        juce::MessageManager::callAsync ([&called] { ++called; });

        {
            const lumeno::test::ScopedAllocationKind kind (AllocationKind::scaleMessage);
            updater.triggerAsyncUpdate();
            updater.triggerAsyncUpdate();   // still pending: not posted again
        }

        unattributed = counter.getPosts (AllocationKind::unattributed);
        scaleMessages = counter.getPosts (AllocationKind::scaleMessage);
    });

    poster.join();
    EXPECT_EQ (unattributed, 1u);
    EXPECT_EQ (scaleMessages, 1u);
    EXPECT_TRUE (lumeno::test::pumpMessagesUntil ([&] { return called == 1 && updater.delivered == 1; }, 5000));
}

class AudioPathAllocation : public ::testing::TestWithParam<ModeCase> {};

TEST_P (AudioPathAllocation, NothingIsAllocatedInSteadyStateWithAutomationRunning)
{
    const auto& c = GetParam();

    LumenoAudioProcessor processor;
    processor.init();

    auto* mode = findParameter (processor, "paramPitchShiftMode");
    ASSERT_NE (mode, nullptr);
    ASSERT_EQ (lumeno::render::setParameterFromText (*mode, c.mode), "");

    const auto set = c.numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (processor.setBusesLayout (layout));

    ASSERT_TRUE (lumeno::render::drainMessageQueue());
    processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor.prepareToPlay (sampleRate, maximumBlockSize);
    ASSERT_TRUE (lumeno::test::pumpMessagesUntil ([&] { return processor.isProcessorPrepared(); }, 10000));
    ASSERT_TRUE (lumeno::render::drainMessageQueue());

    // The host opens the editor; the user starts key detection and plays the keys.
    std::unique_ptr<juce::AudioProcessorEditor> editorWindow;
    std::unique_ptr<Auditioner> auditioner;
    std::optional<ChangeCount> noteChanges, detectionChanges;

    if (c.editorOpen)
    {
        editorWindow.reset (processor.createEditor());
        auto& editor = dynamic_cast<ResizableEditor<LumenoAudioProcessorEditor>&> (*editorWindow).getContent();
        editor.startKeyDetection();
        auditioner = std::make_unique<Auditioner> (editor);
        noteChanges.emplace (*processor.getNodes().pitchCorrector);
        detectionChanges.emplace (*processor.getNodes().vantrelKey);
        ASSERT_TRUE (lumeno::render::drainMessageQueue());
    }

    Automation automation (processor);
    const auto phrase = lumeno::render::makeOffKeyPhrase (sampleRate);

    std::atomic<bool> finished { false };
    HeapCalls steady, withEvents;
    float measuredPeak = 0.0f;
    bool allFinite = true;

    // The host's audio thread. Blocks of changing length, never longer than announced.
    std::thread audioThread ([&]
    {
        constexpr int blockSizes[] = { 512, 128, 480, 37, 512, 300, 1 };
        juce::AudioBuffer<float> buffer (c.numChannels, maximumBlockSize);
        juce::MidiBuffer midi;
        int position = 0, previousLength = 0;

        const auto runBlocks = [&] (int firstBlock, int numBlocks, bool events, HeapCalls* calls)
        {
            for (int b = firstBlock; b < firstBlock + numBlocks; ++b)
            {
                const auto numSamples = events ? blockSizes[b % (int) std::size (blockSizes)] : maximumBlockSize;

                if (position + numSamples > phrase.getNumSamples())
                    position = 0;

                buffer.setSize (c.numChannels, numSamples, false, false, true);

                for (int ch = 0; ch < c.numChannels; ++ch)
                    buffer.copyFrom (ch, 0, phrase, 0, position, numSamples);

                position += numSamples;

                std::optional<lumeno::test::ScopedAllocationCounter> counter;

                if (calls != nullptr)
                    counter.emplace();

                const auto moduleSwitched = automation.step (b, events);

                if (calls != nullptr)
                {
                    calls->add (*counter, AllocationKind::unattributed);
                    counter.emplace();
                }

                const auto fadingOut = processor.getFadeState() == OrvoAudioProcessor::fadingOut;
                processor.processBlock (buffer, midi);

                if (calls != nullptr)
                {
                    const auto fadeEnded = fadingOut && processor.getFadeState() != OrvoAudioProcessor::fadingOut;
                    const auto lengthChanged = numSamples != previousLength;
                    calls->add (*counter, fadeEnded ? AllocationKind::stateChange
                                          : lengthChanged || moduleSwitched ? AllocationKind::graphBuffers
                                                                            : AllocationKind::unattributed);
                    counter.reset();
                }

                previousLength = numSamples;

                for (int ch = 0; ch < c.numChannels; ++ch)
                {
                    measuredPeak = juce::jmax (measuredPeak, buffer.getMagnitude (ch, 0, numSamples));

                    for (int s = 0; s < numSamples; ++s)
                        allFinite = allFinite && std::isfinite (buffer.getSample (ch, s));
                }
            }
        };

        constexpr int warmUpBlocks = 300, measuredBlocks = 1200;   // about 1 s, then 4 s and 4 s
        runBlocks (0, warmUpBlocks, true, nullptr);
        measuredPeak = 0.0f;

        runBlocks (warmUpBlocks, 2, false, nullptr);   // the graphs meet the one length
        runBlocks (warmUpBlocks + 2, measuredBlocks, false, &steady);
        runBlocks (warmUpBlocks + 2 + measuredBlocks, measuredBlocks, true, &withEvents);

        finished = true;
    });

    // The message thread keeps running, as in a host.
    const auto done = lumeno::test::pumpMessagesUntil ([&] { return finished.load(); }, 300000);
    audioThread.join();
    ASSERT_TRUE (done);

    std::cout << c.name << ", steady: " << steady.describe() << "\n"
              << c.name << ", with events: " << withEvents.describe() << std::endl;

    EXPECT_EQ (steady.total (AllocationKind::unattributed), 0u)
        << "run under gdb with LUMENO_TRAP_ALLOCATIONS=1 to stop at the first one";
    EXPECT_EQ (withEvents.total (AllocationKind::unattributed), 0u);
    EXPECT_EQ (steady.posts[(size_t) AllocationKind::unattributed], 0u);
    EXPECT_EQ (withEvents.posts[(size_t) AllocationKind::unattributed], 0u);

    // One length and continuous automation alone: only the filters' design touches the heap.
    for (const auto kind : { AllocationKind::graphBuffers, AllocationKind::scaleMessage, AllocationKind::stateChange })
        EXPECT_EQ (steady.total (kind), 0u) << lumeno::test::getAllocationKindName (kind);

    if (c.editorOpen)
    {
        // What the editor shows kept changing meanwhile, and reached it.
        EXPECT_GT (auditioner->presses, 5);
        EXPECT_GT (noteChanges->count, 0);
        EXPECT_GT (detectionChanges->count, 0);
        std::cout << c.name << ": " << auditioner->presses << " key presses, " << noteChanges->count
                  << " note changes and " << detectionChanges->count << " detection changes heard" << std::endl;
    }

    EXPECT_GT (measuredPeak, 0.01f) << "the audio path ran silent: nothing was measured";
    EXPECT_TRUE (allFinite);
}

INSTANTIATE_TEST_SUITE_P (Modes, AudioPathAllocation,
                          ::testing::Values (ModeCase { "LowLatencyStereo", "Low Latency", 2, false },
                                             ModeCase { "HighQualityStereo", "High Quality", 2, false },
                                             ModeCase { "RealtimeStereo", "Realtime", 2, false },
                                             ModeCase { "HighQualityMono", "High Quality", 1, false },
                                             ModeCase { "LowLatencyEditorOpen", "Low Latency", 2, true },
                                             ModeCase { "HighQualityEditorOpen", "High Quality", 2, true },
                                             ModeCase { "RealtimeEditorOpen", "Realtime", 2, true },
                                             ModeCase { "HighQualityMonoEditorOpen", "High Quality", 1, true }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
