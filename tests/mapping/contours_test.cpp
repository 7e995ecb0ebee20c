// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/contours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "grid_fixture.h"

namespace gridtint {
namespace {

// z = x^2 + y^2 over x, y from -10 to 10 in steps of `step`, described as a
// survey would describe it.
std::unique_ptr<AppState> paraboloid(double step) {
    auto s = std::make_unique<AppState>();
    // The extra 1 counts nodes rather than cells: a step of 0.5 makes 40 cells and 41 nodes a
    // side.
    const int n = static_cast<int>(std::lround(20 / step)) + 1;
    s->xMin = s->yMin = -10;
    s->xMax = s->yMax = 10;
    s->dx = s->dy = step;
    testing::loadGrid(*s, n, n, [&](int r, int c) {
        const double x = -10 + c * step, y = -10 + r * step;
        return x * x + y * y;
    });
    // With nine contours this range gives the values 10, 20 up to 90. The largest circle has
    // radius sqrt(90), about 9.49, so none reaches the grid's border at 10.
    s->colorZmin = 0;
    s->colorZmax = 100;
    return s;
}

TEST(ContourValues, EvenlyInsideTheRangeOrOnItsDecades) {
    struct Case {
        const char* name;
        int count;
        int scaleMode;
        double zmin, zmax;
        std::vector<double> want;
    };
    // Linear values split the range into count + 1 equal parts and leave out both ends: four in 0
    // to 10 are 2, 4, 6, 8. On the log scale seven decades lie inside 1e-3 to 1e5. A count of 3
    // thins them to exponents divisible by three, 1 and 1e3, rather than counting on from 1e-2.
    const Case cases[] = {
        {"none", 0, 0, 0, 10, {}},
        {"negative count", -3, 0, 0, 10, {}},
        {"four", 4, 0, 0, 10, {2, 4, 6, 8}},
        {"range given reversed", 1, 0, 10, 0, {5}},
        {"empty range", 3, 0, 5, 5, {}},
        {"range not finite", 3, 0, 0, INFINITY, {}},
        {"equalized as linear", 1, 2, -1, 1, {0}},
        {"decades", 10, 1, 1e-3, 1e5, {1e-2, 1e-1, 1, 1e1, 1e2, 1e3, 1e4}},
        {"every third decade", 3, 1, 1e-3, 1e5, {1, 1e3}},
        {"decade on an end left out", 5, 1, 1, 100, {10}},
        {"log range from zero", 5, 1, 0, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_unique<AppState>();
        s->contourCount = c.count;
        s->scaleMode = c.scaleMode;
        s->colorZmin = c.zmin;
        s->colorZmax = c.zmax;
        const std::vector<double> got = contourValues(*s);
        ASSERT_EQ(got.size(), c.want.size());
        // The tolerance is relative, so a wanted 0 has to be met exactly.
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.want[k], 1e-12 * std::fabs(c.want[k]));
    }
    auto s = std::make_unique<AppState>();
    s->contourCount = 1 << 30;
    EXPECT_EQ(contourValues(*s).size(), static_cast<std::size_t>(kMaxContourLevels));
}

TEST(Contours, CirclesOfAParaboloidLieWithinHalfACellOfTheirRadius) {
    for (double step : {0.5, 0.25}) {
        SCOPED_TRACE(step);
        auto s = paraboloid(step);
        s->contourCount = 9;
        const std::vector<ContourLevel> levels = viewContours(*s);
        ASSERT_EQ(levels.size(), 9u);
        for (const ContourLevel& level : levels) {
            SCOPED_TRACE(level.value);
            // Every circle lies wholly inside the grid: one closed line.
            ASSERT_EQ(level.lines.size(), 1u);
            const ContourLine& line = level.lines[0];
            EXPECT_TRUE(line.closed);
            // A closed line repeats its first point at the end, so drawing the points in order
            // closes the circle.
            EXPECT_EQ(line.points.front(), line.points.back());
            EXPECT_GT(line.points.size(), 20u);
            const double radius = std::sqrt(level.value);
            for (const ContourPoint& p : line.points) {
                double x = 0, y = 0;
                contourPointToData(*s, p, x, y);
                EXPECT_NEAR(std::hypot(x, y), radius, step / 2) << x << ", " << y;
            }
        }
    }
}

// The cells (column, row) that have a broken node at a corner.
std::set<std::pair<int, int>> brokenCells(const Grid<double>& g) {
    std::set<std::pair<int, int>> out;
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.cols(); ++c)
            if (isMissing(g[r][c]))
                for (int dr = -1; dr <= 0; ++dr)
                    for (int dc = -1; dc <= 0; ++dc) out.insert({c + dc, r + dr});
    return out;
}

TEST(Contours, LinesStopAtMissingCells) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> holes;  // (row, column)
        double marker;
    };
    const Case cases[] = {
        {"one missing node on the circles", {{20, 34}}, kMissing},
        {"a missing block", {{19, 30}, {20, 30}, {21, 30}, {20, 29}, {20, 31}}, kMissing},
        {"missing row", {{10, 0}, {10, 1}, {10, 2}, {10, 3}, {10, 4}, {10, 5}, {10, 6}, {10, 7}}, kMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = paraboloid(0.5);
        for (auto [r, col] : c.holes) s->dataGrid[r][col] = c.marker;
        s->contourCount = 9;
        const auto broken = brokenCells(s->dataGrid);
        int open = 0;
        for (const ContourLevel& level : viewContours(*s)) {
            for (const ContourLine& line : level.lines) {
                open += !line.closed;
                for (std::size_t k = 1; k < line.points.size(); ++k) {
                    // A piece joins two edges of one cell: its middle is inside it.
                    const double mx = (line.points[k - 1].gx + line.points[k].gx) / 2;
                    const double my = (line.points[k - 1].gy + line.points[k].gy) / 2;
                    const std::pair<int, int> cell{static_cast<int>(std::floor(mx)), static_cast<int>(std::floor(my))};
                    EXPECT_EQ(broken.count(cell), 0u) << "a piece in cell " << cell.first << ", " << cell.second;
                }
                if (line.closed) continue;
                // An open line ends on an edge of a broken cell.
                for (const ContourPoint& end : {line.points.front(), line.points.back()}) {
                    bool touches = false;
                    for (auto [bc, br] : broken)
                        touches |= end.gx >= bc && end.gx <= bc + 1 && end.gy >= br && end.gy <= br + 1;
                    EXPECT_TRUE(touches) << end.gx << ", " << end.gy;
                }
            }
        }
        EXPECT_GT(open, 0);
    }
}

