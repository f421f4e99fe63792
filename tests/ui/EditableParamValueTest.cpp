/*
 * Exercises the text box that edits a parameter, mostly without a window: a test binds a
 * parameter, puts text in, sends Return or a focus loss, and compares the parameter's value with
 * what the text should mean. Text passes through the parameter's or the owner's conversion and,
 * with a display target, back through the mapper's inverse to the host value. Value changes travel
 * the other way and reach the text through the message loop or a poll. Where a rig is used, its
 * undo history and gesture counts show whether a commit took place.
 */
#include "graph/IIRFilter.h"
#include "graph/ParamMapper.h"
#include "support/ControlTestProcessor.h"
#include "support/MessageLoop.h"
#include "support/TestNodes.h"
#include "support/ValueParameters.h"
#include "ui/EditableParamValue.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace lumeno::test;
using P = ControlTestProcessor;

/** Types the text and presses Return. */
void type (EditableParamValue& box, const juce::String& text)
{
    // The false suppresses the text change message. Calling keyPressed directly needs neither a
    // window nor the keyboard focus, and its true result means the box used the key.
    box.setText (text, false);
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

// getValue is normalised to 0..1; this gives the value in the parameter's own units, such as 12
// for a pitch.
float plainOf (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getValue());
}

/** What the shared refresh poller's timer does at each tick, done now. */
void refreshTick()
{
    // The pointer refers to the one poller shared in the process, so polling here refreshes the
    // boxes without waiting for a timer tick.
    juce::SharedResourcePointer<ParameterRefreshPoller>()->poll();
}

//==============================================================================
struct LabelCase
{
    // `formatted` decides whether the box gets the owner's formatter or none.
    bool showLabel, spaceBeforeLabel, formatted;
    const char* expected;
};

TEST (EditableParamValue, ShowsTheValueWithOrWithoutItsUnit)
{
    auto reference = makeReferencePitch();
    EditableParamValue box;
    EXPECT_EQ (box.getText(), "");   // unbound

    const LabelCase cases[] = {
        { true, false, false, "440Hz" },
        { true, true, false, "440 Hz" },
        { false, true, false, "440" },
        { true, true, true, "440.0 Hz" },   // the owner's formatter gets the plain value
        { false, false, true, "440.0" },
    };

    for (const auto& c : cases)
    {
        // The fields are set before setParameter, which builds the text from them.
        box.showLabel = c.showLabel;
        box.spaceBeforeLabel = c.spaceBeforeLabel;
        // The nullptr removes a formatter left by an earlier case, which brings back the
        // parameter's own text.
        box.valueToText = c.formatted ? ParameterDisplayTarget::ValueToText ([] (float v, int) { return juce::String (v, 1); })
                                      : nullptr;
        box.setParameter (reference.get(), nullptr);
        EXPECT_EQ (box.getText(), c.expected);

        // Recolouring shows the same text again.
        box.setColourAndRefresh (juce::TextEditor::textColourId, juce::Colours::red);
        EXPECT_EQ (box.getText(), c.expected);
    }

    // Unbinding has to clear the text too, or the last value would stay visible without a
    // parameter.
    box.setParameter (nullptr, nullptr);
    EXPECT_EQ (box.getText(), "");
    EXPECT_EQ (box.getControlParameter(), nullptr);
}

TEST (EditableParamValue, FollowsChangesOnAnyThreadThroughTheMessageLoop)
{
    ControlRig rig;
    EditableParamValue box;
    // The rig's reference is what ties commits of this box to the rig's undo history.
    box.setParameter (rig.parameter (P::pitch), rig.reference.get());
    EXPECT_EQ (box.getText(), "0.0000000");

    // Also a change on the message thread shows only once the loop ran.
    rig.hostSets (P::pitch, rig.parameter (P::pitch)->convertTo0to1 (12.0f));
    // Still the old text: the change is delivered later, by the message loop.
    EXPECT_EQ (box.getText(), "0.0000000");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return box.getText() == "12.0000000"; }));

    // hostSets and its variant take normalised values, hence the conversion from the plain -6.
    rig.hostSetsOnAnotherThread (P::pitch, rig.parameter (P::pitch)->convertTo0to1 (-6.0f));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return box.getText() == "-6.0000000"; }));
    // Changes that come from the host are shown but are not edits of the box, so they leave no
    // undo step.
    EXPECT_FALSE (rig.history().canUndo());
}

