#include "processor/OrvoAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

/*  The cost of the processor's own block road (power switch, sanitising, restart check,
    scratch copies, fade step) around a graph that runs straight through: the overhead that
    every product graph pays on top of its nodes. */
namespace
{
/** The framework processor around a graph that only joins its input to its output. */
class StraightThroughProcessor : public OrvoAudioProcessor
{
public:
    ~StraightThroughProcessor() override { shutDown(); }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool isParameterLinkedInGroup (int) const override { return false; }
    void createParameterLayout (juce::AudioProcessorValueTreeState::ParameterLayout&) override {}

    void buildGraph() override
    {
        graph.setName ("graph");
        graph.connectSeries ({ graph.getInputNodeId(), graph.getOutputNodeId() });
    }
};

void processorShellBlock (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    constexpr double sampleRate = 48000.0;

    StraightThroughProcessor processor;
    processor.init();
    processor.stopTimer();
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int ch = 0; ch < 2; ++ch)
        for (int s = 0; s < blockSize; ++s)
            input.setSample (ch, s, 0.5f * std::sin (0.01f * (float) (s + 7 * ch)));

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["audioSecondsPerCpuSecond"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

BENCHMARK (processorShellBlock)->Arg (64)->Arg (256)->Arg (1024);
} // namespace
