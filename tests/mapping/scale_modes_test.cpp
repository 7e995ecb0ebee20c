// SPDX-License-Identifier: GPL-3.0-or-later
// The log, centred and equalized levels, the automatic range in each mode
// and the equalized edges of a map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "grid_fixture.h"
#include "mapping/color_range.h"
#include "mapping/levels.h"

namespace gridtint {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ValueLevel {
    double value;
    int level;
};

// Checks each value through both routes, the direct levelOf and a prepared LevelFinder, which must
// agree. The finder is prepared here from the settings as they stand, so callers set every field
// of the state first and call again after a change.
void expectLevels(const AppState& s, const std::vector<ValueLevel>& rows) {
    LevelFinder finder;
    finder.prepare(s);
    for (const ValueLevel& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(levelOf(s, row.value), row.level);
        EXPECT_EQ(finder.levelOf(row.value), row.level);
    }
}

TEST(ScaleModes, LogGivesEveryDecadeAnEqualShare) {
    AppState s;
    s.scaleMode = 1;
    s.colorZmin = 1e-3;
    s.colorZmax = 1e5;
    // The range spans 8 decades, from -3 to 5 in exponents, and the 255 default levels give each
    // of them 31.875.
    const double share = 255.0 / 8;
    for (int n = -3; n < 5; ++n) {
        SCOPED_TRACE(n);
        int span = levelOf(s, std::pow(10.0, n + 1)) - levelOf(s, std::pow(10.0, n));
        if (n == 4) ++span;  // the top level holds the range's end
        // Both ends of a decade are cut to whole levels, so the difference can miss the exact
        // share by up to one.
        EXPECT_LE(std::fabs(span - share), 1.0);
    }
    // At or below zero, and below the range: the lowest level.
    expectLevels(s, {{0, 0}, {-5, 0}, {1e-9, 0}, {1e5, 254}, {1e9, 254}, {10, 127}, {kNaN, 0}});
    s.invertLevels = 1;
    // Inverting mirrors the levels as 254 - level, so values without a logarithm move from 0 to
    // 254. NaN is not mirrored and stays at level 0.
    expectLevels(s, {{0, 254}, {-5, 254}, {1e5, 0}, {kNaN, 0}});
}

// The centre splits the range into two parts with half of the levels each. With 0 to 10 and the
// centre at 2, the value 1 is halfway up the lower part: 0.25 * 255 = 63.75, level 63. The value 6
// is halfway up the upper part: 0.75 * 255 = 191.25, level 191. In log mode the parts are measured
// in exponents: for 1 to 1e4 with the centre at 10, the value 1e3 lies two thirds up the upper
// part, 0.8333 * 255 = 212.5, level 212.
TEST(ScaleModes, CentreTakesTheMiddleLevelOnBothSlopes) {
    struct Case {
        int mode;
        // A balance other than 1 is tried only at the ends and the centre, whose levels it must
        // not move.
        double zmin, zmax, centre, balance;
        int levels, invert;
        std::vector<ValueLevel> rows;
    };
    const Case cases[] = {
        {0, 0, 10, 2, 1, 255, 0, {{2, 127}, {1, 63}, {6, 191}, {0, 0}, {10, 254}, {-1, 0}}},
        {0, 0, 10, 2, 1, 255, 1, {{2, 127}, {1, 191}, {6, 63}, {0, 254}, {10, 0}}},
        {0, -5, 100, 0, 2.5, 255, 0, {{0, 127}, {-5, 0}, {100, 254}}},
        {0, 0, 10, 2, 1, 16, 0, {{2, 8}, {1.999, 7}, {0, 0}, {10, 15}}},
        {1, 1, 1e4, 10, 1, 255, 0, {{10, 127}, {1, 0}, {1e4, 254}, {std::sqrt(10.0), 63}, {1e3, 212}}},
        {1, 1e-2, 1e6, 3, 0.5, 255, 0, {{3, 127}, {0, 0}}},
        // A centre beyond an end counts as that end: its half is unused.
        {0, 0, 10, 20, 1, 255, 0, {{10, 127}, {0, 0}, {5, 63}, {20, 127}}},
        {0, 0, 10, -10, 1, 255, 0, {{0, 127}, {-10, 127}, {5, 191}, {10, 254}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " centre " << c.centre);
        AppState s;
        s.scaleMode = c.mode;
        s.useCentre = 1;
        s.colorZmin = c.zmin;
        s.colorZmax = c.zmax;
        s.colorCentre = c.centre;
        s.colorBalance = c.balance;
        s.colorLevels = c.levels;
        s.invertLevels = c.invert;
        expectLevels(s, c.rows);
    }
}

TEST(ScaleModes, ACentreBeyondTheRangeGivesRisingLevelsOverOneHalf) {
    // All-positive data with the centre at 0 or far above: the levels rise
    // with the value, in one half of the levels each, in both scale modes.
    struct Case {
        int mode;
        double centre;
        int lowest, highest;
    };
    // A centre of 0 acts as 5, the lower end, so 5 takes the middle level 127 and the levels rise
    // to 254. A centre of 100 acts as 8.8, so the levels run from 0 to 127.
    const Case cases[] = {{0, 0, 127, 254}, {0, 100, 0, 127}, {1, 1e-3, 127, 254}, {1, 1e3, 0, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " centre " << c.centre);
        AppState s;
        s.scaleMode = c.mode;
        s.useCentre = 1;
        s.colorZmin = 5;
        s.colorZmax = 8.8;
        s.colorCentre = c.centre;
        LevelFinder finder;
        finder.prepare(s);
        int previous = -1, lowest = 1 << 30, highest = -1;
        for (int k = 0; k <= 1000; ++k) {
            const double v = 5 + 3.8 * k / 1000;
            const int level = levelOf(s, v);
            ASSERT_EQ(finder.levelOf(v), level) << v;
            // Equal neighbours are allowed, since 1001 samples share at most 128 levels, but a
            // level may never fall as the value grows.
            ASSERT_GE(level, previous) << v;
            previous = level;
            lowest = std::min(lowest, level);
            highest = std::max(highest, level);
        }
        EXPECT_EQ(lowest, c.lowest);
        EXPECT_EQ(highest, c.highest);
        // The exact ends are asked for separately, because the sampled last value comes out of a
        // rounded calculation.
        EXPECT_EQ(levelOf(s, 5), c.lowest);
        EXPECT_EQ(levelOf(s, 8.8), c.highest);
    }
}

// In palette mode the level is the index of the last entry whose value is not above the given one.
// With entries at 0, 10 and 20, the value 15 gives 1, anything past 20 stays at 2, and -1 stands
// for a value below the first entry. The centre at 15 and the three scale modes must not change
// this.
TEST(ScaleModes, PaletteModeIgnoresTheScaleSettings) {
    AppState s;
    s.displayMode = 0;
    s.paletteCount = 3;
    s.paletteValues[1] = 10;
    s.paletteValues[2] = 20;
    for (int mode = 0; mode <= 2; ++mode) {
        s.scaleMode = mode;
        s.useCentre = 1;
        s.colorCentre = 15;
        expectLevels(s, {{-1, -1}, {5, 0}, {15, 1}, {25, 2}});
    }
}

// Sweeps modes, ranges, balances, level counts, inversion and centre, and requires the finder to
// match levelOf exactly, not nearly. Neither result is compared with a fixed number here, so a
// mistake shared by both would pass; the tests with listed levels cover that side.
TEST(ScaleModes, FinderEqualsTheFormula) {
    // The fixed seed makes a failure repeatable. The generator is shared by all combinations, so
    // adding one changes the random probes of those after it.
    std::mt19937_64 rng(19);
    struct Range {
        double zmin, zmax;
    };
    // Includes a range of zero width, a very narrow one, and two that start below zero, where log
    // mode has no logarithm for the lower end.
    const Range ranges[] = {{1e-3, 1e5}, {0, 10}, {-3, 7}, {2, 2}, {0.5, 0.50001}, {-1, 0}};
    const double balances[] = {1, 0.5, 3, 0, kNaN};
    const int counts[] = {1, 2, 16, 255, 4096, 5000};
    for (int mode = 0; mode <= 2; ++mode)
        for (const Range& r : ranges)
            for (double balance : balances)
                for (int count : counts)
                    for (int variant = 0; variant < 4; ++variant) {
                        AppState s;
                        s.scaleMode = mode;
                        s.colorZmin = r.zmin;
                        s.colorZmax = r.zmax;
                        s.colorBalance = balance;
                        s.colorLevels = count;
                        // Bit 0 of the variant turns inversion on and bit 1 the centre, so 0 to 3
                        // covers the four pairings.
                        s.invertLevels = variant & 1;
                        s.useCentre = variant >> 1;
                        s.colorCentre = r.zmin + (r.zmax - r.zmin) * 0.3;
                        if (mode == 2) {
                            // Rising edges from zmin to zmax, spaced by a square root so that the
                            // levels differ in width; 2 levels over 0 to 10 give 0, 7.07 and 10.
                            // Above 300 levels only the first edge is stored, so the edge count
                            // does not fit the level count, and both routes must still agree.
                            s.equalEdges = {r.zmin};
                            for (int k = 1; k <= count && count <= 300; ++k)
                                s.equalEdges.push_back(r.zmin + (r.zmax - r.zmin) * std::sqrt(k / double(count)));
                        }
                        // Linear mode without a centre is left out of this sweep.
                        if (mode == 0 && !s.useCentre) continue;
                        LevelFinder finder;
                        finder.prepare(s);
                        std::vector<double> probes = {kNaN, kInf, -kInf, 0, -0.0, r.zmin, r.zmax, s.colorCentre};
                        // Reaching one unit past both ends gives probes outside the range, and
                        // keeps the interval valid when zmin equals zmax.
                        std::uniform_real_distribution<double> spread(r.zmin - 1, r.zmax + 1);
                        std::uniform_real_distribution<double> exponent(-5, 6);
                        for (int k = 0; k < 300; ++k) {
                            probes.push_back(spread(rng));
                            // Evenly spread probes would hardly ever hit the small decades of a
                            // range such as 1e-3 to 1e5, so these are spread evenly in the
                            // exponent instead.
                            probes.push_back(std::pow(10.0, exponent(rng)));
                        }
                        for (double v : probes)
                            ASSERT_EQ(finder.levelOf(v), levelOf(s, v))
                                << "mode " << mode << " range " << r.zmin << ".." << r.zmax << " balance "
                                << balance << " levels " << count << " variant " << variant << " value " << v;
                    }
}

// Sets the size before ensureMapGrid, which gets nothing but the state to work from. `value` is
// called row by row, so a seeded generator fills the same map each time. A failed ASSERT leaves
// only this helper; the calling test goes on.
void fillMap(AppState& s, int width, int height, const std::function<double(int, int)>& value) {
    s.mapWidth = width;
    s.mapHeight = height;
    ASSERT_TRUE(ensureMapGrid(s));
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) s.mapGrid[i][j] = value(i, j);
}

TEST(ScaleModes, EqualizedLevelsHoldEqualShares) {
    AppState s;
    // 95 % of the values inside 1 % of the range [0, 100].
    std::mt19937_64 rng(7);
    std::normal_distribution<double> crowd(50.5, 0.2);
    std::uniform_real_distribution<double> wide(0, 100);
    std::uniform_real_distribution<double> pick(0, 1);
    // About 5 % of the cells are spread over 0 to 100 and the rest are held within 50 to 51.
    // Sixteen linear levels of width 6.25 would put that whole crowd into level 8, so equal shares
    // can only come from edges that follow the data.
    fillMap(s, 256, 256, [&](int, int) {
        if (pick(rng) < 0.05) return wide(rng);
        return std::clamp(crowd(rng), 50.0, 51.0);
    });
    s.mapGrid[3][3] = kNaN;  // not a value: holds no share
    s.scaleMode = 2;
    s.colorLevels = 16;
    s.equalEdges = findEqualEdges(s.mapGrid, 16);
    // Sixteen levels need 17 edges, the outer two included.
    ASSERT_EQ(s.equalEdges.size(), 17u);
    std::vector<long long> count(16, 0);
    LevelFinder finder;
    finder.prepare(s);
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) {
            double v = s.mapGrid[i][j];
            // Only NaN differs from itself; the missing cell is left out here as it is in the
            // total of 65535 below.
            if (v != v) continue;
            ASSERT_EQ(finder.levelOf(v), levelOf(s, v));
            ++count[static_cast<std::size_t>(levelOf(s, v))];
        }
    const double cells = 256.0 * 256 - 1;
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        // A level should hold 6.25 % of the cells, and 5.25 % to 7.25 % passes, roughly 3441 to
        // 4751 cells.
        EXPECT_NEAR(count[k] / cells, 1.0 / 16, 0.01);
    }
}

