#pragma once

#include <cmath>

/*  std::nearbyint without the library call, for the per-sample note rounding: the same
    value, halves to even, in the default rounding mode. Below 2^52 (2^23 for float) in
    magnitude, adding and taking away that power leaves the magnitude rounded to an
    integer, because the sum has no fraction bits left; the sign goes back on afterwards,
    so -0.3 gives -0, as the library does. Larger values and NaN go to the library call.
    Any thread.
*/
namespace NearestInteger
{
inline double nearbyint (double x) noexcept
{
    constexpr double noFractionBits = 4503599627370496.0;   // 2^52

    if (! (std::abs (x) < noFractionBits))
        return std::nearbyint (x);

    const double sum = std::abs (x) + noFractionBits;
    return std::copysign (sum - noFractionBits, x);
}

inline float nearbyint (float x) noexcept
{
    constexpr float noFractionBits = 8388608.0f;   // 2^23

    if (! (std::abs (x) < noFractionBits))
        return std::nearbyint (x);

    const float sum = std::abs (x) + noFractionBits;
    return std::copysign (sum - noFractionBits, x);
}
} // namespace NearestInteger
