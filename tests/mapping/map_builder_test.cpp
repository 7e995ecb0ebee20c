// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/map_builder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>

#include "mapping/grid_fixture.h"
#include "mapping/samplers.h"
#include "platform/headless_ui.h"

namespace gridtint {
namespace {

using testing::loadGrid;
using Texts = std::vector<std::string>;

// The bounds buildMap records while writing are those a separate pass over
// the finished map finds, for both samplers and with missing cells; the
// pixel-by-pixel path records none, so the image builder finds them itself.
TEST(BuildMap, RecordsTheMapsFiniteBounds) {
    AppState s;
    HeadlessUi ui;
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> value(-5, 7);
    loadGrid(s, 60, 40, [&](int r, int c) { return (r * 7 + c) % 13 == 0 ? kMissing : value(rng); });
    s.mapWidth = 300;
    s.mapHeight = 250;
    for (int smoothing : {0, 1}) {
        SCOPED_TRACE(smoothing);
        s.smoothing = smoothing;
        ASSERT_EQ(buildMap(s, ui), StageResult::Done);
        ASSERT_TRUE(s.mapBounds.has_value());
        FiniteBounds pass;
        for (int i = 0; i < s.mapHeight; ++i) addFiniteBounds(s.mapGrid[i], s.mapWidth, pass);
        EXPECT_EQ(s.mapBounds->lo, pass.lo);
        EXPECT_EQ(s.mapBounds->hi, pass.hi);
        EXPECT_EQ(s.mapBounds->count, pass.count);
        EXPECT_LT(pass.count, 300LL * 250);
    }
    dropDataStamp(s);
    EXPECT_EQ(buildMap(s, ui), StageResult::Failed);
    EXPECT_FALSE(s.mapBounds.has_value());
}

// The weighted map skips the tests for missing nodes while the grid is all
// finite, and the grid remembers that between builds: a cell written
// afterwards must make the next build test again, giving the map a grid
// loaded with the new values from the start gives.
TEST(BuildMap, AWeightedMapSeesCellsWrittenAfterTheLastBuild) {
    HeadlessUi ui;
    auto value = [](int r, int c) { return std::sin(r * 0.3) + c * 0.1; };
    AppState s;
    loadGrid(s, 30, 20, value);
    s.mapWidth = 170;
    s.mapHeight = 90;
    s.smoothing = 1;
    ASSERT_EQ(buildMap(s, ui), StageResult::Done);
    ASSERT_EQ(buildMap(s, ui), StageResult::Done);
    EXPECT_TRUE(std::as_const(s.dataGrid).knowsWhetherFinite()) << "a build forgot what it had learnt";
    s.dataGrid[7][11] = kMissing;
    s.dataGrid[19][29] = std::numeric_limits<double>::infinity();
    ASSERT_EQ(buildMap(s, ui), StageResult::Done);

    AppState fresh;
    loadGrid(fresh, 30, 20, [&](int r, int c) { return std::as_const(s.dataGrid)[r][c]; });
    fresh.mapWidth = s.mapWidth;
    fresh.mapHeight = s.mapHeight;
    fresh.smoothing = 1;
    ASSERT_EQ(buildMap(fresh, ui), StageResult::Done);
    int differ = 0;
    for (int i = 0; i < s.mapHeight; ++i)
        for (int j = 0; j < s.mapWidth; ++j)
            differ += std::bit_cast<std::uint64_t>(std::as_const(s.mapGrid)[i][j]) !=
                      std::bit_cast<std::uint64_t>(std::as_const(fresh.mapGrid)[i][j]);
    EXPECT_EQ(differ, 0);
}

TEST(BuildMap, NearestAndWeightedAlongAThreeColumnGrid) {
    AppState s;
    HeadlessUi ui;
    loadGrid(s, 3, 1, [](int, int c) { return 10.0 * c; });
    s.mapWidth = 4;
    s.mapHeight = 2;
    ASSERT_EQ(buildMap(s, ui), StageResult::Done);
    EXPECT_EQ(s.sampleFn, SampleFn::SampleNearest);
    const double nearest[] = {0, 10, 10, 20};
    const double weighted[] = {0, 5, 10, 15};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(s.mapGrid[i][j], nearest[j]);
    s.smoothing = 1;
    ASSERT_EQ(buildMap(s, ui), StageResult::Done);
    EXPECT_EQ(s.sampleFn, SampleFn::SampleWeighted);
    // One row: the upper neighbours stand in for themselves with weight 0.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(s.mapGrid[i][j], weighted[j]);
    EXPECT_EQ(mapReady(s), 1);
    EXPECT_EQ(imageReady(s), 0);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(ui.busy());
    EXPECT_EQ(ui.busyOnCount(), 2);
}

// With one node the factor n - 1 is 0, so each pixel falls on position 0 whatever the map size,
// and the blend must return the node's value without rounding.
TEST(BuildMap, SingleNodeFillsTheWholeMap) {
    for (int smoothing = 0; smoothing <= 1; ++smoothing) {
        AppState s;
        HeadlessUi ui;
        loadGrid(s, 1, 1, [](int, int) { return 4.25; });
        s.mapWidth = 5;
        s.mapHeight = 3;
        s.smoothing = smoothing;
        ASSERT_EQ(buildMap(s, ui), StageResult::Done);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 5; ++j) EXPECT_EQ(s.mapGrid[i][j], 4.25);
    }
}

TEST(BuildMap, ZeroWidthMapIsBuiltWithoutSampling) {
    AppState s;
    HeadlessUi ui;
    loadGrid(s, 2, 2, [](int, int) { return 1.0; });
    s.mapWidth = 0;
    EXPECT_EQ(buildMap(s, ui), StageResult::Done);
    EXPECT_EQ(mapReady(s), 1);
    EXPECT_TRUE(ui.messages().empty());
}

// Every pixel of the built map, bit for bit, is what the selected sampler
// gives at mapToGrid of that pixel, whether the rows run on one thread or
// several; non-finite cells travel through the blend the same way.
TEST(BuildMap, EveryPixelIsTheSamplerAtItsPosition) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> value(-50, 50);
    for (int smoothing = 0; smoothing <= 1; ++smoothing) {
        AppState s;
        HeadlessUi ui;
        loadGrid(s, 37, 23, [&](int r, int c) {
            if (r == 5 && c == 7) return std::numeric_limits<double>::infinity();
            if (r == 11 && c == 30) return std::numeric_limits<double>::quiet_NaN();
            if (r == 2 && c == 2) return EMPTY_CELL;
            return value(rng);
        });
        // 613 and 301 share no factor with the grid's 36 column steps and 22 row steps, so beyond
        // pixel column 0 and row 0 no position falls on a grid line and the blend gets uneven
        // weights.
        s.mapWidth = 613;
        s.mapHeight = 301;
        s.smoothing = smoothing;
        ASSERT_EQ(buildMap(s, ui), StageResult::Done);
        for (int i = 0; i < s.mapHeight; ++i)
            for (int j = 0; j < s.mapWidth; ++j) {
                double gx, gy, x, y, z;
                ASSERT_EQ(mapToGrid(s, j, i, gx, gy), 1);
                ASSERT_EQ(callSampleFn(s, gx, gy, x, y, z), 1);
                // Bits are compared because NaN is not equal to itself, and because == would let
                // 0.0 pass for -0.0.
                ASSERT_EQ(std::bit_cast<std::uint64_t>(s.mapGrid[i][j]), std::bit_cast<std::uint64_t>(z))
                    << "smoothing " << smoothing << " pixel " << j << "," << i;
            }
    }
}

