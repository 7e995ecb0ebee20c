// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/levels.h"
#include "state/app_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace gridtint {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ValueLevel {
    double value;
    int level;
};

// Checks the literal formula and the fast finder against the same hand-worked levels. The finder
// is prepared once, from the settings as they stand at the call, so a test that changes a setting
// has to call this again.
void expectLevels(const AppState& s, const std::vector<ValueLevel>& rows) {
    LevelFinder finder;
    finder.prepare(s);
    for (const ValueLevel& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(levelOf(s, row.value), row.level);
        EXPECT_EQ(finder.levelOf(row.value), row.level);
    }
}

TEST(LevelOf, LinearRangeOf255Levels) {
    AppState s;  // 255 levels over [0, 10], balance 1
    // The level is the truncated product of t and the count: 5 gives 0.5 * 255 = 127.5, so 127.
    // The top end gives 255 and is clamped to 254, and values outside the range take the level of
    // the nearer end.
    expectLevels(s, {{5, 127}, {2.5, 63}, {9.99, 254}, {10, 254}, {-3, 0}, {1e9, 254}, {kNaN, 0},
                     {kInf, 254}, {-kInf, 0}});
}

TEST(LevelOf, InvertedLevels) {
    AppState s;
    s.invertLevels = 1;
    // Inversion is count - level - 1: 2.5 has level 63 and becomes 255 - 63 - 1 = 191. NaN is not
    // mirrored to 254 but stays at 0.
    expectLevels(s, {{5, 127}, {2.5, 191}, {0, 254}, {-7, 254}, {10, 0}, {11, 0}, {kNaN, 0}});
}

TEST(LevelOf, BalanceShapesTheMiddle) {
    AppState s;
    s.colorBalance = 2;
    // The balance is an exponent on t: 0.5 squared is 0.25, times 255 is 63.75, so 63. With
    // balance 0.5 the root is 0.7071, giving 180. The ends 0 and 1 are unchanged by either power.
    expectLevels(s, {{5, 63}, {0, 0}, {10, 254}});
    s.colorBalance = 0.5;
    expectLevels(s, {{5, 180}, {0, 0}, {10, 254}});
}

TEST(LevelOf, DegenerateRangesAndBalances) {
    AppState s;
    s.colorZmin = s.colorZmax = 2;  // t is NaN
    expectLevels(s, {{-1, 0}, {2, 0}, {3, 0}});
    // Inversion does not lift a NaN position to the top level; it stays 0.
    s.invertLevels = 1;
    expectLevels(s, {{-1, 0}, {2, 0}, {3, 0}});

    AppState reversed;  // everything clamps to colorZmax, t = 1
    reversed.colorZmin = 10;
    reversed.colorZmax = 0;
    expectLevels(reversed, {{-5, 254}, {5, 254}, {15, 254}});
    reversed.invertLevels = 1;
    expectLevels(reversed, {{-5, 0}, {5, 0}, {15, 0}});

    AppState negative;  // p >= 1 above t = 0; at t = 0 p is infinite
    negative.colorBalance = -1;
    // At 0.001, t is 1e-4 and p is 10000, far past the top, so the level clamps to 254. The
    // infinite p at t = 0 ends at 0, as NaN does, and not at the top.
    expectLevels(negative, {{0, 0}, {0.001, 254}, {5, 254}, {10, 254}});
    // The result is not the mirror of the rows above: the clamp follows the inversion, so 255
    // minus an oversized level is negative and becomes 0.
    negative.invertLevels = 1;
    expectLevels(negative, {{0, 0}, {0.001, 0}, {5, 0}, {10, 0}});

    AppState zeroBalance;  // p = 1 everywhere
    zeroBalance.colorBalance = 0;
    // std::pow with exponent 0 returns 1 even for a NaN base, so here NaN lands on the top level.
    expectLevels(zeroBalance, {{0, 254}, {5, 254}, {kNaN, 254}});
}

TEST(LevelOf, LevelCountsOfZeroOrBelowGiveCountMinusOne) {
    AppState s;
    s.colorLevels = 0;
    // The result is not raised to 0, so code that uses a level as an index must expect negative
    // ones.
    expectLevels(s, {{5, -1}, {kNaN, -1}});
    s.colorLevels = -7;
    s.invertLevels = 1;
    expectLevels(s, {{5, -8}, {-1e300, -8}});
    s.colorLevels = INT_MIN;  // count - 1 wraps as 32-bit arithmetic does
    expectLevels(s, {{5, INT_MAX}});
}