//==============================================================================
struct CommitCase
{
    const char* typed;
    std::optional<float> expected;   // plain value after the commit; none: unchanged, no step
};

TEST (EditableParamValue, EachCommitIsOneUndoStepAndUnreadableOrEqualTextNoneAndTheValueShows)
{
    ControlRig rig;
    auto& pitch = *rig.parameter (P::pitch);
    EditableParamValue box;
    box.setParameter (&pitch, rig.reference.get());

    // The cases run in order on one parameter without a reset, so the order matters: the second
    // "12" is equal only because the first has set 12, and each refused text must leave the value
    // of the case before it.
    const CommitCase cases[] = {
        { "12", 12.0f },
        { "12", std::nullopt },          // equal: no step
        { " -3.5 ", -3.5f },
        { "5 semitones", std::nullopt },  // a unit the parameter has none of
        { "12abc", std::nullopt },        // nor text after the number
        { "+7", 7.0f },
        { ".5", 0.5f },
        { "100", 24.0f },                // clamped to the range
        { "abc", std::nullopt },         // names no value: no jump to the bottom
        { "inf", std::nullopt },         // nor to the top, as JUCE's number reader would
        { "-inf", std::nullopt },
        { "Infinity", std::nullopt },
        { "NaN", std::nullopt },
        { "", std::nullopt },
        { "-", std::nullopt },
        { "k", std::nullopt },
        { "  ", std::nullopt },
        { "-24", -24.0f },
    };

    // Counts the commits expected so far; the history must hold this many steps after each case,
    // six at the end.
    int steps = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("typed \"") + c.typed + "\"");
        // Value and gesture count are taken before typing, so that a refused text can be shown to
        // have changed neither.
        const auto before = plainOf (pitch);
        const auto gestures = rig.gestures.begun[P::pitch];
        type (box, c.typed);

        if (c.expected.has_value())
        {
            ++steps;
            EXPECT_FLOAT_EQ (plainOf (pitch), *c.expected);
            EXPECT_EQ (rig.history().getUndoDescription(), "EditableParamValue change Pitch");
            // One gesture for each commit, including "100", which is clamped to 24 before it is
            // set.
            EXPECT_EQ (rig.gestures.begun[P::pitch], gestures + 1);
        }
        else
        {
            // Compared exactly: writing back even a rounded copy of the same value would count as
            // a change.
            EXPECT_EQ (plainOf (pitch), before);
            EXPECT_EQ (rig.gestures.begun[P::pitch], gestures);
        }

        EXPECT_EQ (rig.history().getUndoDescriptions().size(), steps);
        // Holds after refused text too: no gesture may stay open.
        EXPECT_EQ (rig.gestures.begun[P::pitch], rig.gestures.ended[P::pitch]);
        // Refused or clamped text is replaced by the parameter's text at a refresh, which is
        // forced here.
        refreshTick();
        EXPECT_EQ (box.getText(), pitch.getText (pitch.getValue(), 1000));
    }

    // Undoing step by step must succeed as often as there were commits and end at the initial 0,
    // which shows that no commit was merged with another.
    for (; steps > 0; --steps)
        ASSERT_TRUE (rig.history().undo());

    EXPECT_FLOAT_EQ (plainOf (pitch), 0.0f);
}

TEST (EditableParamValue, LeavingTheBoxCommitsOnlyWhatWasTyped)
{
    ControlRig rig;
    auto& amount = *rig.parameter (P::amount);
    // The value has more digits than the two shown, so committing the shown "0.12" would be a
    // visible change.
    rig.hostSets (P::amount, 0.123456789f);
    EditableParamValue box;
    box.valueToText = [] (float v, int) { return juce::String (v, 2); };   // shown rounded: "0.12"
    box.setParameter (&amount, rig.reference.get());

    // Nothing was typed: leaving the box must not round the value to its text.
    box.focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_FLOAT_EQ (amount.getValue(), 0.123456789f);
    EXPECT_FALSE (rig.history().canUndo());

    // Text that differs from what the box last showed counts as typed, so this focus loss commits.
    box.setText ("0.5", false);
    box.focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_FLOAT_EQ (amount.getValue(), 0.5f);
    EXPECT_EQ (rig.history().getUndoDescriptions().size(), 1);

    // Return and the focus loss it causes make one commit.
    box.setText ("0.25", false);
    box.returnPressed();
    // The focus loss after Return finds the text already committed; a second commit would make
    // three steps instead of two.
    box.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_FLOAT_EQ (amount.getValue(), 0.25f);
    EXPECT_EQ (rig.history().getUndoDescriptions().size(), 2);
}

