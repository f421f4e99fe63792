/*
 * Feeds blocks of bytes to SettingsFileReader::parse and compares the outcome, the values in file
 * order and whether a reason is given. One parameterised test body runs two tables: forms that
 * must be read, and damaged input that must be refused whole. The helpers wrap the same entries
 * compressed or uncompressed, so a case can damage the entries before wrapping or the wrapped
 * bytes afterwards. A separate test approaches the size limit from the accepted side.
 */
#include "presets/SettingsFileReader.h"
#include "support/SettingsFileBytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace lumeno::test;
using Outcome = SettingsFileReader::Outcome;

juce::MemoryBlock text (const juce::String& s) { return { s.toRawUTF8(), s.getNumBytesAsUTF8() }; }

// Ends in the digit 0 and its closing zero byte, so cutting two bytes off removes the last value
// entirely.
juce::MemoryBlock twoKeys() { return settingsEntries ({ { "uiScale", "120" }, { "FirstRun", "0" } }); }

juce::String padding (int numBytes) { return juce::String::repeatedString ("1", numBytes); }

struct ReaderCase
{
    const char* name;
    std::function<juce::MemoryBlock()> bytes;
    Outcome outcome;
    juce::StringArray values;   // "key=value", in file order
};

void PrintTo (const ReaderCase& c, std::ostream* os) { *os << c.name; }

class SettingsFileReaderCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P (SettingsFileReaderCases, ReadsWhatJuceWritesAndRefusesTheRestWhole)
{
    const auto bytes = GetParam().bytes();
    const auto result = SettingsFileReader::parse (bytes.getData(), bytes.getSize());

    EXPECT_EQ (result.outcome, GetParam().outcome) << result.reason;

    juce::StringArray values;

    for (int i = 0; i < result.values.size(); ++i)
        values.add (result.values.getAllKeys()[i] + "=" + result.values.getAllValues()[i]);

    // Damaged input expects an empty list, so entries read before the damage was met must not be
    // handed out.
    EXPECT_EQ (values, GetParam().values);
    EXPECT_EQ (result.reason.isEmpty(), result.outcome == Outcome::read);
}

const juce::StringArray both { "uiScale=120", "FirstRun=0" };

// A count of zero is a readable file, unlike an empty block. In the XML case a VALUE without a val
// attribute yields its child element as text, and one without a name is passed over.
INSTANTIATE_TEST_SUITE_P (Forms, SettingsFileReaderCases, ::testing::Values (
    ReaderCase { "compressed", [] { return compressedSettings (twoKeys()); }, Outcome::read, both },
    ReaderCase { "uncompressed", [] { return uncompressedSettings (twoKeys()); }, Outcome::read, both },
    ReaderCase { "noEntries", [] { return compressedSettings (settingsEntries ({})); }, Outcome::read, {} },
    ReaderCase { "xml", [] { return text ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"uiScale\" val=\"120\"/>"
                                         "<VALUE name=\"layout\"><panel w=\"3\"/></VALUE><VALUE val=\"unnamed\"/></PROPERTIES>"); },
                 Outcome::read, { "uiScale=120", "layout=<panel w=\"3\"/>" } },
    ReaderCase { "xmlValueWithTextAroundAnElement", [] { return text ("<PROPERTIES><VALUE name=\"x\"><a>t<b/>u</a></VALUE></PROPERTIES>"); },
                 Outcome::read, { "x=<a>t<b/>u</a>" } },
    ReaderCase { "laterDuplicateWins", [] { return compressedSettings (settingsEntries ({ { "uiScale", "80" }, { "uiScale", "120" } })); },
                 Outcome::read, { "uiScale=120" } },
    ReaderCase { "exponentsJuceReadsInAnInt", []
                 {
                     // Leading zeros add nothing to an exponent: the first one is just 4. The
                     // others, 999999999 and 1234567890, stay under the int limit of 2147483647,
                     // so these values must be accepted unchanged.
                     return text ("<PROPERTIES><VALUE name=\"rate\" val=\"4.8e000000000000004\"/>"
                                  "<VALUE name=\"audioSetup\"><DEVICESETUP audioDeviceRate=\"1e-999999999\" audioDeviceName=\"e1234567890\"/></VALUE></PROPERTIES>");
                 },
                 Outcome::read, { "rate=4.8e000000000000004", "audioSetup=<DEVICESETUP audioDeviceRate=\"1e-999999999\" audioDeviceName=\"e1234567890\"/>" } }),
    [] (const auto& info) { return std::string (info.param.name); });

