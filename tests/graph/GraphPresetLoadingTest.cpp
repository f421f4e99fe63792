/*
 * Loads preset XML into nodes and graphs, then checks which parameters changed, what text they
 * show and how often listeners were told. PresetNode is the usual subject and counts the
 * notifications of its own parameters. A Context can refuse parameters by id, and LoadLog objects
 * share one list, so the order in which nodes report a finished load can be compared. Each test
 * parses a document, hands one element and a Context to loadFromXml, and reads texts and counters
 * afterwards. Two tables cover single nodes and nested elements; the remaining tests cover order,
 * refusal inside a graph and a complete document.
 */
#include "graph/KelpGraph.h"
#include "graph/ParameterText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// From 1000 up the value is shown in thousands with one decimal, so 1000 gives 1.0k; below that it
// is shown as it is, so 20 gives 20.0. The unnamed argument is JUCE's maximum text length, which
// is ignored.
juce::String kiloText (float value, int)
{
    return value >= 1000.0f ? juce::String (value / 1000.0f, 1) + "k" : juce::String (value, 1);
}

// Reverses kiloText: the number is read up to the k, so 3.0k gives 3 and is scaled to 3000. Empty
// text gives 0, which is below the cutoff range and ends at its lower bound, 20.
float kiloFromText (const juce::String& text)
{
    const auto value = (float) text.getDoubleValue();
    return text.trim().endsWithIgnoreCase ("k") ? value * 1000.0f : value;
}

// Only the display is replaced for this parameter; reading text is left to JUCE's default
// conversion.
juce::String threeDecimals (float value, int) { return juce::String (value, 3); }

/** A node with one parameter of each kind that graph presets set, in the text forms the
    product's documents use. Counts every notification of every parameter. */
class PresetNode : public kelp::Processor,
                   private juce::AudioProcessorParameter::Listener
{
public:
    PresetNode() : kelp::Processor (1, 1)
    {
        // The order in which the parameters are added is part of the test:
        // ParametersAreSetInListOrderNotDocumentOrder expects notifications in this order,
        // whatever the document says.
        addParameter (new juce::AudioParameterFloat ({ "cutoff", 1 }, "Cutoff",
                                                     juce::NormalisableRange<float> (20.0f, 20000.0f), 1000.0f,
                                                     juce::AudioParameterFloatAttributes()
                                                         .withStringFromValueFunction (&kiloText)
                                                         .withValueFromStringFunction (&kiloFromText)));
        // The default is a linear gain: 20 * log10 (0.5011872) is -6.00, the text listed in
        // defaultTexts.
        addParameter (kelp::createLogFloatParameter ({ "level", 1 }, "Level", kelp::decibelParameterAttributes(), 0.5011872f).release());
        addParameter (new juce::AudioParameterFloat ({ "time", 1 }, "Time", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f,
                                                     juce::AudioParameterFloatAttributes().withStringFromValueFunction (&threeDecimals)));
        addParameter (new juce::AudioParameterBool ({ "on", 1 }, "On", true));
        // The default is the last choice, so text that falls back to the first one shows up as a
        // change.
        addParameter (new juce::AudioParameterChoice ({ "mode", 1 }, "Mode", juce::StringArray { "Low Pass", "High Pass", "Band Pass" }, 2));

        for (auto* parameter : getParameters())
            parameter->addListener (this);
    }

    juce::String text (const juce::String& id) const
    {
        // The cast result is used unchecked, so a parameter added to this class must be a
        // RangedAudioParameter. An unknown id falls through to a text that no expectation
        // contains, so a misspelt id fails a comparison.
        for (auto* parameter : getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged->getParameterID() == id)
                return ranged->getCurrentValueAsText();

        return "(no such parameter)";
    }

    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}

    std::map<juce::String, int> changes;   // notifications per parameter id
    // Ids in the order their notifications arrived, repeats included.
    std::vector<juce::String> changeOrder;

private:
    // The index is the parameter's place in the list and is turned into its id, so that
    // expectations can be written by id. The value is ignored: a notification that repeats the
    // current value counts as well.
    void parameterValueChanged (int index, float) override
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (getParameters()[index])->getParameterID();
        ++changes[id];
        changeOrder.push_back (id);
    }

    // The listener interface requires this method; gestures are not counted.
    void parameterGestureChanged (int, bool) override {}
};