//==============================================================================
/** A parameter kind with its own text conversion, what is typed and what it must give. */
struct ReadCase
{
    const char* name;
    // Makes a fresh parameter for each case, so no value carries over from the case before.
    std::function<std::unique_ptr<juce::RangedAudioParameter>()> make;
    // Normalised, unlike expectedPlain: 0.5 for the three choices is index 1, "High".
    float startNormalised;
    const char* typed;
    std::optional<float> expectedPlain;   // none: unchanged
};

std::unique_ptr<juce::RangedAudioParameter> makeCutoff()
{
    // Both directions use the filter's own conversions, so text with a "k" is read by the filter's
    // rules.
    return makeFloatParameter (20.0f, 20000.0f, 1000.0f, juce::AudioParameterFloatAttributes().withLabel ("Hz")
                                                    .withStringFromValueFunction (&kelp::IIRFilter::cutoffToText)
                                                    .withValueFromStringFunction (&kelp::IIRFilter::textToCutoff));
}

// The plain value runs from 0 to 1 while the text is in percent: "50 %" must give 0.5, not 50.
std::unique_ptr<juce::RangedAudioParameter> makePercent()
{
    return makeFloatParameter (0.0f, 1.0f, 0.2f, juce::AudioParameterFloatAttributes().withLabel ("%")
                                            .withStringFromValueFunction (&kelp::percentOneDecimalText)
                                            .withValueFromStringFunction (&kelp::percentFromText));
}

// The plain value is a linear gain and the text is in decibels: -6 dB is 10^(-6/20), about 0.5012,
// and 0 dB is 1.
std::unique_ptr<juce::RangedAudioParameter> makeGain()
{
    return kelp::createLogFloatParameter ({ "gain", 1 }, "Gain", kelp::decibelParameterAttributes(), 0.5f);
}

std::unique_ptr<juce::RangedAudioParameter> makeChoice()
{
    // The plain value of a choice is its index: 0 "Low", 1 "High", 2 "Realtime".
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                         juce::StringArray { "Low", "High", "Realtime" }, 1);
}

// "Infinite" begins like the word for infinity, so a box that refuses infinite numbers must look
// at the names first.
std::unique_ptr<juce::RangedAudioParameter> makeRepeat()
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "repeat", 1 }, "Repeat",
                                                         juce::StringArray { "Once", "Infinite" }, 0);
}

std::unique_ptr<juce::RangedAudioParameter> makeSwitch()
{
    // A switch has the plain values 0 and 1, so the words for on and off have to map to these.
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "power", 1 }, "Power", true);
}