TEST(Contours, MinusNineNineNineNineIsTracedAsAValue) {
    // A node of -9999 is a deep pit at z = 49, its neighbours at 42.25 and
    // more: every level below them closes a small loop around it, and
    // every line stays whole.
    auto s = paraboloid(0.5);
    s->dataGrid[20][34] = -9999;
    s->contourCount = 9;
    int levelsBelow = 0;
    for (const ContourLevel& level : viewContours(*s)) {
        SCOPED_TRACE(level.value);
        int aroundThePit = 0;
        for (const ContourLine& line : level.lines) {
            EXPECT_TRUE(line.closed);
            bool near = true;
            for (const ContourPoint& p : line.points) near = near && std::fabs(p.gx - 34) < 1 && std::fabs(p.gy - 20) < 1;
            aroundThePit += near;
        }
        const bool below = level.value < 42.25;
        levelsBelow += below;
        EXPECT_EQ(aroundThePit, below ? 1 : 0);
    }
    EXPECT_EQ(levelsBelow, 4);
}

TEST(Contours, SaddlesFollowTheCellMean) {
    // Corners: bottom-left 1, bottom-right 0, top-left 0, top-right m.
    struct Case {
        double topRight;
        double value;
        bool belowCornersCut;  // the centre sides with the corners above
    };
    // The centre takes the mean of the corners, and a mean equal to the value counts as above.
    // With a top right of 0.6 the mean is 1.6 / 4 = 0.4: at value 0.4 the two low corners are cut
    // off, at 0.45 the centre is below and the two high corners are cut off instead.
    const Case cases[] = {{1, 0.5, true}, {1, 0.55, false}, {0.6, 0.4, true}, {0.6, 0.45, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.topRight << " at " << c.value);
        Grid<double> g;
        ASSERT_TRUE(g.allocate(2, 2));
        g[0][0] = 1, g[0][1] = 0, g[1][0] = 0, g[1][1] = c.topRight;
        const auto levels = traceContours(g, {c.value}, {0, 0, 1, 1});
        ASSERT_EQ(levels.size(), 1u);
        ASSERT_EQ(levels[0].lines.size(), 2u);
        for (const ContourLine& line : levels[0].lines) {
            ASSERT_EQ(line.points.size(), 2u);
            EXPECT_FALSE(line.closed);
            // A piece cutting off the bottom-right or top-left corner joins
            // the bottom and right, or the top and left edges.
            const ContourPoint a = line.points[0], b = line.points[1];
            // Touching both the bottom and right edges, or neither of them, cuts off a low corner.
            // A bottom to left piece touches just one of the two and gives false.
            const bool cutsBelowCorner = (a.gy == 0 || b.gy == 0) == (a.gx == 1 || b.gx == 1);
            EXPECT_EQ(cutsBelowCorner, c.belowCornersCut) << a.gx << "," << a.gy << " " << b.gx << "," << b.gy;
        }
    }
}

