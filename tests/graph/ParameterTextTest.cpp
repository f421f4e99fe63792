/*
 * Checks the conversions between parameter values and the text shown for them, mostly as tables of
 * input and expected output run through one assertion each. Formatting and reading are tested
 * apart and then chained, since a stored text has to come back as the same text. The later tests
 * compare doubleFromText with juce::String::getDoubleValue as the reference, bit for bit, and
 * switch to hand-written expectations where that reference can't be called.
 */
#include "graph/ParameterText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using namespace kelp;

const juce::String minusInfinity = "-" + infinitySymbol();

struct GainTextCase { float gain; const char* text; };

class GainToDecibelText : public ::testing::TestWithParam<GainTextCase> {};

TEST_P (GainToDecibelText, FormatsGainAsDecibels)
{
    // The expected text holds raw UTF-8 bytes for the infinity sign, so it goes through
    // CharPointer_UTF8; juce::String's plain const char* constructor is meant for ASCII only.
    EXPECT_EQ (gainToDecibelText (GetParam().gain), juce::String (juce::CharPointer_UTF8 (GetParam().text)));
}

// Only a gain of exactly zero gets the infinity sign. Tiny, negative and NaN gains all land on the
// floor text instead: 0.000001 would be -120 dB but shows "-100.00". Above 0 dB a plus sign is
// expected, as 20 * log10(2) = 6.0206 gives "+6.02".
INSTANTIATE_TEST_SUITE_P (Table, GainToDecibelText, ::testing::Values (
    GainTextCase { 0.0f, "-\xe2\x88\x9e" },
    GainTextCase { 0.000001f, "-100.00" },
    GainTextCase { -0.5f, "-100.00" },
    GainTextCase { std::numeric_limits<float>::quiet_NaN(), "-100.00" },
    GainTextCase { 1.0f, "0.00" },
    GainTextCase { 1.0001f, "0.00" },   // +0.0009 dB rounds to zero, not "+0.00"
    GainTextCase { 0.9999f, "0.00" },   // and never "-0.00"
    GainTextCase { 2.0f, "+6.02" },
    GainTextCase { 0.5011872f, "-6.00" },
    GainTextCase { 0.01f, "-40.00" }));

struct DecibelTextCase { const char* text; float gain; };

class DecibelTextToGain : public ::testing::TestWithParam<DecibelTextCase> {};

TEST_P (DecibelTextToGain, ReadsDecibelsAsGain)
{
    // The tolerance is tighter than the gain at the floor: -100 dB would be 0.00001, ten times the
    // tolerance, so a reader that returned that instead of true zero would fail the "-100" rows.
    EXPECT_NEAR (decibelTextToGain (juce::String (juce::CharPointer_UTF8 (GetParam().text))), GetParam().gain, 1.0e-6f);
}

// Anything at or below -100 dB reads as silence. Text without a number counts as 0 dB, hence gain
// 1 and not 0, so a mistyped entry gives unity gain.
INSTANTIATE_TEST_SUITE_P (Table, DecibelTextToGain, ::testing::Values (
    DecibelTextCase { "-inf", 0.0f },
    DecibelTextCase { "  -INF  ", 0.0f },
    DecibelTextCase { "-Infinity", 0.0f },
    DecibelTextCase { "-\xe2\x88\x9e", 0.0f },
    DecibelTextCase { "-100", 0.0f },
    DecibelTextCase { "-100.00", 0.0f },
    DecibelTextCase { "-150", 0.0f },
    DecibelTextCase { "0", 1.0f },
    DecibelTextCase { "no number", 1.0f },
    DecibelTextCase { "inf", 1.0f },         // no number either, not unbounded gain
    DecibelTextCase { "+INF dB", 1.0f },
    DecibelTextCase { "nan", 1.0f },
    DecibelTextCase { "-6", 0.5011872f },
    DecibelTextCase { "-6.00 dB", 0.5011872f },
    DecibelTextCase { "+6.02", 1.9998619f }));