TEST (EditableParamValue, ReadsWhatTheParameterItselfReads)
{
    const ReadCase cases[] = {
        { "cutoff", makeCutoff, 0.5f, "1.2k", 1200.0f },
        { "cutoff", makeCutoff, 0.5f, "440 Hz", 440.0f },
        { "cutoff", makeCutoff, 0.5f, "1.2 kHz", 1200.0f },
        { "cutoff", makeCutoff, 0.5f, "k", std::nullopt },
        { "cutoff", makeCutoff, 0.5f, "0.5 s", std::nullopt },
        { "percent", makePercent, 0.2f, "50 %", 0.5f },
        { "percent", makePercent, 0.2f, "%", std::nullopt },
        { "percent", makePercent, 0.2f, "50 ms", std::nullopt },
        { "gain", makeGain, 0.5f, "-inf", std::nullopt },   // JUCE's reading, not the shown "-∞"
        { "gain", makeGain, 0.5f, "-\xe2\x88\x9e dB", 0.0f },
        { "gain", makeGain, 0.5f, "inf", std::nullopt },
        { "gain", makeGain, 0.5f, "+0 dB", 1.0f },
        { "gain", makeGain, 0.5f, "-6dB", 0.5011872f },
        { "gain", makeGain, 0.5f, "loud", std::nullopt },   // would read as 0 dB
        { "choice", makeChoice, 0.5f, "Realtime", 2.0f },
        { "choice", makeChoice, 0.5f, "low", 0.0f },        // what no text reads, named
        { "choice", makeChoice, 0.5f, "Medium", std::nullopt },
        { "choice", makeRepeat, 0.0f, "Infinite", 1.0f },   // a name, though JUCE reads it as a number
        { "switch", makeSwitch, 1.0f, "off", 0.0f },
        { "switch", makeSwitch, 0.0f, "yes", 1.0f },
        { "switch", makeSwitch, 1.0f, "no", 0.0f },        // read as junk is, but a word of the switch
        { "switch", makeSwitch, 1.0f, " FALSE ", 0.0f },
        { "switch", makeSwitch, 0.0f, " True ", 1.0f },
        { "switch", makeSwitch, 1.0f, "0", 0.0f },
        { "switch", makeSwitch, 1.0f, "maybe", std::nullopt },
        { "switch", makeSwitch, 1.0f, "nope", std::nullopt },
    };

    for (const auto& c : cases)
    {
        // The typed bytes can be UTF-8, as in the infinity sign of a gain case; JUCE's constructor
        // from a plain char pointer expects ASCII.
        SCOPED_TRACE (juce::String (c.name) + ": \"" + juce::String (juce::CharPointer_UTF8 (c.typed)) + "\"");
        ParameterHolder holder;
        auto* p = holder.add (c.make());
        p->setValueNotifyingHost (c.startNormalised);
        // Read back after setting, since a parameter may snap the start value to one of its steps.
        const auto before = p->getValue();

        EditableParamValue box;
        box.setParameter (p, nullptr);
        type (box, juce::CharPointer_UTF8 (c.typed));

        // Readable text is compared with a tolerance, as the value passes through the normalised
        // range in float; refused text must leave the value exactly as it was.
        if (c.expectedPlain.has_value())
            EXPECT_NEAR (plainOf (*p), *c.expectedPlain, 1.0e-3f);
        else
            EXPECT_EQ (p->getValue(), before);
    }
}

TEST (EditableParamValue, AnOwnersConversionsReplaceTheParameters)
{
    ParameterHolder holder;
    auto* p = holder.add (makeFloatParameter (0.0f, 100.0f, 10.0f));
    EditableParamValue box;
    // The two functions are inverses on a scale ten times smaller: 10 shows as "x1.0", and "x4.5"
    // reads as 45.
    box.valueToText = [] (float v, int) { return "x" + juce::String (v / 10.0f, 1); };
    box.textToValue = [] (const juce::String& text) { return text.trimCharactersAtStart ("x").getFloatValue() * 10.0f; };
    box.showLabel = false;
    box.setParameter (p, nullptr);
    EXPECT_EQ (box.getText(), "x1.0");

    type (box, "x4.5");
    EXPECT_NEAR (plainOf (*p), 45.0f, 1.0e-4f);

    // "x1.0", the shown text of what no text reads (0), names a value; "y" does not.
    type (box, "x0.0");
    EXPECT_NEAR (plainOf (*p), 0.0f, 1.0e-4f);
    // Moved away from 0 first. The owner's function turns "y" into 0, so a value still at 50 shows
    // that the text was refused and not read as 0.
    p->setValueNotifyingHost (0.5f);
    type (box, "y");
    EXPECT_FLOAT_EQ (plainOf (*p), 50.0f);
}

TEST (EditableParamValue, WithoutAnUndoReferenceTheValueIsSetDirectly)
{
    ParameterHolder holder;
    auto* p = holder.add (makeReferencePitch());
    EditableParamValue box;
    // With no reference there is no undo history to write to; a commit must still reach the
    // parameter.
    box.setParameter (p, nullptr);

    type (box, "445");
    EXPECT_FLOAT_EQ (plainOf (*p), 445.0f);
    EXPECT_FALSE (box.hasKeyboardFocus (true));
}

