#include "ui/ParameterControl.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct Comparison
{
    float a, b;
    bool equal;
};

TEST (ParameterControl, ValuesCompareWithinFloatPrecisionByMagnitude)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
    const auto next = [] (float x) { return std::nextafter (x, 2.0f * x); };

    const Comparison cases[] = {
        { 0.25f, 0.25f, true },
        { 1.0f, next (1.0f), true },
        { -1.0f, next (-1.0f), true },          // the larger magnitude, not the larger value
        { -7.0f, next (next (next (-7.0f))), false },
        { 0.5f, 0.5001f, false },
        { 0.0f, 1.0e-39f, true },               // below the smallest normal float
        { 0.0f, 1.0e-30f, false },
        { infinity, infinity, true },
        { infinity, -infinity, false },
        { notANumber, notANumber, false },
        { notANumber, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (ParameterControl::approximatelyEqual (c.a, c.b), c.equal) << c.a << " and " << c.b;
        EXPECT_EQ (ParameterControl::approximatelyEqual (c.b, c.a), c.equal) << c.b << " and " << c.a;
    }
}
} // namespace
