/*
 * Pins what hosts, presets and groups see of the processor: its parameter list, ranges, texts and
 * id hashes, the filters that keep parameters out of presets and groups, and its departure from a
 * group on destruction. Most tests build an InitialisedProcessor, which calls init(), and look
 * parameters up by id or list position; the first test leaves init() out to show that the
 * parameters, nodes and graph come from it. The last test works on the shared InstanceGroupManager
 * and steers two extra threads through a fixed order of events.
 */
#include "presets/InstanceGroupManager.h"
#include "processor/LumenoAudioProcessor.h"
#include "processor/LumenoParameterText.h"
#include "support/MessageLoop.h"
#include "support/ProductParameterIds.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace
{
using namespace lumeno::test;

struct InitialisedProcessor
{
    InitialisedProcessor() { processor.init(); }

    // Searches the processor's own list by id and gives null when no ranged parameter has it. The
    // processor keeps ownership, so the pointer is good only while this fixture lives.
    juce::RangedAudioParameter* find (const juce::String& id) const
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
                return ranged;

        return nullptr;
    }

    LumenoAudioProcessor processor;
};

using lumeno::test::productParameterIds;

//==============================================================================
TEST (LumenoAudioProcessor, AFreshProcessorHoldsTheInitialScaleAndNothingElse)
{
    LumenoAudioProcessor processor;

    EXPECT_EQ (processor.getScale(), 0x05000FFFu);
    EXPECT_TRUE (processor.isScaleSyncFromParameters());
    EXPECT_FALSE (processor.isKeyDetectionActive());
    EXPECT_TRUE (processor.getParameters().isEmpty());
    EXPECT_EQ (processor.getHostParameters().paramSpeed, nullptr);
    EXPECT_EQ (processor.getNodes().pitchDetector, nullptr);
    EXPECT_EQ (processor.getGraph().getChildProcessors().size(), 0);
}

TEST (LumenoAudioProcessor, ListsTwentyEightParametersInLayoutOrderWithTheirPointers)
{
    InitialisedProcessor fixture;
    auto& p = fixture.processor;
    const auto& parameters = p.getParameters();
    const auto ids = productParameterIds();

    // Fatal, because the loops below address positions 0 to 27 and mean nothing with another
    // count.
    ASSERT_EQ (parameters.size(), 28);

    for (int i = 0; i < 28; ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr) << i;
        EXPECT_EQ (ranged->getParameterID(), ids[i]) << i;
        // The index is the position in the list, and the preset and group filters tested further
        // down go by it: a parameter inserted in the middle moves every later one and changes what
        // those filters exclude.
        EXPECT_EQ (ranged->getParameterIndex(), i);
    }

    // Ties each named pointer to its list position. Positions 14 to 25 are absent because the
    // notes have a loop of their own below.
    const std::vector<std::pair<juce::AudioProcessorParameter*, int>> pointers {
        { p.getGlobalEnableParameter(), 0 }, { p.getHostParameters().paramScaleDisplayFlats, 1 }, { p.getHostParameters().paramPitchCorrectionOn, 2 },
        { p.getHostParameters().paramSpeed, 3 }, { p.getHostParameters().paramStrength, 4 }, { p.getHostParameters().paramHumanize, 5 }, { p.getHostParameters().paramPitchShiftOn, 6 },
        { p.getHostParameters().paramPitchShiftMode, 7 }, { p.getHostParameters().paramPitchShift, 8 }, { p.getHostParameters().paramFormantShift, 9 },
        { p.getHostParameters().paramLinkPitchAndFormant, 10 }, { p.getHostParameters().paramMix, 11 }, { p.getHostParameters().paramPitchReference, 12 },
        { p.getHostParameters().paramVantrelAmount, 13 }, { p.getHostParameters().paramScaleRoot, 26 }, { p.getHostParameters().paramScaleType, 27 }
    };

    for (const auto& [pointer, index] : pointers)
        EXPECT_EQ (pointer, parameters[index]) << index;

    // Note n sits at 14 + n, so C is at 14 and B at 25, directly before the key at 26.
    for (int n = 0; n < 12; ++n)
        EXPECT_EQ (p.getHostParameters().paramNoteEnable[(size_t) n], parameters[14 + n]) << n;
}