// What an untouched PresetNode shows. Keep these in step with the defaults in its constructor: the
// table test expects a parameter that a document doesn't set to show the text given here.
const std::map<juce::String, juce::String> defaultTexts {
    { "cutoff", "1.0k" }, { "level", "-6.00" }, { "time", "0.500" }, { "on", "On" }, { "mode", "Band Pass" }
};

// Stands in for the caller's choice of what a preset may change: ids in the refused list keep
// their value, and an empty list lets everything through.
class Context : public kelp::Processor::PresetLoadContext
{
public:
    explicit Context (juce::StringArray refusedIds = {}) : refused (std::move (refusedIds)) {}

    bool shouldLoadParameter (juce::AudioProcessorParameter* parameter) override
    {
        // The comparison is case-sensitive. Casting to a reference makes a parameter of another
        // kind throw instead of giving a null pointer.
        return ! refused.contains (dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID());
    }

    juce::StringArray refused;
};

// Counts one node's finished loads and appends its name to a list shared with other logs. The list
// is held by reference, so it must outlive the log.
struct LoadLog : kelp::Processor::Listener
{
    LoadLog (std::vector<std::string>& sharedOrder, std::string nodeName) : order (sharedOrder), name (std::move (nodeName)) {}
    void presetLoaded() override { ++loads; order.push_back (name); }

    std::vector<std::string>& order;
    std::string name;
    int loads = 0;
};

// ASSERT macros can't be used in a function that returns a value, so a failed parse is only
// recorded here and null is returned; a caller that has to stop asserts on the result itself.
std::unique_ptr<juce::XmlElement> parse (const char* text)
{
    auto xml = juce::parseXML (juce::String (text));
    EXPECT_NE (xml, nullptr) << text;
    return xml;
}

//==============================================================================
struct DocumentCase
{
    const char* name;
    const char* xml;                                   // one "Processor" element
    std::vector<const char*> refused;                  // ids the context refuses
    std::map<juce::String, juce::String> applied;      // ids set (each told once) and the text they then show
};

void PrintTo (const DocumentCase& row, std::ostream* os) { *os << row.name; }

class GraphPresetDocument : public ::testing::TestWithParam<DocumentCase> {};

TEST_P (GraphPresetDocument, AppliesWhatMatchesLeavesTheRestAndNotifiesOnce)
{
    const auto& row = GetParam();
    PresetNode node;
    std::vector<std::string> order;
    LoadLog log (order, "node");
    node.addListener (&log);

    auto xml = parse (row.xml);
    ASSERT_NE (xml, nullptr);
    Context context;
    for (auto* id : row.refused)
        context.refused.add (id);

    node.loadFromXml (*xml, context);

    // Goes through all the parameters, not only the applied ones, so an unwanted change or an
    // extra notification fails too.
    for (const auto& [id, defaultText] : defaultTexts)
    {
        const auto found = row.applied.find (id);
        const auto wasApplied = found != row.applied.end();
        EXPECT_EQ (node.text (id), wasApplied ? found->second : defaultText) << id;
        // Looking up an id that was never told inserts it with 0, which is the count expected for
        // an untouched parameter.
        EXPECT_EQ (node.changes[id], wasApplied ? 1 : 0) << id;
    }

    // Holds for every row, including NothingMatches: the end of the load is reported even when no
    // parameter was set.
    EXPECT_EQ (log.loads, 1);
    // The log is declared after the node and destroyed before it, so it is taken off first to
    // leave the node no dangling listener.
    node.removeListener (&log);
}

