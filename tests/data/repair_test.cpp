#include "data/repair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "state/random.h"

namespace gridtint {
namespace {

// Compared with == in whole grids below, which works because it is not a NaN, unlike kMissing.
constexpr double E = EMPTY_CELL;

// Fills dataGrid from rows listed top (row 0) first.
void setGrid(AppState& s, const std::vector<std::vector<double>>& rows) {
    s.gridNy = static_cast<int>(rows.size());
    // The first row sets the width for all, so every row must be at least that long.
    s.gridNx = static_cast<int>(rows[0].size());
    // The sizes must be set before this call, which learns them only through s.
    ASSERT_TRUE(ensureDataGrid(s));
    for (int r = 0; r < s.gridNy; ++r)
        for (int c = 0; c < s.gridNx; ++c) s.dataGrid[r][c] = rows[r][c];
}

std::vector<std::vector<double>> gridOf(const AppState& s) {
    std::vector<std::vector<double>> out(s.gridNy, std::vector<double>(s.gridNx));
    for (int r = 0; r < s.gridNy; ++r)
        for (int c = 0; c < s.gridNx; ++c) out[r][c] = s.dataGrid[r][c];
    return out;
}

// A missing value (NaN) is neither filled nor taken as a neighbour's value.
TEST(RepairPassTest, MissingValuesAreNoNeighboursAndStayMissing) {
    const double M = kMissing;
    struct Case {
        RepairFn fn;
        double filled;
    };
    const Case cases[] = {{RepairFn::FillFirstFound, 4}, {RepairFn::FillAverage, 5}, {RepairFn::FillRandom, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fn));
        AppState s;
        seedRandom(s.random, 12345);  // 7584 mod 2 picks the first of the two values
        s.repairFn = c.fn;
        setGrid(s, {{M, M, M}, {M, E, 4}, {M, M, 6}});
        EXPECT_EQ(repairPass(s), StageResult::Done);
        const auto g = gridOf(s);
        EXPECT_EQ(g[1][1], c.filled);
        const std::vector<std::pair<int, int>> missing = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}, {2, 1}};
        for (auto [r, col] : missing) {
            EXPECT_TRUE(std::isnan(g[r][col])) << r << "," << col;
        }
    }
}

TEST(RepairPassTest, EachStrategyOnTheBinnedExample) {
    struct Case {
        RepairFn fn;
        double filled01, filled11;
    };
    // [1][1] already sees [0][1] filled in the same pass.
    const Case cases[] = {
        {RepairFn::FillFirstFound, 5, 5},
        {RepairFn::None, 5, 5},
        {RepairFn::FillAverage, 7.5, 7.5},  // (5+7+8+10)/4, then (5+7.5+7+8+10)/5
        {RepairFn::FillRandom, 5, 10},      // 7584 mod 4 = 0; 19164 mod 5 = 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fn));
        AppState s;
        seedRandom(s.random, 12345);
        s.repairFn = c.fn;
        setGrid(s, {{5, E, 7}, {8, E, 10}});
        EXPECT_EQ(repairPass(s), StageResult::Done);
        EXPECT_EQ(gridOf(s), (std::vector<std::vector<double>>{{5, c.filled01, 7}, {8, c.filled11, 10}}));
        // The random fills drew exactly twice, the others not at all.
        EXPECT_EQ(nextRandom(s.random), c.fn == RepairFn::FillRandom ? 25795 : 7584);
    }
}