TEST (ParameterText, DecibelTextRoundTripsEveryShownValue)
{
    // Starts above -100 dB, because the floor reads back as zero gain and would then show the
    // infinity sign. The texts are compared, not the gains: rounding to two decimals loses part of
    // the gain, but a second pass must not move the text any further.
    for (float db = -99.0f; db <= 0.0f; db += 0.37f)
    {
        const auto gain = std::pow (10.0f, db / 20.0f);
        const auto text = gainToDecibelText (gain);
        EXPECT_EQ (gainToDecibelText (decibelTextToGain (text)), text) << db;
    }
}

TEST (ParameterText, IntegerTextRoundsHalvesToEven)
{
    // 2.5 and 3.5 are both exact ties in binary, and they go to 2 and 4, so neither always
    // rounding up nor always rounding down would pass. The -0.4 row makes sure a value rounded to
    // zero loses its minus sign.
    EXPECT_EQ (integerText (2.5f), "2");
    EXPECT_EQ (integerText (3.5f), "4");
    EXPECT_EQ (integerText (-0.4f), "0");
    EXPECT_EQ (integerText (-1.6f), "-2");
}

TEST (ParameterText, DecimalTexts)
{
    EXPECT_EQ (oneDecimalText (15.0f), "15.0");
    // Not a tie: the nearest float to 0.05 lies slightly above it, so one decimal rounds up to
    // 0.1.
    EXPECT_EQ (oneDecimalText (0.05f), "0.1");
    EXPECT_EQ (twoDecimalText (-16.0f), "-16.00");
    EXPECT_EQ (twoDecimalText (0.05f), "0.05");
}

TEST (ParameterText, PercentTexts)
{
    EXPECT_EQ (percentOneDecimalText (0.669f), "66.9");
    EXPECT_EQ (percentOneDecimalText (0.0f), "0.0");
    EXPECT_EQ (percentOneDecimalText (1.0f), "100.0");
    EXPECT_NEAR (percentFromText ("66.9"), 0.669f, 1.0e-7f);
    EXPECT_NEAR (percentFromText ("50 %"), 0.5f, 1.0e-7f);
    EXPECT_EQ (percentFromText ("none"), 0.0f);

    // Graph presets store these texts: every shown value must read back to itself.
    for (int tenths = 0; tenths <= 1000; ++tenths)
    {
        // Built from the integer count, not from a percentage already divided by 100, so the
        // expected text carries no float error of its own. For 669 it is "66.9", which reads as
        // about 0.669 and must format as "66.9" again.
        const auto text = juce::String (tenths / 10.0, 1);
        EXPECT_EQ (percentOneDecimalText (percentFromText (text)), text);
    }
}

TEST (ParameterText, NumbersReadAsJuceReadsThemButInfinityAndNaNAsNoNumber)
{
    // Leading spaces are skipped and whatever follows the number is ignored, but a sign must touch
    // its digits, so "- 5" is 0. Words that merely begin with inf or nan, such as "info" and
    // "nano", also give 0.
    const std::pair<const char*, float> cases[] = {
        { "12.5", 12.5f }, { "  -3 semitones", -3.0f }, { "+7", 7.0f }, { "-.5", -0.5f }, { "1e3", 1000.0f },
        { "440Hz", 440.0f }, { "", 0.0f }, { "abc", 0.0f }, { "- 5", 0.0f },
        { "inf", 0.0f }, { "-inf", 0.0f }, { "+INF", 0.0f }, { " Infinity", 0.0f }, { "info", 0.0f },
        { "nan", 0.0f }, { "-NaN", 0.0f }, { "nano", 0.0f },
    };

    for (const auto& [text, expected] : cases)
    {
        EXPECT_EQ (numberFromText (text), expected) << '"' << text << '"';
        // Compared exactly, so percentFromText must yield the very float that dividing the number
        // by 100 gives, including 0 for text without a number.
        EXPECT_EQ (percentFromText (text), expected / 100.0f) << '"' << text << '"';
    }
}

