#pragma once

#include "processor/LumenoParameters.h"

namespace kelp
{
class DryWetMixer;
class Graph;
class IIRFilter;
class ParamMapper;
} // namespace kelp

class CycleAdjustPitchShifter;
class NotePlayer;
class PitchCorrectionSignalCombiner;
class PitchCorrector;
class PitchDetector2;
class PitchLookahead;
class PsolaShifter;
class VantrelKey;

/*  The product's graph, built once into the processor's main graph, and a pointer to each
    of its nodes, named after the node.

    The input goes through two analysis filters to the pitch detector, whose two period
    tracks drive the correction sub-graph (corrector, cycle-adjust shifter, signal
    combiner) and, through the look-ahead, the shifting sub-graph (PSOLA shifter); the
    dry/wet mixer blends corrected (dry) and shifted (wet) audio to the output, where the
    note player adds its tones; the key detector listens to the correction track. Five
    mappers turn Transition, Strength, Sustain, Mix and the key detection amount into node
    parameters. Every node carries the preset tag "Global".

    The pointers are non-owning (the graphs own their nodes) and never change once built.
*/
struct LumenoNodes
{
    /** Creates, names, adds and connects every node of the main graph, which must be
        empty. Under the state lock, with the message thread parked when called off it. */
    static LumenoNodes build (kelp::Graph& graph, const LumenoParameters& parameters);

    kelp::IIRFilter* pitchPreLPF = nullptr;
    kelp::IIRFilter* pitchPreHPF = nullptr;
    PitchDetector2* pitchDetector = nullptr;
    PitchCorrector* pitchCorrector = nullptr;
    CycleAdjustPitchShifter* cycleAdjustPitchShifter = nullptr;
    PitchCorrectionSignalCombiner* pitchCorrectionSignalCombiner = nullptr;
    PitchLookahead* pitchLookahead = nullptr;
    PsolaShifter* psolaShifter = nullptr;
    VantrelKey* vantrelKey = nullptr;
    kelp::Graph* pitchCorrectionBypasser = nullptr;
    kelp::Graph* pitchShiftBypasser = nullptr;
    NotePlayer* notePlayer = nullptr;
    kelp::DryWetMixer* dryWetMixer = nullptr;

    kelp::ParamMapper* mapperSpeed = nullptr;
    kelp::ParamMapper* mapperStrength = nullptr;
    kelp::ParamMapper* mapperHumanize = nullptr;
    kelp::ParamMapper* mapperMix = nullptr;
    kelp::ParamMapper* mapperVantrelAmount = nullptr;
};