TEST(RepairPassTest, FillingSpreadsDownwardInOnePassAndUpwardOneRowPerPass) {
    AppState s;
    s.repairFn = RepairFn::FillFirstFound;
    // Each empty cell takes its first filled neighbour, upper left before upper: row 1 becomes 1,
    // 1, 2, and row 2, reading that new row, becomes 1, 1, 1.
    setGrid(s, {{1, 2, 3}, {E, E, E}, {E, E, E}, {E, E, E}});
    EXPECT_EQ(repairPass(s), StageResult::Done);
    EXPECT_EQ(gridOf(s), (std::vector<std::vector<double>>{{1, 2, 3}, {1, 1, 2}, {1, 1, 1}, {1, 1, 1}}));

    // Row 1 is visited while row 2 is still empty, so a pass gains only one row upward. Failed
    // here means that empty cells remain, not that nothing was filled; the third pass reaches row
    // 0 and is Done.
    setGrid(s, {{E, E}, {E, E}, {E, E}, {4, 6}});
    EXPECT_EQ(repairPass(s), StageResult::Failed);
    EXPECT_EQ(gridOf(s), (std::vector<std::vector<double>>{{E, E}, {E, E}, {4, 4}, {4, 6}}));
    EXPECT_EQ(repairPass(s), StageResult::Failed);
    EXPECT_EQ(repairPass(s), StageResult::Done);
    EXPECT_EQ(gridOf(s)[0], (std::vector<double>{4, 4}));
}

TEST(RepairPassTest, NothingToCopyLeavesGridAndGeneratorAlone) {
    for (RepairFn fn : {RepairFn::FillFirstFound, RepairFn::FillAverage, RepairFn::FillRandom}) {
        AppState s;
        seedRandom(s.random, 12345);
        s.repairFn = fn;
        setGrid(s, {{E, E}, {E, E}});
        EXPECT_EQ(repairPass(s), StageResult::Failed);
        EXPECT_EQ(gridOf(s), (std::vector<std::vector<double>>{{E, E}, {E, E}}));
        EXPECT_EQ(nextRandom(s.random), 7584);
    }
}

// The stage works on the cells it is given: a row's cells past cols (a
// wider block the grid sits in) are neither filled nor neighbours, and the
// passes stop at repairLoops + 2 or at the first pass that fills everything.
TEST(RepairPassTest, CellsOutsideTheGivenColumnsAreLeftAlone) {
    // Two rows of two columns inside rows of four; the outside holds values
    // that a neighbour search running past the columns would copy.
    std::vector<double> block = {E, E, 9, E,  //
                                 E, 1, 9, E};
    const RepairGrid grid{block.data(), 2, 2, 4};
    RandomGenerator random;
    EXPECT_EQ(repairPasses(grid, RepairFn::FillAverage, random, 0), 1);
    EXPECT_EQ(block, (std::vector<double>{1, 1, 9, E, 1, 1, 9, E}));

    std::vector<double> lone = {E, E, E, E};
    const RepairGrid empty{lone.data(), 2, 2, 2};
    for (int loops : {-2, 0, 3})
        EXPECT_EQ(repairPasses(empty, RepairFn::FillFirstFound, random, loops), std::max(1, loops + 2)) << loops;
    EXPECT_EQ(random, RandomGenerator{});
}

TEST(FillTest, OnlyDiagonalNeighbourAndGridEdges) {
    using Fill = int (*)(AppState&, int, int, double&);
    AppState s;
    setGrid(s, {{E, E, E}, {E, E, E}, {E, E, 3.5}});
    const Fill first = [](AppState& a, int r, int c, double& v) { return fillFirstFound(a, r, c, v); };
    const Fill average = [](AppState& a, int r, int c, double& v) { return fillAverage(a, r, c, v); };
    for (Fill fill : {first, average, Fill(fillRandom)}) {
        double v = -1;
        EXPECT_EQ(fill(s, 1, 1, v), 1);
        EXPECT_EQ(v, 3.5);
        v = -1;
        EXPECT_EQ(fill(s, 0, 0, v), 0);  // its neighbourhood stops at the grid edge
        EXPECT_EQ(v, -1);
    }
    // The visiting order: the upper-left neighbour comes first.
    setGrid(s, {{1, 2, 3}, {4, E, 6}, {7, 8, 9}});
    double v = 0;
    EXPECT_EQ(fillFirstFound(s, 1, 1, v), 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(fillAverage(s, 1, 1, v), 1);
    EXPECT_EQ(v, 5);
    s.repairFn = RepairFn::FillAverage;
    EXPECT_EQ(callRepairFn(s, 1, 1, v), 1);
    EXPECT_EQ(v, 5);
}

}  // namespace
}  // namespace gridtint
