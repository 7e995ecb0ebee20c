// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/running_sum.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace gridtint {
namespace {

double literalSum(double value, double step, long long n) {
    for (long long i = 0; i < n; ++i) value = value + step;
    return value;
}

bool sameBits(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct SumCase {
    double first;
    double step;
};

// The jumps must land on the loop's result bit for bit wherever the
// rounding changes: binade edges, steps that fall on rounding ties, sign
// changes, subnormals, absorption, overflow and non-finite values.
TEST(AdvanceRunningSum, EqualsTheLoopBitForBit) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double u = std::ldexp(1.0, -52);  // the spacing of the doubles in [1, 2)
    const SumCase cases[] = {
        {0.0, 0.1},
        {0.0, 4.0 / 2147483647.0},
        {-1.0, 2.0 / 1000003.0},
        {5.0, -0.3},
        {1.0, 0.5 * u},        // a tie on every addition: rounds to even
        {1.0 + u, 0.5 * u},    // the same, starting on an odd significand
        {1.0, 2.5 * u},        // ties between two whole multiples
        {1.0, 3.5 * u},
        {1.0, 0.49 * u},       // absorbed at once
        {1e16, 1.0},           // absorbed: 1 is half the spacing there, a tie
        {1e16, 3.0},
        {-2.0 * DBL_MIN, DBL_MIN / 3.0},   // through the subnormals and zero
        {0.0, std::ldexp(1.0, -1074)},
        {0.0, -1e-310},
        {DBL_MAX / 2, DBL_MAX / 7},        // overflows to infinity
        {inf, 1.0},
        {inf, -inf},
        {1.0, nan},
        {nan, 1.0},
        {1.0, inf},
        {0.0, 0.0},
        {-0.0, 0.0},
        {-0.0, -0.0},
    };
    for (const SumCase& c : cases) {
        for (long long n : {0LL, 1LL, 2LL, 3LL, 17LL, 1000LL, 123457LL, 2000000LL}) {
            SCOPED_TRACE(::testing::Message() << c.first << " + " << c.step << " x " << n);
            double want = literalSum(c.first, c.step, n);
            double got = advanceRunningSum(c.first, c.step, n);
            EXPECT_TRUE(sameBits(got, want)) << got << " != " << want;
        }
    }
}

// A step that the first addition absorbs leaves the value as it is for any
// count, also where the value is the first double of its binade (a power
// of two), which the jumps do not start from.
TEST(AdvanceRunningSum, AbsorbedStepsSettleAtOnceForAnyCount) {
    const double tick = 4e-10 / 2147483647.0;  // an axis of 4e-10 in INT_MAX ticks
    const SumCase cases[] = {
        {1.0, tick}, {1.0, -tick}, {-1.0, tick}, {-1.0, -tick}, {0.5, tick}, {1024.0, 1e-14},
        {std::ldexp(1.0, -1000), std::ldexp(1.0, -1060)}, {1e300, 1.0}, {-0.0, -0.0},
    };
    for (const SumCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " + " << c.step);
        ASSERT_TRUE(sameBits(literalSum(c.first, c.step, 3), c.first));  // absorbed by the loop too
        for (long long n : {2147483647LL, std::numeric_limits<long long>::max()})
            EXPECT_TRUE(sameBits(advanceRunningSum(c.first, c.step, n), c.first));
    }
}

TEST(AdvanceRunningSum, StepwiseAndAtOnceAgree) {
    // Advancing in pieces, as the axis does position by position, ends where
    // one advance does.
    const double step = 7.0 / 2147483647.0;
    double pieces = -3.0;
    for (long long k : {1LL, 5LL, 1000LL, 1LL << 20, 123456789LL}) pieces = advanceRunningSum(pieces, step, k);
    double once = advanceRunningSum(-3.0, step, 1 + 5 + 1000 + (1LL << 20) + 123456789LL);
    EXPECT_TRUE(sameBits(pieces, once));
    // Billions of additions still come out at the end of the range.
    EXPECT_NEAR(advanceRunningSum(0.0, 4.0 / 2147483647.0, 2147483647LL), 4.0, 1e-5);
}

}  // namespace
}  // namespace gridtint