TEST (ParameterText, LogRangeMapsBothWays)
{
    // The position is the share of the range's logarithm: 0.001 is two decades above 0.00001 and
    // the whole range spans five, so 2 / 5 = 0.4. Halfway is 2.5 decades up, 10^-2.5 = 0.0031623.
    EXPECT_NEAR (logRangeTo0To1 (0.00001f, 1.0f, 0.001f), 0.4f, 1.0e-6f);
    EXPECT_NEAR (logRangeFrom0To1 (0.00001f, 1.0f, 0.4f), 0.001f, 1.0e-8f);
    EXPECT_NEAR (logRangeFrom0To1 (0.00001f, 1.0f, 0.5f), 0.0031623f, 1.0e-6f); // -50 dB
    EXPECT_NEAR (logRangeFrom0To1 (20.0f, 20000.0f, 0.0f), 20.0f, 1.0e-3f);
    EXPECT_NEAR (logRangeFrom0To1 (20.0f, 20000.0f, 1.0f), 20000.0f, 0.1f);
}

TEST (ParameterText, LogFloatParameterShowsAndReadsDecibels)
{
    std::unique_ptr<juce::RangedAudioParameter> parameter = createLogFloatParameter ({ "gate", 1 }, "Gate",
                                                                                     decibelParameterAttributes(), 0.01f);

    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), 0.01f, 1.0e-6f);
    EXPECT_EQ (parameter->getCurrentValueAsText(), "-40.00");
    EXPECT_EQ (parameter->getLabel(), "dB");
    EXPECT_NEAR (parameter->getValue(), 0.6f, 1.0e-5f); // -40 dB over -100..0 dB

    // -100 dB reads back as silence, which the range then holds at its start.
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText ("-100.00")), 0.00001f, 1.0e-9f);
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText ("-6.00")), 0.5011872f, 1.0e-6f);
}
} // namespace