TEST(BuildMap, NoDataChoosesTheSamplerAndLeavesTheMapAlone) {
    AppState s;
    HeadlessUi ui;
    stampMapBuilt(s);
    stampImageBuilt(s);
    s.smoothing = 1;
    EXPECT_EQ(buildMap(s, ui), StageResult::Failed);
    EXPECT_EQ(ui.texts(), Texts{"Error : No data"});
    EXPECT_EQ(s.sampleFn, SampleFn::SampleWeighted);
    EXPECT_EQ(mapReady(s), 0);
    EXPECT_EQ(imageReady(s), 0);
    EXPECT_FALSE(s.mapGrid.present());
    EXPECT_EQ(ui.busyOnCount(), 0);

    // A held grid with dataLoaded 0 is no data either.
    loadGrid(s, 2, 2, [](int, int) { return 0.0; });
    dropDataStamp(s);
    s.smoothing = 0;
    ui.clear();
    EXPECT_EQ(buildMap(s, ui), StageResult::Failed);
    EXPECT_EQ(ui.texts(), Texts{"Error : No data"});
    EXPECT_EQ(s.sampleFn, SampleFn::SampleNearest);
}

TEST(BuildMap, GridOfAnotherShapeThanItsDescriptionIsNoData) {
    AppState s;
    HeadlessUi ui;
    loadGrid(s, 4, 4, [](int, int) { return 0.0; });
    // Each held row has 4 values, so trusting the description of 400 columns would read far past
    // them.
    s.gridNx = 400;  // the grid settings were edited after the load
    EXPECT_EQ(buildMap(s, ui), StageResult::Failed);
    EXPECT_EQ(ui.texts(), Texts{"Error : No data"});
}

TEST(BuildMap, MapThatCannotBeAllocated) {
    AppState s;
    HeadlessUi ui;
    loadGrid(s, 2, 2, [](int, int) { return 0.0; });
    s.mapWidth = -1;
    EXPECT_EQ(buildMap(s, ui), StageResult::Failed);
    EXPECT_EQ(ui.texts(), Texts{"Error : no memory for mapping"});
    EXPECT_EQ(ui.busyOnCount(), 0);
}

TEST(BuildMap, GridWithoutColumnsFailsAtTheFirstPixel) {
    AppState s;
    HeadlessUi ui;
    loadGrid(s, 0, 3, [](int, int) { return 0.0; });
    s.mapWidth = 3;
    s.mapHeight = 3;
    EXPECT_EQ(buildMap(s, ui), StageResult::Failed);
    EXPECT_EQ(ui.texts(), Texts{"Error in position map"});
    EXPECT_EQ(mapReady(s), 0);
    EXPECT_FALSE(ui.busy());  // the arrow is back
    EXPECT_EQ(ui.busyOnCount(), 1);
}

}  // namespace
}  // namespace gridtint