TEST(LevelOf, HugeLevelCountsWrapOnInversion) {
    AppState s;
    s.colorLevels = INT_MAX;
    expectLevels(s, {{0, 0}, {10, INT_MAX - 1}, {kNaN, 0}});
    s.invertLevels = 1;
    // NaN: INT_MAX - INT_MIN - 1 wraps to -2, clamped to 0.
    expectLevels(s, {{0, INT_MAX - 1}, {10, 0}, {kNaN, 0}});
}

TEST(LevelOf, PaletteIntervals) {
    AppState s;
    s.displayMode = 0;
    s.paletteCount = 3;
    s.paletteValues[0] = 0;
    s.paletteValues[1] = 10;
    s.paletteValues[2] = 20;
    s.paletteValues[3] = 1e300;  // beyond the count: never read
    // The level is one less than the index of the first entry at or above the value, so an
    // interval includes its upper end: 10 gives 0 and 10.5 gives 1. Above the last entry it is
    // count - 1, here 2. NaN is the exception and gives -1.
    expectLevels(s, {{-1, -1}, {0, -1}, {5, 0}, {10, 0}, {10.5, 1}, {20, 1}, {25, 2}, {kNaN, -1},
                     {kInf, 2}, {-kInf, -1}});
    s.paletteCount = 0;
    expectLevels(s, {{-1, -1}, {25, -1}});
    s.paletteCount = -4;
    expectLevels(s, {{25, -1}});
}

TEST(LevelOf, PaletteInFileOrderWhenValuesDoNotAscend) {
    AppState s;
    s.displayMode = 0;
    s.paletteCount = 4;
    const double values[] = {0, 20, 10, 30};
    for (int k = 0; k < 4; ++k) s.paletteValues[k] = values[k];
    // The entries are not sorted first. 15 stops at the 20 in position 1 and gives 0, although it
    // also lies between 10 and 30; 25 passes 0, 20 and 10, stops at 30 and gives 2.
    expectLevels(s, {{15, 0}, {5, 0}, {25, 2}, {40, 3}, {0, -1}});
    s.paletteValues[2] = kNaN;  // a NaN entry never holds a value
    expectLevels(s, {{25, 2}, {15, 0}, {35, 3}});
}

TEST(LevelOf, PaletteCountBeyondTheTablesReadsOnlyTheTables) {
    AppState s;
    s.displayMode = 0;
    s.paletteCount = 100000;
    for (int k = 0; k < kPaletteCapacity; ++k) s.paletteValues[k] = k;
    // The count is cut to the table size, so a value above every entry gives 255, the last index,
    // and not 99999.
    expectLevels(s, {{0.5, 0}, {254.5, 254}, {1e9, 255}});
}

// Values that exercise a setting: every level boundary (where the literal
// formula's level changes) with its neighbouring doubles, the range ends,
// special values, and a spread of random values in and around the range.
std::vector<double> probeValues(const AppState& s, std::mt19937_64& rng, int randomCount) {
    std::vector<double> v = {kNaN, -kNaN, kInf, -kInf, 0.0, -0.0, 1e-310, -1e-310, 1e308, -1e308,
                             s.colorZmin, s.colorZmax};
    double lo = s.colorZmin, hi = s.colorZmax;
    // The inverse formula below needs a finite ascending range, a positive count and a positive
    // finite balance. The cap on the count keeps INT_MAX from asking for billions of probes.
    if (std::isfinite(lo) && std::isfinite(hi) && lo < hi && s.colorLevels > 0 &&
        s.colorLevels <= 20000 && std::isfinite(s.colorBalance) && s.colorBalance > 0) {
        double range = hi - lo;
        for (int k = 0; k <= s.colorLevels; ++k) {
            // Where p * levels reaches k, found through the inverse formula.
            double t = std::pow(static_cast<double>(k) / s.colorLevels, 1 / s.colorBalance);
            double centre = lo + t * range;
            double below = centre, above = centre;
            // std::pow and the scaling round, so the real change of level may sit a few doubles
            // away from centre; four steps to each side look for it there.
            for (int step = 0; step < 4; ++step) {
                below = std::nextafter(below, -kInf);
                above = std::nextafter(above, kInf);
                v.push_back(below);
                v.push_back(above);
            }
            v.push_back(centre);
        }
    }
    // An empty or infinite range would leave the distribution without a usable width, so the span
    // falls back to 1 and an infinite lower end to base 0. A reversed range still gets its true
    // width and starts from the smaller end.
    double span = std::isfinite(hi - lo) && hi != lo ? std::fabs(hi - lo) : 1.0;
    double base = std::isfinite(lo) ? std::min(lo, hi) : 0.0;
    std::uniform_real_distribution<double> spread(base - 0.1 * span, base + 1.1 * span);
    for (int k = 0; k < randomCount; ++k) v.push_back(spread(rng));
    return v;
}