TEST (ParameterText, AtoiSaturatingReadsLikeAtoiAndNeverOverflows)
{
    // The lowest int is written as -2147483647 - 1 because 2147483648 doesn't fit an int, and the
    // minus sign is applied only after the literal has been given its type.
    const std::vector<std::pair<const char*, int>> cases {
        { "42", 42 }, { "  -7x", -7 }, { "+3", 3 }, { "abc", 0 }, { "", 0 }, { "- 5", 0 },
        { "2147483647", 2147483647 }, { "2147483648", 2147483647 }, { "99999999999999999999", 2147483647 },
        { "-2147483648", -2147483647 - 1 }, { "-99999999999999999999", -2147483647 - 1 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (kelp::atoiSaturating (text), expected) << text;
}

//==============================================================================
/*  Numbers from other hands: doubleFromText must read every text as JUCE's getDoubleValue
    reads it, to the bit, wherever JUCE's reader is defined (saved states, presets and typed
    values read as before), and give a defined value where JUCE's int exponent overflows. */
namespace
{
// Comparing bytes tells -0.0 from 0.0, which == would treat as equal. NaNs are handled first
// because their payload bits may differ, and any NaN matches any other.
bool sameDouble (double a, double b)
{
    return std::isnan (a) ? std::isnan (b) : std::memcmp (&a, &b, sizeof (double)) == 0;
}

// Spells out long numbers: digits ("1", 20, "e-30") is a 1, twenty zeros and then the exponent,
// which amounts to 1e-10.
juce::String digits (const char* first, int numZeros, const char* rest = "")
{
    return juce::String (first) + juce::String::repeatedString ("0", numZeros) + rest;
}

TEST (NumberText, ReadsWhatJuceReadsToTheBit)
{
    // No expected values are listed, since JUCE's own reading is the expectation. A text added
    // here must therefore have an exponent that fits an int; larger ones belong in the table of
    // limits further down.
    const std::vector<juce::String> texts {
        "0", "-0", "+0", "0.0", "-0.0", "-.0", "00012", "1", "-1", "+1.5", "  -2.25", "\t\n 3e2", "440", "0.669",
        "0.1", "0.2", "0.3", "1.0000001", "3.14159265358979323846264338327950288", "0.30000000000000004",
        "1.7976931348623157e308", "1.7976931348623159e308", "-1.7976931348623159e308", "1e308", "9e308", "1e309",
        "1e310", "-1e310", "0e400", "2.2250738585072014e-308", "1e-307", "1e-308", "1e-309", "4.9e-324", "1e-400",
        "0.000001e-303", "1e-0", "-7.25E+3", "5e+0", "6e00000000000000000000002", "1e0000000000000000000000",
        "123456789012345678", "1234567890123456789", "12345678901234567890123", "99999999999999999999",
        "0.000000000000000000001",   // JUCE counts a fraction's leading zeros among the 18 digits: 0
        "0.0000000000000001234567890123", digits ("1", 300), digits ("1", 310), digits ("1", 1000), digits ("9", 2600),
        digits ("0.", 400, "1"), digits ("1", 20, "e-30"),
        "1e", "1e+", "1e-", "1E", "e5", "-e5", ".5", "5.", ".", "-", "+", "-.", ".e5", "0.e5", "1.2.3", "--1", "+-1",
        "0x1A", "0x10", "0X1p3", "1,5", "1 000", "12abc", "1_000", "١٢",
        "nan", "NaN", "-nan", "+NAN", "nand", "na", "inf", "-INF", "+Infinity", "infinite", "in", "-in", "", "   ",
        "half", "\xe2\x88\x9e",
    };

    for (const auto& text : texts)
        EXPECT_TRUE (sameDouble (kelp::doubleFromText (text), text.getDoubleValue()))
            << text.quoted() << ": " << kelp::doubleFromText (text) << " where JUCE reads " << text.getDoubleValue();
}

TEST (NumberText, ReadsEveryNumberJuceWritesAsJuceReadsIt)
{
    // Saved states and presets hold what juce::String writes for a parameter's value.
    juce::Random random (0x5eed);

    for (int i = 0; i < 20000; ++i)
    {
        // Random bit patterns reach the whole range of double, including subnormals, infinities
        // and NaNs, which random decimal values would hardly ever hit.
        const auto bits = (juce::uint64) random.nextInt64();
        double value;
        std::memcpy (&value, &bits, sizeof (value));
        const auto asFloat = (float) (random.nextDouble() * std::pow (10.0, random.nextInt ({ -12, 12 })));

        for (const auto& text : { juce::String (value), juce::String (value, 17), juce::String ((double) asFloat),
                                  juce::String (asFloat), juce::String (asFloat, 2), juce::String ((double) asFloat, 20, true) })
            ASSERT_TRUE (sameDouble (kelp::doubleFromText (text), text.getDoubleValue())) << text;
    }
}

TEST (NumberText, ExponentsBeyondAnIntGiveTheLimitThatTheirSignMeans)
{
    // JUCE's reader overflows an int on each of these: not read through it here.
    const std::vector<std::pair<juce::String, double>> cases {
        { "6e4294967298", std::numeric_limits<double>::infinity() },
        { "-6e4294967298", -std::numeric_limits<double>::infinity() },
        { "6e-4294967298", 0.0 },
        { "-6e-4294967298", -0.0 },
        { "0e4294967298", std::numeric_limits<double>::infinity() },   // as JUCE reads "0e400"
        { "1e2147483648", std::numeric_limits<double>::infinity() },
        { "1e-2147483649", 0.0 },
        { "1e" + juce::String::repeatedString ("9", 100000), std::numeric_limits<double>::infinity() },
        { digits ("1", 40, "e-2147483660"), 0.0 },
    };

    for (const auto& [text, expected] : cases)
    {
        EXPECT_TRUE (sameDouble (kelp::doubleFromText (text), expected)) << text.substring (0, 40) << ": " << kelp::doubleFromText (text);
        // Infinities and signed zeros survive the widening from float to double unchanged, so the
        // same bitwise comparison serves here.
        EXPECT_TRUE (sameDouble ((double) kelp::floatFromText (text), expected)) << text.substring (0, 40);
    }
}
} // namespace
