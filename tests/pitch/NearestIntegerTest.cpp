#include "pitch/NearestInteger.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

/*  The inline rounding against the library's nearbyint, bit for bit (the sign of a zero
    included): halves to even, negatives, the edges of the range where the shortcut works,
    values beyond it, infinities and NaN, and a spread of random note numbers. */
namespace
{
template <typename T>
bool sameBits (T a, T b)
{
    if (std::isnan (a) && std::isnan (b))
        return true;

    return std::memcmp (&a, &b, sizeof a) == 0;
}

template <typename T>
std::vector<T> edgeCases()
{
    const auto big = std::is_same_v<T, double> ? (T) 4503599627370496.0 : (T) 8388608.0f;
    const auto inf = std::numeric_limits<T>::infinity();
    std::vector<T> values { (T) 0, -(T) 0, (T) 0.3, (T) -0.3, (T) 0.5, (T) -0.5, (T) 1.5, (T) -1.5, (T) 2.5,
                            (T) -2.5, (T) 68.49999, (T) 68.5, (T) 69.5, (T) 1.0e6, (T) -1.0e6,
                            std::numeric_limits<T>::denorm_min(), std::numeric_limits<T>::min(),
                            big, -big, big + 1, big / 2 + (T) 0.5, -(big / 2 + (T) 0.5), std::nextafter (big, (T) 0),
                            std::nextafter (-big, (T) 0), big * 4, inf, -inf, std::numeric_limits<T>::quiet_NaN() };
    std::mt19937 random (11);
    std::uniform_real_distribution<double> notes (-200.0, 200.0);

    for (int i = 0; i < 100000; ++i)
        values.push_back ((T) notes (random));

    return values;
}

template <typename T>
void expectLibraryRounding()
{
    for (const auto x : edgeCases<T>())
        ASSERT_TRUE (sameBits (NearestInteger::nearbyint (x), std::nearbyint (x))) << x;
}

TEST (NearestInteger, RoundsAsTheLibraryDoesForDouble) { expectLibraryRounding<double>(); }
TEST (NearestInteger, RoundsAsTheLibraryDoesForFloat)  { expectLibraryRounding<float>(); }
} // namespace
