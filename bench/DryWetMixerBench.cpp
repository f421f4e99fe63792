/*
 * Times kelp::DryWetMixer on four-channel noise in blocks of 64 and 512 samples, with a fixed mix
 * and with the mix changed before every block. Both variants share one loop, so their difference
 * is the cost of changing the mix, parameter notification included.
 */
#include "graph/DryWetMixer.h"
#include "signals/Signals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

juce::AudioBuffer<float> noiseBlock (int numSamples)
{
    juce::AudioBuffer<float> buffer (4, numSamples);
    for (int channel = 0; channel < 4; ++channel)
    {
        const auto signal = lumeno::signals::noise (sampleRate, numSamples, 0.2f, channel + 1);
        buffer.copyFrom (channel, 0, signal.data(), numSamples);
    }
    return buffer;
}

/** Steady (a fixed mix) or ramping on every block (the mix changes before each one). */
void mixerBlocks (benchmark::State& state, bool rampEveryBlock)
{
    const auto blockSize = (int) state.range (0);
    kelp::DryWetMixer mixer;
    mixer.getWetMixParameter()->setValueNotifyingHost (0.5f);
    mixer.prepareToPlay (sampleRate, blockSize);
    const auto source = noiseBlock (blockSize);
    juce::AudioBuffer<float> block (4, blockSize);
    juce::MidiBuffer midi;
    float mix = 0.25f;

    for (auto _ : state)
    {
        // Refilled on every pass because the mixer is handed this same buffer to work on; the copy
        // is timed in both variants.
        block.makeCopyOf (source, true);

        if (rampEveryBlock)
        {
            // Alternates 0.75, 0.25, 0.75, so every block gets a new value.
            mix = 1.0f - mix;
            mixer.getWetMixParameter()->setValueNotifyingHost (mix);
        }

        mixer.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    // kIsRate divides by CPU time: 1000 blocks of 512 are 10.67 s of audio, so 0.01 s of CPU gives
    // about 1067.
    state.counters["audioSecondsPerCpuSecond"] =
        benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}

void DryWetMixerSteady (benchmark::State& state) { mixerBlocks (state, false); }
void DryWetMixerRamping (benchmark::State& state) { mixerBlocks (state, true); }
} // namespace

BENCHMARK (DryWetMixerSteady)->Arg (64)->Arg (512);
BENCHMARK (DryWetMixerRamping)->Arg (64)->Arg (512);
