/*
 * Assembles the plug-in's signal graph in one call and hands back plain pointers into it. Nodes
 * come first, then the mappers, which need their targets' parameters, then the connections, which
 * need the nodes' ids. Two of the nodes are graphs themselves: their inner nodes are added to them
 * instead of the main graph and wired through their own input and output nodes. Audio and period
 * signals travel over the same kind of connection and are told apart by channel number alone, so a
 * changed channel has to be changed on both sides of a stage.
 */
#include "processor/LumenoNodes.h"

#include "graph/DryWetMixer.h"
#include "graph/IIRFilter.h"
#include "graph/KelpGraph.h"
#include "graph/ParamMapper.h"
#include "pitch/CycleAdjustPitchShifter.h"
#include "pitch/NotePlayer.h"
#include "pitch/PitchCorrectionSignalCombiner.h"
#include "pitch/PitchCorrector.h"
#include "pitch/PitchDetector2.h"
#include "pitch/PitchLookahead.h"
#include "pitch/PsolaShifter.h"
#include "pitch/VantrelKey.h"

namespace
{
/** Adds the node to the graph (which takes ownership), then names it. */
template <typename Node>
Node* addNode (kelp::Graph& owner, std::unique_ptr<Node> node, const char* name)
{
    // The concrete type is kept here because the caller needs it for calls such as
    // getSpeedParameter, which a base class pointer would not offer.
    auto* raw = node.release();
    owner.addProcessor (raw);
    raw->setName (name);
    return raw;
}
} // namespace