//==============================================================================
struct ParameterCase
{
    const char* id;
    const char* name;
    // Range and default are in the parameter's own units, not the normalised 0 to 1 that a host
    // handles: a reference of 440 in 430 to 450 is 0.5 to a host.
    float minimum, maximum, interval;
    float defaultValue;
    const char* defaultText;
    const char* label;
    int versionHint;
    bool automatable, meta;
};

class ParameterTable : public ::testing::TestWithParam<ParameterCase> {};

TEST_P (ParameterTable, HasItsNameRangeDefaultTextAndFlags)
{
    const auto& c = GetParam();
    InitialisedProcessor fixture;
    auto* p = fixture.find (c.id);
    ASSERT_NE (p, nullptr);

    EXPECT_EQ (p->getName (100), c.name);
    EXPECT_EQ (p->getNormalisableRange().start, c.minimum);
    EXPECT_EQ (p->getNormalisableRange().end, c.maximum);
    EXPECT_EQ (p->getNormalisableRange().interval, c.interval);
    // A skew of 1 keeps the mapping linear, which the semitone sweep further down relies on: a
    // quarter of the way from -24 to 24 is -12.
    EXPECT_EQ (p->getNormalisableRange().skew, 1.0f);
    EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), c.defaultValue);
    // The current value is checked besides the default, so init() must leave each parameter at its
    // default.
    EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getValue()), c.defaultValue);
    EXPECT_EQ (p->getCurrentValueAsText(), c.defaultText);
    EXPECT_EQ (p->getLabel(), c.label);
    EXPECT_EQ (p->getVersionHint(), c.versionHint);
    EXPECT_EQ (p->isAutomatable(), c.automatable);
    EXPECT_EQ (p->isMetaParameter(), c.meta);
}

// An interval of 0 means a continuous range. A choice's maximum is its last index, so the seven
// scales run from 0 to 6 and the default 5 is Chromatic. Four note rows, both ends and two
// between, stand for the twelve.
INSTANTIATE_TEST_SUITE_P (Table, ParameterTable, ::testing::Values (
    ParameterCase { "globalEnable", "Global Enable", 0, 1, 1, 1, "On", "", 1, true, false },
    ParameterCase { "paramScaleDisplayFlats", "Display flats in scale UI", 0, 1, 1, 0, "Off", "", 1, false, false },
    ParameterCase { "paramPitchCorrectionOn", "Pitch Correction Module On", 0, 1, 1, 1, "On", "", 1, true, false },
    ParameterCase { "paramSpeed", "Transition", 0, 1, 0, 0.669f, "66.9", "%", 1, true, false },
    ParameterCase { "paramStrength", "Strength", 0, 1, 0, 1, "100", "%", 1, true, false },
    ParameterCase { "paramHumanize", "Sustain", -1, 1, 0, 0, "0", "%", 1, true, false },
    ParameterCase { "paramPitchShiftOn", "Pitch Shift Module On", 0, 1, 1, 1, "On", "", 1, true, false },
    ParameterCase { "paramPitchShiftMode", "Pitch Shift Mode", 0, 2, 1, 1, "High Quality", "", 1, true, false },
    ParameterCase { "paramPitchShift", "Pitch Shift", -24, 24, 0.1f, 0, "0.00", "semitones", 1, true, false },
    ParameterCase { "paramFormantShift", "Formant Shift", -24, 24, 0.1f, 0, "0.00", "semitones", 1, true, false },
    ParameterCase { "paramLinkPitchAndFormant", "Link Pitch and Formant Shift", 0, 1, 1, 0, "Off", "", 1, false, false },
    ParameterCase { "paramMix", "Mix", 0, 1, 0, 1, "100", "%", 1, true, false },
    ParameterCase { "paramPitchReference", "Pitch Reference", 430, 450, 1, 440, "440", "Hz", 1, true, false },
    ParameterCase { "paramVantrelAmount", "Vantrel Amount", -1, 1, 0, 0, "0", "%", 1, false, false },
    ParameterCase { "paramNoteEnable_0", "Enable note C", 0, 1, 1, 1, "On", "", 1, true, false },
    ParameterCase { "paramNoteEnable_1", "Enable note C#", 0, 1, 1, 1, "On", "", 1, true, false },
    ParameterCase { "paramNoteEnable_6", "Enable note F#", 0, 1, 1, 1, "On", "", 1, true, false },
    ParameterCase { "paramNoteEnable_11", "Enable note B", 0, 1, 1, 1, "On", "", 1, true, false },
    ParameterCase { "paramScaleRoot", "Key", 0, 11, 1, 0, "C", "", 2, true, true },
    ParameterCase { "paramScaleType", "Scale", 0, 6, 1, 5, "Chromatic", "", 2, true, true }),
    [] (const auto& info) { return std::string (info.param.id); });

