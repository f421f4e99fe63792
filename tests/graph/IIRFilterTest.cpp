/*
 * Drives the filter node as a host would, by setting parameters and processing blocks, and
 * compares the audio with reference nodes, a model of the cross-fade or a measured sine. Most
 * audio tests build a node with preparedFilter() and push a signal through run(), whose callback
 * changes parameters between blocks. Other tests cover the parameter lists, display texts and
 * enabled flags, and count heap use in the audio path. A parameter change takes effect on the
 * thread that makes it, while enabled flags and the freeing of retired cascades rely on the
 * message loop, so tests of those have to pump messages.
 */
#include "graph/IIRCoefficientDesign.h"
#include "graph/IIRFilter.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"
#include "signals/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
using kelp::IIRFilter;
using lumeno::signals::Signal;

// Takes a value in the parameter's own units and normalises it, since the host interface works in
// 0 to 1. Listeners run inside this call, so a new design is installed by the time it returns. The
// pointer must not be null.
void set (juce::RangedAudioParameter* p, float value)
{
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// Needs a node that has a type parameter; the constructor taking a list of types may create none,
// and then the pointer is null.
void setType (IIRFilter& f, int type)
{
    set (f.getTypeParameter(), (float) type);
}

/** Runs a stereo signal (left, right) through the node in blocks; returns both outputs.
    A callback may change parameters before a block. */
struct StereoSignal { Signal left, right; };

// Does not prepare or reset the node, so a second call carries on with the memories the first one
// left. Both channels must have the same length, as the left one alone sets the total, and
// blockSize should not exceed what the node was prepared for.
StereoSignal run (IIRFilter& filter, const StereoSignal& input, int blockSize,
                  const std::function<void (int blockIndex)>& beforeBlock = {})
{
    StereoSignal out { input.left, input.right };
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto total = (int) input.left.size();

    for (int start = 0, block = 0; start < total; start += blockSize, ++block)
    {
        // Runs before the block is filled and processed, so a change made in block b can be heard
        // from sample b * blockSize on.
        if (beforeBlock)
            beforeBlock (block);

        const auto n = std::min (blockSize, total - start);
        // The last block may be shorter. The final argument keeps the existing allocation when the
        // buffer shrinks.
        buffer.setSize (2, n, false, false, true);
        buffer.copyFrom (0, 0, input.left.data() + start, n);
        buffer.copyFrom (1, 0, input.right.data() + start, n);
        filter.processBlock (buffer, midi);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, out.left.begin() + start);
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, out.right.begin() + start);
    }

    return out;
}

StereoSignal stereoNoise (double sampleRate, int numSamples)
{
    return { lumeno::signals::noise (sampleRate, numSamples, 0.2f, 3), lumeno::signals::noise (sampleRate, numSamples, 0.2f, 4) };
}

// Lets a reference node start in the middle of a signal: its sample 0 is sample from of the
// original, so callers must subtract that offset when they compare. from must not exceed the
// length.
StereoSignal tail (const StereoSignal& s, int from)
{
    return { Signal (s.left.begin() + from, s.left.end()), Signal (s.right.begin() + from, s.right.end()) };
}

/** A node of the given settings, prepared, with nothing heard yet. */
std::unique_ptr<IIRFilter> preparedFilter (double sampleRate, int blockSize, int type, float cutoff,
                                           float slope = 12.0f, float q = 1.0f, float gain = 0.0f)
{
    // All settings are made before prepareToPlay, so the node starts out with them as its one
    // design and no fade is under way in the first block.
    auto f = std::make_unique<IIRFilter>();
    setType (*f, type);
    set (f->getCutoffParameter(), cutoff);
    set (f->getSlopeParameter(), slope);
    set (f->getQParameter(), q);
    set (f->getGainParameter(), gain);
    f->prepareToPlay (sampleRate, blockSize);
    return f;
}

/** Amplitude of the component at hz in the samples (a sine fit). */
double amplitudeAt (const float* samples, int numSamples, double hz, double sampleRate, int startIndex)
{
    // Correlates with a cosine and a sine, so the phase of the component does not matter. A sine
    // of amplitude 0.25 over 12000 samples sums to 0.25 x 6000 = 1500, and 2 x 1500 / 12000 gives
    // 0.25 again. This is exact only when the window holds whole cycles; startIndex keeps the
    // phase tied to the full signal.
    double c = 0.0, s = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * hz * (startIndex + i) / sampleRate;
        c += samples[i] * std::cos (phase);
        s += samples[i] * std::sin (phase);
    }

    return 2.0 * std::sqrt (c * c + s * s) / numSamples;
}