// A map of only NaN, or a request for zero levels, gives no edges. A constant map still gives one
// edge more than there are levels, all equal.
TEST(ScaleModes, EqualEdgesOfDegenerateMaps) {
    AppState s;
    fillMap(s, 4, 4, [](int, int) { return kNaN; });
    EXPECT_TRUE(findEqualEdges(s.mapGrid, 8).empty());
    fillMap(s, 4, 4, [](int, int) { return 3.0; });
    EXPECT_EQ(findEqualEdges(s.mapGrid, 4), std::vector<double>(5, 3.0));
    EXPECT_TRUE(findEqualEdges(s.mapGrid, 0).empty());
    // The distance between these two values exceeds the largest double, so an inner edge computed
    // from the plain difference would become infinite.
    fillMap(s, 2, 1, [](int, int j) { return j == 0 ? -1e308 : 1e308; });
    std::vector<double> edges = findEqualEdges(s.mapGrid, 2);
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_EQ(edges.front(), -1e308);
    EXPECT_EQ(edges.back(), 1e308);
    EXPECT_TRUE(std::isfinite(edges[1]));
}

// Linear mode takes a tenth of the range off each end: 0 to 10 becomes 1 to 9. Log mode does the
// same in exponents: -3 to 5 becomes -2.2 to 4.2. When zMin is 0, the smallest positive grid
// value, 0.25, stands in for it, while zMax is kept although the grid holds 1e12. With 2 percent,
// the 101 sorted values give indexes 2 and 98, which are 0.75 and 24.75.
TEST(ColorRange, EachModeNarrowsItsOwnWay) {
    struct Case {
        int mode, percent;
        double zmin, zmax;
        bool grid;
        double wantMin, wantMax;
    };
    // The grid holds 0.25, 0.5, ... 25 (100 values) and one huge outlier.
    const Case cases[] = {
        {0, 0, 0, 10, false, 1, 9},
        {0, 0, -5, 5, true, -4, 4},
        {1, 0, 1e-3, 1e5, false, std::pow(10.0, -2.2), std::pow(10.0, 4.2)},
        {1, 0, 0, 1e4, false, 1e3, 9e3},  // no grid yet: the linear narrowing
        {1, 0, 0, 1e4, true, std::pow(10.0, std::log10(0.25) * 0.9 + 0.4), std::pow(10.0, 4 - 0.1 * (4 - std::log10(0.25)))},
        {0, 2, 0, 1e12, true, 0.75, 24.75},
        {0, 2, 0, 1e12, false, 1e11, 9e11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " percent " << c.percent << " z " << c.zmin);
        AppState s;
        // The grid is loaded in every case, so the cases marked false show that the flag passed
        // below decides whether it is used, also for percentiles.
        testing::loadGrid(s, 101, 1, [](int, int k) { return k < 100 ? 0.25 * (k + 1) : 1e12; });
        s.scaleMode = c.mode;
        s.autoRangePercent = c.percent;
        s.zMin = c.zmin;
        s.zMax = c.zmax;
        deriveColorRange(s, c.grid);
        EXPECT_NEAR(s.colorZmin, c.wantMin, 1e-9 * std::fabs(c.wantMin) + 1e-12);
        EXPECT_NEAR(s.colorZmax, c.wantMax, 1e-9 * std::fabs(c.wantMax) + 1e-12);
    }
}