TEST (EditableParamValue, TheDisabledStateSetsItsAlphaAlsoThroughAParent)
{
    juce::Component parent;
    EditableParamValue box;
    // One alpha for each interaction state, in the order normal, over, down, disabled.
    box.stateAlphas = { 1.0f, 0.9f, 0.8f, 0.4f };
    parent.addAndMakeVisible (box);

    // The box itself stays enabled; its state has to follow the parent's.
    parent.setEnabled (false);
    EXPECT_EQ (box.getInteractionState(), 3);
    EXPECT_NEAR (box.getAlpha(), 0.4f, 1.0f / 255.0f);   // kept in eight bits

    parent.setEnabled (true);
    EXPECT_EQ (box.getInteractionState(), 0);
    EXPECT_FLOAT_EQ (box.getAlpha(), 1.0f);
}

//==============================================================================
struct MapperShape
{
    // min and max are fractions of the node parameter's range, here 0 to 500 ms, so 0.8 means 400
    // ms. A min above max makes a falling range.
    float min, max, targetSkew, globalSkew;
    bool globalBipolar;
    // Has to be handed to MappedBox's constructor as well, because shape() does not apply it.
    juce::int32 flags;
};

/** A box bound to "amount" that shows the node's time through a mapper. */
struct MappedBox
{
    // The initialiser takes pointers from rig and node, so both must be declared before mapper.
    explicit MappedBox (juce::int32 flags = 0)
        : mapper (rig.parameter (P::amount), { { &node, node.time, flags } })
    {
        mapper.setParent (rig.processor.get(), false);
        box.setParameter (rig.parameter (P::amount), rig.reference.get());
        box.setDisplayTarget (&mapper, node.time);
    }

    // Sets the entry through its own parameters. min and max are already normalised; the skews are
    // given in plain units and have to be converted.
    void shape (const MapperShape& s)
    {
        auto& entry = mapper.targets.getReference (0);
        mapper.bipolar = s.globalBipolar;
        entry.minParameter->setValueNotifyingHost (s.min);
        entry.maxParameter->setValueNotifyingHost (s.max);
        entry.skewParameter->setValueNotifyingHost (entry.skewParameter->convertTo0to1 (s.targetSkew));
        mapper.skewParameter->setValueNotifyingHost (mapper.skewParameter->convertTo0to1 (s.globalSkew));
    }

    // The normalised host value, the one that typed text finally has to set.
    float amount() const { return rig.parameter (P::amount)->getValue(); }

    // The order of these members matters: the mapper uses rig and node, and the box uses the three
    // before it. Destruction runs in reverse, so the box goes first.
    ControlRig rig;
    TimeNode node;
    kelp::ParamMapper mapper;
    EditableParamValue box;
};

TEST (EditableParamValue, ShowsADisplayTargetInItsOwnUnits)
{
    MappedBox scene;
    scene.shape ({ 0.2f, 0.8f, 1.0f, 1.0f, false, 0 });
    scene.rig.hostSets (P::amount, 0.5f);

    // Halfway from 0.2 to 0.8 is 0.5, which is 250 ms of 500; the two decimals and the unit are
    // those of the node's parameter.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return scene.box.getText() == "250.00ms"; }));
    // Two parameters are in play: the node's supplies the text, while the host's is still the one
    // the box controls.
    EXPECT_EQ (scene.box.getDisplayParameter(), scene.node.time);
    EXPECT_EQ (scene.box.getControlParameter(), scene.rig.parameter (P::amount));
}

