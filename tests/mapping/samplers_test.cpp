// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/samplers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "mapping/grid_fixture.h"

namespace gridtint {
namespace {

using testing::loadGrid;

TEST(MapToGrid, ColumnsSampleBelowTheLastNode) {
    AppState s;
    s.gridNx = 3;
    s.gridNy = 5;
    s.mapWidth = 4;
    s.mapHeight = 2;
    const double wantGx[] = {0, 0.5, 1.0, 1.5};
    for (int j = 0; j < 4; ++j) {
        double gx = -1, gy = -1;
        EXPECT_EQ(mapToGrid(s, j, 1, gx, gy), 1);
        EXPECT_EQ(gx, wantGx[j]);
        EXPECT_EQ(gy, 2.0);
    }
}

TEST(MapToGrid, EmptyGridIsOutsideButPositionIsWritten) {
    AppState s;
    s.gridNx = 0;
    s.gridNy = 4;
    double gx = 99, gy = 99;
    EXPECT_EQ(mapToGrid(s, 0, 0, gx, gy), 0);
    EXPECT_EQ(gx, 0.0);
    EXPECT_EQ(gy, 0.0);
    s.gridNx = 4;
    s.gridNy = -1;
    EXPECT_EQ(mapToGrid(s, 3, 3, gx, gy), 0);
}

class SamplerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Row 0: 0 10 20, row 1: 100 110 120; x from 10 in steps of 2.
        loadGrid(s, 3, 2, [](int r, int c) { return 100.0 * r + 10.0 * c; });
        s.xMin = 10;
        s.dx = 2;
        s.yMin = -5;
        s.dy = 0.5;
    }
    AppState s;
};

TEST_F(SamplerTest, NearestRoundsHalvesUpAndReportsTheNode) {
    const double gxs[] = {0, 0.5, 1.0, 1.5};
    const double wantZ[] = {0, 10, 10, 20};
    for (int k = 0; k < 4; ++k) {
        double x, y, z;
        ASSERT_EQ(sampleNearest(s, gxs[k], 0, x, y, z), 1);
        EXPECT_EQ(z, wantZ[k]);
    }
    double x, y, z;
    ASSERT_EQ(sampleNearest(s, 1.5, 0.5, x, y, z), 1);
    EXPECT_EQ(x, 14.0);  // the node of column 2
    EXPECT_EQ(y, -4.5);  // row 1
    EXPECT_EQ(z, 120.0);
}

TEST_F(SamplerTest, WeightedOnAnEdgeBlendsOnlyThatEdgesNodes) {
    double x, y, z;
    ASSERT_EQ(sampleWeighted(s, 1.5, 0, x, y, z), 1);
    EXPECT_EQ(z, 15.0);  // d00 = d10 = 0.5, the upper nodes at distance 1
    EXPECT_EQ(x, 13.0);  // the position itself
    EXPECT_EQ(y, -5.0);
}

TEST_F(SamplerTest, WeightedAtNodesAndCellCentres) {
    double x, y, z;
    ASSERT_EQ(sampleWeighted(s, 1, 1, x, y, z), 1);
    EXPECT_EQ(z, 110.0);
    ASSERT_EQ(sampleWeighted(s, 0.5, 0.5, x, y, z), 1);
    EXPECT_DOUBLE_EQ(z, (0 + 10 + 100 + 110) / 4.0);
    // Beyond the last row and column the lower-left node stands in.
    ASSERT_EQ(sampleWeighted(s, 2.5, 1.25, x, y, z), 1);
    EXPECT_DOUBLE_EQ(z, 120.0);
}

