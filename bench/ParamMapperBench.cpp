/*
 * Times a change of one source parameter travelling through the mapper to a single target
 * parameter. The node, mapper, range and skews are set up once, outside the timed loop, so an
 * iteration covers just the source update and the read of the target.
 */
#include "graph/ParamMapper.h"

#include <benchmark/benchmark.h>

namespace
{
class TargetNode : public kelp::Processor
{
public:
    TargetNode() : kelp::Processor (1, 1)
    {
        setName ("pitchCorrector");
        addParameter (target = new juce::AudioParameterFloat ({ "paramSpeed", 1 }, "Speed", juce::NormalisableRange<float> (0.0f, 500.0f), 0.0f));
    }

    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}

    juce::AudioParameterFloat* target;
};

/** One source change mapped onto one target, shaped as the product's transition mapper
    (a falling range with a target skew) plus a global skew. */
void ParamMapperUpdate (benchmark::State& state)
{
    juce::AudioParameterFloat source ({ "paramSpeed", 1 }, "Transition", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f);
    TargetNode node;
    kelp::ParamMapper mapper (&source, { { &node, node.target, 0 } });
    auto& entry = mapper.targets.getReference (0);
    entry.minParameter->setValueNotifyingHost (0.8f);
    entry.maxParameter->setValueNotifyingHost (0.0f);
    // setValueNotifyingHost takes a normalised 0 to 1 value, so the skew, given in the parameter's
    // own units, is converted first.
    entry.skewParameter->setValueNotifyingHost (entry.skewParameter->convertTo0to1 (0.926f));
    mapper.skewParameter->setValueNotifyingHost (mapper.skewParameter->convertTo0to1 (1.5f));

    float value = 0.0f;

    for (auto _ : state)
    {
        // Stepping by 0.001 gives every iteration a new source value.
        value = value >= 1.0f ? 0.0f : value + 0.001f;
        source.setValueNotifyingHost (value);
        benchmark::DoNotOptimize (node.target->get());
    }
}
} // namespace

BENCHMARK (ParamMapperUpdate);