// The refused exponents do not fit an int: 4294967298 is 2 to the power 32 plus 2 and would wrap
// to 2, and 2147483649 is two more than the largest int. The count 0x80000000 is -2147483648 as a
// signed 32-bit number, while 1000 promises far more than the two entries present.
INSTANTIATE_TEST_SUITE_P (Damaged, SettingsFileReaderCases, ::testing::Values (
    ReaderCase { "empty", [] { return juce::MemoryBlock(); }, Outcome::unreadable, {} },
    ReaderCase { "notXml", [] { return text ("uiScale=120"); }, Outcome::unreadable, {} },
    ReaderCase { "xmlWithAnotherRoot", [] { return text ("<SETTINGS><VALUE name=\"uiScale\" val=\"120\"/></SETTINGS>"); },
                 Outcome::unreadable, {} },
    // JUCE's own reading of the file would crash on the value, writing it on one line.
    ReaderCase { "xmlValueThatJuceCannotWriteOnOneLine", [] { return text (xmlValueThatJuceCannotWriteOnOneLine); },
                 Outcome::unreadable, {} },
    // JUCE's own readers (the Standalone's audio set-up) add an exponent up in an int.
    ReaderCase { "xmlValueWithAnExponentBeyondAnInt", []
                 { return text ("<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP audioDeviceRate=\"4.8e4294967298\"/></VALUE></PROPERTIES>"); },
                 Outcome::unreadable, {} },
    ReaderCase { "valueWithAnExponentBeyondAnInt", [] { return compressedSettings (settingsEntries ({ { "uiScale", "1.E-2147483649" } })); },
                 Outcome::unreadable, {} },
    ReaderCase { "xmlNestedBeyondTheTagLimit", []
                 {
                     // The tags balance and come to about 35,000 characters, so neither broken XML
                     // nor the size limit can be the cause of the refusal.
                     return text ("<PROPERTIES>" + juce::String::repeatedString ("<a>", 5000)
                                  + juce::String::repeatedString ("</a>", 5000) + "</PROPERTIES>");
                 }, Outcome::unreadable, {} },
    ReaderCase { "countBelowZero", [] { return uncompressedSettings (withCount (twoKeys(), 0x80000000u)); }, Outcome::unreadable, {} },
    ReaderCase { "countBeyondTheBytes", [] { return compressedSettings (withCount (twoKeys(), 1000)); }, Outcome::unreadable, {} },
    ReaderCase { "cutInsideAValue", [] { return compressedSettings (cutTo (twoKeys(), twoKeys().getSize() - 2)); },
                 Outcome::unreadable, {} },
    ReaderCase { "cutInsideTheCompressedStream", [] { auto all = compressedSettings (twoKeys()); return cutTo (all, all.getSize() - 8); },
                 Outcome::unreadable, {} },
    ReaderCase { "entryWithoutAName", [] { return compressedSettings (settingsEntries ({ { "", "120" } })); }, Outcome::unreadable, {} },
    ReaderCase { "valueNotUtf8", []
                 {
                     // The content ends in the digit 1 and a zero byte, so size minus 2 is the
                     // value's one byte.
                     auto content = settingsEntries ({ { "uiScale", "1" } });
                     content[content.getSize() - 2] = (char) 0xc3;   // a lead byte without its follower
                     return compressedSettings (content);
                 }, Outcome::unreadable, {} },
    // JUCE would count the shorter form's bytes and write the key cut short.
    ReaderCase { "keyWithALongerFormOfACharacter", []
                 {
                     // A count of 1, the key, a zero and the value. The bytes e0 91 9e spell 0x45e
                     // in three bytes where UTF-8 requires two, d1 9e. The literal is split before
                     // the 1 so that the digit is not taken into the hex escape.
                     static const char entries[] = "\x01\x00\x00\x00k\xe0\x91\x9e\x00" "1";   // and the array's zero
                     return uncompressedSettings ({ entries, sizeof (entries) });
                 }, Outcome::unreadable, {} },
    ReaderCase { "inflatesBeyondOneMegabyte", [] { return compressedSettings (settingsEntries ({ { "padding", padding (1100000) } })); },
                 Outcome::unreadable, {} },
    ReaderCase { "largerThanOneMegabyte", [] { return uncompressedSettings (settingsEntries ({ { "padding", padding (1100000) } })); },
                 Outcome::unreadable, {} }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (SettingsFileReader, ANearlyFullMegabyteIsStillRead)
{
    // The count takes 4 bytes, the key with its zero 8 and the value's closing zero 1, so the
    // entries come to the maximum minus 51 bytes, just within the limit after inflating.
    const auto bytes = compressedSettings (settingsEntries ({ { "padding", padding (SettingsFileReader::maximumBytes - 64) } }));
    const auto result = SettingsFileReader::parse (bytes.getData(), bytes.getSize());
    ASSERT_EQ (result.outcome, Outcome::read) << result.reason;
    EXPECT_EQ (result.values["padding"].length(), SettingsFileReader::maximumBytes - 64);
}
} // namespace