TEST(LevelFinder, EqualsTheLiteralFormulaForEverySetting) {
    const int counts[] = {1, 2, 10, 255, 256, 1000, 16384, 16385, 0, -5, INT_MAX, INT_MIN};
    const double balances[] = {1, 0.5, 2, 0.3, 3.7, 1e-3, 50, 0, -1, -0.5, kNaN, kInf};
    struct Range {
        double zmin, zmax;
    };
    const Range ranges[] = {{0, 10}, {-1e-3, 2e5}, {2, 2}, {10, 0}, {-1e300, 1e300}, {-kInf, 5}};
    std::mt19937_64 rng(20261215);
    long long compared = 0;
    for (int count : counts)
        for (double balance : balances)
            for (const Range& range : ranges)
                for (int invert = 0; invert <= 1; ++invert) {
                    AppState s;
                    s.colorLevels = count;
                    s.colorBalance = balance;
                    s.colorZmin = range.zmin;
                    s.colorZmax = range.zmax;
                    s.invertLevels = invert;
                    LevelFinder finder;
                    finder.prepare(s);
                    for (double v : probeValues(s, rng, 600)) {
                        int want = levelOf(s, v);
                        int got = finder.levelOf(v);
                        ASSERT_EQ(got, want) << "levels " << count << " balance " << balance << " range "
                                             << range.zmin << ".." << range.zmax << " invert " << invert
                                             << " value " << v;
                        // The finder's announced bounds must hold for negative levels as well,
                        // such as -6 for a count of -5.
                        ASSERT_GE(got, finder.minLevel());
                        ASSERT_LE(got, finder.maxLevel());
                        ++compared;
                    }
                }
    // The 12 counts, 12 balances, 6 ranges and 2 directions make 1728 settings with at least 612
    // probes each, or 1,057,536 comparisons before any boundary probes. Trimming a list can
    // therefore break this floor.
    EXPECT_GT(compared, 1000000);
}

TEST(LevelFinder, EqualsTheLiteralPaletteSearch) {
    std::mt19937_64 rng(5);
    std::uniform_int_distribution<int> step(0, 2);  // repeated values included
    std::uniform_real_distribution<double> spread(-5, 300);
    const int counts[] = {1, 2, 3, 17, 255, 256, 257, 100000};
    for (int count : counts)
        for (int ascending = 0; ascending <= 1; ++ascending) {
            AppState s;
            s.displayMode = 0;
            s.paletteCount = count;
            double value = 0;
            // The whole table is filled whatever the count, so a finder that reads past a small
            // count meets plausible values and can return a wrong level.
            for (int k = 0; k < kPaletteCapacity; ++k) {
                value += step(rng);
                s.paletteValues[k] = ascending ? value : spread(rng);
            }
            LevelFinder finder;
            finder.prepare(s);
            std::vector<double> probes = {kNaN, kInf, -kInf};
            for (int k = 0; k < kPaletteCapacity; ++k) {
                probes.push_back(s.paletteValues[k]);
                // An entry closes the interval below it, so the level can change between the entry
                // itself and the very next double.
                probes.push_back(std::nextafter(s.paletteValues[k], kInf));
            }
            for (int k = 0; k < 2000; ++k) probes.push_back(spread(rng));
            for (double v : probes)
                ASSERT_EQ(finder.levelOf(v), levelOf(s, v)) << "count " << count << " value " << v;
        }
}

TEST(LevelFinder, EqualsTheLiteralFormulaOverMillionsOfValuesInRange) {
    // The common settings, densely: every map value of a large map lies here.
    const double balances[] = {1, 0.5, 2, 0.7};
    std::mt19937_64 rng(7);
    // The default range is 0 to 10, so about a twelfth of the values fall beyond each end and
    // exercise the clamps as well.
    std::uniform_real_distribution<double> spread(-1, 11);
    for (double balance : balances) {
        AppState s;
        s.colorBalance = balance;
        LevelFinder finder;
        finder.prepare(s);
        for (int k = 0; k < 1000000; ++k) {
            double v = spread(rng);
            ASSERT_EQ(finder.levelOf(v), levelOf(s, v)) << "balance " << balance << " value " << v;
        }
    }
}

}  // namespace
}  // namespace gridtint