// Neighbours at the two ends of the doubles: the edge between them is wider
// than the largest double, and its crossing still lies on it.
TEST(Contours, AnEdgeWiderThanTheDoublesIsCrossedWhereTheValueLies) {
    Grid<double> g;
    ASSERT_TRUE(g.allocate(2, 2));
    g[0][0] = g[1][0] = -1.6e308;
    g[0][1] = g[1][1] = 1.6e308;
    const auto levels = traceContours(g, {0.0, 8e307}, {0, 0, 1, 1});
    ASSERT_EQ(levels.size(), 2u);
    const double where[] = {0.5, 0.75};
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(levels[k].lines.size(), 1u);
        for (const ContourPoint& p : levels[k].lines[0].points) EXPECT_DOUBLE_EQ(p.gx, where[k]);
    }
}

// A checkerboard of 0 and 1000 crosses every one of 1000 levels in every
// cell: a small board is traced, one whose pieces would pass the limit has
// no lines at all.
TEST(Contours, TooManyPiecesGiveNoLines) {
    std::vector<double> values;
    // Values halfway between integers never equal a corner's 0 or 1000.
    for (int k = 1; k <= kMaxContourLevels; ++k) values.push_back(k - 0.5);
    for (int side : {20, 40}) {
        SCOPED_TRACE(side);
        AppState s;
        testing::loadGrid(s, side, side, [](int r, int c) { return (r + c) % 2 ? 1000.0 : 0.0; });
        const auto levels = traceContours(s.dataGrid, values, {0, 0, side - 1, side - 1});
        ASSERT_EQ(levels.size(), values.size());
        std::size_t lines = 0;
        for (const auto& level : levels) lines += level.lines.size();
        // Every cell is a saddle and holds two pieces per level. With 1000 levels, side 20 gives 2
        // * 19 * 19 * 1000 = 722000 pieces and side 40 gives 3042000. The levels are still
        // returned past the limit, but their lines are empty.
        const std::size_t counted = 2u * (side - 1) * (side - 1) * values.size();
        EXPECT_EQ(counted > kMaxContourPieces, lines == 0);
    }
}

TEST(Contours, OnlyTheViewWindowsCellsAreTraced) {
    auto s = paraboloid(0.5);
    s->contourCount = 9;
    s->viewX1 = 2, s->viewX2 = 6, s->viewY1 = -3, s->viewY2 = 1;
    // View limits become node indices by (x + 10) / 0.5: x from 2 to 6 is columns 24 to 32, y from
    // -3 to 1 is rows 14 to 22. Points may lie on the last index itself.
    const CellRange cells = viewCells(*s);
    EXPECT_EQ(cells.c0, 24);
    EXPECT_EQ(cells.c1, 32);
    EXPECT_EQ(cells.r0, 14);
    EXPECT_EQ(cells.r1, 22);
    for (const ContourLevel& level : viewContours(*s))
        for (const ContourLine& line : level.lines)
            for (const ContourPoint& p : line.points) {
                EXPECT_GE(p.gx, 24);
                EXPECT_LE(p.gx, 32);
                EXPECT_GE(p.gy, 14);
                EXPECT_LE(p.gy, 22);
            }
    // Without a grid of the survey's shape there is nothing to trace.
    s->gridNx = 5;
    EXPECT_TRUE(viewContours(*s).empty());
}

// The lines of `levels` with every point moved by (dc, dr).
std::vector<std::vector<ContourLine>> shifted(const std::vector<ContourLevel>& levels, double dc, double dr) {
    std::vector<std::vector<ContourLine>> out;
    for (const ContourLevel& level : levels) {
        out.emplace_back(level.lines);
        for (ContourLine& line : out.back())
            for (ContourPoint& p : line.points) p.gx += dc, p.gy += dr;
    }
    return out;
}

