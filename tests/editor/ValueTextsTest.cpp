/*
 * Tables of float inputs and exact expected strings pin down two display formatters, and a failing
 * row prints its input value.
 */
#include "editor/ValueTexts.h"

#include <gtest/gtest.h>

namespace
{
struct TextCase
{
    float value;
    const char* text;
};

TEST (ValueTexts, SemitonesShowOneDecimalAtMostAndASignOnlyAwayFromZero)
{
    // The sign follows the rounded value: 0.06 becomes +0.1, while -0.04 rounds to a plain 0.
    const TextCase cases[] = {
        { 3.0f, "+3" },      { 2.5f, "+2.5" },   { -1.0f, "-1" },    { 0.0f, "0" },    { -0.0f, "0" },
        { -0.04f, "0" },     { 0.04f, "0" },     { 0.06f, "+0.1" },  { -0.06f, "-0.1" }, { 24.0f, "+24" },
        { -24.0f, "-24" },   { 0.1f, "+0.1" },   { -11.96f, "-12" }, { 7.3f, "+7.3" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ValueTexts::semitoneValueToText (c.value, 2), c.text) << c.value;
}

TEST (ValueTexts, MillisecondsKeepThreeDigitsAndNoSignOnZero)
{
    // Digits are cut, not rounded: 99.99 gives 99.9 and 45.678 gives 45.6.
    const TextCase cases[] = {
        { 123.456f, "123" }, { 45.678f, "45.6" }, { 5.1234f, "5.12" }, { 400.0f, "400" }, { 0.0f, "0.00" },
        { -12.5f, "-12.5" }, { -0.0001f, "0.00" }, { 1000.0f, "1000" }, { 99.99f, "99.9" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ValueTexts::msValueToText (c.value, 0), c.text) << c.value;
}
}
