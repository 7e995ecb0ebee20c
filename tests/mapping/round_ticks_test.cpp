// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/round_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace gridtint {
namespace {

// The step is 1, 2 or 5 times a power of ten, the smallest that covers the span in at most `parts`
// intervals. 10 in 4 parts needs 2.5, so 5 is taken; 5.37 in 6 needs 0.895 and gets 1, but in 5 it
// needs 1.074 and gets 2.
TEST(RoundTicks, StepIsTheLeastRoundOneWithinTheIntervals) {
    struct Case {
        double span;
        int parts;
        double step;
    };
    const Case cases[] = {
        {10, 5, 2},     {10, 10, 1},   {10, 4, 5},    {10, 1, 10},   {5.37, 6, 1},  {5.37, 5, 2},
        {0.3, 3, 0.1},  {1e-12, 5, 2e-13}, {7e5, 8, 1e5}, {100, 0, 100}, {3, 1000, 0.005},
    };
    for (const Case& c : cases) {
        const double got = roundStep(c.span, c.parts);
        // The tolerance scales with the step, because the expected steps run from 2e-13 to 1e5 and
        // no fixed one would suit both.
        EXPECT_NEAR(got, c.step, c.step * 1e-12) << c.span << " in " << c.parts;
        // Zero parts count as one, which is why 100 in 0 parts expects a step of 100.
        EXPECT_LE(c.span / got, std::max(1, c.parts) * (1 + 1e-9));
    }
    const double inf = std::numeric_limits<double>::infinity();
    // A span that is zero, negative, infinite or NaN has no step and gives 0.
    for (double bad : {0.0, -1.0, inf, std::nan("")}) EXPECT_EQ(roundStep(bad, 5), 0) << bad;
}

TEST(RoundTicks, ValuesAreExactMultiplesIncludingTheEnds) {
    EXPECT_EQ(roundValues(0, 10, 2), (std::vector<double>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(roundValues(2.67, 8.04, 1), (std::vector<double>{3, 4, 5, 6, 7, 8}));
    // 0.3 / 0.1 is a hair above 3: the end still counts, and no -0 appears.
    const std::vector<double> tenths = roundValues(-0.3, 0.3, 0.1);
    // Seven values, -0.3 to 0.3, put zero at index 3; the check stops the test before that index
    // is read from a shorter list.
    ASSERT_EQ(tenths.size(), 7u);
    // The comparison with 0 cannot tell -0 from 0, so the sign bit is checked by itself.
    EXPECT_FALSE(std::signbit(tenths[3]));
    EXPECT_EQ(tenths[3], 0);
    EXPECT_DOUBLE_EQ(tenths.back(), 0.3);
    // Nothing for a bad range or step, or too many values.
    EXPECT_TRUE(roundValues(1, 0, 1).empty());
    EXPECT_TRUE(roundValues(0, 1, 0).empty());
    // A step of 1 would give 1000001 values here; the result is empty, not a shortened list.
    EXPECT_TRUE(roundValues(0, 1e6, 1).empty());
    EXPECT_TRUE(roundValues(0, std::numeric_limits<double>::infinity(), 1).empty());
}

// The step decides the decimals, so labels along one axis match: -2 by 0.5 is "-2.0", not "-2".
// Very large and very small steps switch to the exponent form.
TEST(RoundTicks, LabelsCarryTheDigitsTheStepNeeds) {
    struct Case {
        double value, step;
        std::string text;
    };
    const Case cases[] = {
        {4, 2, "4"},          {0.5, 0.5, "0.5"},   {-2, 0.5, "-2.0"},   {0.3, 0.1, "0.3"},
        {1200, 200, "1200"},  {0.02, 0.01, "0.02"}, {3e8, 1e8, "3e+08"}, {2e-7, 1e-7, "2e-07"},
        {1.5e7, 5e6, "1.5e+07"},
    };
    for (const Case& c : cases) EXPECT_EQ(roundLabel(c.value, c.step), c.text) << c.value << " by " << c.step;
}

TEST(RoundTicks, LevelsLieInsideAtTheCountNearestTheWanted) {
    // 2.67 to 8.04: six levels wanted, 3 to 8 by ones.
    EXPECT_EQ(roundLevels(2.67, 8.04, 6), (std::vector<double>{3, 4, 5, 6, 7, 8}));
    // The ends themselves are never a level.
    EXPECT_EQ(roundLevels(0, 10, 4), (std::vector<double>{2, 4, 6, 8}));
    // A step of 5 gives 0, 5 and 10, and dropping the ends leaves the one level wanted; a step of
    // 10 would leave none.
    EXPECT_EQ(roundLevels(0, 10, 1), (std::vector<double>{5}));
    EXPECT_EQ(roundLevels(0, 10, 9), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int wanted : {1, 3, 7, 10, 25, 100, 1000}) {
        const std::vector<double> v = roundLevels(-3.3, 17.9, wanted);
        // front() and back() below are undefined on an empty vector.
        ASSERT_FALSE(v.empty()) << wanted;
        EXPECT_GT(v.front(), -3.3);
        EXPECT_LT(v.back(), 17.9);
        // A round step never gets more than 2.5 times off the wanted count.
        EXPECT_LE(static_cast<double>(v.size()), wanted * 2.5 + 1) << wanted;
        // For 10 wanted levels the two bounds allow 3 to 26.
        EXPECT_GE(static_cast<double>(v.size()), wanted / 2.5 - 1) << wanted;
    }
    EXPECT_TRUE(roundLevels(1, 1, 5).empty());
    EXPECT_TRUE(roundLevels(0, 1, 0).empty());
}

}  // namespace
}  // namespace gridtint
