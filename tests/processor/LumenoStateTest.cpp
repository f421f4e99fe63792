/*
 * Checks how a processor's state is written as XML, wrapped into host bytes and read back. Most
 * tests build one or two Instance objects, move values away from their defaults, pass a document
 * or a byte block to the processor, pump the message loop and compare documents or single values.
 * Two tables cover the odd inputs: HostStateRestore feeds readable XML and expects a fallback for
 * each part, while BadSavedState feeds damaged bytes and expects no change at all. Group
 * membership lives in the shared InstanceGroupManager and not in the processor, so instances in
 * one test can meet in the same group.
 */
#include "presets/InstanceGroupManager.h"
#include "processor/LumenoAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <functional>

/*  The state document in its two forms, the host's state bytes, and what a restore does
    with documents and bytes that are not what the processor wrote. */
namespace
{
using namespace lumeno::test;
using P = LumenoAudioProcessor;
using Scales = PackedScales;

// A processor ready for use without audio, with shorthand for changing, saving and restoring its
// state.
struct Instance
{
    Instance()
    {
        p.init();
        // With the timer stopped, the pumps below run posted messages but no periodic callback
        // that could change state in the middle of a test.
        p.stopTimer();
        pumpMessagesFor (5);   // the start-up mode change
    }

    // The body of a destructor runs before the members are destroyed, so messages still queued for
    // the processor are handled while p exists.
    ~Instance() { pumpMessagesFor (5); }