void expectSameLines(const std::vector<std::vector<ContourLine>>& a, const std::vector<std::vector<ContourLine>>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(a[k].size(), b[k].size());
        for (std::size_t i = 0; i < a[k].size(); ++i) {
            EXPECT_EQ(a[k][i].closed, b[k][i].closed);
            ASSERT_EQ(a[k][i].points.size(), b[k][i].points.size());
            // An edge to the infinite node has no finite point; both say so.
            auto same = [](double x, double y) { return (std::isnan(x) && std::isnan(y)) || std::fabs(x - y) < 1e-9; };
            for (std::size_t j = 0; j < a[k][i].points.size(); ++j) {
                EXPECT_PRED2(same, a[k][i].points[j].gx, b[k][i].points[j].gx);
                EXPECT_PRED2(same, a[k][i].points[j].gy, b[k][i].points[j].gy);
            }
        }
    }
}

// Flat land (most blocks of cells hold no line and are stepped over) with
// a few hills, missing nodes, an infinite one and a -9999: any part of it
// traces the same lines as the same cells copied out into a grid of their
// own, whose blocks fall elsewhere; and a grid written in place after a
// tracing traces as a fresh copy of it does, not as it was.
TEST(Contours, SkippedBlocksAndKeptRangesChangeNoLine) {
    auto hills = [](int r, int c) {
        const double a = std::hypot(c - 20.0, r - 12.0), b = std::hypot(c - 61.0, r - 40.0);
        double z = std::max(0.0, 9 - a) + std::max(0.0, 14 - b) * 0.7 + (r * 31 + c * 17) % 7 * 0.01;
        if ((r == 30 && c == 58) || (r == 5 && c == 21)) z = kMissing;
        if (r == 41 && c == 66) z = std::numeric_limits<double>::infinity();
        if (r == 44 && c == 55) z = -9999;
        return z;
    };
    const int rows = 53, cols = 77;
    AppState s;
    testing::loadGrid(s, cols, rows, hills);
    const std::vector<double> values = {0.5, 2, 3.3, 5, 6.5, 8.01};
    const CellRange parts[] = {{0, 0, cols - 1, rows - 1}, {3, 5, 70, 44}, {16, 16, 32, 32},
                               {17, 1, 18, 50}, {40, 20, 76, 52}, {1, 31, 75, 34}};
    for (const CellRange& part : parts) {
        SCOPED_TRACE(::testing::Message() << part.c0 << "," << part.r0 << " .. " << part.c1 << "," << part.r1);
        AppState copy;
        testing::loadGrid(copy, part.c1 - part.c0 + 1, part.r1 - part.r0 + 1,
                          [&](int r, int c) { return hills(r + part.r0, c + part.c0); });
        const auto whole = traceContours(s.dataGrid, values, part);
        const auto own = traceContours(copy.dataGrid, values, {0, 0, part.c1 - part.c0, part.r1 - part.r0});
        std::size_t points = 0;
        for (const auto& level : whole)
            for (const auto& line : level.lines) points += line.points.size();
        if (part.c1 - part.c0 > 20) {
            EXPECT_GT(points, 0u);
        }
        expectSameLines(shifted(whole, 0, 0), shifted(own, part.c0, part.r0));
    }
    // A new hill where the land was flat, written into the grid that was
    // just traced.
    const CellRange all{0, 0, cols - 1, rows - 1};
    (void)traceContours(s.dataGrid, values, all);
    auto changed = [&](int r, int c) { return std::max(hills(r, c), 7 - std::hypot(c - 45.0, r - 8.0)); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) s.dataGrid[r][c] = changed(r, c);
    const auto written = traceContours(s.dataGrid, values, all);
    AppState fresh;
    testing::loadGrid(fresh, cols, rows, changed);
    expectSameLines(shifted(written, 0, 0), shifted(traceContours(fresh.dataGrid, values, all), 0, 0));
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// With round ticks the levels are round values inside the range, as many as
// a round step allows near the count; the log mode keeps its decades.
TEST(ContourValues, RoundTicksPutTheLevelsOnRoundValues) {
    AppState s;
    s.colorZmin = 2.67;
    s.colorZmax = 8.04;
    s.contourCount = 6;
    s.roundTicks = 1;
    EXPECT_EQ(contourValues(s), (std::vector<double>{3, 4, 5, 6, 7, 8}));
    s.scaleMode = 1;
    s.colorZmin = 0.5;
    s.colorZmax = 2000;
    EXPECT_EQ(contourValues(s), (std::vector<double>{1, 10, 100, 1000}));
    s.scaleMode = 0;
    s.roundTicks = 0;
    EXPECT_EQ(contourValues(s).size(), 6u);
    EXPECT_NE(contourValues(s).front(), 1);
}

}  // namespace
}  // namespace gridtint