TEST(ColorRange, PercentileIgnoresHugeOutliers) {
    AppState s;
    // The huge value lands on 11 of the 10000 cells, about 0.1 %, well inside the 2 % cut off at
    // the top. The other cells run evenly from 0 to nearly 100, so the expected range is about 2
    // to 98.
    testing::loadGrid(s, 100, 100, [](int r, int c) { return (r * 100 + c) % 997 == 0 ? 1e300 : r + c / 100.0; });
    s.dataGrid[5][5] = -9999;  // one low value more, as far off as it is
    s.dataGrid[6][6] = -kInf;
    s.autoRangePercent = 2;
    // The stored range is as extreme as the outliers, so a finite result near 2 shows that the
    // percentiles are taken from the cells and not from zMin and zMax.
    s.zMin = -kInf;
    s.zMax = 1e300;
    deriveColorRange(s, true);
    EXPECT_NEAR(s.colorZmin, 2, 0.1);
    EXPECT_NEAR(s.colorZmax, 98, 0.1);
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// The choice of what the automatic range makes of the z range: narrowed
// (the start), whole, or the percentile, whose 0 is the whole range too.
TEST(ColorRange, TheAutoRangeKindChoosesNarrowedWholeOrPercentile) {
    struct Case {
        int kind, percent, mode;
        double wantMin, wantMax;
    };
    // Kind 1 keeps the whole range and ignores the percentage, which at 5 would have given 0.5 to
    // 9.5. In log mode its lower end of 0 has no logarithm, so the smallest positive cell, 0.1,
    // takes its place.
    const Case cases[] = {
        {0, 0, 0, 1, 9},    {1, 0, 0, 0, 10},    {1, 5, 0, 0, 10},           {2, 0, 0, 0, 10},
        {2, 10, 0, 1, 9},   {0, 10, 0, 1, 9},    {1, 0, 1, 0.1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " percent " << c.percent << " mode " << c.mode);
        AppState s;
        // 0 to 10 by 0.1: the 10th percentile is 1.
        testing::loadGrid(s, 101, 1, [](int, int k) { return k * 0.1; });
        s.autoRangeKind = c.kind;
        s.autoRangePercent = c.percent;
        s.scaleMode = c.mode;
        s.zMin = 0;
        s.zMax = 10;
        deriveColorRange(s, true);
        EXPECT_NEAR(s.colorZmin, c.wantMin, 1e-9);
        EXPECT_NEAR(s.colorZmax, c.wantMax, 1e-9);
    }
}

}  // namespace
}  // namespace gridtint