    void set (juce::RangedAudioParameter* parameter, float plainValue)
    {
        // The host interface takes values from 0 to 1, so the plain value is converted first. The
        // call also notifies listeners, as a change from the host would.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Sets the mode and lets its posted change run. */
    void setMode (int mode)
    {
        set (p.getHostParameters().paramPitchShiftMode, (float) mode);
        pumpMessagesFor (5);
    }

    juce::String document (StateXmlMode mode = StateXmlMode::hostState)
    {
        // One line without a header, so that two states can be compared as strings and fragments
        // such as the Scale element can be searched for.
        return p.createStateXml (mode)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    juce::MemoryBlock bytes()
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        // Holds the complete block including the wrapper, which is what setStateInformation
        // expects.
        return block;
    }

    void restore (const juce::String& xml)
    {
        auto element = juce::parseXML (xml);
        // A failed assertion returns from this helper only, and the calling test goes on. The null
        // check is needed because the next line dereferences the element.
        ASSERT_NE (element, nullptr) << xml;
        p.loadStateXml (*element, StateXmlMode::hostState);
    }

    // The index is -1 when the instance belongs to no group.
    int group() { return InstanceGroupManager::getInstance()->getGroupIndex (&p); }

    P p;
};

juce::String valueOf (const juce::XmlElement& document, const juce::String& id)
{
    // Looks at direct children only and takes the first with this id, whatever its tag. A missing
    // entry gives "(none)", which no expected value equals.
    auto* element = document.getChildByAttribute ("id", id);
    return element != nullptr ? element->getStringAttribute ("value") : juce::String ("(none)");
}

//==============================================================================
TEST (StateDocument, AFreshInstanceWritesEveryParameterThePresetTheGroupAndTheScale)
{
    Instance i;
    const auto xml = i.p.createStateXml (StateXmlMode::hostState);

    EXPECT_EQ (xml->getTagName(), "Orvo");
    EXPECT_EQ (xml->getStringAttribute ("pluginName"), "Lumeno");
    EXPECT_EQ (xml->getStringAttribute ("pluginVersion"), "66818");
    // The 31 children are 28 parameters followed by one element each for the preset, the group and
    // the scale, at indexes 28, 29 and 30.
    ASSERT_EQ (xml->getNumChildElements(), 31);

    // One PARAM per parameter, in the parameter tree's own order.
    juce::StringArray written, expected;

    for (int index = 0; index < 28; ++index)
    {
        EXPECT_EQ (xml->getChildElement (index)->getTagName(), "PARAM");
        written.add (xml->getChildElement (index)->getStringAttribute ("id"));
        expected.add (dynamic_cast<juce::AudioProcessorParameterWithID*> (i.p.getParameters()[index])->paramID);
    }

    // Both lists are sorted before the comparison, so it is the set of ids that has to agree. A
    // missing, extra or doubled id still shows.
    written.sort (false);
    expected.sort (false);
    EXPECT_EQ (written, expected);

    EXPECT_EQ (valueOf (*xml, "paramPitchShiftMode"), "High Quality");
    EXPECT_EQ (valueOf (*xml, "paramScaleRoot"), "C");
    EXPECT_EQ (valueOf (*xml, "paramScaleType"), "Chromatic");
    EXPECT_EQ (valueOf (*xml, "paramPitchReference").getFloatValue(), 440.0f);

    EXPECT_EQ (xml->getChildElement (28)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<PRESET group=\"Factory Presets\" name=\"Default\" modified=\"0\"/>");
    EXPECT_EQ (xml->getChildElement (29)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<INSTANCEGROUP group=\"-1\"/>");
    // Type 5 is the chromatic scale, in line with the paramScaleType text above. No notes
    // attribute is written here, whereas a custom scale carries one.
    EXPECT_EQ (xml->getChildElement (30)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Scale root=\"0\" type=\"5\"/>");
}

TEST (StateDocument, TheHostGetsItInJucesBinaryWrapper)
{
    Instance i;
    const auto block = i.bytes();
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    const auto size = block.getSize();
    // The unsigned subtractions of 9 below would wrap around on a shorter block, and the text
    // would be empty at exactly 9.
    ASSERT_GT (size, 9u);

    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The 9 bytes outside the text are four of magic, four of length and one closing zero. A block
    // of 109 bytes therefore declares a length of 100.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (size - 9));
    EXPECT_EQ (bytes[size - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) size - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Orvo ")) << text.substring (0, 60);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    // Both sides are formatted again with the same defaults, so this compares the content and
    // leaves layout to the checks above.
    EXPECT_EQ (juce::parseXML (text)->toString(), i.p.createStateXml (StateXmlMode::hostState)->toString());
}

TEST (StateDocument, TheHostFormRoundTripsIntoAFreshInstance)
{
    Instance source;
    // Every value set here differs from what a fresh instance holds, so that an entry the restore
    // skipped would show up in the copy.
    source.setMode (2);
    source.set (source.p.getHostParameters().paramSpeed, 0.25f);
    source.set (source.p.getHostParameters().paramPitchShift, 3.5f);
    source.set (source.p.getHostParameters().paramPitchReference, 437.0f);
    source.set (source.p.getHostParameters().paramScaleDisplayFlats, 1.0f);
    source.set (source.p.getHostParameters().paramVantrelAmount, 0.3f);
    source.p.setScale (Scales::packScale (0x0F3, 5, Scales::custom));
    InstanceGroupManager::getInstance()->joinGroup (&source.p, 2, false);

    const auto document = source.document();
    EXPECT_EQ (valueOf (*juce::parseXML (document), "paramPitchShiftMode"), "Realtime");
    // The notes are the mask in decimal: 0x0F3 is 243, with bits 0, 1, 4, 5, 6 and 7 set.
    EXPECT_TRUE (document.contains ("<Scale root=\"5\" type=\"6\" notes=\"243\"/>")) << document;
    EXPECT_TRUE (document.contains ("modified=\"1\"")) << document;

    Instance copy;
    const auto bytes = source.bytes();
    copy.p.setStateInformation (bytes.getData(), (int) bytes.getSize());
    // The restored mode posts a change of its own, and the latency and bypass checks below depend
    // on that change having run.
    pumpMessagesFor (5);

    // One string comparison covers all that is saved. The checks after it look at live state,
    // which could be wrong even if the document were right.
    EXPECT_EQ (copy.document(), document);
    EXPECT_EQ (copy.p.getHostParameters().paramPitchShiftMode->getIndex(), 2);
    EXPECT_EQ (copy.p.getScale(), Scales::packScale (0x0F3, 5, Scales::custom));
    EXPECT_EQ (copy.group(), 2);
    EXPECT_TRUE (copy.p.getPresetManager()->isPresetModified());
    EXPECT_EQ (copy.p.getLatencySamples(), 0);
    EXPECT_TRUE (copy.p.getNodes().pitchShiftBypasser->getBypassParameter()->get());
}

TEST (StateDocument, ThePresetFormCarriesOnlyWhatPresetsStoreAndLoadsOnlyThat)
{
    Instance source;
    source.set (source.p.getHostParameters().paramSpeed, 0.25f);
    source.set (source.p.getHostParameters().paramMix, 0.5f);
    // Mode 0 differs from the target's High Quality, so a mode that slipped into the preset form
    // would be noticed after loading.
    source.setMode (0);

    const auto preset = source.p.createStateXml (StateXmlMode::preset);
    juce::StringArray ids;

    for (auto* child : preset->getChildIterator())
        ids.add (child->getStringAttribute ("id"));

    // The joined string pins the order of the ids as well as their number. An element without an
    // id would show as an extra space.
    EXPECT_EQ (ids.joinIntoString (" "), "globalEnable paramFormantShift paramHumanize paramLinkPitchAndFormant paramMix "
                                         "paramPitchCorrectionOn paramPitchShift paramPitchShiftOn paramSpeed paramStrength");

    // Whatever a preset document holds beyond that, loading it changes none of it.
    preset->addChildElement (juce::parseXML ("<PARAM id=\"paramPitchShiftMode\" value=\"2\"/>").release());
    // The mode is listed twice, as 2 and then as 0. Neither is the target's index 1, so whichever
    // entry were used, the counter would see a change.
    preset->addChildElement (juce::parseXML ("<PARAM id=\"paramPitchShiftMode\" value=\"0\"/>").release());
    preset->addChildElement (juce::parseXML ("<PARAM id=\"paramPitchReference\" value=\"431\"/>").release());
    preset->addChildElement (juce::parseXML ("<PARAM id=\"paramNoteEnable_3\" value=\"0\"/>").release());
    preset->addChildElement (juce::parseXML ("<PARAM id=\"paramScaleType\" value=\"1\"/>").release());
    preset->addChildElement (juce::parseXML ("<Scale root=\"2\" type=\"1\"/>").release());

    Instance target;
    target.set (target.p.getHostParameters().paramVantrelAmount, -0.4f);
    target.set (target.p.getHostParameters().paramPitchReference, 445.0f);   // no pumping: the tree's cached copy is stale
    // Kept for the comparison after loading, because the preset now holds a Scale element and a
    // scale type that both have to be ignored.
    const auto scaleBefore = target.p.getScale();

    // Counts each value notification, so a mode that changed and then went back is caught although
    // the final index would look right.
    struct ChangeCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        int changes = 0;
    } modeChanges;

    target.p.getHostParameters().paramPitchShiftMode->addListener (&modeChanges);
    target.p.loadStateXml (*preset, StateXmlMode::preset);
    // The counter is a local object, so it has to be unregistered before it goes out of scope or
    // the parameter would keep a dangling pointer.
    target.p.getHostParameters().paramPitchShiftMode->removeListener (&modeChanges);
    pumpMessagesFor (5);

    EXPECT_EQ (modeChanges.changes, 0);   // not even for a moment: that would queue a mode change

    EXPECT_FLOAT_EQ (target.p.getHostParameters().paramSpeed->get(), 0.25f);
    EXPECT_FLOAT_EQ (target.p.getHostParameters().paramMix->get(), 0.5f);
    EXPECT_EQ (target.p.getHostParameters().paramPitchShiftMode->getIndex(), 1);
    EXPECT_FLOAT_EQ (target.p.getHostParameters().paramPitchReference->get(), 445.0f);
    EXPECT_FLOAT_EQ (target.p.getHostParameters().paramVantrelAmount->get(), -0.4f);
    // The preset holds a 0 for this switch, so finding it on shows that the entry was ignored.
    EXPECT_TRUE (target.p.getHostParameters().paramNoteEnable[3]->get());
    EXPECT_EQ (target.p.getScale(), scaleBefore);
    EXPECT_TRUE (target.p.isScaleSyncFromParameters());
}

TEST (StateDocument, ResettingToDefaultsTouchesOnlyWhatPresetsLoad)
{
    Instance i;
    i.set (i.p.getHostParameters().paramSpeed, 0.1f);
    i.set (i.p.getHostParameters().paramPitchShift, -7.0f);
    i.set (i.p.getHostParameters().paramPitchReference, 433.0f);
    // 0x6B5 with root 2 is D minor: bits 0, 2, 4, 5, 7, 9 and 10 stand for C, D, E, F, G, A and B
    // flat.
    i.p.setScale (Scales::packScale (0x6B5, 2, Scales::minor));

    i.p.resetParametersToDefaults();

    // Speed and pitch shift belong to the preset form and return to their defaults, whereas the
    // reference pitch and the scale do not belong to it and keep what was set.
    EXPECT_FLOAT_EQ (i.p.getHostParameters().paramSpeed->get(), 0.669f);
    EXPECT_FLOAT_EQ (i.p.getHostParameters().paramPitchShift->get(), 0.0f);
    EXPECT_FLOAT_EQ (i.p.getHostParameters().paramPitchReference->get(), 433.0f);
    EXPECT_EQ (i.p.getScale(), Scales::packScale (0x6B5, 2, Scales::minor));
}

TEST (StateDocument, ChoiceHooksConvertOnlyWhatTheyRecognise)
{
    Instance i;
    auto& mode = *i.p.getHostParameters().paramPitchShiftMode;

    EXPECT_EQ (i.p.valueToStateText (mode, "2", StateXmlMode::hostState), "Realtime");
    // A number is rounded to the nearest choice, so 0.6 gives index 1. Values that name no choice,
    // such as 7 and -1, come back as the same text.
    EXPECT_EQ (i.p.valueToStateText (mode, "0.6", StateXmlMode::preset), "High Quality");
    EXPECT_EQ (i.p.valueToStateText (mode, "7", StateXmlMode::hostState), "7");
    EXPECT_EQ (i.p.valueToStateText (mode, "-1", StateXmlMode::hostState), "-1");
    // Exponents that JUCE's reader overflows an int on: infinite, or zero.
    EXPECT_EQ (i.p.valueToStateText (mode, "6e4294967298", StateXmlMode::hostState), "6e4294967298");
    // This number is so small that it reads as zero, which is a valid index. The exponent is 2 to
    // the power 32 plus 2, so cutting it to 32 bits would leave a magnitude of 2.
    EXPECT_EQ (i.p.valueToStateText (mode, "6e-4294967298", StateXmlMode::hostState), "Low Latency");
    // The hook converts the mode's choice only. A plain number for the speed passes through
    // unchanged.
    EXPECT_EQ (i.p.valueToStateText (*i.p.getHostParameters().paramSpeed, "0.5", StateXmlMode::hostState), "0.5");

    // The way back turns a name into index text without regard to case. With version 0, or for a
    // name that is not a choice, the text is returned as it came.
    EXPECT_EQ (i.p.stateTextToValue (mode, "high QUALITY", StateXmlMode::hostState, 66818), "1");
    EXPECT_EQ (i.p.stateTextToValue (mode, "Realtime", StateXmlMode::hostState, 0), "Realtime");
    EXPECT_EQ (i.p.stateTextToValue (mode, "Medium", StateXmlMode::hostState, 1), "Medium");
}

TEST (StateDocument, AnEmptyValueIsWrittenBackAsTheDefault)
{
    Instance i;
    i.restore ("<Orvo pluginVersion=\"66818\"><PARAM id=\"paramSpeed\" value=\"\"/></Orvo>");
    // Compared as a number, so the way the default is formatted as text does not matter.
    EXPECT_EQ (valueOf (*i.p.createStateXml (StateXmlMode::hostState), "paramSpeed").getFloatValue(), 0.669f);
}

//==============================================================================
struct RestoreCase
{
    // Shown in the test name, so it may hold only letters, digits and underscores and must not
    // repeat within the table.
    const char* name;
    const char* children;     // inside <Orvo pluginVersion="66818">, or the whole document when it starts with '<Orvo'
    // Runs after the restore and the pump, so it may look at results of posted changes such as the
    // latency.
    std::function<void (Instance&)> check;
};

class HostStateRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P (HostStateRestore, ReadsWhatItCanAndFallsBackForTheRest)
{
    const auto& c = GetParam();
    Instance i;   // High Quality
    // The starting scale and group 1 differ from a fresh instance. An expected group of -1
    // therefore proves that the restore left the group, and a chromatic result proves that the
    // scale was replaced.
    i.p.setScale (Scales::packScale (0xAB5, 0, Scales::major));
    InstanceGroupManager::getInstance()->joinGroup (&i.p, 1, false);