// Rows list only what should change. A missing value is read as empty text: cutoff ends at 20.0,
// the bottom of its range, but level at 0.00, because its 0 is in decibels, and mode at its first
// choice. The ids and the attribute name "id" must match in case, while the element's tag doesn't
// matter. A value equal to the current one is still notified, and a nan leaves its parameter alone
// without stopping the ones after it.
INSTANTIATE_TEST_SUITE_P (Table, GraphPresetDocument, ::testing::Values (
    DocumentCase { "EveryKindOfDisplayText",
                   R"(<Processor name="n"><Parameter id="cutoff" value="3.0k"/><Parameter id="level" value="-80.00"/>
                      <Parameter id="time" value="0.050"/><Parameter id="on" value="Off"/><Parameter id="mode" value="Low Pass"/></Processor>)",
                   {}, { { "cutoff", "3.0k" }, { "level", "-80.00" }, { "time", "0.050" }, { "on", "Off" }, { "mode", "Low Pass" } } },
    DocumentCase { "TextAtTheBottomOfARange",
                   R"(<Processor name="n"><Parameter id="cutoff" value="20.0"/><Parameter id="level" value="-100.00"/></Processor>)",
                   {}, { { "cutoff", "20.0" }, { "level", "-100.00" } } },
    DocumentCase { "PartialSet",
                   R"(<Processor name="n"><Parameter id="time" value="0.050"/></Processor>)",
                   {}, { { "time", "0.050" } } },
    DocumentCase { "RefusedParameterKeepsItsValue",
                   R"(<Processor name="n"><Parameter id="mode" value="Low Pass"/><Parameter id="time" value="0.050"/></Processor>)",
                   { "mode" }, { { "time", "0.050" } } },
    DocumentCase { "FirstOfDuplicateIdsWins",
                   R"(<Processor name="n"><Parameter id="cutoff" value="3.0k"/><Parameter id="cutoff" value="5.0k"/></Processor>)",
                   {}, { { "cutoff", "3.0k" } } },
    DocumentCase { "MissingValueReadsAsEmptyText",
                   R"(<Processor name="n"><Parameter id="cutoff"/><Parameter id="level"/><Parameter id="on"/><Parameter id="mode"/></Processor>)",
                   {}, { { "cutoff", "20.0" }, { "level", "0.00" }, { "on", "Off" }, { "mode", "Low Pass" } } },
    DocumentCase { "UnknownAndMiscasedIdsAreIgnored",
                   R"(<Processor name="n"><Parameter id="nosuch" value="1"/><Parameter id="Cutoff" value="3.0k"/>
                      <Parameter ID="time" value="0.050"/><Parameter id="on" value="Off"/></Processor>)",
                   {}, { { "on", "Off" } } },
    DocumentCase { "OnlyTheIdIdentifiesAValueElement",
                   R"(<Processor name="n"><Whatever id="time" value="0.050"/></Processor>)",
                   {}, { { "time", "0.050" } } },
    DocumentCase { "ValueEqualToTheCurrentOneIsStillSent",
                   R"(<Processor name="n"><Parameter id="time" value="0.500"/></Processor>)",
                   {}, { { "time", "0.500" } } },
    DocumentCase { "NonFiniteReadingIsNotApplied",
                   R"(<Processor name="n"><Parameter id="time" value="nan"/><Parameter id="on" value="Off"/></Processor>)",
                   {}, { { "on", "Off" } } },
    DocumentCase { "NothingMatches",
                   R"(<Processor name="n"/>)",
                   {}, {} }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (GraphPresetLoading, ParametersAreSetInListOrderNotDocumentOrder)
{
    PresetNode node;
    auto xml = parse (R"(<Processor name="n"><Parameter id="mode" value="Low Pass"/><Parameter id="time" value="0.1"/>
                         <Parameter id="cutoff" value="2.0k"/></Processor>)");
    Context context;
    node.loadFromXml (*xml, context);

    // The document names mode first and cutoff last, but the order follows the node's list. The
    // two parameters it leaves out don't appear at all.
    EXPECT_EQ (node.changeOrder, (std::vector<juce::String> { "cutoff", "time", "mode" }));
}

//==============================================================================
// A graph with two PresetNode children; nested elements set "time" on the child they name.
struct NestedCase
{
    const char* name;
    const char* xml;
    const char* firstChildTime;    // text shown afterwards
    const char* secondChildTime;
};

void PrintTo (const NestedCase& row, std::ostream* os) { *os << row.name; }

class GraphPresetNesting : public ::testing::TestWithParam<NestedCase> {};

