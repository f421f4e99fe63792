#include "graph/DryWetMixer.h"
#include "graph/IIRFilter.h"
#include "graph/KelpGraph.h"
#include "pitch/CycleAdjustPitchShifter.h"
#include "pitch/NotePlayer.h"
#include "pitch/PitchCorrectionSignalCombiner.h"
#include "pitch/PitchCorrector.h"
#include "pitch/PitchDetector2.h"
#include "pitch/PitchLookahead.h"
#include "pitch/PsolaShifter.h"
#include "pitch/VantrelKey.h"
#include "signals/Signals.h"
#include "support/LumenoRig.h"
#include "support/PitchDetectorSettings.h"
#include "support/ShifterRun.h"

#include <gtest/gtest.h>

#include <cmath>

/*  No node's output, nor the whole processor's, depends on how the host cuts the audio
    into blocks: the same input gives the same output whole (one block), sample by sample
    and in uneven pieces. At 44.1 kHz the detector needs no resampling, so every node here
    is exact to the bit except where a case says why not (and then within -120 dB of full
    scale, far below what anyone hears). The parameter mapper processes
    no audio and is left out. */
namespace
{
using lumeno::signals::Signal;
namespace signals = lumeno::signals;

constexpr double rate = 44100.0;
constexpr int numSamples = 22050; // half a second

/** A voice gliding across a fifth with vibrato, and the exact period of its pitch. */
const signals::FrequencyCurve& sungHz()
{
    static const auto curve = signals::withVibrato (signals::glideHz (180.0, 270.0, 0.4), 5.5, 40.0);
    return curve;
}

Signal voice()
{
    return signals::voice (sungHz(), rate, numSamples, signals::Vowel::a, 0.5f);
}

/** The voice's period in samples, unvoiced (-1) for a stretch in the middle. */
Signal period()
{
    Signal p ((size_t) numSamples);

    for (int i = 0; i < numSamples; ++i)
        p[(size_t) i] = i > 9000 && i < 11000 ? -1.0f : (float) (rate / sungHz() (i / rate));

    return p;
}

/** A correction ratio that moves around 1. */
Signal ratio()
{
    Signal r ((size_t) numSamples);

    for (int i = 0; i < numSamples; ++i)
        r[(size_t) i] = 1.0f + 0.03f * (float) std::sin (i / rate * 7.0);

    return r;
}

void set (juce::RangedAudioParameter* parameter, float plainValue)
{
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

using Inputs = std::vector<Signal>;

struct SplitCase
{
    const char* name;
    /** A fresh node (or processor), prepared for blocks of up to numSamples. */
    std::shared_ptr<juce::AudioProcessor> (*make)();
    /** The input channels, in order. */
    Inputs (*inputs)();
    /** The largest difference allowed between the ways of cutting, with the reason. */
    float tolerance = 0.0f;
};

void PrintTo (const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

/** Every channel of the node's buffer after running the inputs through in blocks whose
    lengths cycle through `lengths`. */
std::vector<Signal> run (juce::AudioProcessor& node, const std::vector<Signal>& inputs, const std::vector<int>& lengths)
{
    const auto numChannels =
        juce::jmax ((int) inputs.size(), node.getTotalNumInputChannels(), node.getTotalNumOutputChannels());
    std::vector<Signal> outputs ((size_t) numChannels, Signal ((size_t) numSamples));
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::MidiBuffer midi;

    for (int start = 0, piece = 0; start < numSamples; ++piece)
    {
        const auto n = juce::jmin (lengths[(size_t) piece % lengths.size()], numSamples - start);
        buffer.setSize (numChannels, n, false, false, true);
        buffer.clear();

        for (size_t ch = 0; ch < inputs.size(); ++ch)
            buffer.copyFrom ((int) ch, 0, inputs[ch].data() + start, n);

        node.processBlock (buffer, midi);

        for (int ch = 0; ch < numChannels; ++ch)
            std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n,
                       outputs[(size_t) ch].begin() + start);

        start += n;
    }

    return outputs;
}

template <typename Node>
std::shared_ptr<Node> prepared (std::shared_ptr<Node> node)
{
    node->prepareToPlay (rate, numSamples);
    return node;
}

/** The whole product: High Quality, shifting pitch and formants, correcting to D major,
    past its start-up (the mode's graph preset applied, the bypass fade into the engine
    over) on a second of silence. */
std::shared_ptr<juce::AudioProcessor> preparedProduct()
{
    auto rig = std::make_shared<lumeno::test::LumenoRig>();
    const auto& parameters = rig->processor->getHostParameters();
    lumeno::test::LumenoRig::set (parameters.paramPitchShift, 3.0f);
    lumeno::test::LumenoRig::set (parameters.paramFormantShift, -2.0f);
    rig->processor->setScale (
        PackedScales::packScale (PackedScales::maskForScale (PackedScales::major, 2, 0), 2, PackedScales::major));
    rig->prepare (rate, numSamples);
    rig->run (Signal ((size_t) rate, 0.0f));

    // The rig owns the processor; the returned pointer keeps the rig alive.
    return std::shared_ptr<juce::AudioProcessor> (rig, rig->processor.get());
}

class BlockSplitInvariance : public ::testing::TestWithParam<SplitCase>
{};

TEST_P (BlockSplitInvariance, OutputDoesNotDependOnHowTheBlocksAreCut)
{
    const auto& c = GetParam();
    const auto inputs = c.inputs();

    const auto whole = run (*c.make(), inputs, { numSamples });
    const auto sampleBySample = run (*c.make(), inputs, { 1 });
    const auto uneven = run (*c.make(), inputs, { 1, 7, 64, 3, 500, 129, 2048, 13, 333 });

    auto anySignal = false;

    for (size_t ch = 0; ch < whole.size(); ++ch)
    {
        for (const auto* other : { &sampleBySample, &uneven })
        {
            float largest = 0.0f;

            for (size_t i = 0; i < whole[ch].size(); ++i)
                largest = std::max (largest, std::abs ((*other)[ch][i] - whole[ch][i]));

            EXPECT_LE (largest, c.tolerance)
                << "channel " << ch << (other == &uneven ? ", uneven" : ", sample by sample");
        }

        anySignal = anySignal || signals::peakOf (whole[ch].data(), numSamples) > 1.0e-3f;
    }

    EXPECT_TRUE (anySignal) << "nothing came out: the comparison proves nothing";
}

//==============================================================================
// The nodes, each with settings under which it does real work, and their inputs.

std::shared_ptr<juce::AudioProcessor> lowPassFilter()
{
    auto f = std::make_shared<kelp::IIRFilter>();
    set (f->getTypeParameter(), (float) kelp::IIRFilter::LowPass);
    set (f->getCutoffParameter(), 1200.0f);
    set (f->getSlopeParameter(), 24.0f);
    return prepared (f);
}

std::shared_ptr<juce::AudioProcessor> mixerRampingToAThird()
{
    auto m = prepared (std::make_shared<kelp::DryWetMixer>());
    set (m->getWetMixParameter(), 0.35f); // ramps across the first blocks
    return m;
}

std::shared_ptr<juce::AudioProcessor> graphAroundAFilter()
{
    auto g = std::make_shared<kelp::Graph> (1, 1);
    auto* filter = new kelp::IIRFilter();
    g->addProcessor (filter);
    set (filter->getCutoffParameter(), 800.0f);
    g->connectSeries ({ g->getInputNodeId(), filter->nodeId, g->getOutputNodeId() });
    return prepared (g);
}

std::shared_ptr<juce::AudioProcessor> highQualityDetector()
{
    auto d = std::make_shared<PitchDetector2>();
    lumeno::test::applyTexts (*d, lumeno::test::detectorPresetTexts (lumeno::test::DetectorMode::highQuality));
    return prepared (d);
}

std::shared_ptr<juce::AudioProcessor> corrector()
{
    return prepared (std::make_shared<PitchCorrector>());
}
std::shared_ptr<juce::AudioProcessor> cycleAdjustShifter()
{
    return prepared (std::make_shared<CycleAdjustPitchShifter>());
}
std::shared_ptr<juce::AudioProcessor> combiner()
{
    return prepared (std::make_shared<PitchCorrectionSignalCombiner>());
}
std::shared_ptr<juce::AudioProcessor> lookahead()
{
    return prepared (std::make_shared<PitchLookahead>());
}
std::shared_ptr<juce::AudioProcessor> keyDetector()
{
    return prepared (std::make_shared<VantrelKey>());
}

std::shared_ptr<juce::AudioProcessor> psolaShiftingPitchAndFormants()
{
    lumeno::test::ShifterSettings settings;
    settings.pitchShift = 4.0f;
    settings.formantShift = -3.0f;
    return lumeno::test::makeShifter (settings, rate, numSamples);
}

std::shared_ptr<juce::AudioProcessor> notePlayerSoundingA()
{
    auto p = prepared (std::make_shared<NotePlayer>());
    p->startNote (9);
    return p;
}

Inputs noiseAndVoice()
{
    return { signals::noise (rate, numSamples, 0.2f, 3), voice() };
}
Inputs dryVoiceAndWetNoise()
{
    return { voice(), voice(), signals::noise (rate, numSamples, 0.2f, 4), signals::noise (rate, numSamples, 0.2f, 5) };
}
Inputs voiceAlone()
{
    return { voice() };
}
Inputs voiceInStereo()
{
    return { voice(), voice() };
}
Inputs periodAlone()
{
    return { period() };
}
Inputs periodAndRatio()
{
    return { period(), ratio() };
}
Inputs voicePeriodAndRatio()
{
    return { voice(), voice(), period(), ratio() };
}
Inputs voiceAndPeriod()
{
    return { voice(), voice(), period() };
}
Inputs nothing()
{
    return {};
}

// JUCE's IIR filter snaps state values below 1e-8 to zero at the end of each block, which
// moves a filter's output by a few parts in ten million: every case with a filter in it.
constexpr float snappedFilterState = 1.0e-6f;

INSTANTIATE_TEST_SUITE_P (
    EveryNode, BlockSplitInvariance,
    ::testing::Values (SplitCase { "IIRFilter", &lowPassFilter, &noiseAndVoice, snappedFilterState },
                       SplitCase { "DryWetMixer", &mixerRampingToAThird, &dryVoiceAndWetNoise },
                       SplitCase { "Graph", &graphAroundAFilter, &noiseAndVoice, snappedFilterState },
                       SplitCase { "PitchDetector2", &highQualityDetector, &voiceAlone },
                       SplitCase { "PitchCorrector", &corrector, &periodAlone },
                       SplitCase { "CycleAdjustPitchShifter", &cycleAdjustShifter, &voicePeriodAndRatio },
                       SplitCase { "PitchCorrectionSignalCombiner", &combiner, &periodAndRatio },
                       SplitCase { "PitchLookahead", &lookahead, &periodAlone },
                       // Grains are placed in chunks of its own whatever the blocks.
                       SplitCase { "PsolaShifter", &psolaShiftingPitchAndFormants, &voiceAndPeriod,
                                   snappedFilterState },
                       SplitCase { "VantrelKey", &keyDetector, &periodAlone },
                       SplitCase { "NotePlayer", &notePlayerSoundingA, &nothing },
                       SplitCase { "LumenoAudioProcessor", &preparedProduct, &voiceInStereo, snappedFilterState }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