TEST (LumenoAudioProcessor, ChoiceParametersListTheirChoicesInOrder)
{
    InitialisedProcessor fixture;
    auto& p = fixture.processor;

    // A choice's value is an index into this list, and a host holds it normalised: High Quality is
    // 1 of 0 to 2, hence 0.5. Reordering the choices, or adding one, changes what a stored value
    // selects.
    EXPECT_EQ (p.getHostParameters().paramPitchShiftMode->choices, juce::StringArray ({ "Low Latency", "High Quality", "Realtime" }));
    EXPECT_EQ (p.getHostParameters().paramScaleRoot->choices,
               juce::StringArray ({ "C", "C#/Db", "D", "D#/Eb", "E", "F", "F#/Gb", "G", "G#/Ab", "A", "A#/Bb", "B" }));
    EXPECT_EQ (p.getHostParameters().paramScaleType->choices,
               juce::StringArray ({ "Major", "Minor", "Harmonic Minor", "Major Pentatonic", "Minor Pentatonic",
                                    "Chromatic", "Custom" }));
}

//==============================================================================
struct TextCase
{
    const char* name;
    const char* id;
    float value;
    const char* text;
};

class ValueText : public ::testing::TestWithParam<TextCase> {};

TEST_P (ValueText, ShowsTheValueAsTheUserExpects)
{
    const auto& c = GetParam();
    InitialisedProcessor fixture;
    auto* p = fixture.find (c.id);
    ASSERT_NE (p, nullptr);

    // The value goes in normalised, as from a host, and is snapped to the range's interval on the
    // way back: 12 semitones become 36 / 48 = 0.75, and a reference of 441.4 ends as 441.
    p->setValueNotifyingHost (p->convertTo0to1 (c.value));
    EXPECT_EQ (p->getCurrentValueAsText(), c.text);
}