TEST_P (GraphPresetNesting, NestedElementsReachTheChildTheyName)
{
    const auto& row = GetParam();
    kelp::Graph graph (1, 1);
    // The graph takes over both children, so the test doesn't delete them and may use the pointers
    // only while the graph lives. Their index is the order of adding: first is 0 and second is 1.
    auto* first = new PresetNode();
    auto* second = new PresetNode();
    graph.addProcessor (first);
    graph.addProcessor (second);

    std::vector<std::string> order;
    // All three logs write to one list, which makes the order between graph and children visible.
    LoadLog graphLog (order, "graph"), firstLog (order, "first"), secondLog (order, "second");
    graph.addListener (&graphLog);
    first->addListener (&firstLog);
    second->addListener (&secondLog);

    auto xml = parse (row.xml);
    ASSERT_NE (xml, nullptr);
    Context context;
    graph.loadFromXml (*xml, context);

    EXPECT_EQ (first->text ("time"), row.firstChildTime);
    EXPECT_EQ (second->text ("time"), row.secondChildTime);

    // Each node is told once per element applied to it, the graph once and last.
    EXPECT_EQ (firstLog.loads, first->changes["time"]);
    // A child named by two elements has two loads and two changes, and one that no element names
    // has none of either, so comparing the counters suits all rows.
    EXPECT_EQ (secondLog.loads, second->changes["time"]);
    EXPECT_EQ (graphLog.loads, 1);
    ASSERT_FALSE (order.empty());
    // Coming last means that a listener on the graph finds the children already loaded when it is
    // told.
    EXPECT_EQ (order.back(), "graph");

    graph.removeListener (&graphLog);
    first->removeListener (&firstLog);
    second->removeListener (&secondLog);
}

// Neighbouring string literals are joined at compile time, so the argument must be a literal. It
// is the whole attribute and not just the number, which lets one row pass a name in place of an
// index.
#define NESTED(index) R"(<Processor name="graph" numChildren="2"><Processor )" index R"(><Parameter id="time" value="0.050"/></Processor></Processor>)"

// The two times are those of the first and second child, and 0.500 means untouched. The index is
// read as a leading integer: " +1st" gives 1, while empty text and "x" give 0 and so reach the
// first child. In BadElementsAreSkippedAndTheRestLoaded the elements with -1, 99 and no index set
// nothing, 1 gives the second child 0.050, and x gives the first 0.400. When a child is named
// twice the later element wins, unlike duplicate parameter ids, where the first does.
INSTANTIATE_TEST_SUITE_P (Table, GraphPresetNesting, ::testing::Values (
    NestedCase { "IndexOne", NESTED (R"(childIndex="1")"), "0.500", "0.050" },
    NestedCase { "IndexZero", NESTED (R"(childIndex="0")"), "0.050", "0.500" },
    NestedCase { "EmptyIndexIsZero", NESTED (R"(childIndex="")"), "0.050", "0.500" },
    NestedCase { "NonNumericIndexIsZero", NESTED (R"(childIndex="x")"), "0.050", "0.500" },
    NestedCase { "LeadingBlanksSignAndTrailingText", NESTED (R"(childIndex=" +1st")"), "0.500", "0.050" },
    NestedCase { "NegativeIndexNamesNoChild", NESTED (R"(childIndex="-1")"), "0.500", "0.500" },
    NestedCase { "IndexOneBeyondTheLast", NESTED (R"(childIndex="2")"), "0.500", "0.500" },
    NestedCase { "FarTooLargeIndex", NESTED (R"(childIndex="99")"), "0.500", "0.500" },
    NestedCase { "IndexBeyondAnyInteger", NESTED (R"(childIndex="99999999999999999999999")"), "0.500", "0.500" },
    NestedCase { "MissingIndexNamesNoChild", NESTED (R"(name="first")"), "0.500", "0.500" },
    NestedCase { "TagComparedIgnoringCase",
                 R"(<Processor name="graph" numChildren="1"><PROCESSOR childIndex="1"><Parameter id="time" value="0.050"/></PROCESSOR></Processor>)",
                 "0.500", "0.050" },
    NestedCase { "OtherTagsAreNotNestedElements",
                 R"(<Processor name="graph" numChildren="1"><Node childIndex="1"><Parameter id="time" value="0.050"/></Node></Processor>)",
                 "0.500", "0.500" },
    NestedCase { "WithoutNumChildrenChildrenAreLeftAlone",
                 R"(<Processor name="graph"><Processor childIndex="1"><Parameter id="time" value="0.050"/></Processor></Processor>)",
                 "0.500", "0.500" },
    NestedCase { "NumChildrenValueIsNotRead",
                 R"(<Processor name="graph" numChildren="0"><Processor childIndex="1"><Parameter id="time" value="0.050"/></Processor></Processor>)",
                 "0.500", "0.050" },
    NestedCase { "BadElementsAreSkippedAndTheRestLoaded",
                 R"(<Processor name="graph" numChildren="2">
                      <Processor childIndex="-1"><Parameter id="time" value="0.100"/></Processor>
                      <Processor childIndex="99"><Parameter id="time" value="0.200"/></Processor>
                      <Processor><Parameter id="time" value="0.300"/></Processor>
                      <Processor childIndex="1"><Parameter id="time" value="0.050"/></Processor>
                      <Processor childIndex="x"><Parameter id="time" value="0.400"/></Processor>
                    </Processor>)",
                 "0.400", "0.050" },
    NestedCase { "SameChildTwiceIsLoadedTwice",
                 R"(<Processor name="graph" numChildren="2">
                      <Processor childIndex="0"><Parameter id="time" value="0.100"/></Processor>
                      <Processor childIndex="0"><Parameter id="time" value="0.050"/></Processor>
                    </Processor>)",
                 "0.050", "0.500" }),
    [] (const auto& info) { return std::string (info.param.name); });

