#pragma once

#include "graph/KelpProcessor.h"

namespace kelp
{
/*  Maps one source parameter (a macro control) onto parameters of other nodes.

    Whenever the source or one of the mapper's own shaping parameters changes, and "enable"
    is on, every target is written with a value mapped from the source's current value:
      1. n = the source's normalised value, bent by the global "skew" g (n^(1/g); with
         `bipolar`, symmetrically about the middle);
      2. per target, n runs from that target's "min" to its "max" (either may be larger)
         through the target's own "skew" (symmetric about the middle with bipolarSkew, a
         plain power from min with customCurve), then, with clampToFloorCeil, the result is
         held between "floor" and "ceil".
    Min, max, floor and ceil hold normalised values of the target parameter and show and
    read them as the target's own text, so a graph preset gives them in the target's units
    ("400.00" ms). Their ids start with "<node name>/<parameter id>/", cut to 26 characters.

    sourceValueForTarget inverts the mapping of one target, so a value typed in a target's
    units can be turned back into the source value that produces it.

    Threads: an update runs inline on whichever thread changed the source or a shaping
    parameter (the audio thread included); it takes no lock and allocates nothing. Two
    threads updating at once are not serialised here: each target node guards its own
    reaction. The public members are fixed by the constructor; `bipolar` may only be set
    before the mapper is used.
*/
class ParamMapper : public Processor,
                    public juce::AudioProcessorParameter::Listener
{
public:
    /** Target flags. Other bits have no meaning. */
    enum : juce::int32
    {
        bipolarSkew = 1,       // the target skew acts symmetrically about the range's middle
        clampToFloorCeil = 2,  // the target gets "floor" and "ceil" and is held between them
        customCurve = 4        // a plain power curve from min to max, whichever is larger
    };

    /** One target as given to the constructor. */
    struct TargetParam
    {
        Processor* processor = nullptr;                   // owns the parameter; names the ids
        juce::RangedAudioParameter* parameter = nullptr;
        juce::int32 flags = 0;
    };

    /** One target as the mapper keeps it: the description, then the mapper's own shaping
        parameters for it (floor and ceil null without clampToFloorCeil). */
    struct TargetEntry : TargetParam
    {
        juce::AudioParameterFloat* minParameter = nullptr;
        juce::AudioParameterFloat* maxParameter = nullptr;
        juce::AudioParameterFloat* floorParameter = nullptr;
        juce::AudioParameterFloat* ceilParameter = nullptr;
        juce::AudioParameterFloat* skewParameter = nullptr;
    };

    /** Every target's processor and parameter, and the source, must be valid and outlive
        the mapper. Target nodes must already carry their final names. The trailing int is
        not used. Writes every target once when "enable" is on (it is by default). */
    ParamMapper (juce::RangedAudioParameter* source, const juce::Array<TargetParam>& targetsToMap, int unused = 0);
    ~ParamMapper() override;

    /** "<node>/<parameter id>/" shortened to 26 characters from the end of its node part
        (the part before the first "/" or "["), or from its start when the node part is too
        short. */
    static juce::String makeIdPrefix (const juce::String& nodeName, const juce::String& parameterId);

    /** The normalised target value that the entry gives for a source value in the source's
        own units. Any thread. */
    float mapSourceValue (const TargetEntry& entry, float sourceValue) const;

    /** The inverse of mapSourceValue: the source value, in the source's own units, that
        gives the entry the normalised target value. Values beyond min..max give the source's
        end; floor and ceil are not inverted. An entry whose min and max coincide, or one
        with customCurve, gives the middle of the source's travel (after the global skew). */
    float sourceValueForTarget (const TargetEntry& entry, float normalisedTargetValue) const;

    //==============================================================================
    void prepareToPlay (double, int) override { reset(); }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    //==============================================================================
    juce::AudioParameterBool* enableParameter = nullptr;   // "enable": targets are written only while on
    juce::AudioParameterFloat* skewParameter = nullptr;    // "skew": the global skew, 0.25..4
    juce::RangedAudioParameter* sourceParameter = nullptr; // not owned
    juce::Array<TargetEntry> targets;                      // in the constructor's order
    bool bipolar = false;                                  // global skew symmetric about the middle

private:
    void updateTargets();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamMapper)
};
} // namespace kelp
