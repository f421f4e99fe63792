/*
 * Drives a mixer with four inputs and two outputs block by block and checks that the output is dry
 * * (1 - w) + wet * w, where w follows the wet mix parameter over a 10 ms linear ramp. Several
 * tests feed silent dry and wet at 1, so the left output is w itself and a ramp can be read sample
 * by sample. The order of calls matters: a mix set before prepareToPlay holds from the first
 * sample, while one set afterwards is approached by a ramp. One test changes the mix from a second
 * thread while blocks are processed.
 */
#include "graph/DryWetMixer.h"
#include "graph/ParamMapper.h"
#include "support/AllocationCounter.h"
#include "signals/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace
{
using namespace lumeno::test;
using namespace lumeno::signals;

/** Four channels: dry 0/1 and wet 2/3. */
juce::AudioBuffer<float> makeBlock (const Signal& dryLeft, const Signal& dryRight, const Signal& wetLeft, const Signal& wetRight)
{
    // The length of dryLeft sizes the buffer, so the other three signals must not be longer: each
    // is copied with its own size.
    juce::AudioBuffer<float> buffer (4, (int) dryLeft.size());
    for (auto [channel, signal] : { std::pair { 0, &dryLeft }, { 1, &dryRight }, { 2, &wetLeft }, { 3, &wetRight } })
        buffer.copyFrom (channel, 0, signal->data(), (int) signal->size());
    return buffer;
}

/** Dry silent and wet at 1 everywhere, so the output shows w sample by sample. */
juce::AudioBuffer<float> unitWetBlock (int numSamples)
{
    juce::AudioBuffer<float> buffer (4, numSamples);
    buffer.clear();
    for (int channel = 2; channel < 4; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, numSamples);
    return buffer;
}

/** Runs numSamples through the mixer in blocks and returns w as the left output shows it. */
std::vector<float> runWetAmount (kelp::DryWetMixer& mixer, int numSamples, int blockSize)
{
    std::vector<float> out;
    juce::MidiBuffer midi;

    for (int done = 0; done < numSamples; done += blockSize)
    {
        // The last block is shorter when the sizes don't divide: 641 samples in blocks of 100 end
        // with a block of 41.
        auto block = unitWetBlock (juce::jmin (blockSize, numSamples - done));
        mixer.processBlock (block, midi);
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
        EXPECT_EQ (block.getMagnitude (2, 0, block.getNumSamples()), 1.0f); // wet left as it was
    }

    return out;
}

void setWetMix (kelp::DryWetMixer& mixer, float value)
{
    // The call takes a normalised value, which is also w: the tests expect the number set here
    // back as the blend weight.
    mixer.getWetMixParameter()->setValueNotifyingHost (value);
}

//==============================================================================
TEST (DryWetMixer, ParameterIsAPercentage)
{
    kelp::DryWetMixer mixer;
    juce::RangedAudioParameter* wet = mixer.getWetMixParameter();

    EXPECT_EQ (mixer.getParameters().size(), 1);
    EXPECT_EQ (wet->getParameterID(), "paramWetMix");
    EXPECT_EQ (wet->getName (100), "Wet mix");
    EXPECT_EQ (wet->getVersionHint(), 1);
    EXPECT_EQ (mixer.getWetMixParameter()->get(), 1.0f);
    EXPECT_EQ (wet->getLabel(), "%");
    // Text is the weight in percent with one decimal, so 0.669 reads 66.9; reading text divides by
    // 100 again and copes with the unit after the number.
    EXPECT_EQ (wet->getText (0.669f, 0), "66.9");
    EXPECT_NEAR (wet->getValueForText ("50 %"), 0.5f, 1.0e-7f);
    EXPECT_EQ (mixer.getTotalNumInputChannels(), 4);
    EXPECT_EQ (mixer.getTotalNumOutputChannels(), 2);
}

// With exact set, the samples must equal the formula bit for bit. That is possible at w = 0 and w
// = 1, where one product is zero and the other a multiplication by one; in between, rounding may
// differ with the order of operations.
struct SteadyCase { const char* name; float wet; bool exact; };

// GoogleTest finds this overload through the argument's namespace and prints the row's name in
// place of its raw bytes.
void PrintTo (const SteadyCase& row, std::ostream* os) { *os << row.name; }

class DryWetMixerSteady : public ::testing::TestWithParam<SteadyCase> {};

TEST_P (DryWetMixerSteady, OutputsTheBlendAndExactlyDryOrWetAtTheEnds)
{
    const auto& row = GetParam();
    kelp::DryWetMixer mixer;
    setWetMix (mixer, row.wet); // before preparation: no ramp from the default
    mixer.prepareToPlay (48000.0, 512);

    // Four different signals, so that swapping left with right or dry with wet would show in the
    // output.
    const auto dryL = noise (48000.0, 512, 0.3f, 1), dryR = noise (48000.0, 512, 0.3f, 2);
    const auto wetL = sine (220.0, 48000.0, 512), wetR = noise (48000.0, 512, 0.3f, 3);
    auto block = makeBlock (dryL, dryR, wetL, wetR);
    juce::MidiBuffer midi;
    mixer.processBlock (block, midi);

    for (int i = 0; i < 512; ++i)
    {
        const auto w = row.wet;
        const auto expectedL = dryL[(size_t) i] * (1.0f - w) + wetL[(size_t) i] * w;
        const auto expectedR = dryR[(size_t) i] * (1.0f - w) + wetR[(size_t) i] * w;

        if (row.exact)
        {
            ASSERT_EQ (block.getSample (0, i), expectedL) << i;
            ASSERT_EQ (block.getSample (1, i), expectedR) << i;
        }
        else
        {
            ASSERT_NEAR (block.getSample (0, i), expectedL, 1.0e-6f) << i;
            ASSERT_NEAR (block.getSample (1, i), expectedR, 1.0e-6f) << i;
        }

        // The wet inputs must come through unchanged: the blend goes to channels 0 and 1 only.
        ASSERT_EQ (block.getSample (2, i), wetL[(size_t) i]);
        ASSERT_EQ (block.getSample (3, i), wetR[(size_t) i]);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, DryWetMixerSteady, ::testing::Values (
    SteadyCase { "AllDry", 0.0f, true },
    SteadyCase { "AllWet", 1.0f, true },
    SteadyCase { "Quarter", 0.25f, false }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct RampCase { const char* name; double sampleRate; int blockSize; int expectedSteps; };

void PrintTo (const RampCase& row, std::ostream* os) { *os << row.name; }

class DryWetMixerRamp : public ::testing::TestWithParam<RampCase> {};

TEST_P (DryWetMixerRamp, RampsLinearlyOverTenMillisecondsAcrossBlocks)
{
    const auto& row = GetParam();
    kelp::DryWetMixer mixer;
    setWetMix (mixer, 0.0f);
    mixer.prepareToPlay (row.sampleRate, row.blockSize);
    // One block before the change shows that w rests at 0 after preparation, so the ramp below
    // starts from a known value.
    EXPECT_EQ (runWetAmount (mixer, row.blockSize, row.blockSize), std::vector<float> ((size_t) row.blockSize, 0.0f));

    setWetMix (mixer, 1.0f);
    // Two blocks more than the ramp needs, to show that w stays at its target afterwards.
    const auto w = runWetAmount (mixer, row.expectedSteps + 2 * row.blockSize, row.blockSize);

    // The first sample after the change has already moved by one step. With 480 steps, sample 0 is
    // 1/480 and sample 239 is 0.5.
    for (int i = 0; i < row.expectedSteps - 1; ++i)
        ASSERT_NEAR (w[(size_t) i], (float) (i + 1) / (float) row.expectedSteps, 1.0e-5f) << i;

    // The last step must land on exactly 1, with no rounding error left over from the steps before
    // it.
    for (size_t i = (size_t) row.expectedSteps - 1; i < w.size(); ++i)
        ASSERT_EQ (w[i], 1.0f) << i;
}

// The step counts are 10 ms at each rate: 48000 * 0.01 = 480 and 44100 * 0.01 = 441. The block
// sizes let the ramp end inside a block (480 is seven and a half blocks of 64), exactly at a
// block's end, and across blocks of a single sample.
INSTANTIATE_TEST_SUITE_P (Table, DryWetMixerRamp, ::testing::Values (
    RampCase { "At48kHzIn64SampleBlocks", 48000.0, 64, 480 },
    RampCase { "At48kHzOneSampleAtATime", 48000.0, 1, 480 },
    RampCase { "At48kHzInBlocksOfTheRampLength", 48000.0, 480, 480 },
    RampCase { "At44k1HzIn100SampleBlocks", 44100.0, 100, 441 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (DryWetMixer, ChangeDuringARampStartsAFullRampFromWhereItIs)
{
    kelp::DryWetMixer mixer;
    setWetMix (mixer, 0.0f);
    mixer.prepareToPlay (48000.0, 240);

    setWetMix (mixer, 1.0f);
    const auto first = runWetAmount (mixer, 240, 240);
    // 240 of the 480 steps are done, so the next change arrives halfway up.
    ASSERT_NEAR (first.back(), 0.5f, 1.0e-5f);

    setWetMix (mixer, 0.0f);
    const auto second = runWetAmount (mixer, 720, 240);

    // The new ramp takes the full 480 steps from 0.5 to 0, at half the slope of the first. Sample
    // 239 is therefore at 0.25, where a ramp that kept the old slope would already be at 0.
    for (int i = 0; i < 479; ++i)
        ASSERT_NEAR (second[(size_t) i], 0.5f - 0.5f * (float) (i + 1) / 480.0f, 1.0e-5f) << i;

    for (size_t i = 479; i < second.size(); ++i)
        ASSERT_EQ (second[i], 0.0f) << i;
}

TEST (DryWetMixer, ResetAndPreparationEndARampAtTheParametersValue)
{
    kelp::DryWetMixer mixer;
    setWetMix (mixer, 0.0f);
    mixer.prepareToPlay (48000.0, 100);

    setWetMix (mixer, 1.0f);
    runWetAmount (mixer, 100, 100);
    mixer.reset();
    // Only 100 of 480 steps had run, so w was near 0.21; after the reset it must be 1 from the
    // first sample.
    EXPECT_EQ (runWetAmount (mixer, 100, 100), std::vector<float> (100, 1.0f));

    setWetMix (mixer, 0.2f);
    runWetAmount (mixer, 100, 100);
    mixer.prepareToPlay (48000.0, 100);
    // Exact comparison works because the dry input is silent and the wet one is 1, so the output
    // is w without rounding.
    EXPECT_EQ (runWetAmount (mixer, 100, 100), std::vector<float> (100, 0.2f));
}

TEST (DryWetMixer, BufferWithoutWetChannelsIsLeftAlone)
{
    kelp::DryWetMixer mixer;
    setWetMix (mixer, 0.5f);
    mixer.prepareToPlay (48000.0, 16);

    // Two channels hold the dry pair only, and there is no channel 2 or 3 to read. At w = 0.5
    // scaling the dry signal would turn 0.25 into 0.125, so an unchanged 0.25 shows that the block
    // was not touched.
    juce::AudioBuffer<float> stereo (2, 16);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (stereo.getWritePointer (channel), 0.25f, 16);

    juce::MidiBuffer midi;
    mixer.processBlock (stereo, midi);
    EXPECT_EQ (stereo.findMinMax (0, 0, 16), juce::Range<float> (0.25f, 0.25f));
    EXPECT_EQ (stereo.findMinMax (1, 0, 16), juce::Range<float> (0.25f, 0.25f));
}

TEST (DryWetMixer, ProcessingAllocatesNothing)
{
    kelp::DryWetMixer mixer;
    mixer.prepareToPlay (48000.0, 256);
    // Made before the counter starts, so that the buffer's own allocation isn't counted.
    auto block = unitWetBlock (256);
    juce::MidiBuffer midi;

    const ScopedAllocationCounter allocations;
    for (int i = 0; i < 8; ++i)
    {
        // The mix cycles through 0, 0.5 and 1, so each pass starts a new ramp. The two blocks
        // after it hold 512 samples, more than the 480 of a ramp, so starting, continuing and
        // ending one are all covered.
        setWetMix (mixer, (float) (i % 3) / 2.0f);
        mixer.processBlock (block, midi);
        mixer.processBlock (block, midi);
    }

    EXPECT_EQ (allocations.getCount(), 0u);
}

TEST (DryWetMixer, MixChangedOnAnotherThreadWhileProcessingStaysClean)
{
    // The product's path: the host's "Mix" drives "paramWetMix" through a mapper, on
    // whichever thread the host changes it.
    juce::AudioParameterFloat mix ({ "paramMix", 1 }, "Mix", juce::NormalisableRange<float> (0.0f, 1.0f), 1.0f);
    kelp::DryWetMixer mixer;
    mixer.setName ("dryWetMixer");
    kelp::ParamMapper mapper (&mix, { { &mixer, mixer.getWetMixParameter(), 0 } });
    mixer.prepareToPlay (48000.0, 64);

    // A write overlaps a block when a block was being processed as it began or as it ended.
    // Relaxed: the counting orders nothing between the threads, which would hide a race from
    // ThreadSanitizer.
    constexpr auto relaxed = std::memory_order_relaxed;
    std::atomic<bool> stop { false }, processing { false };
    std::atomic<int> writes { 0 }, overlappingWrites { 0 };
    std::thread writer ([&]
    {
        // The fixed seed repeats the same values in each run; only their timing against the blocks
        // varies.
        std::minstd_rand random (7);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);

        while (! stop.load (relaxed))
        {
            const auto duringABlock = processing.load (relaxed);
            mix.setValueNotifyingHost (value (random));

            if (duringABlock || processing.load (relaxed))
                overlappingWrites.fetch_add (1, relaxed);

            writes.fetch_add (1, relaxed);
            std::this_thread::yield();
        }
    });

    juce::MidiBuffer midi;
    bool clean = true;
    int blocks = 0;

    // Overlap is what is tested: keep processing, however slowly this machine runs either
    // thread, until enough writes have landed inside blocks. A writer whose writes almost
    // never do fails here instead of running on.
    constexpr int overlapsWanted = 300;

    // The loop ends at the first bad sample, when 3000 blocks and 300 overlapping writes have both
    // been reached, or at 300000 writes, whichever comes first.
    while (clean && (blocks < 3000 || overlappingWrites.load (relaxed) < overlapsWanted)
           && writes.load (relaxed) < 1000 * overlapsWanted)
    {
        auto block = unitWetBlock (64);
        processing.store (true, relaxed);
        mixer.processBlock (block, midi);
        processing.store (false, relaxed);
        ++blocks;
        const auto* out = block.getReadPointer (0);

        // The output is w here, so a value outside 0..1 or a non-finite one means that the ramp's
        // state was upset. The result goes into a flag because an ASSERT would return with the
        // writer still running, and destroying a joinable std::thread terminates the program.
        for (int i = 0; i < 64; ++i)
            clean = clean && std::isfinite (out[i]) && out[i] >= 0.0f && out[i] <= 1.0f;
    }

    stop = true;
    writer.join();
    EXPECT_TRUE (clean) << "w left 0..1";
    EXPECT_GE (overlappingWrites.load(), overlapsWanted) << "of " << writes.load() << " writes";

    // Once the writer is done the mixer settles on its last value within one ramp.
    mix.setValueNotifyingHost (0.3f);
    // One whole ramp of 480 samples and a further 64 to see that w has come to rest.
    const auto settled = runWetAmount (mixer, 480 + 64, 64);
    EXPECT_NEAR (settled.back(), 0.3f, 1.0e-6f);
    // Sample 479 is the ramp's last step, so it must already hold the final value.
    EXPECT_EQ (settled.back(), settled[479]);
}
} // namespace
