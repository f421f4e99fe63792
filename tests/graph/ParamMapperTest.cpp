/*
 * Drives ParamMapper, which listens to one source parameter and writes one or more target
 * parameters through a range, skews and an optional clamp. Each test builds a TargetNode and a
 * source first and the mapper last, so the mapper is destroyed before the parameters it refers to.
 * Moving the source or a shaping parameter updates the targets within the call, so the tests read
 * them straight after. Tables cover the forward mapping, its inverse and the cutting of parameter
 * ids. The remaining tests cover parameter order, update counts, the enable switch, allocations
 * and loading from preset XML.
 */
#include "graph/DryWetMixer.h"
#include "graph/ParamMapper.h"
#include "graph/ParameterText.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
using kelp::ParamMapper;
using T = ParamMapper::TargetParam;

/** The parameter as its base class shows it (the float class hides these). */
juce::RangedAudioParameter& ranged (juce::AudioParameterFloat* parameter) { return *parameter; }

// The second argument, the longest text wanted, is not used: the text has three decimals whatever
// the limit.
juce::String threeDecimals (float value, int) { return juce::String (value, 3); }

/** Three target parameters of different ranges; counts the notifications of each without
    allocating. */
class TargetNode : public kelp::Processor,
                   private juce::AudioProcessorParameter::Listener
{
public:
    // The name matters to the tests, as the mapper builds the ids and names of its own parameters
    // from it.
    explicit TargetNode (const juce::String& name) : kelp::Processor (1, 1)
    {
        setName (name);
        // The range of 0 to 500 makes a mix-up of normalised and plain values show: 0.8 of the
        // range is 400. The label and the two-decimal text are what the mapper's own range
        // parameters are expected to take over.
        time = new juce::AudioParameterFloat ({ "paramTime", 1 }, "Time", juce::NormalisableRange<float> (0.0f, 500.0f), 100.0f,
                                              juce::AudioParameterFloatAttributes().withLabel ("ms").withStringFromValueFunction (&kelp::twoDecimalText));
        bipolar = new juce::AudioParameterFloat ({ "paramBipolar", 1 }, "Bipolar", juce::NormalisableRange<float> (-1.0f, 1.0f), 0.0f,
                                                 juce::AudioParameterFloatAttributes().withStringFromValueFunction (&threeDecimals));
        linear = new juce::AudioParameterFloat ({ "paramLinear", 1 }, "Linear", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f);

        // The order of adding fixes the parameter indices, and with them the slots of changes:
        // time is 0, bipolar is 1 and linear is 2.
        for (auto* p : { time, bipolar, linear })
        {
            addParameter (p);
            p->addListener (this);
        }
    }

    juce::AudioParameterFloat* byId (const juce::String& id) const
    {
        // An id that is neither of the first two falls through to the linear parameter, so a
        // misspelt id in a table is not reported.
        return id == "paramTime" ? time : id == "paramBipolar" ? bipolar : linear;
    }

    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}

    juce::AudioParameterFloat *time, *bipolar, *linear;
    // A fixed array, so that counting does not disturb the test that allows no allocation during
    // updates.
    std::array<int, 3> changes {};

private:
    void parameterValueChanged (int index, float) override { ++changes[(size_t) index]; }
    void parameterGestureChanged (int, bool) override {}
};

// The source starts at the low end of its range and belongs to no processor. It cannot be copied,
// so the braces build it directly in the caller's variable.
juce::AudioParameterFloat makeSource (float start = 0.0f, float end = 1.0f)
{
    return { { "paramMacro", 1 }, "Macro", juce::NormalisableRange<float> (start, end), start };
}