#undef NESTED

TEST (GraphPresetLoading, ContextAndGraphParametersApplyAlongsideNestedElements)
{
    kelp::Graph graph (1, 1);
    auto* child = new PresetNode();
    graph.addProcessor (child);

    auto xml = parse (R"(<Processor name="graph" numChildren="1">
                           <Parameter id="fadeTime" value="20.0"/><Parameter id="mute" value="On"/>
                           <Processor childIndex="0"><Parameter id="time" value="0.050"/><Parameter id="mode" value="Low Pass"/></Processor>
                         </Processor>)");
    // One refused id belongs to the graph and one to the child, so the test also shows that the
    // context is passed down to nested elements.
    Context context ({ "mute", "mode" });
    graph.loadFromXml (*xml, context);

    EXPECT_EQ (graph.getFadeTimeParameter()->getCurrentValueAsText(), "20.0");
    // The document asks for On, so mute being off shows that the refusal held at the graph's own
    // level, while fadeTime next to it was set.
    EXPECT_FALSE (graph.getMuteParameter()->get());
    EXPECT_EQ (child->text ("time"), "0.050");
    // Still the default: without the context at this level it would read Low Pass.
    EXPECT_EQ (child->text ("mode"), "Band Pass");
}

TEST (GraphPresetLoading, ProductStyleDocumentLoadsByElement)
{
    // CRLF line ends, a declaration and two-space indentation, as the embedded documents.
    const char* document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                           "<BackgroundPreset tag=\"Global\">\r\n"
                           "  <Processor name=\"other\">\r\n"
                           "    <Parameter id=\"time\" value=\"0.900\"/>\r\n"
                           "  </Processor>\r\n"
                           "  <Processor name=\"n\">\r\n"
                           "    <Parameter id=\"cutoff\" value=\"3.0k\"/>\r\n"
                           "    <Parameter id=\"on\" value=\"Off\"/>\r\n"
                           "  </Processor>\r\n"
                           "</BackgroundPreset>\r\n";
    auto xml = parse (document);
    ASSERT_NE (xml, nullptr);
    ASSERT_TRUE (xml->hasTagName ("BackgroundPreset"));
    // The caller picks the element by its name attribute, because loadFromXml works on the one
    // element it is given. It is the second of the two Processor elements, so taking simply the
    // first would load the wrong one.
    auto* element = xml->getChildByAttribute ("name", "n");
    ASSERT_NE (element, nullptr);

    PresetNode node;
    Context context;
    node.loadFromXml (*element, context);

    EXPECT_EQ (node.text ("cutoff"), "3.0k");
    EXPECT_EQ (node.text ("on"), "Off");
    // The 0.900 belongs to the element named "other" and must not leak into this node, which keeps
    // its default.
    EXPECT_EQ (node.text ("time"), "0.500");
}
} // namespace
