// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/span.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

namespace gridtint {
namespace {

// Checks the helpers that place a value within a range, in two regimes. Where b - a is finite,
// random ranges must give the plain formula's result exactly, compared as 64-bit patterns so that
// a last-digit change shows and the NaN of a zero-width range can still match. Where b - a
// overflows, fixed cases must stay finite and correct.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Where the span is finite each function is the plain formula to the bit,
// so that no ordinary picture changes.
TEST(Span, OrdinaryRangesKeepThePlainFormulasBits) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-300, 300), unit(0, 1);
    for (int i = 0; i < 20000; ++i) {
        // Magnitudes stay below about 1e300, so b - a cannot overflow here. A tiny second term can
        // vanish in the sum and leave b equal to a.
        const double a = std::pow(10.0, exponent(random)) * (unit(random) - 0.5);
        const double b = a + std::pow(10.0, exponent(random)) * unit(random);
        const double t = unit(random), x = a + (b - a) * unit(random);
        const double n = 1 + static_cast<int>(unit(random) * 50), k = static_cast<int>(unit(random) * n);
        ASSERT_EQ(bits(fractionOf(x, a, b)), bits((x - a) / (b - a)));
        ASSERT_EQ(bits(valueAt(a, b, t)), bits(a + (b - a) * t));
        ASSERT_EQ(bits(valueAt(a, b, k, n)), bits((b - a) * k / n + a));
        ASSERT_EQ(bits(stepOf(a, b, n)), bits((b - a) / n));
    }
}

// Ends a whole double range apart give finite, ordered, correct results.
TEST(Span, RangesWiderThanTheDoublesStayFinite) {
    const double big = std::numeric_limits<double>::max();
    EXPECT_TRUE(spanOverflows(-big, big));
    EXPECT_FALSE(spanOverflows(-big, 0));
    EXPECT_FALSE(spanOverflows(-std::numeric_limits<double>::infinity(), 0));
    EXPECT_DOUBLE_EQ(fractionOf(0, -big, big), 0.5);
    EXPECT_DOUBLE_EQ(fractionOf(big, -big, big), 1);
    EXPECT_DOUBLE_EQ(fractionOf(-big, -big, big), 0);
    EXPECT_DOUBLE_EQ(valueAt(-big, big, 0.75), big / 2);
    EXPECT_EQ(valueAt(-big, big, 1.0), big);
    EXPECT_EQ(valueAt(-big, big, 0.0), -big);
    EXPECT_DOUBLE_EQ(valueAt(-big, big, 250, 250), big);
    EXPECT_DOUBLE_EQ(valueAt(-big, big, 50, 250), -big * 0.6);
    // The width, 3.4e308, is beyond the largest double, yet a fifth of it, 6.8e307, is not.
    EXPECT_DOUBLE_EQ(stepOf(-1.7e308, 1.7e308, 5), 6.8e307);
}

}  // namespace
}  // namespace gridtint