// The host call takes a normalised value, so a value in the parameter's own units is converted
// first; 250 on a range of 0 to 500 is sent as 0.5.
void setPlain (juce::AudioParameterFloat* parameter, float plainValue)
{
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// How a mapper is shaped. The tables fill it by position, and fields left out keep defaults that
// map straight through. The values min, max, floor and ceil are fractions of the target's range,
// so { 0.8f, 0.0f } on the time parameter runs from 400 down to 0, while the skews are plain
// values.
struct Shape
{
    float min = 0.0f, max = 1.0f, targetSkew = 1.0f;
    float globalSkew = 1.0f;
    bool globalBipolar = false;
    float floor = 0.0f, ceil = 1.0f;
};

// Shapes the first target only; further targets keep their own settings. A skew of 1 is not
// written, so on a mapper that was shaped before, an earlier skew would remain.
void applyShape (ParamMapper& mapper, const Shape& shape)
{
    auto& entry = mapper.targets.getReference (0);
    // Set before the parameters, because their changes remap the target and should already see the
    // chosen mode.
    mapper.bipolar = shape.globalBipolar;

    // A skew of 1 set through the skewed range comes back 1 ulp off, and the mapping's
    // shortcut for exactly 1 is part of what is tested: skews start at exactly 1.
    if (shape.globalSkew != 1.0f)
        setPlain (mapper.skewParameter, shape.globalSkew);

    if (shape.targetSkew != 1.0f)
        setPlain (entry.skewParameter, shape.targetSkew);
    entry.minParameter->setValueNotifyingHost (shape.min);
    entry.maxParameter->setValueNotifyingHost (shape.max);

    // Floor and ceiling parameters exist only for a target with the clamp flag; otherwise both
    // pointers are null.
    if (entry.floorParameter != nullptr)
    {
        entry.floorParameter->setValueNotifyingHost (shape.floor);
        entry.ceilParameter->setValueNotifyingHost (shape.ceil);
    }
}

//==============================================================================
struct MappingCase
{
    const char* name;
    const char* target;
    juce::int32 flags;
    Shape shape;
    std::vector<std::pair<float, float>> sourceToTarget;   // source 0..1 -> target in its own units
};

void PrintTo (const MappingCase& row, std::ostream* os) { *os << row.name; }

// Runs the forward mapping table, one row for each test.
class MapperMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P (MapperMapping, SourceMovesTheTargetThroughItsRangeAndSkews)
{
    const auto& row = GetParam();
    TargetNode node ("node");
    auto source = makeSource();
    auto* target = node.byId (row.target);
    ParamMapper mapper (&source, { { &node, target, row.flags } });
    applyShape (mapper, row.shape);

    // The tolerance grows with the target's range: 0.001 for the range of 500, but 0.000002 for a
    // range of 1.
    const auto span = target->getNormalisableRange().end - target->getNormalisableRange().start;

    for (const auto& [sourceValue, expected] : row.sourceToTarget)
    {
        // Only the source is touched here; the mapper alone moves the target before the next line
        // reads it.
        setPlain (&source, sourceValue);
        EXPECT_NEAR (target->get(), expected, 2.0e-6f * span) << "source " << sourceValue;
    }
}

using F = ParamMapper;

// A skew of 2 takes the square root, so 0.25 gives 0.5, and two stacked skews turn 0.0625 into
// 0.25 and then 0.5. A bipolar skew bends the distance from the middle: 0.25 is half way out, the
// root of 0.5 is 0.7071, and a range of -1 to 1 gives -0.7071. On a falling range from 0.8 to 0
// the normal skew counts from the far end, 0.8 * sqrt(0.75), while the custom curve counts from
// min, 0.8 - 0.8 * 0.5 = 0.4. A floor above the ceiling clamps as if the two were swapped.
INSTANTIATE_TEST_SUITE_P (Table, MapperMapping, ::testing::Values (
    MappingCase { "RisingRange", "paramTime", 0, {}, { { 0.0f, 0.0f }, { 0.5f, 250.0f }, { 1.0f, 500.0f } } },
    MappingCase { "FallingRange", "paramTime", 0, { 0.8f, 0.0f }, { { 0.0f, 400.0f }, { 0.5f, 200.0f }, { 1.0f, 0.0f } } },
    MappingCase { "TargetSkew", "paramLinear", 0, { 0.0f, 1.0f, 2.0f }, { { 0.0f, 0.0f }, { 0.25f, 0.5f }, { 1.0f, 1.0f } } },
    MappingCase { "TargetSkewOfAFallingRangeCountsFromMax", "paramLinear", 0, { 0.8f, 0.0f, 2.0f },
                  { { 0.0f, 0.8f }, { 0.25f, 0.8f * std::sqrt (0.75f) }, { 1.0f, 0.0f } } },
    MappingCase { "BipolarTargetSkew", "paramBipolar", F::bipolarSkew, { 0.0f, 1.0f, 2.0f },
                  { { 0.0f, -1.0f }, { 0.25f, -0.7071068f }, { 0.5f, 0.0f }, { 0.75f, 0.7071068f }, { 1.0f, 1.0f } } },
    MappingCase { "GlobalSkew", "paramLinear", 0, { 0.0f, 1.0f, 1.0f, 2.0f }, { { 0.0f, 0.0f }, { 0.25f, 0.5f }, { 1.0f, 1.0f } } },
    MappingCase { "BipolarGlobalSkew", "paramLinear", 0, { 0.0f, 1.0f, 1.0f, 2.0f, true },
                  { { 0.25f, 0.1464466f }, { 0.5f, 0.5f }, { 0.75f, 0.8535534f } } },
    MappingCase { "BothSkewsStack", "paramLinear", 0, { 0.0f, 1.0f, 2.0f, 2.0f }, { { 0.0625f, 0.5f } } },
    MappingCase { "MinEqualToMaxHoldsTheTarget", "paramLinear", 0, { 0.3f, 0.3f, 2.0f },
                  { { 0.0f, 0.3f }, { 0.5f, 0.3f }, { 1.0f, 0.3f } } },
    MappingCase { "ClampFloorBelowCeil", "paramLinear", F::clampToFloorCeil, { 0.0f, 1.0f, 1.0f, 1.0f, false, 0.2f, 0.8f },
                  { { 0.0f, 0.2f }, { 0.5f, 0.5f }, { 1.0f, 0.8f } } },
    MappingCase { "ClampCeilBelowFloor", "paramLinear", F::clampToFloorCeil, { 0.0f, 1.0f, 1.0f, 1.0f, false, 0.8f, 0.2f },
                  { { 0.0f, 0.2f }, { 0.5f, 0.5f }, { 1.0f, 0.8f } } },
    MappingCase { "CustomCurve", "paramLinear", F::customCurve, { 0.0f, 1.0f, 2.0f }, { { 0.25f, 0.5f }, { 1.0f, 1.0f } } },
    MappingCase { "CustomCurveOfAFallingRangeCountsFromMin", "paramLinear", F::customCurve, { 0.8f, 0.0f, 2.0f },
                  { { 0.0f, 0.8f }, { 0.25f, 0.4f }, { 1.0f, 0.0f } } },
    MappingCase { "CustomCurveIgnoresTheBipolarFlag", "paramLinear", F::customCurve | F::bipolarSkew, { 0.0f, 1.0f, 2.0f },
                  { { 0.25f, 0.5f } } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct InverseCase
{
    // Unlike the forward table, a row also sets the source's range, since some sources run from -1
    // to 1.
    const char* name;
    const char* target;
    juce::int32 flags;
    Shape shape;
    float sourceStart, sourceEnd;
};

void PrintTo (const InverseCase& row, std::ostream* os) { *os << row.name; }

class MapperInverse : public ::testing::TestWithParam<InverseCase> {};

// Calls the two mapping functions directly, without moving the source, and expects them to undo
// each other.
TEST_P (MapperInverse, ForwardThenInverseGivesTheSourceValueBack)
{
    const auto& row = GetParam();
    TargetNode node ("node");
    auto source = makeSource (row.sourceStart, row.sourceEnd);
    ParamMapper mapper (&source, { { &node, node.byId (row.target), row.flags } });
    applyShape (mapper, row.shape);
    const auto& entry = mapper.targets.getReference (0);

    // The 65 points include both ends and, at i = 32, the exact middle, where the bipolar skews
    // change sides.
    for (int i = 0; i <= 64; ++i)
    {
        const auto sourceValue = source.convertFrom0to1 ((float) i / 64.0f);
        const auto mapped = mapper.mapSourceValue (entry, sourceValue);
        EXPECT_NEAR (mapper.sourceValueForTarget (entry, mapped), sourceValue, 1.0e-4f * (row.sourceEnd - row.sourceStart))
            << "source " << sourceValue << " mapped to " << mapped;
    }
}

// A round trip needs a mapping that gives each source value its own result. No row therefore has
// min equal to max, and the one clamped row has limits of 0 and 1 outside its range of 0.3 to 0.6.
INSTANTIATE_TEST_SUITE_P (Table, MapperInverse, ::testing::Values (
    // The product's five mappers as its graph presets shape them.
    InverseCase { "Transition", "paramTime", 0, { 0.8f, 0.0f, 0.926f }, 0.0f, 1.0f },
    InverseCase { "Strength", "paramLinear", 0, { 0.0f, 1.0f, 1.5f }, 0.0f, 1.0f },
    InverseCase { "Sustain", "paramBipolar", F::bipolarSkew, { 0.0f, 1.0f, 1.0f }, -1.0f, 1.0f },
    InverseCase { "Mix", "paramLinear", 0, {}, 0.0f, 1.0f },
    InverseCase { "KeyDetectionAmount", "paramLinear", 0, { 0.2f, 0.001f, 0.25f }, -1.0f, 1.0f },
    // Shapes the presets could give them.
    InverseCase { "BipolarTargetSkew", "paramBipolar", F::bipolarSkew, { 0.1f, 0.9f, 2.0f }, -1.0f, 1.0f },
    InverseCase { "BipolarTargetSkewFalling", "paramBipolar", F::bipolarSkew, { 0.9f, 0.1f, 0.5f }, -1.0f, 1.0f },
    InverseCase { "GlobalSkew", "paramTime", 0, { 0.1f, 0.7f, 1.5f, 2.0f }, 0.0f, 1.0f },
    InverseCase { "BipolarGlobalSkew", "paramTime", 0, { 0.7f, 0.1f, 0.8f, 0.5f, true }, 0.0f, 1.0f },
    InverseCase { "ClampThatDoesNotBite", "paramLinear", F::clampToFloorCeil, { 0.3f, 0.6f, 3.0f, 1.0f, false, 0.0f, 1.0f }, 0.0f, 1.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

// Covers targets that no source value can reach, as a typed number may be: the inverse then
// returns an end of the source range.
TEST (ParamMapper, InverseHoldsTypedValuesToTheSourceRange)
{
    TargetNode node ("node");
    auto source = makeSource();
    ParamMapper mapper (&source, { T { &node, node.linear, 0 }, T { &node, node.time, F::customCurve } });
    auto& rising = mapper.targets.getReference (0);
    // The custom curve is the second target, which applyShape leaves alone, so its min and max
    // stay at 0 and 1 throughout.
    auto& curve = mapper.targets.getReference (1);

    // With a range of 0.2 to 0.8, 0.5 lies half way. The values 0.1 and 0.9 lie outside and give
    // the nearest end.
    applyShape (mapper, { 0.2f, 0.8f });
    EXPECT_NEAR (mapper.sourceValueForTarget (rising, 0.5f), 0.5f, 1.0e-6f);
    EXPECT_EQ (mapper.sourceValueForTarget (rising, 0.1f), 0.0f);
    EXPECT_EQ (mapper.sourceValueForTarget (rising, 0.9f), 1.0f);

    // The same entry now falls, so its highest value, 0.8, belongs to the start of the source.
    applyShape (mapper, { 0.8f, 0.2f });
    EXPECT_NEAR (mapper.sourceValueForTarget (rising, 0.5f), 0.5f, 1.0e-6f);
    EXPECT_EQ (mapper.sourceValueForTarget (rising, 0.8f), 0.0f);

    // Nothing to invert: the middle of the source's curve, bent by the global skew.
    applyShape (mapper, { 0.4f, 0.4f, 1.0f, 2.0f });
    // A global skew of 2 takes the square root on the way forward, so its inverse squares: the
    // middle, 0.5, becomes 0.25. The typed value plays no part, for the flat range and the custom
    // curve alike.
    EXPECT_NEAR (mapper.sourceValueForTarget (rising, 0.1f), 0.25f, 1.0e-6f);
    EXPECT_NEAR (mapper.sourceValueForTarget (curve, 0.9f), 0.25f, 1.0e-6f);
}

//==============================================================================
TEST (ParamMapper, OwnParametersInOrderWithTheTargetsTextsAndIds)
{
    TargetNode node ("pitchCorrector");
    auto source = makeSource();
    ParamMapper mapper (&source, { T { &node, node.time, F::clampToFloorCeil }, T { &node, node.linear, 0 } });

    // The mapper's own two parameters come first, then those of each target in turn, with floor
    // and ceiling only where the clamp flag is set. The prefix for the linear target would be 27
    // characters long, so the node name loses its last letter; the one for time has 25 and stays
    // whole.
    const juce::StringArray expectedIds { "enable", "skew",
                                          "pitchCorrector/paramTime/min", "pitchCorrector/paramTime/max",
                                          "pitchCorrector/paramTime/floor", "pitchCorrector/paramTime/ceil",
                                          "pitchCorrector/paramTime/skew",
                                          "pitchCorrecto/paramLinear/min", "pitchCorrecto/paramLinear/max",
                                          "pitchCorrecto/paramLinear/skew" };
    // Display names are not cut: the node name stays whole even where the id had to lose a letter.
    const juce::StringArray expectedNames { "Enable", "Global Skew",
                                            "pitchCorrector Time Min", "pitchCorrector Time Max",
                                            "pitchCorrector Time Floor", "pitchCorrector Time Ceiling",
                                            "pitchCorrector Time Skew",
                                            "pitchCorrector Linear Min", "pitchCorrector Linear Max",
                                            "pitchCorrector Linear Skew" };
    const auto& parameters = mapper.getParameters();
    // Must stop the test on a mismatch, as the loop below indexes the expected lists by the
    // mapper's count.
    ASSERT_EQ (parameters.size(), expectedIds.size());

    for (int i = 0; i < parameters.size(); ++i)
    {
        // Inside this loop the variable hides the helper function of the same name, which is used
        // again further down.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        EXPECT_EQ (ranged->getParameterID(), expectedIds[i]);
        EXPECT_EQ (ranged->getName (1000), expectedNames[i]);
        EXPECT_EQ (ranged->getVersionHint(), 1);
    }

    const auto& time = mapper.targets.getReference (0);
    const auto& linear = mapper.targets.getReference (1);
    EXPECT_EQ (time.processor, &node);
    EXPECT_EQ (time.parameter, node.time);
    EXPECT_EQ (time.flags, F::clampToFloorCeil);
    // Positions in the list above: 0 and 1 are the mapper's own, 2 and 3 min and max, 4 and 5
    // floor and ceiling, 6 the skew.
    EXPECT_EQ (time.floorParameter, parameters[4]);
    EXPECT_EQ (time.skewParameter, parameters[6]);
    EXPECT_EQ (linear.floorParameter, nullptr);
    EXPECT_EQ (linear.ceilParameter, nullptr);
    EXPECT_FALSE (mapper.bipolar);
    EXPECT_TRUE (mapper.enableParameter->get());

    // Range values show and read in the target's units; skews have 1 in mid travel.
    EXPECT_EQ (time.minParameter->getCurrentValueAsText(), "0.00");
    EXPECT_EQ (time.maxParameter->getCurrentValueAsText(), "500.00");
    EXPECT_EQ (time.ceilParameter->getLabel(), "ms");
    // Text is read in the target's units and comes back normalised: 400 of 500 is 0.8.
    EXPECT_NEAR (ranged (time.minParameter).getValueForText ("400.00"), 0.8f, 1.0e-6f);
    EXPECT_EQ (mapper.skewParameter->getCurrentValueAsText(), "1.000");
    EXPECT_NEAR (ranged (mapper.skewParameter).getValue(), 0.5f, 1.0e-5f);
    EXPECT_NEAR (ranged (time.skewParameter).getValue(), 0.5f, 1.0e-5f);
}

struct PrefixCase { const char* name; const char* node; const char* parameter; const char* prefix; };

void PrintTo (const PrefixCase& row, std::ostream* os) { *os << row.name; }

class MapperIdPrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P (MapperIdPrefix, IsCutToTwentySixCharacters)
{
    // The node name is wrapped as UTF-8 because a plain char pointer is taken as ASCII, which
    // would split the accented letter into two characters.
    const auto prefix = ParamMapper::makeIdPrefix (juce::CharPointer_UTF8 (GetParam().node), GetParam().parameter);
    EXPECT_EQ (prefix, juce::String (juce::CharPointer_UTF8 (GetParam().prefix)));
    EXPECT_LE (prefix.length(), 26);
}

// The limit counts both slashes. "pitchCorrector/paramStrength/" has 29 characters, so the node
// name gives up its last three. With an index in brackets the letters before the bracket go
// instead, which keeps "[12]" and so keeps numbered nodes apart. "ab" is too short to give up
// three, so the cut is made from the start of the whole prefix and the node part vanishes with its
// slash.
INSTANTIATE_TEST_SUITE_P (Table, MapperIdPrefix, ::testing::Values (
    PrefixCase { "ShortStaysWhole", "dryWetMixer", "paramWetMix", "dryWetMixer/paramWetMix/" },
    PrefixCase { "ExactlyTwentySixStaysWhole", "pitchCorrector", "paramSpeed", "pitchCorrector/paramSpeed/" },
    PrefixCase { "TwentySevenLosesTheLastCharacterOfTheNodeName", "pitchCorrectors", "paramSpeed", "pitchCorrector/paramSpeed/" },
    PrefixCase { "TwentyNine", "pitchCorrector", "paramStrength", "pitchCorrec/paramStrength/" },
    PrefixCase { "ThirtyFive", "pitchCorrector", "paramHumanizeAmount", "pitch/paramHumanizeAmount/" },
    PrefixCase { "NodePartEndsAtABracket", "voice[12]", "paramFormantShift", "voi[12]/paramFormantShift/" },
    PrefixCase { "NodePartTooShortCutsFromTheStart", "ab", "paramAVeryLongIdentifierX", "paramAVeryLongIdentifierX/" },
    PrefixCase { "CountsCodePointsNotBytes", "pitchCorrect\xc3\xa9r", "paramSpeed", "pitchCorrect\xc3\xa9r/paramSpeed/" },
    PrefixCase { "CutsWholeCodePoints", "pitchCorrector\xc3\xa9", "paramSpeed", "pitchCorrector/paramSpeed/" }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (ParamMapper, ConstructionWritesTargetsOnceAndEveryUpdateWritesAgain)
{
    TargetNode node ("node");
    auto source = makeSource();
    // Moved before the mapper exists, so the targets can only get their values from its
    // constructor.
    source.setValueNotifyingHost (0.25f);

    ParamMapper mapper (&source, { T { &node, node.linear, 0 }, T { &node, node.time, 0 } });
    EXPECT_FLOAT_EQ (node.linear->get(), 0.25f);
    EXPECT_FLOAT_EQ (node.time->get(), 125.0f);
    // One write each for time and linear, and none for the bipolar parameter, which is not a
    // target.
    EXPECT_EQ (node.changes, (std::array<int, 3> { 1, 0, 1 }));

    // Unchanged values are written and told all the same.
    source.setValueNotifyingHost (0.25f);
    EXPECT_EQ (node.changes, (std::array<int, 3> { 2, 0, 2 }));

    ParamMapper empty (&source, {});
    // Without targets only the enable and global skew parameters are left.
    EXPECT_EQ (empty.getParameters().size(), 2);
    source.setValueNotifyingHost (0.5f); // and a mapper without targets does nothing
}

TEST (ParamMapper, EnableOffFreezesTargetsAndOnReappliesAtOnce)
{
    TargetNode node ("node");
    auto source = makeSource();
    ParamMapper mapper (&source, { { &node, node.linear, 0 } });

    // From here on neither the source nor a shaping parameter reaches the target, which stays at
    // the 0 written during construction.
    mapper.enableParameter->setValueNotifyingHost (0.0f);
    source.setValueNotifyingHost (0.75f);
    mapper.targets.getReference (0).maxParameter->setValueNotifyingHost (0.5f);
    EXPECT_FLOAT_EQ (node.linear->get(), 0.0f);

    node.linear->setValueNotifyingHost (0.9f); // others may set it meanwhile
    EXPECT_FLOAT_EQ (node.linear->get(), 0.9f);

    mapper.enableParameter->setValueNotifyingHost (1.0f);
    // Switching on catches up with both changes made meanwhile: the source at 0.75 times the new
    // max of 0.5 gives 0.375, replacing the 0.9 set from outside.
    EXPECT_FLOAT_EQ (node.linear->get(), 0.375f);
}

TEST (ParamMapper, ShapingChangeRemapsWithTheSourcesCurrentValue)
{
    TargetNode node ("node");
    auto source = makeSource();
    source.setValueNotifyingHost (0.5f);
    ParamMapper mapper (&source, { T { &node, node.time, 0 }, T { &node, node.linear, 0 } });

    // The new max applies to this target alone: 500 * 0.4 * 0.5 = 100, while the linear one stays
    // at 0.5.
    mapper.targets.getReference (0).maxParameter->setValueNotifyingHost (0.4f);
    EXPECT_FLOAT_EQ (node.time->get(), 100.0f);
    EXPECT_FLOAT_EQ (node.linear->get(), 0.5f);

    // The global skew bends the source value itself, so it also reaches the linear target: 0.5
    // becomes its square root, about 0.707.
    setPlain (mapper.skewParameter, 2.0f);
    EXPECT_NEAR (node.linear->get(), std::sqrt (0.5f), 1.0e-6f);
}

TEST (ParamMapper, UpdateAllocatesNothing)
{
    TargetNode node ("node");
    auto source = makeSource();
    // The flags and the shape switch on clamping, the custom curve and both skews, so the updates
    // run through the costlier paths too.
    ParamMapper mapper (&source, { T { &node, node.time, F::clampToFloorCeil | F::bipolarSkew }, T { &node, node.linear, F::customCurve } });
    applyShape (mapper, { 0.9f, 0.1f, 2.0f, 0.5f, true, 0.2f, 0.7f });

    // Created after the node, the source and the mapper, so that building them is not counted.
    const lumeno::test::ScopedAllocationCounter allocations;
    for (int i = 0; i <= 100; ++i)
        source.setValueNotifyingHost ((float) i / 100.0f);

    EXPECT_EQ (allocations.getCount(), 0u);
}

TEST (ParamMapper, GraphPresetShapesTheMappingInTheTargetsUnits)
{
    TargetNode node ("pitchCorrector");
    auto mix = makeSource();
    ParamMapper speed (&mix, { { &node, node.time, 0 } });

    // A real node as target: its wet mix reads and shows percent, while its value runs from 0 to
    // 1, so "10.0" in the preset means 0.1.
    kelp::DryWetMixer mixer;
    mixer.setName ("dryWetMixer");
    ParamMapper mixMapper (&mix, { { &mixer, mixer.getWetMixParameter(), 0 } });

    // Lets each parameter in the XML through, so the result depends on the ids and texts alone.
    struct AcceptAll : kelp::Processor::PresetLoadContext
    {
        bool shouldLoadParameter (juce::AudioProcessorParameter*) override { return true; }
    } context;

    // The ids must equal the prefixes the mapper made from the node and parameter ids. Values are
    // texts in the target's units, here milliseconds that fall from 400 to 0.
    auto speedXml = juce::parseXML (R"(<Processor name="mapperSpeed"><Parameter id="skew" value="1.000"/>
        <Parameter id="pitchCorrector/paramTime/min" value="400.00"/><Parameter id="pitchCorrector/paramTime/max" value="0.00"/>
        <Parameter id="pitchCorrector/paramTime/skew" value="0.926"/></Processor>)");
    auto mixXml = juce::parseXML (R"(<Processor name="mapperMix"><Parameter id="dryWetMixer/paramWetMix/min" value="10.0"/>
        <Parameter id="dryWetMixer/paramWetMix/max" value="50.0"/></Processor>)");
    speed.loadFromXml (*speedXml, context);
    mixMapper.loadFromXml (*mixXml, context);

    EXPECT_EQ (speed.targets.getReference (0).minParameter->getCurrentValueAsText(), "400.00");
    EXPECT_EQ (speed.targets.getReference (0).skewParameter->getCurrentValueAsText(), "0.926");
    EXPECT_EQ (mixMapper.targets.getReference (0).maxParameter->getCurrentValueAsText(), "50.0");

    // The source already stands at 0, but setting it again still writes the targets. At both ends
    // the skew of 0.926 has no effect, so the plain min and max come out.
    mix.setValueNotifyingHost (0.0f);
    EXPECT_NEAR (node.time->get(), 400.0f, 1.0e-3f);
    EXPECT_NEAR (mixer.getWetMixParameter()->get(), 0.1f, 1.0e-6f);

    mix.setValueNotifyingHost (1.0f);
    EXPECT_NEAR (node.time->get(), 0.0f, 1.0e-3f);
    EXPECT_NEAR (mixer.getWetMixParameter()->get(), 0.5f, 1.0e-6f);
}
} // namespace
