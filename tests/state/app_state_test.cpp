// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/app_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "support/grid_memory_fault.h"

namespace gridtint {
namespace {

TEST(AppState, StartValues) {
    auto s = std::make_unique<AppState>();
    struct IntCase { const char* name; int actual; int expected; };
    const IntCase ints[] = {
        {"columnCount", s->columnCount, 4}, {"xColumn", s->xColumn, 1}, {"yColumn", s->yColumn, 2},
        {"zColumn", s->zColumn, 3}, {"headerLines", s->headerLines, 1}, {"autoProcess", s->autoProcess, 1},
        {"dataCount", s->dataCount, 0}, {"gridNx", s->gridNx, 0}, {"gridNy", s->gridNy, 0},
        {"xFirst", s->xFirst, 0}, {"takeLog", s->takeLog, 0}, {"useRepair", s->useRepair, 0},
        {"repairMode", s->repairMode, 0}, {"repairLoops", s->repairLoops, 32},
        {"mapWidth", s->mapWidth, 512}, {"mapHeight", s->mapHeight, 512}, {"mapLeft", s->mapLeft, 400},
        {"mapTop", s->mapTop, 50}, {"smoothing", s->smoothing, 0}, {"invertLevels", s->invertLevels, 0},
        {"displayMode", s->displayMode, 3}, {"colorLevels", s->colorLevels, 255},
        {"bwThreshold", s->bwThreshold, 128}, {"rgbOrder", s->rgbOrder, 0}, {"rgbSlope", s->rgbSlope, 0},
        {"rgbSet", s->rgbSet, 1}, {"autoColorRange", s->autoColorRange, 1},
        {"paletteCount", s->paletteCount, 0}, {"showFrame", s->showFrame, 1},
        {"showTicks", s->showTicks, 1}, {"showLabels", s->showLabels, 1}, {"showScale", s->showScale, 1},
        {"showCapturePoints", s->showCapturePoints, 0}, {"hTickCount", s->hTickCount, 5},
        {"vTickCount", s->vTickCount, 5}, {"hTickSize", s->hTickSize, 15}, {"vTickSize", s->vTickSize, 15},
        {"hLabelDecimals", s->hLabelDecimals, 2}, {"vLabelDecimals", s->vLabelDecimals, 2},
        {"hLabelShiftX", s->hLabelShiftX, 10}, {"hLabelShiftY", s->hLabelShiftY, 15},
        {"vLabelShiftX", s->vLabelShiftX, 50}, {"vLabelShiftY", s->vLabelShiftY, 5},
        {"scaleLength", s->scaleLength, 250}, {"scaleWidth", s->scaleWidth, 30},
        {"scaleLevels", s->scaleLevels, 5}, {"scaleDecimals", s->scaleDecimals, 2},
        {"dataLoaded", dataLoaded(*s), 0}, {"mapReady", mapReady(*s), 0}, {"imageReady", imageReady(*s), 0},
        {"pickValid", s->pickValid, 0}, {"pickScreenX", s->pickScreenX, 0},
        {"pickScreenY", s->pickScreenY, 0}, {"pickMapX", s->pickMapX, 0}, {"pickMapY", s->pickMapY, 0},
    };
    // EXPECT rather than ASSERT, so that one run names every start value that differs.
    for (const auto& c : ints) EXPECT_EQ(c.actual, c.expected) << c.name;

    struct RealCase { const char* name; double actual; double expected; };
    const RealCase reals[] = {
        {"xMin", s->xMin, 0}, {"xMax", s->xMax, 0}, {"yMin", s->yMin, 0}, {"yMax", s->yMax, 0},
        {"zMin", s->zMin, 0}, {"zMax", s->zMax, 0}, {"dx", s->dx, 0}, {"dy", s->dy, 0},
        {"colorBalance", s->colorBalance, 1.0}, {"colorZmin", s->colorZmin, 0.0},
        {"colorZmax", s->colorZmax, 10.0}, {"maskValue", s->maskValue, 31.0},
    };
    for (const auto& c : reals) EXPECT_EQ(c.actual, c.expected) << c.name;

    EXPECT_EQ(s->maskColor, 0xFFFFFFu);
    // ASSERT stops at the first wrong entry; otherwise a wrong fill would report up to
    // kPaletteCapacity failures twice over.
    for (int k = 0; k < kPaletteCapacity; ++k) {
        ASSERT_EQ(s->paletteValues[k], 0.0);
        ASSERT_EQ(s->paletteColors[k], 0u);
    }
    EXPECT_EQ(s->dataFileName, "test3col.dat");
    EXPECT_EQ(s->configFileName, "default.gcnf");
    EXPECT_EQ(s->paletteFileName, "");
    EXPECT_EQ(s->repairFn, RepairFn::None);
    EXPECT_EQ(s->sampleFn, SampleFn::None);
    EXPECT_EQ(s->colorFn, ColorFn::None);
    // The state asks for a 512 x 512 map from the start, yet holds no grid: the sizes in the state
    // are only a request until an ensure call allocates for them.
    EXPECT_FALSE(s->dataGrid.present());
    EXPECT_FALSE(s->mapGrid.present());
    EXPECT_FALSE(s->imageGrid.present());
    EXPECT_EQ(s->mapGrid.rows(), 0);
    EXPECT_EQ(s->mapGrid.cols(), 0);
}

// The tolerance lies between the two offsets, 5e-11 and 2e-10. Doubles near 9999 are about 1.8e-12
// apart, so both sums stay distinct from -9999 itself.
TEST(AppState, EmptyCellTolerance) {
    EXPECT_TRUE(isEmptyCell(EMPTY_CELL));
    EXPECT_TRUE(isEmptyCell(-9999.0 + 5e-11));
    EXPECT_FALSE(isEmptyCell(-9999.0 + 2e-10));
    EXPECT_FALSE(isEmptyCell(0.0));
}

TEST(EnsureGrid, UnchangedSizeKeepsGridAndContents) {
    auto s = std::make_unique<AppState>();
    s->gridNx = 3;
    s->gridNy = 2;
    // An ensure call returns 1 when the grid is held at the size asked for. Rows come from gridNy
    // and columns from gridNx, so this one is 2 rows by 3 columns and [1][2] is its last cell.
    ASSERT_EQ(ensureDataGrid(*s), 1);
    s->dataGrid[1][2] = 42.0;
    // The address shows that the second call kept the same block; the value alone would also
    // survive a reallocation that copied the cells.
    const double* before = s->dataGrid.data();
    ASSERT_EQ(ensureDataGrid(*s), 1);
    EXPECT_EQ(s->dataGrid.data(), before);
    EXPECT_EQ(s->dataGrid[1][2], 42.0);
    EXPECT_EQ(s->dataGrid.rows(), 2);
    EXPECT_EQ(s->dataGrid.cols(), 3);
}

TEST(EnsureGrid, ChangedColumnCountReallocates) {
    auto s = std::make_unique<AppState>();
    s->mapWidth = 4;
    s->mapHeight = 4;
    ASSERT_EQ(ensureMapGrid(*s), 1);
    ASSERT_EQ(ensureImageGrid(*s), 1);
    // Only the width moves, from 4 to 5, so comparing the row count alone would miss the change
    // and leave rows one cell too short.
    s->mapWidth = 5;
    ASSERT_EQ(ensureMapGrid(*s), 1);
    EXPECT_EQ(s->mapGrid.cols(), 5);
    EXPECT_EQ(s->mapGrid.rows(), 4);
    EXPECT_EQ(s->imageGrid.cols(), 4);  // each grid follows its own ensure call
    ASSERT_EQ(ensureImageGrid(*s), 1);
    EXPECT_EQ(s->imageGrid.cols(), 5);
}

// present() tells whether a grid is held, not whether it has cells: with no columns it still
// counts its 512 rows, the start value of mapHeight. Code that reads a first cell has to check
// cols() as well.
TEST(EnsureGrid, ZeroColumnsIsAHeldGrid) {
    auto s = std::make_unique<AppState>();
    s->mapWidth = 0;
    ASSERT_EQ(ensureMapGrid(*s), 1);
    EXPECT_TRUE(s->mapGrid.present());
    EXPECT_EQ(s->mapGrid.rows(), 512);
    EXPECT_EQ(s->mapGrid.cols(), 0);
}

TEST(EnsureGrid, HostileSizesFailCleanlyAndRetry) {
    struct Case { int rows; int cols; };
    const Case cases[] = {
        {2147483647, 2147483647}, {-1, 10}, {10, -1}, {INT_MIN, INT_MIN},
        {65536, 65536},          // 2^32 doubles: the byte count does not fit in 32 bits
        {1, 536870912},          // exactly 2^32 bytes
    };
    // Each case starts from a held 2 x 2 grid, so that a failure also has an old grid to let go
    // of.
    for (const auto& c : cases) {
        auto s = std::make_unique<AppState>();
        s->gridNx = 2;
        s->gridNy = 2;
        ASSERT_EQ(ensureDataGrid(*s), 1);
        s->gridNy = c.rows;
        s->gridNx = c.cols;
        EXPECT_EQ(ensureDataGrid(*s), 0) << c.rows << " x " << c.cols;
        // After a failure neither the old cells nor their size remain, so nobody can index the 2 x
        // 2 grid with the sizes now in the state.
        EXPECT_FALSE(s->dataGrid.present());
        EXPECT_EQ(s->dataGrid.rows(), 0);
        EXPECT_EQ(s->dataGrid.cols(), 0);
        EXPECT_EQ(ensureDataGrid(*s), 0);  // tries again, fails again
        // A failure leaves nothing behind that blocks later calls: with a size that can be met,
        // the same state allocates again.
        s->gridNx = 3;
        s->gridNy = 3;
        EXPECT_EQ(ensureDataGrid(*s), 1);
        EXPECT_TRUE(s->dataGrid.present());
    }
}

TEST(EnsureGrid, ForcedFailureHitsOnlyTheNextRealAllocation) {
    auto s = std::make_unique<AppState>();
    s->mapWidth = s->mapHeight = 4;
    ASSERT_EQ(ensureMapGrid(*s), 1);
    // The forced failure stays armed until an allocation is really attempted. The map call below
    // passes it by, and the image call uses it up.
    failNextGridAllocation();
    EXPECT_EQ(ensureMapGrid(*s), 1);  // unchanged size: nothing to allocate
    EXPECT_EQ(ensureImageGrid(*s), 0);
    EXPECT_FALSE(s->imageGrid.present());
    EXPECT_EQ(ensureImageGrid(*s), 1);
    // The map now has to be allocated anew for 5 columns, and succeeds because the one failure is
    // already spent.
    s->mapWidth = 5;
    EXPECT_EQ(ensureMapGrid(*s), 1);
    EXPECT_EQ(s->mapGrid.cols(), 5);
}

// A grid larger than the machine's memory is refused before it is asked
// for, so that it fails at once instead of after minutes of swapping.
TEST(EnsureGrid, RequestsBeyondTheMachinesMemoryAreRefused) {
    // Both factors are widened before they are multiplied, so the product is formed in 64 bits
    // whatever the width of long.
    const std::uint64_t physical =
        static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    EXPECT_TRUE(fitsInMemory(0));
    EXPECT_TRUE(fitsInMemory(1 << 20));
    // The limit is inclusive: a request for exactly the physical memory passes, and one byte more
    // does not.
    EXPECT_TRUE(fitsInMemory(physical));
    EXPECT_FALSE(fitsInMemory(physical + 1));
    EXPECT_FALSE(fitsInMemory(~std::uint64_t{0}));
}

// The count of bytes decides, not the count of cells. For doubles, 536870911 * 8 = 4294967288
// still fits in 32 bits, while one more cell makes 2^32.
TEST(EnsureGrid, ByteCountLimitIsThirtyTwoBits) {
    std::uint64_t bytes = 0;
    EXPECT_TRUE(Grid<double>::byteCount(1, 536870911, bytes));
    EXPECT_EQ(bytes, 4294967288u);
    EXPECT_FALSE(Grid<double>::byteCount(1, 536870912, bytes));
    // With 4-byte cells the limit is at twice as many: 1073741823 * 4 = 4294967292 fits. The
    // refused 2 x 536870912 is 2^32 cells, so rows and columns must be multiplied without wrapping
    // at 32 bits.
    EXPECT_TRUE(Grid<std::uint32_t>::byteCount(1, 1073741823, bytes));
    EXPECT_FALSE(Grid<std::uint32_t>::byteCount(2, 536870912, bytes));
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// Values adopted from a reservation are unmapped when let go; a grid
// allocated afterwards must be freed as an allocation again, not unmapped
// (the sanitizer build reports the block that was not).
TEST(EnsureGrid, AGridAllocatedAfterAdoptedValuesIsFreedAsAnAllocation) {
    // The two sizes cover a small block of 4 doubles and a larger one of 40000.
    for (int rows : {2, 200}) {
        Grid<double> g;
        ASSERT_TRUE(g.adoptAs(1, 4, reserveLargeArray<double>(4)));
        // Allocating over adopted values has to replace the way the block is let go along with the
        // block itself.
        ASSERT_TRUE(g.allocate(rows, rows));
        EXPECT_EQ(g.rows(), rows);
        // Writing the last cell reaches the end of the new block, so a block shorter than its
        // stated size would be touched out of bounds.
        g[rows - 1][rows - 1] = 1.5;
        g.release();
        // The second round adopts into a grid that was released, and leaves the final allocation
        // to the destructor, so both ways of freeing are exercised.
        ASSERT_TRUE(g.adoptAs(1, 4, reserveLargeArray<double>(4)));
        ASSERT_TRUE(g.allocate(rows, 3));
    }
}

// What a grid knows of its cells is dropped by every way of writing them,
// and kept by reads and by a move, which takes the cells along.
// Whether the cells are finite, and the version that names them: reads keep
// both, every writer drops both, a move carries both with the cells.
TEST(GridKnowledge, EveryWriterForgetsWhatIsKnownOfTheCells) {
    // A writer receives a 3 x 4 grid of ones already known to be finite. It must leave at least
    // one cell that is not finite, because the loop expects allFinite() to turn false; a new entry
    // that writes only finite values would fail there.
    struct Writer {
        const char* name;
        std::function<void(Grid<double>&)> write;
    };
    const std::vector<Writer> writers = {
        {"row", [](Grid<double>& g) { g[1][2] = kMissing; }},
        {"data", [](Grid<double>& g) { g.data()[5] = std::numeric_limits<double>::infinity(); }},
        {"allocate", [](Grid<double>& g) { ASSERT_TRUE(g.allocate(2, 3)); g[0][0] = kMissing; }},
        {"adoptAs",
         [](Grid<double>& g) {
             // Six cells for the 2 x 3 shape passed below. They are filled before the move, since
             // the grid owns them afterwards.
             auto cells = allocateLargeArray<double>(6);
             std::fill_n(cells.get(), 6, kMissing);
             ASSERT_TRUE(g.adoptAs(2, 3, std::move(cells)));
         }},
        {"assigned",
         [](Grid<double>& g) {
             // Nobody has asked this grid whether it is finite, so the assignment brings no answer
             // along and the target ends up knowing nothing, neither its own old answer nor a new
             // one.
             Grid<double> other;
             ASSERT_TRUE(other.allocate(1, 1));
             other[0][0] = kMissing;
             g = std::move(other);
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        Grid<double> g;
        ASSERT_TRUE(g.allocate(3, 4));
        std::fill_n(g.data(), 12, 1.0);
        // Reads go through a const reference because the non-const row access and data() count as
        // writes: they hand out cells that may be changed, and so forget what is known.
        const Grid<double>& read = g;
        // The order matters here: nothing is known until allFinite() is asked, and asking stores
        // the answer.
        EXPECT_FALSE(read.knowsWhetherFinite());
        EXPECT_TRUE(read.allFinite());
        EXPECT_TRUE(read.knowsWhetherFinite());
        const std::uint64_t version = read.version();
        EXPECT_NE(version, 0u);
        EXPECT_EQ(read[1][2] + read.data()[0], 2.0);  // reads keep it
        EXPECT_TRUE(read.knowsWhetherFinite());
        EXPECT_EQ(read.version(), version);
        w.write(g);
        // Asked before allFinite(), which would work out the answer again and make it known.
        EXPECT_FALSE(read.knowsWhetherFinite());
        EXPECT_FALSE(read.allFinite());
        EXPECT_NE(read.version(), version);
        EXPECT_NE(read.version(), 0u);
    }
    Grid<double> g;
    ASSERT_TRUE(g.allocate(2, 2));
    std::fill_n(g.data(), 4, kMissing);
    // The answer stored here is "not finite", so the move below also shows that a known false is
    // told apart from not knowing. The const view keeps the question from going through a writing
    // access.
    ASSERT_FALSE(std::as_const(g).allFinite());
    const std::uint64_t version = std::as_const(g).version();
    Grid<double> moved(std::move(g));
    EXPECT_TRUE(moved.knowsWhetherFinite());
    EXPECT_FALSE(moved.allFinite());
    EXPECT_EQ(moved.version(), version);
    // The emptied source must not keep the answer or the version: both describe cells that now
    // belong to the other grid.
    EXPECT_FALSE(g.knowsWhetherFinite());
    EXPECT_TRUE(g.allFinite());  // no cells
    EXPECT_NE(g.version(), version);
    // Another grid never takes a number already given, even to the same
    // contents or at the same address.
    Grid<double> same;
    ASSERT_TRUE(same.allocate(2, 2));
    std::fill_n(same.data(), 4, kMissing);
    EXPECT_NE(std::as_const(same).version(), version);
    // Releasing drops the cells, so it counts as a change like any writer: the answer is forgotten
    // and the version moves on.
    moved.release();
    EXPECT_FALSE(moved.knowsWhetherFinite());
    EXPECT_NE(moved.version(), version);
}

// Readiness follows from the stamps: from a state whose data, map and image
// are all current, each event leaves current exactly what was not built
// from what it changed.
TEST(ProductStamps, EachChangeOfAnInputMakesWhatWasBuiltFromItStale) {
    // The three numbers are the readiness expected after the event, 1 for current and 0 for stale.
    struct Case {
        const char* event;
        std::function<void(AppState&)> happen;
        int data, map, image;
    };
    // Staleness runs only downstream, from data to map to image. Dropping the data stamp when a
    // load starts leaves map and image current, since their inputs have not changed yet; a change
    // of the grid's values makes both stale.
    const Case cases[] = {
        {"nothing", [](AppState&) {}, 1, 1, 1},
        {"the grid's values changed", noteDataGridChanged, 1, 0, 0},
        {"the Data dialog stored the grid", [](AppState& s) { noteSettingsStored(s, SettingsGroup::Grid); }, 1, 0, 0},
        {"the map settings stored", [](AppState& s) { noteSettingsStored(s, SettingsGroup::Map); }, 1, 0, 0},
        {"the color settings stored", [](AppState& s) { noteSettingsStored(s, SettingsGroup::Image); }, 1, 1, 0},
        {"a load started", dropDataStamp, 0, 1, 1},
        {"a map build started", startMapBuild, 1, 0, 0},
        {"a map built again from the same inputs", [](AppState& s) {
             // Building the map again makes the map current but not the image, even with unchanged
             // inputs: the image was made from the map before this build.
             startMapBuild(s);
             stampMapBuilt(s);
         }, 1, 1, 0},
        {"an image build started", dropImageStamp, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        auto s = std::make_unique<AppState>();
        // A new state has nothing stamped, so none of its products may pass as current.
        EXPECT_EQ(dataLoaded(*s) + mapReady(*s) + imageReady(*s), 0);
        // The change is noted before the stamps, which then follow in build order. Noted after
        // them, it would make the map and the image stale before the event under test happens.
        noteDataGridChanged(*s);
        stampDataLoaded(*s);
        stampMapBuilt(*s);
        stampImageBuilt(*s);
        c.happen(*s);
        EXPECT_EQ(dataLoaded(*s), c.data);
        EXPECT_EQ(mapReady(*s), c.map);
        EXPECT_EQ(imageReady(*s), c.image);
    }
}

// A chain run on a state of its own hands its products over, each as
// current as it was there, the map's bounds and the image's equalized edges
// with them; the state it ran on keeps none of them.
TEST(ProductStamps, AdoptedProductsKeepTheirReadiness) {
    // The round without an image shows that a missing product is handed over as missing, and not
    // skipped.
    for (bool withImage : {true, false}) {
        SCOPED_TRACE(withImage ? "with an image" : "map only");
        auto shown = std::make_unique<AppState>();
        auto chain = std::make_unique<AppState>();
        // Both states ask for the same 2 x 2 grid, but only the chain allocates one, so a grid
        // present in the shown state later can only have come from the chain.
        shown->gridNx = shown->gridNy = chain->gridNx = chain->gridNy = 2;
        ASSERT_EQ(ensureDataGrid(*chain), 1);
        stampDataLoaded(*chain);
        stampMapBuilt(*chain);
        chain->mapBounds = FiniteBounds{1, 2};
        ASSERT_TRUE(chain->shadeMap.allocate(2, 2));
        chain->shadeMapReady = 1;
        if (withImage) {
            chain->equalEdges = {1, 1.5, 2};
            stampImageBuilt(*chain);
        }
        // What the shown state had built before is not what it is handed.
        stampImageBuilt(*shown);
        // The shown state carries an image stamp of its own at this point. In the round without an
        // image, imageReady must still be 0 afterwards, so adopting has to overwrite that stamp
        // rather than leave it.
        adoptProducts(*shown, *chain);
        EXPECT_EQ(dataLoaded(*shown), 1);
        EXPECT_EQ(mapReady(*shown), 1);
        EXPECT_EQ(imageReady(*shown), withImage ? 1 : 0);
        EXPECT_TRUE(shown->dataGrid.present());
        EXPECT_TRUE(shown->mapBounds.has_value());
        EXPECT_TRUE(shown->shadeMap.present());
        EXPECT_EQ(shown->shadeMapReady, 1);
        // The ready flag moves together with the shade map; left at 1, it would vouch for a map
        // the chain no longer holds.
        EXPECT_EQ(chain->shadeMapReady, 0);
        EXPECT_EQ(shown->equalEdges.size(), withImage ? 3u : 0u);
        // Each readiness is 0 or 1, so a sum of 0 means that all three are gone from the chain.
        EXPECT_EQ(dataLoaded(*chain) + mapReady(*chain) + imageReady(*chain), 0);
        EXPECT_FALSE(chain->dataGrid.present());
        EXPECT_FALSE(chain->mapBounds.has_value());
        EXPECT_TRUE(chain->equalEdges.empty());
    }
}

}  // namespace
}  // namespace gridtint