    const juce::String children (c.children);
    // Most rows give only the children and receive a root with a version. A row that begins with
    // its own root is used as it stands, which is how the case without a version is made.
    i.restore (children.startsWith ("<Orvo") ? children : "<Orvo pluginVersion=\"66818\">" + children + "</Orvo>");
    pumpMessagesFor (5);

    c.check (i);
    // Whatever the input, a restore has to leave the scale following its parameters again and
    // every parameter finite. A leaked NaN would fail in the loop below.
    EXPECT_TRUE (i.p.isScaleSyncFromParameters());

    for (auto* parameter : i.p.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << parameter->getName (100);
}

// Numbers in the scale rows can be worked out by hand. Notes 69905 is 0x11111, and its low twelve
// bits are 0x111. Root 258 taken as a byte is 2, so the result is D major, 0xAD6. Switching notes
// 0 and 7 off in a full mask gives 0xFFF minus 0x081, which is 0xF7E. Group 4294967298 would
// become 2 if cut to 32 bits, so the expected -1 shows that it is not mistaken for group 2.
INSTANTIATE_TEST_SUITE_P (Table, HostStateRestore, ::testing::Values (
    RestoreCase { "ChoiceNameInAnyCaseSelectsIt", R"(<PARAM id="paramPitchShiftMode" value="low LATENCY"/>)",
                  [] (Instance& i) { EXPECT_EQ (i.p.getHostParameters().paramPitchShiftMode->getIndex(), 0); } },
    RestoreCase { "RealtimeIsIndexTwo", R"(<PARAM id="paramPitchShiftMode" value="Realtime"/>)",
                  [] (Instance& i) { EXPECT_EQ (i.p.getHostParameters().paramPitchShiftMode->getIndex(), 2); EXPECT_EQ (i.p.getLatencySamples(), 0); } },
    RestoreCase { "WithoutAVersionNamesReadAsNumbers", R"(<Orvo><PARAM id="paramPitchShiftMode" value="Realtime"/></Orvo>)",
                  [] (Instance& i) { EXPECT_EQ (i.p.getHostParameters().paramPitchShiftMode->getIndex(), 0); } },
    RestoreCase { "ValuesThatAreNotFiniteNumbersKeepTheCurrentValue",
                  R"(<PARAM id="paramSpeed" value="nan"/><PARAM id="paramMix" value="-inf"/><PARAM id="paramPitchShift" value="1e999"/><PARAM id="paramStrength" value="0.5"/><PARAM id="paramStrength" value="NaN"/>)",
                  [] (Instance& i)
                  {
                      EXPECT_FLOAT_EQ (i.p.getHostParameters().paramSpeed->get(), 0.669f);
                      EXPECT_FLOAT_EQ (i.p.getHostParameters().paramMix->get(), 1.0f);
                      EXPECT_FLOAT_EQ (i.p.getHostParameters().paramPitchShift->get(), 0.0f);
                      // Strength is listed as 0.5 and then as NaN. The expected 1.0 is the value
                      // from before the restore, so the earlier entry leaves no trace.
                      EXPECT_FLOAT_EQ (i.p.getHostParameters().paramStrength->get(), 1.0f);
                  } },
    RestoreCase { "NumbersWithExponentsBeyondAnIntKeepTheCurrentValue",
                  R"(<PARAM id="paramPitchShiftMode" value="6e4294967298"/><PARAM id="paramScaleRoot" value="-6e-4294967298"/><PARAM id="paramSpeed" value="1e4294967298"/>)",
                  [] (Instance& i)
                  {
                      // The mode stays at index 1, where the instance started, so an exponent that
                      // is too large counts as no usable number and is not clamped to the last
                      // choice.
                      EXPECT_EQ (i.p.getHostParameters().paramPitchShiftMode->getIndex(), 1);
                      EXPECT_EQ (i.p.getHostParameters().paramScaleRoot->getIndex(), 0);
                      EXPECT_FLOAT_EQ (i.p.getHostParameters().paramSpeed->get(), 0.669f);
                      // The document written afterwards has to hold the choice's name again and
                      // not the rejected text.
                      EXPECT_EQ (valueOf (*i.p.createStateXml (StateXmlMode::hostState), "paramPitchShiftMode"), "High Quality");
                  } },
    // JUCE's value tree keeps the first of two values, its document the last: the state
    // written back hands the later one to the choice's text hook.
    RestoreCase { "ALaterDuplicateValueBeyondAnIntIsWrittenBackWithoutOverflow",
                  R"(<PARAM id="paramPitchShiftMode" value="0" value="6e4294967298"/>)",
                  [] (Instance& i)
                  {
                      // The first value, 0, decides the live mode, which is Low Latency.
                      EXPECT_EQ (i.p.getHostParameters().paramPitchShiftMode->getIndex(), 0);
                      const auto saved = i.p.createStateXml (StateXmlMode::hostState);
                      // Loading the saved document again shows that what was written back is
                      // readable and still selects the same mode.
                      i.p.loadStateXml (*saved, StateXmlMode::hostState);
                      EXPECT_EQ (i.p.getHostParameters().paramPitchShiftMode->getIndex(), 0);
                  } },
    RestoreCase { "HugeAndTextValuesAreClampedOrReadAsNumbers",
                  R"(<PARAM id="paramPitchShift" value="1e30"/><PARAM id="paramMix" value="half"/>)",
                  [] (Instance& i) { EXPECT_FLOAT_EQ (i.p.getHostParameters().paramPitchShift->get(), 24.0f); EXPECT_FLOAT_EQ (i.p.getHostParameters().paramMix->get(), 0.0f); } },
    RestoreCase { "GroupTwoIsJoined", R"(<INSTANCEGROUP group="2"/>)", [] (Instance& i) { EXPECT_EQ (i.group(), 2); } },
    RestoreCase { "GroupElementNamesIgnoreCase", R"(<instanceGroup group=" 3"/>)", [] (Instance& i) { EXPECT_EQ (i.group(), 3); } },
    RestoreCase { "GroupMinusOneLeaves", R"(<INSTANCEGROUP group="-1"/>)", [] (Instance& i) { EXPECT_EQ (i.group(), -1); } },
    RestoreCase { "GroupNineLeaves", R"(<INSTANCEGROUP group="9"/>)", [] (Instance& i) { EXPECT_EQ (i.group(), -1); } },
    RestoreCase { "GroupBeyondTheIntRangeLeaves", R"(<INSTANCEGROUP group="4294967298"/>)", [] (Instance& i) { EXPECT_EQ (i.group(), -1); } },
    RestoreCase { "GroupWithoutItsAttributeLeaves", R"(<INSTANCEGROUP/>)", [] (Instance& i) { EXPECT_EQ (i.group(), -1); } },
    RestoreCase { "NoGroupElementLeaves", "", [] (Instance& i) { EXPECT_EQ (i.group(), -1); } },
    RestoreCase { "CustomScaleWithoutNotesIsEmpty", R"(<Scale root="4" type="6"/>)",
                  [] (Instance& i) { EXPECT_EQ (i.p.getScale(), Scales::packScale (0, 4, Scales::custom)); EXPECT_FALSE (i.p.getHostParameters().paramNoteEnable[0]->get()); } },
    RestoreCase { "CustomNotesKeepTwelveBits", R"(<scale root="1" type="6" notes="69905"/>)",
                  [] (Instance& i) { EXPECT_EQ (i.p.getScale(), Scales::packScale (69905 & 0xFFF, 1, Scales::custom)); } },
    RestoreCase { "RootFifteenReadsAsC", R"(<Scale root="15" type="0"/>)",
                  [] (Instance& i) { EXPECT_EQ (i.p.getScale(), Scales::packScale (0xAB5, 0, Scales::major)); } },
    RestoreCase { "RootIsTakenAsAByte", R"(<Scale root="258" type="0"/>)",
                  [] (Instance& i) { EXPECT_EQ (i.p.getScale(), Scales::packScale (0xAD6, 2, Scales::major)); } },
    RestoreCase { "NegativeRootReadsAsC", R"(<Scale root="-1" type="1"/>)",
                  [] (Instance& i) { EXPECT_EQ (i.p.getScale(), Scales::packScale (0x5AD, 0, Scales::minor)); } },
    RestoreCase { "TypeNineReadsAsChromatic", R"(<Scale root="7" type="9"/>)",
                  [] (Instance& i) { EXPECT_EQ (i.p.getScale(), Scales::packScale (0xFFF, 7, Scales::chromatic)); } },
    RestoreCase { "WithoutAScaleTheRestoredSwitchesDescribeIt",
                  R"(<PARAM id="paramScaleRoot" value="D"/><PARAM id="paramScaleType" value="Minor"/>)",
                  [] (Instance& i) { EXPECT_EQ (i.p.getScale(), Scales::packScale (0x6B5, 2, Scales::minor)); EXPECT_TRUE (i.p.getHostParameters().paramNoteEnable[10]->get()); } },
    RestoreCase { "WithoutAScaleACustomTypeTakesTheRestoredNotes",   // switches it does not list take their defaults (on)
                  R"(<PARAM id="paramScaleType" value="Custom"/><PARAM id="paramNoteEnable_0" value="0"/><PARAM id="paramNoteEnable_7" value="0"/>)",
                  [] (Instance& i) { EXPECT_EQ (i.p.getScale(), Scales::packScale (0xF7E, 0, Scales::custom)); } },
    RestoreCase { "AnUnknownPresetLeavesTheSelection", R"(<PRESET group="User Presets" name="Gone" modified="1"/>)",
                  [] (Instance& i) { EXPECT_EQ (i.p.getPresetManager()->getCurrentPresetId(), 1); EXPECT_FALSE (i.p.getPresetManager()->isPresetModified()); } },
    RestoreCase { "AKnownPresetIsSelectedModifiedUnlessItSaysNot", R"(<preset group="Factory Presets" name="Default"/>)",
                  [] (Instance& i) { EXPECT_EQ (i.p.getPresetManager()->getCurrentPresetId(), 1); EXPECT_TRUE (i.p.getPresetManager()->isPresetModified()); } }),
    [] (const auto& info) { return std::string (info.param.name); });

// A restore joins the group without copying from it. The member already in group 2 has a speed of
// 0.9 and D minor, and neither may reach the restored instance.
TEST (HostStateRestore, RejoiningAGroupKeepsTheInstancesOwnValues)
{
    Instance member;
    member.set (member.p.getHostParameters().paramSpeed, 0.9f);
    member.p.setScale (Scales::packScale (0x6B5, 2, Scales::minor));
    InstanceGroupManager::getInstance()->joinGroup (&member.p, 2, false);

    Instance restored;
    restored.set (restored.p.getHostParameters().paramSpeed, 0.2f);
    // Takes the instance's own document and swaps only the group, so every other entry repeats the
    // values it already has. The replacement depends on the exact spelling that the fresh-instance
    // test pins.
    restored.restore (restored.document().replace ("<INSTANCEGROUP group=\"-1\"/>", "<INSTANCEGROUP group=\"2\"/>"));

    EXPECT_EQ (restored.group(), 2);
    EXPECT_FLOAT_EQ (restored.p.getHostParameters().paramSpeed->get(), 0.2f);
    EXPECT_EQ (restored.p.getScale(), Scales::initialScale);
}

//==============================================================================
juce::MemoryBlock wrap (const juce::String& text, juce::int64 lengthField, bool trailingZero = true)
{
    // Builds the host wrapper by hand, with a length field that may disagree with the text. The
    // good form is the magic, the length, the UTF-8 text and a zero byte.
    juce::MemoryOutputStream out;
    // JUCE writes the integer with its lowest byte first, so the bytes come out as 56 43 32 21 in
    // hexadecimal, the characters "VC2!".
    out.writeInt (0x21324356);
    // Only 32 bits are stored, so -5 is kept as the bit pattern 0xFFFFFFFB.
    out.writeInt ((int) lengthField);
    // The size is in bytes and not characters, and it leaves out the string's own terminator.
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (trailingZero)
        out.writeByte (0);

    return out.getMemoryBlock();
}

struct BadStateCase
{
    const char* name;
    // Receives the intact block and its XML text, and returns the bytes to restore. A row uses
    // whichever of the two is easier to damage.
    std::function<juce::MemoryBlock (const juce::MemoryBlock& good, const juce::String& text)> make;
};

class BadSavedState : public ::testing::TestWithParam<BadStateCase> {};

TEST_P (BadSavedState, LeavesTheWholeStateUnchanged)
{
    // The source differs from the target in mode, speed, scale and group, so even a partly applied
    // state would alter the target's document.
    Instance source;
    source.setMode (2);
    source.set (source.p.getHostParameters().paramSpeed, 0.1f);
    source.p.setScale (Scales::packScale (0x6B5, 2, Scales::minor));
    InstanceGroupManager::getInstance()->joinGroup (&source.p, 3, false);
    const auto good = source.bytes();
    // Skips the 8 header bytes and leaves out the final zero, which makes 9 bytes that are not
    // text.
    const auto text = juce::String::fromUTF8 ((const char*) good.getData() + 8, (int) good.getSize() - 9);

    Instance target;
    InstanceGroupManager::getInstance()->joinGroup (&target.p, 1, false);
    const auto before = target.document();
    // Guards the test itself: once the groups are made equal, the two documents must still differ,
    // or a restore that went through could not be told from one that was refused.
    ASSERT_NE (before.replace ("group=\"1\"", "group=\"3\""), source.document());

    const auto bad = GetParam().make (good, text);
    {
        // The inner braces limit the watchdog to the restore call, so the time for setting up and
        // pumping does not count.
        const Watchdog watchdog (std::chrono::seconds (30), "a restore of bad state bytes");
        target.p.setStateInformation (bad.getData(), (int) bad.getSize());
    }
    // Gives a change that was posted by mistake the chance to run before the comparison.
    pumpMessagesFor (5);

    EXPECT_EQ (target.document(), before);
    EXPECT_EQ (target.group(), 1);
}

// The lengths are chosen by hand. Cutting the block by 30 bytes leaves a header that promises more
// text than follows. A length 7 bytes short ends just before the closing root tag, which has seven
// characters. Dropping three characters leaves that tag open as "</Or", and the root-tag case
// stops right after "<Orvo ". In the last two the length matches the cut text, so it is the XML
// that has to be refused.
INSTANTIATE_TEST_SUITE_P (Table, BadSavedState, ::testing::Values (
    BadStateCase { "NoBytes", [] (auto&, auto&) { return juce::MemoryBlock(); } },
    BadStateCase { "OnlyTheHeader", [] (auto& good, auto&) { return juce::MemoryBlock (good.getData(), 8); } },
    BadStateCase { "BadMagic", [] (auto& good, auto&) { auto b = good; static_cast<char*> (b.getData())[3] = '?'; return b; } },
    BadStateCase { "ZeroLength", [] (auto&, auto& text) { return wrap (text, 0); } },
    BadStateCase { "NegativeLength", [] (auto&, auto& text) { return wrap (text, -5); } },
    BadStateCase { "LengthBeyondTheBytes", [] (auto&, auto& text) { return wrap (text, text.getNumBytesAsUTF8() + 40); } },
    BadStateCase { "TruncatedBlock", [] (auto& good, auto&) { return juce::MemoryBlock (good.getData(), good.getSize() - 30); } },
    BadStateCase { "LengthEndingInsideTheText", [] (auto&, auto& text) { return wrap (text, text.getNumBytesAsUTF8() - 7); } },
    BadStateCase { "TextCutInsideTheLastTag",
                   [] (auto&, auto& text) { const auto cut = text.dropLastCharacters (3); return wrap (cut, cut.getNumBytesAsUTF8()); } },
    BadStateCase { "TextCutInsideTheRootTag",
                   [] (auto&, auto& text) { const auto cut = text.upToFirstOccurrenceOf ("<Orvo ", true, false); return wrap (cut, cut.getNumBytesAsUTF8()); } },
    BadStateCase { "NotXml", [] (auto&, auto&) { return wrap ("pluginName=Lumeno paramSpeed=0.1", 33); } },
    BadStateCase { "InvalidUtf8",
                   [] (auto&, auto& text)
                   {
                       auto b = wrap (text, text.getNumBytesAsUTF8());
                       // The last bytes are 'o', '>' and the zero, so this replaces the 'o'. The
                       // '>' that follows cannot continue a two-byte sequence.
                       static_cast<juce::uint8*> (b.getData())[b.getSize() - 3] = 0xC3;   // a lead byte before the final '>'
                       return b;
                   } },
    BadStateCase { "ZeroByteInsideTheText",
                   [] (auto&, auto& text) { auto b = wrap (text, text.getNumBytesAsUTF8()); static_cast<char*> (b.getData())[60] = 0; return b; } },
    BadStateCase { "ProcessingInstructionBeforeTextInsideTheDocument",
                   [] (auto&, auto& text)
                   {
                       const auto changed = text.replace ("<PRESET ", "<?pi?>text<PRESET ");
                       // The length is computed from the changed text, so the wrapper is correct
                       // and only the content is unusual.
                       return wrap (changed, changed.getNumBytesAsUTF8());
                   } },
    BadStateCase { "NestedTooDeeply",
                   [] (auto&, auto& text)
                   {
                       juce::MemoryOutputStream deep;
                       // Removes the closing root tag so that the nested elements land inside the
                       // root. The tag is appended again at the end.
                       deep << text.upToLastOccurrenceOf ("</Orvo>", false, false);

                       // Opening and closing tags balance, so the text is well formed and depth
                       // alone is the reason to refuse it. A parser that calls itself for each
                       // level would need 100000 nested calls.
                       for (int n = 0; n < 100000; ++n)
                           deep << "<a>";

                       for (int n = 0; n < 100000; ++n)
                           deep << "</a>";

                       deep << "</Orvo>";
                       const auto nested = deep.toString();
                       return wrap (nested, nested.getNumBytesAsUTF8());
                   } }),
    [] (const auto& info) { return std::string (info.param.name); });

// The counterpart to the table: a block made in the same way but left undamaged has to be
// accepted, or the refusals above would prove nothing.
TEST (BadSavedState, TheSameBytesIntactAreApplied)
{
    Instance source;
    source.setMode (2);
    source.p.setScale (Scales::packScale (0x6B5, 2, Scales::minor));
    const auto good = source.bytes();

    Instance target;
    target.p.setStateInformation (good.getData(), (int) good.getSize());
    // Compared without pumping, so the parameters, the scale and the rest of the document have to
    // be in place when setStateInformation returns.
    EXPECT_EQ (target.document(), source.document());

    // Without its zero byte, too: the length says where the text ends.
    Instance another;
    // One byte less removes only the closing zero. The length field counts the text alone, so it
    // still fits in the bytes that remain.
    another.p.setStateInformation (good.getData(), (int) good.getSize() - 1);
    EXPECT_EQ (another.document(), source.document());
}
} // namespace
