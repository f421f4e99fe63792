#include "DemoPhrase.h"
#include "MessagePump.h"
#include "ParameterOptions.h"

#include "processor/LumenoAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

/*  The audio path of the whole plug-in allocates nothing in steady state: after
    preparation, in every pitch-shift mode, with blocks of changing length, while a host
    automates the parameters from the audio thread and the message thread runs beside it.

    The counter sees operator new (std::function, standard containers, posted messages);
    JUCE's buffers and arrays allocate with malloc and are not counted.

    Left out on purpose, as the design allocates there: a change of the pitch-shift mode
    queues its state change and posts it to the message thread; the first automated change
    after a preset load posts the preset's "modified" notice (that one runs in the warm-up
    here); a change of the pitch or formant shift moves the shifter's formant filters, whose
    new sections are designed and installed on the changing thread (applied here, but not
    counted; the benchmark's ShiftAutomation report measures it). */
namespace
{
using lumeno::render::findParameter;

constexpr double sampleRate = 48000.0;
constexpr int maximumBlockSize = 512;

struct ModeCase
{
    const char* name;
    const char* mode;
    int numChannels;
};

void PrintTo (const ModeCase& c, std::ostream* os) { *os << c.name; }

/** Moves the automatable host parameters the way a host's automation lanes do: the
    continuous ones every block, the switches, the key, the scale and single notes now and
    then. */
class Automation
{
public:
    explicit Automation (juce::AudioProcessor& processor)
    {
        for (const auto* id : { "paramSpeed", "paramStrength", "paramHumanize", "paramMix", "paramPitchReference" })
            continuous.push_back (find (processor, id));

        for (const auto* id : { "paramPitchShift", "paramFormantShift" })
            shifts.push_back (find (processor, id));

        for (const auto* id : { "globalEnable", "paramPitchCorrectionOn", "paramPitchShiftOn" })
            switches.push_back (find (processor, id));

        for (int n = 0; n < 12; ++n)
            notes.push_back (find (processor, "paramNoteEnable_" + juce::String (n)));

        root = find (processor, "paramScaleRoot");
        scaleType = find (processor, "paramScaleType");
    }

    void step (int block)
    {
        for (size_t i = 0; i < continuous.size(); ++i)
            set (*continuous[i], 0.5f + 0.45f * std::sin (0.05f * (float) block + (float) i));

        {
            const lumeno::test::ScopedAllocationCounterPause filterDesignAllocates;

            for (size_t i = 0; i < shifts.size(); ++i)
                set (*shifts[i], 0.5f + 0.45f * std::sin (0.03f * (float) block + (float) i));
        }

        // Each switch spends most of its time on, so that the processing is heard.
        if (block % 40 == 0)
        {
            auto& toggled = *switches[(size_t) (block / 40) % switches.size()];
            set (toggled, 0.0f);
            switchedOff = &toggled;
        }
        else if (block % 40 == 12 && switchedOff != nullptr)
        {
            set (*switchedOff, 1.0f);
        }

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

    std::vector<juce::RangedAudioParameter*> continuous, shifts, switches, notes;
    juce::RangedAudioParameter* root = nullptr;
    juce::RangedAudioParameter* scaleType = nullptr;
    juce::RangedAudioParameter* switchedOff = nullptr;
};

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

    Automation automation (processor);
    const auto phrase = lumeno::render::makeOffKeyPhrase (sampleRate);

    std::atomic<bool> finished { false };
    std::size_t allocations = 0;
    float measuredPeak = 0.0f;
    bool allFinite = true;

    // The host's audio thread. Blocks of changing length, never longer than announced.
    std::thread audioThread ([&]
    {
        constexpr int blockSizes[] = { 512, 128, 480, 37, 512, 300, 1 };
        juce::AudioBuffer<float> buffer (c.numChannels, maximumBlockSize);
        juce::MidiBuffer midi;
        int position = 0;

        const auto runBlocks = [&] (int firstBlock, int numBlocks)
        {
            for (int b = firstBlock; b < firstBlock + numBlocks; ++b)
            {
                const auto numSamples = blockSizes[b % (int) std::size (blockSizes)];

                if (position + numSamples > phrase.getNumSamples())
                    position = 0;

                buffer.setSize (c.numChannels, numSamples, false, false, true);

                for (int ch = 0; ch < c.numChannels; ++ch)
                    buffer.copyFrom (ch, 0, phrase, 0, position, numSamples);

                position += numSamples;
                automation.step (b);
                processor.processBlock (buffer, midi);

                for (int ch = 0; ch < c.numChannels; ++ch)
                {
                    measuredPeak = juce::jmax (measuredPeak, buffer.getMagnitude (ch, 0, numSamples));

                    for (int s = 0; s < numSamples; ++s)
                        allFinite = allFinite && std::isfinite (buffer.getSample (ch, s));
                }
            }
        };

        constexpr int warmUpBlocks = 300, measuredBlocks = 1200;   // about 1 s, then 4 s
        runBlocks (0, warmUpBlocks);
        measuredPeak = 0.0f;

        {
            const lumeno::test::ScopedAllocationCounter counter;
            runBlocks (warmUpBlocks, measuredBlocks);
            allocations = counter.getCount();
        }

        finished = true;
    });

    // The message thread keeps running, as in a host.
    const auto done = lumeno::test::pumpMessagesUntil ([&] { return finished.load(); }, 300000);
    audioThread.join();
    ASSERT_TRUE (done);

    EXPECT_EQ (allocations, 0u) << "run under gdb with LUMENO_TRAP_ALLOCATIONS=1 to stop at the first one";
    EXPECT_GT (measuredPeak, 0.01f) << "the audio path ran silent: nothing was measured";
    EXPECT_TRUE (allFinite);
}

INSTANTIATE_TEST_SUITE_P (Modes, AudioPathAllocation,
                          ::testing::Values (ModeCase { "LowLatencyStereo", "Low Latency", 2 },
                                             ModeCase { "HighQualityStereo", "High Quality", 2 },
                                             ModeCase { "RealtimeStereo", "Realtime", 2 },
                                             ModeCase { "HighQualityMono", "High Quality", 1 }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