//==============================================================================
TEST (IIRFilter, DefaultNodeIsFlat)
{
    // No parameter is touched: the node starts as a peak filter, and this pins that its initial
    // gain leaves the signal alone.
    IIRFilter filter;
    filter.prepareToPlay (48000.0, 256);
    const auto input = stereoNoise (48000.0, 4800);
    const auto output = run (filter, input, 256);

    for (size_t i = 0; i < input.left.size(); ++i)
    {
        ASSERT_NEAR (output.left[i], input.left[i], 1.0e-6f) << i;
        ASSERT_NEAR (output.right[i], input.right[i], 1.0e-6f) << i;
    }
}

//==============================================================================
struct ResponseCase
{
    const char* name;
    int type;
    float slope, q;
    double sampleRate;
    float cutoff;
};

void PrintTo (const ResponseCase& c, std::ostream* os) { *os << c.name; }

class ResponseAtCutoff : public ::testing::TestWithParam<ResponseCase> {};

// The node's measured gain at its cutoff matches the design: -3.01 dB for Butterworth,
// Q per repeated section (and -3.01 dB for an odd order's first-order section) otherwise.
TEST_P (ResponseAtCutoff, MeasuredGainMatchesTheDesign)
{
    const auto& c = GetParam();
    auto filter = preparedFilter (c.sampleRate, 512, c.type, c.cutoff, c.slope, c.q);

    // Same arithmetic as for the design alone: LowPassQ07Slope36 has order 6, so three sections of
    // -3.01 dB each and -9.03 dB in total. Q plays no part for the Butterworth types.
    const auto order = juce::roundToInt (c.slope / 6.0f);
    const auto butterworth = c.type == IIRFilter::LowPassButterworth || c.type == IIRFilter::HighPassButterworth;
    const auto expectedDb = butterworth ? -3.0103
                                        : 20.0 * std::log10 ((double) c.q) * (order / 2) + (order % 2 == 1 ? -3.0103 : 0.0);

    const auto numSamples = (int) c.sampleRate;
    const auto sine = lumeno::signals::sine (c.cutoff, c.sampleRate, numSamples, 0.25f);
    const auto output = run (*filter, { sine, sine }, 512);

    // Only the last quarter of the one-second sine is measured, when the filter's start-up
    // transient has died away.
    const auto window = numSamples / 4;
    const auto start = numSamples - window;
    // The input is measured over the same window as the output, so an error from a window without
    // whole cycles largely cancels in the ratio.
    const auto inAmp = amplitudeAt (sine.data() + start, window, c.cutoff, c.sampleRate, start);

    for (auto* channel : { &output.left, &output.right })
    {
        const auto outAmp = amplitudeAt (channel->data() + start, window, c.cutoff, c.sampleRate, start);
        EXPECT_NEAR (20.0 * std::log10 (outAmp / inAmp), expectedDb, 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P (
    PassTypes, ResponseAtCutoff,
    ::testing::Values (
        ResponseCase { "LowPassButterworth6", IIRFilter::LowPassButterworth, 6.0f, 1.0f, 48000.0, 1000.0f },
        ResponseCase { "LowPassButterworth24", IIRFilter::LowPassButterworth, 24.0f, 1.0f, 44100.0, 5000.0f },
        ResponseCase { "LowPassButterworth60", IIRFilter::LowPassButterworth, 60.0f, 1.0f, 96000.0, 300.0f },
        ResponseCase { "HighPassButterworth18", IIRFilter::HighPassButterworth, 18.0f, 1.0f, 48000.0, 150.0f },
        ResponseCase { "HighPassButterworth48At16k", IIRFilter::HighPassButterworth, 48.0f, 1.0f, 16000.0, 3000.0f },
        ResponseCase { "LowPassQ1", IIRFilter::LowPass, 12.0f, 1.0f, 48000.0, 2000.0f },
        ResponseCase { "LowPassQ2Slope18", IIRFilter::LowPass, 18.0f, 2.0f, 44100.0, 800.0f },
        ResponseCase { "LowPassQ07Slope36", IIRFilter::LowPass, 36.0f, 0.7071f, 22050.0, 4000.0f },
        ResponseCase { "HighPassQ3", IIRFilter::HighPass, 12.0f, 3.0f, 48000.0, 500.0f },
        ResponseCase { "HighPassQ05Slope30", IIRFilter::HighPass, 30.0f, 0.5f, 32000.0, 1200.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Coefficient changes: every design has a reference node that starts, with cleared
// memories, at the block where the design was installed. The node's output must be the
// linear cross-fade of those references, newer over older, in order of age.
struct Design { int block; float cutoff; };

// Computes what the node should output, and how many cascades it should hold, without using the
// node's own fading: each design is rendered alone by a separate node and the results are mixed
// here. Only the left channel is modelled.
struct FadeModel
{
    double sampleRate;
    int blockSize;
    // Weight gained per sample: 0.01 s at 48 kHz is 480 samples, so 1 / 480. Held in float because
    // the accumulated rounding decides on which sample a fade ends.
    float increment;
    Signal output;
    // One count per block, taken after its last sample, for comparison with getNumCascades().
    std::vector<int> cascadesAfterBlock;

    // designs must contain an entry for block 0, since the mix below reads the oldest running
    // design from the first sample on.
    FadeModel (const StereoSignal& input, double rate, int block, float crossFadeSeconds, int type,
               const std::vector<Design>& designs)
        : sampleRate (rate), blockSize (block),
          increment ((float) (1.0 / ((double) crossFadeSeconds * rate)))
    {
        // start is the sample at which the reference's own index 0 lies. gain is the weight over
        // everything older and is not used for the oldest entry.
        struct Running { Signal reference; int start; float gain; };
        std::vector<Running> running;   // oldest first

        const auto total = (int) input.left.size();
        output.resize ((size_t) total);

        for (int start = 0, b = 0; start < total; start += blockSize, ++b)
        {
            // Of several designs before one block only the last is heard.
            const Design* latest = nullptr;

            // There is no break, so a later entry for the same block overrides an earlier one.
            for (auto& d : designs)
                if (d.block == b)
                    latest = &d;

            if (latest != nullptr)
            {
                // A new node fed from this block onwards is what gives the design cleared
                // memories; reusing one that had already heard input would give a different start.
                auto ref = preparedFilter (rate, blockSize, type, latest->cutoff);
                const auto refOut = run (*ref, tail (input, start), blockSize);
                running.push_back ({ refOut.left, start, 0.0f });
            }

            const auto n = std::min (blockSize, total - start);

            for (int j = start; j < start + n; ++j)
            {
                // Begins with the oldest design and lays each newer one over the result so far.
                auto value = running.front().reference[(size_t) (j - running.front().start)];

                for (size_t i = 1; i < running.size(); ++i)
                {
                    auto& r = running[i];
                    // Raised before it is used, so the first sample of a fade already carries one
                    // increment of the new design.
                    r.gain += increment;
                    const auto newer = r.reference[(size_t) (j - r.start)];

                    if (r.gain >= 1.0f)
                    {
                        // At full weight the design hides everything older, so its predecessor
                        // goes. Older fades began earlier and end first, so that predecessor is
                        // the front entry. With A, B, C running and B complete, erasing A moves B
                        // to 0 and C to 1; stepping i back makes the loop continue with C. newer
                        // was copied beforehand because erasing shifts the element that r refers
                        // to.
                        value = newer;
                        running.erase (running.begin() + (long) i - 1);
                        --i;
                        continue;
                    }

                    // The weights nest: with gains 0.5 for B and 0.25 for C, the result is 0.75 x
                    // (0.5 A + 0.5 B) + 0.25 C, that is 0.375 A + 0.375 B + 0.25 C.
                    value = (1.0f - r.gain) * value + r.gain * newer;
                }

                output[(size_t) j] = value;
            }

            cascadesAfterBlock.push_back ((int) running.size());
        }
    }
};

struct FadeCase
{
    const char* name;
    int blockSize;
    bool setCrossFadeTime;      // otherwise the node's initial 0.01 s applies
    // In seconds, and ignored unless setCrossFadeTime is true.
    float crossFadeTime;
    // The first entry must be for block 0: it configures the node before it starts. The others are
    // applied as cutoff changes just before their block, in the order listed.
    std::vector<Design> designs;
};

void PrintTo (const FadeCase& c, std::ostream* os) { *os << c.name; }

class CoefficientFade : public ::testing::TestWithParam<FadeCase> {};

TEST_P (CoefficientFade, OutputIsTheLinearCrossFadeOfTheDesignsInOrderOfAge)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;
    const auto input = stereoNoise (rate, 24000);

    auto filter = preparedFilter (rate, c.blockSize, IIRFilter::LowPass, c.designs.front().cutoff);

    if (c.setCrossFadeTime)
        set (filter->getCrossFadeTimeParameter(), c.crossFadeTime);

    // Read back from the node rather than taken from the table, so that the model fades over the
    // time the node really uses.
    const auto fadeSeconds = (float) filter->getCrossFadeSeconds();
    EXPECT_FLOAT_EQ (fadeSeconds, c.setCrossFadeTime ? filter->getCrossFadeTimeParameter()->get() : 0.01f);

    std::vector<int> cascades;
    const auto output = run (*filter, input, c.blockSize, [&] (int block)
    {
        // Called before block b, this records the count left by block b - 1, and it has to come
        // before the new cutoffs are set, which would raise the count. The entry for the last
        // block is added after the run.
        if (block > 0)
            cascades.push_back (filter->getNumCascades());

        for (auto& d : c.designs)
            if (d.block == block && block > 0)
                set (filter->getCutoffParameter(), d.cutoff);
    });
    cascades.push_back (filter->getNumCascades());

    const FadeModel model (input, rate, c.blockSize, fadeSeconds, IIRFilter::LowPass, c.designs);

    EXPECT_EQ (cascades, model.cascadesAfterBlock);
    // Catches a case whose signal is too short for its fades, as well as a cascade that is not
    // removed.
    EXPECT_EQ (filter->getNumCascades(), 1) << "every fade has ended";

    float largestStep = 0.0f;

    for (size_t i = 0; i < output.left.size(); ++i)
    {
        // The tolerance allows for rounding only; a fade that started or ended one sample off
        // would be expected to exceed it on noise.
        ASSERT_NEAR (output.left[i], model.output[i], 2.0e-6f) << i;
        largestStep = std::max (largestStep, std::abs (output.left[i] - (i > 0 ? output.left[i - 1] : 0.0f)));
    }

    // No step at any switch: nothing larger than the noise itself moves between samples.
    EXPECT_LT (largestStep, 1.0f);
}

// In the stacking case 0.05 s is 2400 samples, or 18.75 blocks of 128, so the changes at blocks 3,
// 4 and 5 all overlap and four cascades run at once. In the exact case 480 samples are two blocks
// of 240, so a fade ends on the last sample of a block while the next one is halfway.
INSTANTIATE_TEST_SUITE_P (
    Changes, CoefficientFade,
    ::testing::Values (
        // 480 samples of fade end inside the second block of 256.
        FadeCase { "OneChangeEndsMidBlock", 256, false, 0.0f, { { 0, 1000.0f }, { 4, 6000.0f } } },
        FadeCase { "TwoChangesBetweenBlocksGiveOneFade", 256, false, 0.0f, { { 0, 1000.0f }, { 4, 300.0f }, { 4, 6000.0f } } },
        FadeCase { "ThreeChangesInThreeBlocksStack", 128, true, 0.05f, { { 0, 500.0f }, { 3, 4000.0f }, { 4, 900.0f }, { 5, 10000.0f } } },
        FadeCase { "ChangeDuringAFadeEndingExactlyOnABlock", 240, true, 0.01f, { { 0, 2000.0f }, { 2, 200.0f }, { 3, 8000.0f } } },
        FadeCase { "BlockOfOneSample", 1, false, 0.0f, { { 0, 3000.0f }, { 100, 400.0f } } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (IIRFilter, TwoChangesBetweenBlocksReplaceTheUnheardDesign)
{
    auto filter = preparedFilter (48000.0, 64, IIRFilter::LowPass, 1000.0f);
    // The first design has to be heard before the changes below; otherwise there would be nothing
    // to fade from.
    run (*filter, stereoNoise (48000.0, 640), 64);

    set (filter->getCutoffParameter(), 2000.0f);
    // One cascade for the design being heard and one for the new design, which waits for its first
    // block.
    EXPECT_EQ (filter->getNumCascades(), 2);
    set (filter->getCutoffParameter(), 3000.0f);
    set (filter->getQParameter(), 3.0f);
    // The second cutoff and the Q each made a new design, but no block ran in between, so each
    // took the place of the one waiting and the count stays at 2.
    EXPECT_EQ (filter->getNumCascades(), 2);
}

//==============================================================================
TEST (IIRFilter, BypassFadesToTheInputThenStopsAndComesBackWithClearedMemories)
{
    constexpr double rate = 44100.0;
    constexpr int block = 100;
    // 0.05 s at 44.1 kHz is 2205 samples. Bypass goes on at sample 1000 and off at 5000, so the
    // ramp is over at 3205 and the node is fully bypassed for the 1795 samples before it returns.
    const auto ramp = (int) std::floor (0.05 * rate);
    const auto input = stereoNoise (rate, 8 * ramp);
    const auto switchOn = 10 * block, switchOff = 50 * block;

    // Three equal nodes: the one under test, one that is never bypassed and gives the sound before
    // and during the fade-out, and one that first hears input at switchOff and gives the sound
    // after it.
    auto filter = preparedFilter (rate, block, IIRFilter::LowPass, 800.0f, 24.0f, 2.0f);
    auto continuous = preparedFilter (rate, block, IIRFilter::LowPass, 800.0f, 24.0f, 2.0f);
    auto fresh = preparedFilter (rate, block, IIRFilter::LowPass, 800.0f, 24.0f, 2.0f);

    const auto output = run (*filter, input, block, [&] (int b)
    {
        // Both switch points are multiples of the block size, so the comparison is met exactly
        // once for each.
        if (b * block == switchOn) set (filter->getBypassParameter(), 1.0f);
        if (b * block == switchOff) set (filter->getBypassParameter(), 0.0f);
    });
    const auto filtered = run (*continuous, input, block);
    const auto restarted = run (*fresh, tail (input, switchOff), block);

    // The ramp itself is JUCE's linear smoother over floor (0.05 s) samples.
    juce::SmoothedValue<float> weight;
    // reset() comes first because it sets the ramp length; the weight then starts at 1, fully
    // filtered, without a ramp.
    weight.reset (ramp);
    weight.setCurrentAndTargetValue (1.0f);

    for (int i = 0; i < (int) input.left.size(); ++i)
    {
        const auto x = input.left[(size_t) i];
        float expected;

        // The target has to be set before this sample's value is drawn, as the node hears the
        // switch from the first sample of the block: the weight at switchOn is already one step
        // below 1.
        if (i == switchOn) weight.setTargetValue (0.0f);
        if (i == switchOff) weight.setTargetValue (1.0f);

        const auto d = weight.getNextValue();

        // While fading out, the filter keeps running on its old memories. When it returns, the
        // reference is the fresh node, so memories that survived the bypass would fail here.
        if (i < switchOn)
            expected = filtered.left[(size_t) i];
        else if (i < switchOff)
            expected = d * filtered.left[(size_t) i] + (1.0f - d) * x;
        else
            expected = d * restarted.left[(size_t) (i - switchOff)] + (1.0f - d) * x;

        ASSERT_NEAR (output.left[(size_t) i], expected, 1.0e-5f) << i;

        // Fully bypassed, the input passes untouched.
        if (i >= switchOn + ramp && i < switchOff)
        {
            // Exact equality, unlike the tolerance above: a mix with a weight that is only nearly
            // zero is not enough.
            ASSERT_EQ (output.left[(size_t) i], x) << i;
        }
    }
}

TEST (IIRFilter, RepeatedBypassNotificationOnlySendsAChangeMessage)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;

    auto filter = preparedFilter (48000.0, 128, IIRFilter::HighPass, 300.0f);
    // Hears the same blocks but never gets the repeated notification, so any difference in the
    // output comes from that notification.
    auto twin = preparedFilter (48000.0, 128, IIRFilter::HighPass, 300.0f);
    const auto input = stereoNoise (48000.0, 4096);
    // Fills the memories of both nodes, so that a reset caused by the notification would be
    // audible afterwards.
    run (*filter, tail (input, 2048), 128);
    run (*twin, tail (input, 2048), 128);

    // Delivers the change messages left over from setting up the node before the counter listens,
    // so that only the one below is counted.
    lumeno::test::pumpMessagesFor (20);
    filter->addChangeListener (&counter);
    // Bypass is off already: the value does not change, yet the parameter's listeners are still
    // notified.
    set (filter->getBypassParameter(), 0.0f);

    ASSERT_TRUE (lumeno::test::pumpMessagesUntil ([&] { return counter.count > 0; }, 2000));
    EXPECT_EQ (counter.count, 1);

    // Nothing else changed: no ramp started and the memories were kept.
    const auto a = run (*filter, input, 128);
    const auto b = run (*twin, input, 128);
    // Bit-identical output is the proof: a ramp, a new design or cleared memories would each alter
    // some samples.
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);

    filter->removeChangeListener (&counter);
}

//==============================================================================
TEST (IIRFilter, SecondConstructorOffersButterworthLowPassOnly)
{
    IIRFilter filter (juce::Array<int> { IIRFilter::LowPassButterworth });

    const auto& params = filter.getParameters();
    // Asserted, because the lines below index the list up to 3.
    ASSERT_EQ (params.size(), 4);
    EXPECT_EQ (filter.getTypeParameter(), nullptr);
    EXPECT_EQ (filter.getQParameter(), nullptr);
    EXPECT_EQ (filter.getGainParameter(), nullptr);
    EXPECT_EQ (params[0], filter.getBypassParameter());
    EXPECT_EQ (params[1], filter.getCutoffParameter());
    EXPECT_EQ (params[2], filter.getSlopeParameter());
    EXPECT_EQ (params[3], filter.getCrossFadeTimeParameter());
    EXPECT_EQ (filter.getCurrentType(), IIRFilter::LowPassButterworth);

    filter.updateEnabledParameters();

    // With a single type on offer, each remaining parameter applies, so none may stay disabled.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (filter.isParameterEnabled (i));

    // It really is a Butterworth low pass at its cutoff.
    set (filter.getCutoffParameter(), 2000.0f);
    set (filter.getSlopeParameter(), 48.0f);
    filter.prepareToPlay (48000.0, 512);
    const auto sine = lumeno::signals::sine (2000.0, 48000.0, 48000, 0.25f);
    const auto out = run (filter, { sine, sine }, 512);
    // Measures the last 12000 of 48000 samples, which hold 500 whole cycles of 2 kHz, against the
    // sine's amplitude of 0.25.
    EXPECT_NEAR (20.0 * std::log10 (amplitudeAt (out.left.data() + 36000, 12000, 2000.0, 48000.0, 36000) / 0.25), -3.01, 0.1);
}

TEST (IIRFilter, FirstConstructorCreatesSevenParametersInOrder)
{
    IIRFilter filter;
    // The order matters as well as the names, since enabled flags are looked up by parameter
    // index.
    const juce::StringArray expected { "bypass", "type", "cutoff", "slope", "q", "gain", "crossFadeTime" };
    const auto& params = filter.getParameters();
    ASSERT_EQ (params.size(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params[i])->getParameterID(), expected[i]);

    // A choice's position is also its type number: setType() passes the type constant as the
    // choice index, so reordering these names would select other filters.
    EXPECT_EQ (filter.getTypeParameter()->choices,
               juce::StringArray ({ "Peak", "Low Pass", "High Pass", "Band Pass", "Low Pass Butterworth",
                                    "High Pass Butterworth", "Low Shelf", "High Shelf" }));
}

// Keeps each notification, repeats included, so that the size shows whether a flag was announced
// more than once.
struct EnabledFlagRecorder : kelp::Processor::Listener
{
    void parameterEnabledChanged (juce::AudioProcessorParameter* p) override { changed.add (p); }
    juce::Array<juce::AudioProcessorParameter*> changed;
};

TEST (IIRFilter, TypeChangesPublishWhichParametersApply)
{
    IIRFilter filter;
    EnabledFlagRecorder recorder;
    filter.addListener (&recorder);

    const auto enabled = [&filter] (juce::AudioProcessorParameter* p) { return filter.isParameterEnabled (p->getParameterIndex()); };

    // Peak at construction: slope does not apply.
    EXPECT_FALSE (enabled (filter.getSlopeParameter()));
    EXPECT_TRUE (enabled (filter.getQParameter()));

    setType (filter, IIRFilter::LowPassButterworth);
    EXPECT_TRUE (enabled (filter.getCutoffParameter()));
    EXPECT_TRUE (enabled (filter.getSlopeParameter()));
    EXPECT_FALSE (enabled (filter.getQParameter()));
    EXPECT_FALSE (enabled (filter.getGainParameter()));
    // Cutoff applies to both types and is not announced; only flags that really change are.
    EXPECT_EQ (recorder.changed.size(), 3) << "slope, q and gain each changed once";

    recorder.changed.clear();
    // Selecting the current type again must not announce anything.
    setType (filter, IIRFilter::LowPassButterworth);
    EXPECT_TRUE (recorder.changed.isEmpty());

    setType (filter, IIRFilter::Peak);
    EXPECT_FALSE (enabled (filter.getSlopeParameter()));
    EXPECT_TRUE (enabled (filter.getQParameter()));
    EXPECT_TRUE (enabled (filter.getGainParameter()));
    EXPECT_EQ (recorder.changed.size(), 3);

    // The recorder is declared after the filter and destroyed before it, so it has to be taken off
    // the listener list while both exist.
    filter.removeListener (&recorder);
}

TEST (IIRFilter, TypeChangedOffTheMessageThreadUpdatesFlagsOnTheMessageThread)
{
    IIRFilter filter;
    EnabledFlagRecorder recorder;
    filter.addListener (&recorder);

    // The join makes sure the change is complete before the checks, so that anything still
    // outstanding can only be a message waiting on this thread.
    std::thread ([&filter] { setType (filter, IIRFilter::HighPassButterworth); }).join();

    // The new design is in place at once, the flags follow on the message thread.
    EXPECT_EQ (filter.getCurrentType(), IIRFilter::HighPassButterworth);
    // Holds because no messages have been pumped yet; pumping earlier would hide whether the
    // update was deferred.
    EXPECT_TRUE (recorder.changed.isEmpty());
    EXPECT_FALSE (filter.isParameterEnabled (filter.getSlopeParameter()->getParameterIndex()));

    ASSERT_TRUE (lumeno::test::pumpMessagesUntil ([&] { return recorder.changed.size() == 3; }));
    EXPECT_TRUE (filter.isParameterEnabled (filter.getSlopeParameter()->getParameterIndex()));
    EXPECT_FALSE (filter.isParameterEnabled (filter.getQParameter()->getParameterIndex()));

    filter.removeListener (&recorder);
}

TEST (IIRFilter, PostedFlagUpdateForADestroyedNodeIsDropped)
{
    auto filter = std::make_unique<IIRFilter>();
    std::thread ([&filter] { setType (*filter, IIRFilter::BandPass); }).join();
    // The node goes while the update posted by the other thread is still queued, as this thread
    // has not pumped messages since.
    filter.reset();

    lumeno::test::pumpMessagesFor (50);   // under ASan a touch of the dead node would fail here
}

//==============================================================================
TEST (IIRFilter, CutoffTexts)
{
    // The unit is chosen after rounding: 999.6 would round to 1000, so it is shown as 1.0k and not
    // as a four-digit number.
    EXPECT_EQ (IIRFilter::cutoffToText (999.6f), "1.0k");
    EXPECT_EQ (IIRFilter::cutoffToText (3000.0f), "3.0k");
    EXPECT_EQ (IIRFilter::cutoffToText (90.0f), "90");
    EXPECT_FLOAT_EQ (IIRFilter::textToCutoff ("3.0k"), 3000.0f);
    // The suffix is accepted in either case and multiplies by 1000; without one the number is
    // taken as hertz.
    EXPECT_FLOAT_EQ (IIRFilter::textToCutoff ("2K"), 2000.0f);
    EXPECT_FLOAT_EQ (IIRFilter::textToCutoff ("440"), 440.0f);
}

struct TextCase { const char* id; const char* text; float value; };

void PrintTo (const TextCase& c, std::ostream* os) { *os << c.id; }

class PresetText : public ::testing::TestWithParam<TextCase> {};

// Graph presets store values as display text; they must read back as the value.
TEST_P (PresetText, ReadsBackAsTheValue)
{
    const auto& c = GetParam();
    IIRFilter filter;

    for (auto* p : filter.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (ranged->getParameterID() == c.id)
        {
            // getValueForText() returns a normalised value, so it is converted back to the
            // parameter's units before the comparison.
            const auto value = ranged->convertFrom0to1 (ranged->getValueForText (c.text));
            // The allowance is the larger of 0.005 and 0.1 %: 3 Hz at 3000 Hz, but 0.005 for a
            // gain of 3.5 dB.
            EXPECT_NEAR (value, c.value, std::max (5.0e-3f, 1.0e-3f * std::abs (c.value))) << "within the text's precision";
            EXPECT_EQ (ranged->getText (ranged->convertTo0to1 (c.value), 16), c.text) << "value -> text";
            return;
        }
    }

    // Reached only when no parameter has the ID, so a misspelt case fails instead of passing
    // without a check.
    FAIL() << "no parameter " << c.id;
}

// The gain of -0.004 has to appear as 0.00, without a sign, and its read-back of 0 is within the
// 0.005 allowed. The index is part of each test name because gain occurs three times and names
// must be unique.
INSTANTIATE_TEST_SUITE_P (
    Texts, PresetText,
    ::testing::Values (TextCase { "type", "Low Pass", 1.0f }, TextCase { "cutoff", "3.0k", 3000.0f },
                       TextCase { "slope", "12", 12.0f }, TextCase { "q", "1.000", 1.0f },
                       TextCase { "bypass", "Off", 0.0f }, TextCase { "crossFadeTime", "0.050", 0.05f },
                       TextCase { "gain", "+3.50", 3.5f }, TextCase { "gain", "-12.00", -12.0f },
                       TextCase { "gain", "0.00", -0.004f }),
    [] (const auto& info) { return std::string (info.param.id) + "_" + std::to_string (info.index); });

//==============================================================================
TEST (IIRFilter, AudioPathDoesNotAllocateThroughFadesAndBypassRamps)
{
    auto filter = preparedFilter (48000.0, 256, IIRFilter::LowPassButterworth, 1000.0f, 60.0f);
    const auto input = stereoNoise (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    const auto processBlocks = [&] (int count)
    {
        // Lives only for the processing loop, so allocations made by the parameter changes between
        // the calls are not counted.
        lumeno::test::ScopedAllocationCounter counter;

        for (int b = 0; b < count; ++b)
        {
            buffer.copyFrom (0, 0, input.left.data(), 256);
            buffer.copyFrom (1, 0, input.right.data(), 256);
            filter->processBlock (buffer, midi);
        }

        return counter.getCount();
    };

    EXPECT_EQ (processBlocks (4), 0u);

    set (filter->getCutoffParameter(), 3000.0f);
    // Lets the first change be heard; without this block the next change would replace it and only
    // two cascades would exist.
    processBlocks (1);
    set (filter->getCutoffParameter(), 500.0f);   // a second fade on top of the first
    EXPECT_EQ (filter->getNumCascades(), 3);
    // Ten blocks are 2560 samples, well past the 480 of the initial 0.01 s fade, so the count also
    // covers the removal of finished cascades.
    EXPECT_EQ (processBlocks (10), 0u) << "both fades ran and ended";
    EXPECT_EQ (filter->getNumCascades(), 1);

    set (filter->getBypassParameter(), 1.0f);
    // 20 blocks are 5120 samples, more than the 2400 of a 0.05 s ramp, so the ramp, its end and
    // the fully bypassed state are all covered, and likewise the return below.
    EXPECT_EQ (processBlocks (20), 0u);
    set (filter->getBypassParameter(), 0.0f);
    EXPECT_EQ (processBlocks (20), 0u);
}

TEST (IIRFilter, RetiredCascadesAreFreedOnlyByTheMessageThread)
{
    // The thread that automates a filter may be the audio thread: a design it installs may
    // allocate, but the cascade it replaces, the fades that end and a reset must free
    // nothing there. The message thread frees what they retired.
    auto filter = preparedFilter (48000.0, 256, IIRFilter::LowPassButterworth, 1000.0f, 24.0f);
    const auto input = stereoNoise (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    const auto processBlock = [&]
    {
        buffer.copyFrom (0, 0, input.left.data(), 256);
        buffer.copyFrom (1, 0, input.right.data(), 256);
        filter->processBlock (buffer, midi);
    };

    // Counts what the setter frees on the calling thread's path, limited to the counter's
    // unattributed kind.
    const auto freesWhileSetting = [&] (float cutoff)
    {
        const lumeno::test::ScopedAllocationCounter counter;
        set (filter->getCutoffParameter(), cutoff);
        return counter.getFrees (lumeno::test::AllocationKind::unattributed);
    };

    processBlock();
    // Starts the retired count from zero, so that the totals below come only from this test's own
    // changes.
    filter->releaseRetiredCascades();

    // A design heard at once, then one replacing it unheard: both free only the design's
    // own scratch, the same for both, never the cascade replaced.
    const auto designOnly = freesWhileSetting (2000.0f);
    const auto designReplacingAnother = freesWhileSetting (3000.0f);
    EXPECT_EQ (designReplacingAnother, designOnly);
    // The 2000 Hz design was replaced before a block ran, so it is retired and not freed.
    EXPECT_EQ (filter->getNumRetiredCascades(), 1);

    processBlock();
    set (filter->getCutoffParameter(), 500.0f);   // a second fade on top of the first
    // The 256-sample block is shorter than the 480-sample fade, so the 1000 Hz and 3000 Hz designs
    // are both still running when 500 Hz joins them.
    ASSERT_EQ (filter->getNumCascades(), 3);

    {
        const lumeno::test::ScopedAllocationCounter counter;
        filter->reset();
        EXPECT_EQ (counter.getCount(), 0u) << "the reset retires the fading cascades";
    }

    EXPECT_EQ (filter->getNumCascades(), 1);
    // The one retired earlier plus the two fading designs that the reset dropped; the newest
    // design stays as the only cascade.
    EXPECT_EQ (filter->getNumRetiredCascades(), 3);

    // The filter's timer frees them on the message thread.
    EXPECT_TRUE (lumeno::test::pumpMessagesUntil ([&] { return filter->getNumRetiredCascades() == 0; }, 2000));
}

TEST (IIRFilter, NonFiniteAndHugeInputIsFilteredAsSilence)
{
    auto filter = preparedFilter (48000.0, 64, IIRFilter::LowPass, 2000.0f, 24.0f, 4.0f);
    // Gets the same noise with zeros at the damaged places, so equal output means that a bad
    // sample is treated as 0 and leaves no trace in the memories.
    auto twin = preparedFilter (48000.0, 64, IIRFilter::LowPass, 2000.0f, 24.0f, 4.0f);

    auto input = stereoNoise (48000.0, 4800);
    auto cleaned = input;
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // 3.0e9 is finite, so a test for NaN and infinity alone would let it through. Index 640 is the
    // first sample of a block of 64, while 100 and 101 lie next to each other inside one.
    const std::vector<std::pair<size_t, float>> bad { { 100, nan }, { 101, inf }, { 640, -inf }, { 641, 3.0e9f }, { 2000, nan } };

    for (auto [index, value] : bad)
    {
        input.left[index] = value;
        // One sample later than on the left, so each channel must be cleaned by itself: silencing
        // both at the same index would fail.
        input.right[index + 1] = value;
        cleaned.left[index] = 0.0f;
        cleaned.right[index + 1] = 0.0f;
    }

    const auto out = run (*filter, input, 64);
    const auto expected = run (*twin, cleaned, 64);
    EXPECT_EQ (out.left, expected.left);
    EXPECT_EQ (out.right, expected.right);
}

TEST (IIRFilter, NodeAtAndAboveNyquistStaysBoundedForEveryTypeAndSlope)
{
    // Through the node itself: its cutoff range reaches half the rate at 32 kHz and below.
    for (auto [rate, cutoff] : { std::pair { 32000.0, 16000.0f }, std::pair { 22050.0, 20000.0f } })
    {
        const auto input = lumeno::signals::noise (rate, (int) (3 * rate), 0.1f, 5);

        for (int type = 0; type < 8; ++type)
        {
            // Orders 1, 2, 7 and 10 for the types that use the slope: odd and even, short and long
            // chains.
            for (auto slope : { 6.0f, 12.0f, 42.0f, 60.0f })
            {
                auto filter = preparedFilter (rate, 512, type, cutoff, slope, 1.0f, 6.0f);
                const auto out = run (*filter, { input, input }, 512);
                const auto n = (int) out.left.size();
                const auto second = (int) rate;

                ASSERT_TRUE (lumeno::signals::allFinite (out.left.data(), n)) << type << " " << slope;
                EXPECT_LT (lumeno::signals::peakOf (out.left.data(), n), 100.0f) << type << " " << slope;
                // Compares the last of the three seconds with the one that starts after half a
                // second, so a slowly growing output fails even while it is still under the fixed
                // limit.
                EXPECT_LE (lumeno::signals::peakOf (out.left.data() + n - second, second),
                           4.0f * lumeno::signals::peakOf (out.left.data() + second / 2, second) + 1.0e-6f);
            }
        }
    }
}
} // namespace
