#include "graph/ParameterText.h"

#include <gtest/gtest.h>

namespace
{
using namespace kelp;

const juce::String minusInfinity = "-" + infinitySymbol();

struct GainTextCase { float gain; const char* text; };

class GainToDecibelText : public ::testing::TestWithParam<GainTextCase> {};

TEST_P (GainToDecibelText, FormatsGainAsDecibels)
{
    EXPECT_EQ (gainToDecibelText (GetParam().gain), juce::String (juce::CharPointer_UTF8 (GetParam().text)));
}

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
    EXPECT_NEAR (decibelTextToGain (juce::String (juce::CharPointer_UTF8 (GetParam().text))), GetParam().gain, 1.0e-6f);
}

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
    for (float db = -99.0f; db <= 0.0f; db += 0.37f)
    {
        const auto gain = std::pow (10.0f, db / 20.0f);
        const auto text = gainToDecibelText (gain);
        EXPECT_EQ (gainToDecibelText (decibelTextToGain (text)), text) << db;
    }
}

TEST (ParameterText, IntegerTextRoundsHalvesToEven)
{
    EXPECT_EQ (integerText (2.5f), "2");
    EXPECT_EQ (integerText (3.5f), "4");
    EXPECT_EQ (integerText (-0.4f), "0");
    EXPECT_EQ (integerText (-1.6f), "-2");
}

TEST (ParameterText, DecimalTexts)
{
    EXPECT_EQ (oneDecimalText (15.0f), "15.0");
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
        const auto text = juce::String (tenths / 10.0, 1);
        EXPECT_EQ (percentOneDecimalText (percentFromText (text)), text);
    }
}

TEST (ParameterText, NumbersReadAsJuceReadsThemButInfinityAndNaNAsNoNumber)
{
    const std::pair<const char*, float> cases[] = {
        { "12.5", 12.5f }, { "  -3 semitones", -3.0f }, { "+7", 7.0f }, { "-.5", -0.5f }, { "1e3", 1000.0f },
        { "440Hz", 440.0f }, { "", 0.0f }, { "abc", 0.0f }, { "- 5", 0.0f },
        { "inf", 0.0f }, { "-inf", 0.0f }, { "+INF", 0.0f }, { " Infinity", 0.0f }, { "info", 0.0f },
        { "nan", 0.0f }, { "-NaN", 0.0f }, { "nano", 0.0f },
    };

    for (const auto& [text, expected] : cases)
    {
        EXPECT_EQ (numberFromText (text), expected) << '"' << text << '"';
        EXPECT_EQ (percentFromText (text), expected / 100.0f) << '"' << text << '"';
    }
}

TEST (ParameterText, LogRangeMapsBothWays)
{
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
    const std::vector<std::pair<const char*, int>> cases {
        { "42", 42 }, { "  -7x", -7 }, { "+3", 3 }, { "abc", 0 }, { "", 0 }, { "- 5", 0 },
        { "2147483647", 2147483647 }, { "2147483648", 2147483647 }, { "99999999999999999999", 2147483647 },
        { "-2147483648", -2147483647 - 1 }, { "-99999999999999999999", -2147483647 - 1 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (kelp::atoiSaturating (text), expected) << text;
}