TEST (EditableParamValue, TypedNodeValuesMapBackToTheHostValueThatGivesThem)
{
    // Rising and falling ranges, both skews below and above 1, and bipolar shapes with and without
    // the bipolarSkew flag.
    const MapperShape shapes[] = {
        { 0.8f, 0.0f, 1.0f, 1.0f, false, 0 },   // the transition time: 400 ms down to 0
        { 0.2f, 0.8f, 2.0f, 1.0f, false, 0 },
        { 0.0f, 1.0f, 0.5f, 3.0f, false, 0 },
        { 0.1f, 0.7f, 1.0f, 2.0f, true, 0 },
        { 0.9f, 0.1f, 2.5f, 0.5f, true, kelp::ParamMapper::bipolarSkew },
    };
    const float hostValues[] = { 0.1f, 0.35f, 0.5f, 0.8f, 0.95f };

    for (const auto& s : shapes)
    {
        MappedBox scene (s.flags);
        scene.shape (s);

        for (auto host : hostValues)
        {
            SCOPED_TRACE (juce::String::formatted ("min %.2f max %.2f skew %.2f global %.2f%s, host %.2f", s.min, s.max,
                                                   s.targetSkew, s.globalSkew, s.globalBipolar ? " bipolar" : "", host));
            scene.rig.hostSets (P::amount, host);
            // The mapper has set the node's time by now. In the first shape a host value of 0.35
            // gives 0.8 - 0.35 x 0.8 = 0.52, which is 260 ms.
            const auto milliseconds = scene.node.time->get();
            // Moves the host value well away, so that the typed time has to bring it back;
            // otherwise a box that did nothing would pass.
            scene.rig.hostSets (P::amount, host < 0.5f ? 0.9f : 0.05f);

            type (scene.box, juce::String (milliseconds, 4) + " ms");
            // The tolerance covers the rounding to four decimals and that of the curves in both
            // directions.
            EXPECT_NEAR (scene.amount(), host, 2.0e-3f);
            EXPECT_EQ (scene.rig.history().getUndoDescription(), "EditableParamValue change Amount");
        }
    }
}

struct InverseCase
{
    MapperShape shape;
    float typedMilliseconds;
    float expectedHost;
};

TEST (EditableParamValue, TheInverseClampsToTheEntrysRangeAndTakesTheMiddleWhereItCannotInvert)
{
    // A typed time is divided by 500 ms and placed between min and max: 250 ms gives (0.5 - 0.2) /
    // 0.6 = 0.5, while 50 ms gives 0.1, which lies below 0.2 and becomes 0. With min equal to max
    // there is no width to divide by, and a custom curve is not inverted, so both take 0.5. A
    // global skew of 4 then bends that to 0.5^4 = 0.0625.
    const InverseCase cases[] = {
        { { 0.2f, 0.8f, 1.0f, 1.0f, false, 0 }, 250.0f, 0.5f },
        { { 0.2f, 0.8f, 1.0f, 1.0f, false, 0 }, 50.0f, 0.0f },    // below min
        { { 0.2f, 0.8f, 1.0f, 1.0f, false, 0 }, 450.0f, 1.0f },   // above max
        { { 0.8f, 0.2f, 1.0f, 1.0f, false, 0 }, 250.0f, 0.5f },   // falling range
        { { 0.8f, 0.2f, 1.0f, 1.0f, false, 0 }, 400.0f, 0.0f },
        { { 0.5f, 0.5f, 1.0f, 1.0f, false, 0 }, 100.0f, 0.5f },   // min = max
        { { 0.2f, 0.8f, 1.0f, 1.0f, false, kelp::ParamMapper::customCurve }, 100.0f, 0.5f },
        { { 0.2f, 0.8f, 1.0f, 4.0f, false, kelp::ParamMapper::customCurve }, 100.0f, 0.0625f },   // the middle, bent
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("min %.2f max %.2f flags %d, typed %.0f ms", c.shape.min, c.shape.max,
                                               (int) c.shape.flags, c.typedMilliseconds));
        MappedBox scene (c.shape.flags);
        scene.shape (c.shape);
        // None of the expected results is 0.3, so no case can pass by leaving the parameter alone.
        scene.rig.hostSets (P::amount, 0.3f);

        // Typed without a unit, so the number counts in the node parameter's own unit,
        // milliseconds.
        type (scene.box, juce::String (c.typedMilliseconds));
        EXPECT_NEAR (scene.amount(), c.expectedHost, 1.0e-5f);
    }
}

/** Types the plain number and then the same value in another unit, each from `start`:
    both must leave the parameter at the same value. */
void expectSameAsPlain (EditableParamValue& box, juce::RangedAudioParameter& p, float start,
                        const juce::String& plain, const juce::String& withUnit)
{
    SCOPED_TRACE ("\"" + withUnit + "\" against \"" + plain + "\"");
    // Both texts start from the same value, so neither result can depend on the other.
    p.setValueNotifyingHost (start);
    type (box, plain);
    const auto fromPlain = p.getValue();
    // Guards the comparison: if both texts were refused, the two values would be equal as well.
    EXPECT_NE (fromPlain, start);

    // Without this reset the parameter would already hold the expected value when the second text
    // is typed.
    p.setValueNotifyingHost (start);
    type (box, withUnit);
    // Exact equality: a unit may change how the number is written, not the value that results.
    EXPECT_EQ (p.getValue(), fromPlain);
}