// A missing node (NaN) makes a sample missing only where it takes part:
// the nearest node, or a node of the blend with a weight above 0.
TEST_F(SamplerTest, MissingNodesGiveMissingSamplesWhereTheyTakePart) {
    s.dataGrid[0][1] = kMissing;  // row 0: 0 nan 20
    struct Case {
        double gx, gy;
        bool nearestMissing, weightedMissing;
        double weightedZ;  // when not missing
    };
    const Case cases[] = {
        {1.0, 0, true, true, 0},          // on the missing node
        {0.6, 0, true, true, 0},          // between it and column 0, nearer to it
        {0.4, 0, false, true, 0},         // nearer to column 0, the blend still takes it
        {0.5, 0.5, false, true, 0},       // the cell's centre: all four corners weigh
        {0, 0, false, false, 0},          // a node: its neighbours weigh 0
        {0, 0.5, false, false, 50},       // up the left edge: column 1 weighs 0
        {2.0, 0, false, false, 20},       // the other side of the missing node
        {1.5, 1.0, false, false, 115},    // the upper row, clear of it
        {2.4, 1.2, false, false, 120},    // beyond the last node
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.gx << ", " << c.gy);
        double x, y, z;
        ASSERT_EQ(sampleNearest(s, c.gx, c.gy, x, y, z), 1);
        EXPECT_EQ(std::isnan(z), c.nearestMissing);
        ASSERT_EQ(sampleWeighted(s, c.gx, c.gy, x, y, z), 1);
        EXPECT_EQ(std::isnan(z), c.weightedMissing);
        if (!c.weightedMissing) {
            EXPECT_DOUBLE_EQ(z, c.weightedZ);
        }
    }
}

TEST_F(SamplerTest, RefusalsWriteNothing) {
    struct Case {
        double gx, gy;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Truncation toward zero takes -0.6 + 0.5 to node 0, so -1.6 is the
    // first refusal below the grid.
    const std::vector<Case> outside = {{-1.6, 0}, {0, -1.6}, {2.5, 0}, {0, 1.5}, {nan, 0}, {1e30, 0}};
    for (const Case& c : outside) {
        SCOPED_TRACE(c.gx * 1000 + c.gy);
        double x = 7, y = 8, z = 9;
        EXPECT_EQ(sampleNearest(s, c.gx, c.gy, x, y, z), 0);
        EXPECT_EQ(x + y + z, 24.0);
    }
    double x = 7, y = 8, z = 9;
    EXPECT_EQ(sampleWeighted(s, 3.0, 0, x, y, z), 0);
    EXPECT_EQ(sampleWeighted(s, 0, 2.0, x, y, z), 0);
    EXPECT_EQ(sampleWeighted(s, -1.0, 0, x, y, z), 0);
    EXPECT_EQ(x + y + z, 24.0);
}

TEST_F(SamplerTest, GridOfAnotherShapeThanItsDescriptionIsRefused) {
    s.gridNx = 30;  // edited after the load: the held grid has 3 columns
    double x, y, z;
    EXPECT_EQ(sampleNearest(s, 10, 0, x, y, z), 0);
    EXPECT_EQ(sampleWeighted(s, 10, 0, x, y, z), 0);
}

TEST_F(SamplerTest, CallSampleFnFollowsTheSelector) {
    double x, y, z;
    s.sampleFn = SampleFn::None;
    EXPECT_EQ(callSampleFn(s, 1.5, 0, x, y, z), 0);
    s.sampleFn = SampleFn::SampleNearest;
    ASSERT_EQ(callSampleFn(s, 1.5, 0, x, y, z), 1);
    EXPECT_EQ(z, 20.0);
    s.sampleFn = SampleFn::SampleWeighted;
    ASSERT_EQ(callSampleFn(s, 1.5, 0, x, y, z), 1);
    EXPECT_EQ(z, 15.0);
    AppState empty;
    empty.sampleFn = SampleFn::SampleNearest;
    EXPECT_EQ(callSampleFn(empty, 0, 0, x, y, z), 0);
}

TEST(SampleWeighted, EmptyCellIsBlendedLikeAnyValue) {
    AppState s;
    loadGrid(s, 2, 1, [](int, int c) { return c == 0 ? EMPTY_CELL : 1.0; });
    double x, y, z;
    ASSERT_EQ(sampleWeighted(s, 0.5, 0, x, y, z), 1);
    EXPECT_EQ(z, (EMPTY_CELL + 1.0) / 2);
    ASSERT_EQ(sampleNearest(s, 0.4, 0, x, y, z), 1);
    EXPECT_EQ(z, EMPTY_CELL);
}

}  // namespace
}  // namespace gridtint
