/*
 * Checks two guards around XML: toSingleLineXml, which must match JUCE's single-line output or
 * decline, and isCompleteUtf8WithoutZeros, which accepts or rejects raw bytes. Each XML case is
 * parsed first, and the resulting element is written by kelp and, only if that gave a result, by
 * JUCE as well.
 */
#include "graph/UntrustedXml.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

/*  The single-line form of XML from other hands, as juce::PropertiesFile writes a settings
    value that is XML: JUCE 7.0.5's writer breaks a line inside an element that follows text,
    and on a single line that break is null. */
namespace
{
struct SingleLineCase
{
    const char* name;
    juce::String xml;
    std::optional<juce::String> written;   // nothing where JUCE's writer would crash
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure;
// without it the struct would be shown as raw bytes.
void PrintTo (const SingleLineCase& c, std::ostream* os) { *os << c.name; }

class SingleLineXml : public ::testing::TestWithParam<SingleLineCase> {};

TEST_P (SingleLineXml, IsJucesOwnFormOrNothingWhereJuceWouldCrash)
{
    const auto element = juce::parseXML (GetParam().xml);
    // Has to stop the test, as the element is dereferenced next.
    ASSERT_NE (element, nullptr);

    const auto written = kelp::toSingleLineXml (*element);
    EXPECT_EQ (written, GetParam().written);

    if (written.has_value())
    {
        // JUCE's writer runs only inside this branch. For the cases expected to give nothing it
        // would hit the null line break and take the whole test program down.
        EXPECT_EQ (*written, element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    }
}

const auto longValue = juce::String::repeatedString ("v", 70);

// What matters is whether a break falls inside an element that follows text. In "<a>t<b>u</b></a>"
// b holds only text, so none is needed; in "<a>t<b><c/></b></a>" the child c calls for one. A long
// attribute alone doesn't wrap, but a second one after it does.
INSTANTIATE_TEST_SUITE_P (Table, SingleLineXml, ::testing::Values (
    SingleLineCase { "nested", "<a x=\"1\"><b><c y=\"&lt;\"/></b></a>", "<a x=\"1\"><b><c y=\"&lt;\"/></b></a>" },
    SingleLineCase { "textAroundAnEmptyElement", "<a>t<b/>u</a>", "<a>t<b/>u</a>" },
    SingleLineCase { "textInsideAnElementAfterText", "<a>t<b>u</b></a>", "<a>t<b>u</b></a>" },
    SingleLineCase { "oneLongAttributeAfterText", "<a>t<b x=\"" + longValue + "\"/></a>",
                     "<a>t<b x=\"" + longValue + "\"/></a>" },
    SingleLineCase { "manyAttributesWithoutText", "<a><b x=\"" + longValue + "\" y=\"1\"/></a>",
                     "<a><b x=\"" + longValue + "\" y=\"1\"/></a>" },
    SingleLineCase { "elementInsideAnElementAfterText", "<a>t<b><c/></b></a>", std::nullopt },
    SingleLineCase { "elementAfterTextInsideAnElementAfterText", "<a>t<b>u<c/></b></a>", std::nullopt },
    SingleLineCase { "deeperDown", "<a><b><c>t<d><e/></d></c></b></a>", std::nullopt },
    SingleLineCase { "attributesWrappedAfterText", "<a>t<b x=\"" + longValue + "\" y=\"1\"/></a>", std::nullopt }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (UntrustedXml, Utf8IsCompleteShortestAndScalarOnly)
{
    // The string with an embedded zero is given its length, as construction from a plain literal
    // would stop at the zero and leave just "a". Several accepted rows sit right beside rejected
    // ones: \xed\x9f\xbf and \xee\x80\x80 enclose the surrogates, and \xf4\x8f\xbf\xbf is the last
    // scalar value before \xf4\x90\x80\x80.
    const std::vector<std::pair<std::string, bool>> cases {
        { "plain", true }, { "", true }, { "\xc3\xa9", true }, { "\xe2\x88\x9e", true }, { "\xf0\x9f\x8e\xb5", true },
        { "\xe0\xa0\x80", true }, { "\xed\x9f\xbf", true }, { "\xee\x80\x80", true }, { "\xf4\x8f\xbf\xbf", true },
        { std::string ("a\0b", 3), false }, { "\xc3", false }, { "\xe2\x88", false }, { "\x80", false }, { "\xc3(", false },
        { "\xc0\xaf", false }, { "\xc1\xbf", false },            // two-byte forms of ASCII
        { "\xe0\x91\x9e", false }, { "\xe0\x80\xaf", false },  // three-byte forms of shorter ones
        { "\xf0\x8f\xbf\xbf", false },                           // a four-byte form of a three-byte one
        { "\xed\xa0\x80", false }, { "\xed\xbf\xbf", false },  // surrogates
        { "\xf4\x90\x80\x80", false }, { "\xf5\x80\x80\x80", false }, { "\xff", false },
    };

    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ (kelp::isCompleteUtf8WithoutZeros (reinterpret_cast<const juce::uint8*> (bytes.data()), (int) bytes.size()), expected)
            << juce::String::toHexString (bytes.data(), (int) bytes.size());
}
} // namespace