TEST (EditableParamValue, AValueInAnotherUnitIsClampedAndMappedAsThePlainNumber)
{
    ParameterHolder holder;
    auto* reference = holder.add (makeReferencePitch());   // 400 to 480 Hz
    EditableParamValue box;
    box.setParameter (reference, nullptr);

    expectSameAsPlain (box, *reference, 0.5f, "445", "0.445 kHz");
    expectSameAsPlain (box, *reference, 0.5f, "1200", "1.2 kHz");   // clamped to 480
    expectSameAsPlain (box, *reference, 0.5f, "300", "0.3k");        // clamped to 400
    // "0.3k" is 300 Hz and ends at the lower limit, so clamping comes after the unit is applied.
    EXPECT_FLOAT_EQ (plainOf (*reference), 400.0f);

    // Through the mapper's inverse, 400 ms down to 0 over the host range.
    MappedBox scene;
    // Time falls as the host value rises: 250 ms is 0.5 of the range, which gives (0.8 - 0.5) /
    // 0.8 = 0.375.
    scene.shape ({ 0.8f, 0.0f, 1.0f, 1.0f, false, 0 });
    auto& amount = *scene.rig.parameter (P::amount);

    expectSameAsPlain (scene.box, amount, 0.9f, "250", "0.25 s");
    // Two seconds lie beyond the 400 ms end and clamp to it, which is host value 0; the start of
    // 0.1 keeps that a visible change. The capital "S" is read as seconds too.
    expectSameAsPlain (scene.box, amount, 0.1f, "2000", "2S");       // beyond the entry's range
    expectSameAsPlain (scene.box, amount, 0.9f, "62.5", ".0625 s");
    // Checks the far end as well: the mapper, driven by the host value just set, gives the typed
    // time back.
    EXPECT_NEAR (scene.node.time->get(), 62.5f, 0.01f);
}

TEST (EditableParamValue, ANodeParameterTheMapperDoesNotDriveSetsThePlainValueZero)
{
    MappedBox scene;
    // node.other is not among the mapper's targets, so there is no entry whose range could be
    // inverted.
    scene.box.setDisplayTarget (&scene.mapper, scene.node.other);
    // Starts well above 0, so that the 0 set below is a change.
    scene.rig.hostSets (P::amount, 0.7f);

    type (scene.box, "0.4");
    EXPECT_FLOAT_EQ (scene.amount(), 0.0f);
}

TEST (EditableParamValue, DeletingTheProcessorOfTheDisplayTargetFirstIsSafe)
{
    ParameterHolder holder;
    auto* source = holder.add (makeFloatParameter (0.0f, 1.0f, 0.5f));
    // Held by pointer so that the test can delete these three while the box still shows their
    // value; the holder keeps the source alive to the end.
    auto parent = std::make_unique<TestProcessor>();
    auto node = std::make_unique<TimeNode>();
    auto mapper = std::make_unique<kelp::ParamMapper> (source, juce::Array<kelp::ParamMapper::TargetParam> { { node.get(), node->time, 0 } });
    mapper->setParent (parent.get(), false);

    EditableParamValue box;
    box.showLabel = false;
    box.setParameter (source, nullptr);
    box.setDisplayTarget (mapper.get(), node->time);
    EXPECT_EQ (box.getText(), "250.00");

    // The mapper goes first because it refers to the node's parameter; the box is not told and has
    // to notice by itself.
    mapper.reset();
    node.reset();
    parent.reset();

    // The box must have dropped the target by now, before it is refreshed again.
    EXPECT_EQ (box.getDisplayParameter(), nullptr);
    // With the target gone, the box shows the source's own value and format: "0.2500000" instead
    // of milliseconds.
    source->setValueNotifyingHost (0.25f);
    EXPECT_TRUE (pumpMessagesUntil ([&box] { return box.getText() == "0.2500000"; })) << box.getText();
    // Typing also goes straight to the source: 0.75 is taken as its plain value, with no inverse
    // in between.
    type (box, "0.75");
    EXPECT_FLOAT_EQ (source->get(), 0.75f);
}
} // namespace