// LumenoParameters::createIn must have run before this, since the mappers take the host
// parameters' pointers as they are now. The returned struct is a set of copied pointers, good for
// as long as the graph keeps its nodes.
LumenoNodes LumenoNodes::build (kelp::Graph& graph, const LumenoParameters& parameters)
{
    LumenoNodes nodes;

    graph.setName ("graph");

    // Nodes, each named right after it is added: the mappers take their parameter ids from
    // their targets' names, and the graph presets address the nodes by name.
    nodes.pitchPreLPF = addNode (graph, std::make_unique<kelp::IIRFilter>(), "pitchPreLPF");
    nodes.pitchPreHPF = addNode (graph, std::make_unique<kelp::IIRFilter>(), "pitchPreHPF");
    nodes.pitchDetector = addNode (graph, std::make_unique<PitchDetector2>(), "pitchDetector");
    // The detector analyses its first input only.
    nodes.pitchPreLPF->setNumFilteredChannels (1);
    nodes.pitchPreHPF->setNumFilteredChannels (1);
    // The inner nodes below belong to this nested graph, so the main graph sees the whole
    // correction stage as one node with one id.
    nodes.pitchCorrectionBypasser = addNode (graph, std::make_unique<kelp::Graph> (2, 2), "pitchCorrectionBypasser");
    nodes.pitchCorrector =
        addNode (*nodes.pitchCorrectionBypasser, std::make_unique<PitchCorrector>(), "pitchCorrector");
    nodes.cycleAdjustPitchShifter = addNode (*nodes.pitchCorrectionBypasser,
                                             std::make_unique<CycleAdjustPitchShifter>(), "cycleAdjustPitchShifter");
    nodes.pitchCorrectionSignalCombiner =
        addNode (*nodes.pitchCorrectionBypasser, std::make_unique<PitchCorrectionSignalCombiner>(),
                 "pitchCorrectionSignalCombiner");
    nodes.pitchShiftBypasser = addNode (graph, std::make_unique<kelp::Graph> (2, 2), "pitchShiftBypasser");
    nodes.psolaShifter = addNode (*nodes.pitchShiftBypasser, std::make_unique<PsolaShifter>(), "psolaShifter");
    nodes.pitchLookahead = addNode (graph, std::make_unique<PitchLookahead>(), "pitchLookahead");
    nodes.dryWetMixer = addNode (graph, std::make_unique<kelp::DryWetMixer>(), "dryWetMixer");
    nodes.vantrelKey = addNode (graph, std::make_unique<VantrelKey>(), "vantrelKey");
    nodes.notePlayer = addNode (graph, std::make_unique<NotePlayer>(), "notePlayer");

    // Each mapper made here has exactly one target; the flags travel with the target, not with the
    // source.
    const auto addMapper = [&graph] (juce::RangedAudioParameter* source, kelp::Processor* targetNode,
                                     juce::RangedAudioParameter* targetParameter, juce::int32 flags, const char* name)
    {
        juce::Array<kelp::ParamMapper::TargetParam> targets;
        targets.add ({ targetNode, targetParameter, flags });
        return addNode (graph, std::make_unique<kelp::ParamMapper> (source, targets), name);
    };

    nodes.mapperSpeed = addMapper (parameters.paramSpeed, nodes.pitchCorrector,
                                   nodes.pitchCorrector->getSpeedParameter(), 0, "mapperSpeed");
    nodes.mapperStrength = addMapper (parameters.paramStrength, nodes.pitchCorrector,
                                      nodes.pitchCorrector->getStrengthParameter(), 0, "mapperStrength");
    nodes.mapperHumanize =
        addMapper (parameters.paramHumanize, nodes.pitchCorrector, nodes.pitchCorrector->getHumanizeAmountParameter(),
                   kelp::ParamMapper::bipolarSkew, "mapperHumanize");
    nodes.mapperMix =
        addMapper (parameters.paramMix, nodes.dryWetMixer, nodes.dryWetMixer->getWetMixParameter(), 0, "mapperMix");
    nodes.mapperVantrelAmount = addMapper (parameters.paramVantrelAmount, nodes.vantrelKey,
                                           nodes.vantrelKey->getThresholdParameter(), 0, "mapperVantrelAmount");

    // Channels: audio on 0/1 everywhere; the detector's period tracks (0 correction, 1
    // shifting) enter the correction stage on 2/3, which hands the corrected shifting
    // period out on 3 to the look-ahead, whose output is the shifting stage's period on 2.
    auto& correction = *nodes.pitchCorrectionBypasser;
    auto& shifting = *nodes.pitchShiftBypasser;
    const auto in = graph.getInputNodeId();
    const auto out = graph.getOutputNodeId();

    graph.connectSeries ({ in, nodes.pitchPreLPF->nodeId, nodes.pitchPreHPF->nodeId, nodes.pitchDetector->nodeId });
    // The last three numbers are the first source channel, the first target channel and the count
    // of channels.
    graph.connect (nodes.pitchDetector->nodeId, nodes.vantrelKey->nodeId, 0, 0, 1);
    graph.connectSeries ({ in, correction.nodeId, shifting.nodeId });
    // Here 0, 2, 2 puts detector track 0 on input 2 and track 1 on input 3, beside the audio that
    // connectSeries brought to 0/1.
    graph.connect (nodes.pitchDetector->nodeId, correction.nodeId, 0, 2, 2);
    graph.connect (correction.nodeId, nodes.pitchLookahead->nodeId, 3, 0, 1);
    graph.connect (nodes.pitchLookahead->nodeId, shifting.nodeId, 0, 2, 1);

    correction.connect (correction.getInputNodeId(), nodes.cycleAdjustPitchShifter->nodeId, 0, 0, 2);
    correction.connect (correction.getInputNodeId(), nodes.pitchCorrector->nodeId, 2, 0, 1);
    // The corrector's outputs 0 and 1 arrive at the shifter's inputs 2 and 3, behind the audio on
    // 0/1.
    correction.connect (nodes.pitchCorrector->nodeId, nodes.cycleAdjustPitchShifter->nodeId, 0, 2, 2);
    correction.connect (nodes.cycleAdjustPitchShifter->nodeId, correction.getOutputNodeId(), 0, 0, 2);
    // The combiner gets the uncorrected shifting period on input 0 and the corrector's second
    // output on input 1; its result leaves the stage on channel 3, where the look-ahead picks it
    // up.
    correction.connect (correction.getInputNodeId(), nodes.pitchCorrectionSignalCombiner->nodeId, 3, 0, 1);
    correction.connect (nodes.pitchCorrector->nodeId, nodes.pitchCorrectionSignalCombiner->nodeId, 1, 1, 1);
    correction.connect (nodes.pitchCorrectionSignalCombiner->nodeId, correction.getOutputNodeId(), 0, 3, 1);

    shifting.connectSeries ({ shifting.getInputNodeId(), nodes.psolaShifter->nodeId, shifting.getOutputNodeId() });
    // The series above carries the audio; the period needs this connection of its own from input
    // 2.
    shifting.connect (shifting.getInputNodeId(), nodes.psolaShifter->nodeId, 2, 2, 1);

    // Mixer inputs 0/1 take the corrected audio and 2/3 the shifted audio; swapping the pairs
    // would reverse the sense of Mix.
    graph.connect (correction.nodeId, nodes.dryWetMixer->nodeId, 0, 0, 2);
    graph.connect (shifting.nodeId, nodes.dryWetMixer->nodeId, 0, 2, 2);
    graph.connect (nodes.dryWetMixer->nodeId, out, 0, 0, 2);
    // Joins the output after the mixer, so Mix does not affect the note player's tones.
    graph.connect (nodes.notePlayer->nodeId, out, 0, 0, 2);

    graph.setPresetTag ("Global");

    return nodes;
}
