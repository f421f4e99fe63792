#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

/*  std::nearbyint without the library call, for the per-sample note rounding: the same
    value, halves to even, in the default rounding mode. Below 2^52 (2^23 for float) in
    magnitude, adding and taking away that power leaves the magnitude rounded to an
    integer, because the sum has no fraction bits left; the sign goes back on afterwards,
    so -0.3 gives -0, as the library does. Larger values and NaN go to the library call.
    Any thread.
*/
namespace NearestInteger
{
template <typename Float>
Float nearbyint (Float x) noexcept
{
    static_assert (std::is_floating_point_v<Float>);

    // 2^52 for double, 2^23 for float: the first power of 2 whose ulp is 1.
    constexpr auto noFractionBits = Float (1) / std::numeric_limits<Float>::epsilon();

    if (! (std::abs (x) < noFractionBits))
        return std::nearbyint (x);

    const Float sum = std::abs (x) + noFractionBits;
    return std::copysign (sum - noFractionBits, x);
}
} // namespace NearestInteger