// Two kinds of rounding are pinned. A Sustain of 0.007 is 0.7 percent, which the nearest whole
// number would show as +1, yet it must read 0 without a sign; a Strength of 0.996 is 99.6 percent
// and must read 100.
INSTANTIATE_TEST_SUITE_P (Table, ValueText, ::testing::Values (
    TextCase { "SustainHalf", "paramHumanize", 0.5f, "+50" },
    TextCase { "SustainTinyPositive", "paramHumanize", 0.007f, "0" },
    TextCase { "SustainTinyNegative", "paramHumanize", -0.007f, "0" },
    TextCase { "SustainMinimum", "paramHumanize", -1.0f, "-100" },
    TextCase { "VantrelHalf", "paramVantrelAmount", 0.5f, "+50" },
    TextCase { "ShiftOctaveUp", "paramPitchShift", 12.0f, "+12.00" },
    TextCase { "ShiftTenthUp", "paramPitchShift", 0.1f, "+0.10" },
    TextCase { "ShiftHalfDown", "paramPitchShift", -0.5f, "-0.50" },
    TextCase { "ShiftMinimum", "paramPitchShift", -24.0f, "-24.00" },
    TextCase { "FormantCentre", "paramFormantShift", 0.0f, "0.00" },
    TextCase { "TransitionZero", "paramSpeed", 0.0f, "0.0" },
    TextCase { "TransitionQuarter", "paramSpeed", 0.25f, "25.0" },
    TextCase { "MixHalf", "paramMix", 0.5f, "50" },
    TextCase { "StrengthNearlyFull", "paramStrength", 0.996f, "100" },
    TextCase { "ReferenceSnapsToWholeHertz", "paramPitchReference", 441.4f, "441" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (LumenoAudioProcessor, SemitoneTextsNeverShowASignedZero)
{
    // The 0.1 snapping of the range is done in single precision: sweep every step.
    InitialisedProcessor fixture;
    auto* shift = fixture.find ("paramPitchShift");

    // 48 semitones in steps of 0.1 make 480 intervals, so both ends are included: step 0 is -24,
    // step 240 is 0 and step 480 is +24.
    for (int step = 0; step <= 480; ++step)
    {
        const auto value = shift->convertFrom0to1 ((float) step / 480.0f);
        const auto text = shift->getText (shift->convertTo0to1 (value), 100);

        EXPECT_NE (text, "+0.00") << step;
        EXPECT_NE (text, "-0.00") << step;
        // The tolerance is half of the last shown digit, 0.005, plus a little for float error, so
        // a text that is one step of 0.1 out fails.
        EXPECT_NEAR (text.getFloatValue(), (float) (step - 240) / 10.0f, 0.0051f) << step;
    }

    // Remainders that snapping might leave around zero, some of them just under the 0.005 where
    // two decimals would begin to show 0.01. Plain formatting would print -0.004 and -0.0 with a
    // minus sign.
    for (const auto residue : { 3.0e-6f, -3.0e-6f, -0.004f, 0.0049f, -0.0f })
        EXPECT_EQ (lumeno::signedSemitoneText (residue), "0.00") << residue;
}

TEST (LumenoAudioProcessor, PercentTextsReadBackAsFractions)
{
    InitialisedProcessor fixture;
    auto* speed = fixture.find ("paramSpeed");
    auto* sustain = fixture.find ("paramHumanize");

    EXPECT_FLOAT_EQ (speed->getValueForText ("25"), 0.25f);
    EXPECT_FLOAT_EQ (speed->getValueForText ("25 %"), 0.25f);
    // Text is a percentage even below one: "0.5" is half a percent, not a half.
    EXPECT_FLOAT_EQ (speed->getValueForText ("0.5"), 0.005f);
    EXPECT_FLOAT_EQ (speed->getValueForText ("66.9"), 0.669f);
    // getValueForText returns a normalised value. For Transition, with its range of 0 to 1, that
    // equals the fraction itself; Sustain runs from -1 to 1, so "-50" gives 0.25 and has to be
    // converted back to -0.5.
    EXPECT_FLOAT_EQ (sustain->convertFrom0to1 (sustain->getValueForText ("-50")), -0.5f);

    // Whatever a text shows, reading it back lands on the value within the text's precision.
    for (const auto value : { 0.0f, 0.123f, 0.669f, 1.0f })
        EXPECT_NEAR (speed->getValueForText (speed->getText (value, 100)), value, 0.0005f) << value;
}

TEST (LumenoAudioProcessor, NumberParametersReadInfinityAndNaNAsAnyOtherWord)
{
    // A host's text entry reaches getValueForText: JUCE's own reading would give the end of
    // the range for "inf", and NaN for "nan".
    InitialisedProcessor fixture;
    std::vector<const juce::RangedAudioParameter*> numbers;

    // Picks the parameters by type, so a float parameter added to the layout is covered without a
    // change here.
    for (auto* parameter : fixture.processor.getParameters())
        if (auto* number = dynamic_cast<juce::AudioParameterFloat*> (parameter))
            numbers.push_back (number);

    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE (numbers.empty());

    for (auto* p : numbers)
    {
        // The expected value is whatever the parameter makes of an ordinary word, so the test
        // doesn't fix that value. A NaN on either side fails as well, since NaN never equals
        // itself.
        const auto word = p->getValueForText ("abc");

        for (const auto* text : { "inf", "-inf", "+INF", "Infinity", "nan", "-NaN" })
            EXPECT_EQ (p->getValueForText (text), word) << p->paramID << " reads \"" << text << '"';
    }
}

//==============================================================================
TEST (LumenoAudioProcessor, PresetAndGroupFiltersFollowTheLayout)
{
    InitialisedProcessor fixture;
    auto& p = fixture.processor;

    // By list position: 1 is the flats display, 7 the shift mode, 12 the pitch reference, 13 the
    // Vantrel amount, 14 to 25 the notes, 26 and 27 the key and scale.
    const std::set<int> notInPresets { 1, 7, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27 };
    // Differs from the preset set only in 7 and 12: the shift mode and the pitch reference are
    // linked across a group although presets leave them out.
    const std::set<int> notLinked { 1, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27 };

    // Runs past both ends of the list on purpose. The filters name exclusions only, so an index
    // that belongs to no parameter, such as -3 or 39, counts as saved, loaded and linked.
    for (int index = -3; index < 40; ++index)
    {
        EXPECT_EQ (p.isParameterSavedInPreset (index), notInPresets.count (index) == 0) << index;
        EXPECT_EQ (p.isParameterLoadedFromPreset (index), notInPresets.count (index) == 0) << index;
        EXPECT_EQ (p.isParameterLinkedInGroup (index), notLinked.count (index) == 0) << index;
    }

    // Extreme indices must get the same answer, so a filter can't use the index unchecked as an
    // array position or a shift count.
    EXPECT_TRUE (p.isParameterSavedInPreset (1000));
    EXPECT_TRUE (p.isParameterSavedInPreset (std::numeric_limits<int>::min()));
}

TEST (LumenoAudioProcessor, HostParameterIdsHashToDistinctThirtyOneBitValues)
{
    // The host addresses a parameter by the 32-bit hash of its id with bit 31 cleared.
    std::set<juce::uint32> hashes;

    // The mask is applied before the comparison because two hashes that differ only in bit 31
    // become equal once it is cleared.
    for (const auto& id : productParameterIds())
        hashes.insert ((juce::uint32) id.hashCode() & 0x7fffffffu);

    // A set keeps equal values once, so a single collision would leave 27.
    EXPECT_EQ (hashes.size(), 28u);

    // Pinned values: h = 31 h + code point, wrapping, over the id.
    EXPECT_EQ ((juce::uint32) juce::String ("globalEnable").hashCode() & 0x7fffffffu, 1080856326u);
    EXPECT_EQ ((juce::uint32) juce::String ("paramPitchShift").hashCode() & 0x7fffffffu, 1331767695u);
    // Renaming an id changes its hash, and a host that stored the old number would no longer find
    // the parameter.
    EXPECT_EQ ((juce::uint32) juce::String ("paramScaleType").hashCode() & 0x7fffffffu, 322547095u);
}

//==============================================================================
TEST (LumenoAudioProcessor, LeavesItsGroupBeforeItsOwnMembersAreDestroyed)
{
    // Another instance joining the group reads the longest-standing member while it takes
    // over its state. The member being destroyed must still be whole while it can be
    // reached that way: it leaves the group, waiting for that copy, before its own members go.
    auto* groups = InstanceGroupManager::getInstance();

    // Held by pointer so that another thread can start the destruction at a chosen moment.
    auto member = std::make_unique<LumenoAudioProcessor>();
    member->init();
    // Joins before the joiner does, which makes it the longest-standing member, the one whose
    // state the joiner copies.
    groups->joinGroup (member.get(), 0, false);

    TestProcessor joiner;
    joiner.init();

    // Signals between the threads, atomic because one thread sets each while another reads it: the
    // copy reports through inside, and this thread lets it go on through go.
    std::atomic<bool> inside { false }, go { false }, sawWholeMember { false };

    // Called on the joining thread in the middle of joinGroup. It holds the copy open until go is
    // set, so that the destruction can begin while the member is still being read.
    joiner.onCopyGroupStateFrom = [&] (PluginInstance& other)
    {
        inside = true;

        while (! go)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        // The cast follows the object's type at this moment. Once destruction has passed from
        // LumenoAudioProcessor to its base classes, the object no longer counts as one and the
        // cast gives null.
        sawWholeMember = dynamic_cast<LumenoAudioProcessor*> (&other) != nullptr;
    };

    std::thread joining ([&] { groups->joinGroup (&joiner, 0, true); });

    // The destruction may start only once the copy is under way; otherwise the member could be
    // gone before the joiner reaches it.
    while (! inside)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    std::atomic<bool> destroyed { false };
    std::thread destroying ([&] { member.reset(); destroyed = true; });
    std::this_thread::sleep_for (std::chrono::milliseconds (50));   // let the destructor start
    // Must come before the join below: the joining thread can't finish until the copy is released.
    go = true;

    joining.join();

    // Destroyed off the message thread, the processor waits for the message thread to be
    // idle before it takes itself apart: run it, as a host's message thread would run.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return destroyed.load(); }, 10000));
    // Joined only after the messages have been pumped. Blocking here earlier would keep this
    // thread from running them, and the destructor would wait for it without end.
    destroying.join();

    EXPECT_TRUE (sawWholeMember);
    // The destroyed member has taken itself out, and the joiner is in the group although its join
    // overlapped that departure.
    EXPECT_EQ (groups->getGroup (0)->getProcessors(), juce::Array<OrvoAudioProcessor*> { &joiner });
}
} // namespace
