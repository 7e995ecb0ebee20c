#include "display/map_view.h"

#include <gtest/gtest.h>

#include <climits>

#include "display/point_inspection.h"
#include "display_support.h"

namespace gridtint {
namespace {

using testing::addBlock;
using testing::paintAll;
using testing::Pixels;
using testing::pixelsOf;
using testing::stateWithImage;

constexpr Color kGreen = 0x00C800;

TEST(PaintView, NothingLoadedLeavesOnlyTheBackground) {
    auto s = std::make_unique<AppState>();
    auto painted = paintAll(*s, 1100, 700);
    const RasterSurface& surface = painted->surface;
    EXPECT_EQ(pixelsOf(surface, kWhite).size(), 1100u * 700u);
    EXPECT_TRUE(surface.textCalls().empty());
    EXPECT_EQ(painted->ui.busyOnCount(), 0);
}

TEST(PaintView, DataWithoutImageShowsOnlyTheHeaderLines) {
    auto s = std::make_unique<AppState>();
    s->dataLoaded = 1;
    auto painted = paintAll(*s, 1100, 700);
    const RasterSurface& surface = painted->surface;
    EXPECT_EQ(surface.textCalls(), (std::vector<TextCall>{
                                       {10, 10, "test3col.dat"},
                                       {10, 25, "columns=4 ,  X->1, Y->2,  Z-lev->3"},
                                   }));
    EXPECT_EQ(pixelsOf(surface, kWhite).size(), 1100u * 700u);
    EXPECT_EQ(painted->ui.busyOnCount(), 0);
}

TEST(PaintView, ImageCellsLandOnTheirScreenPixelsUnderTheBusyCursor) {
    auto s = stateWithImage(kGreen, 4, 3);
    s->mapLeft = 10;
    s->mapTop = 5;
    s->showFrame = s->showTicks = s->showLabels = s->showScale = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) s->imageGrid[i][j] = rgbColor(j + 1, i + 1, 7);
    }
    auto painted = paintAll(*s, 20, 12);
    const RasterSurface& surface = painted->surface;
    EXPECT_EQ(painted->ui.busyOnCount(), 1);
    EXPECT_FALSE(painted->ui.busy());
    // Map row 0 is the bottom row at y = T + H; nothing lands on y = T.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(surface.pixel(10 + j, 8 - i), rgbColor(j + 1, i + 1, 7)) << j << "," << i;
        }
    }
    EXPECT_EQ(pixelsOf(surface, kWhite).size(), 20u * 12u - 12u);
}

TEST(PaintView, ImageReadsOnlyCellsThatExist) {
    auto s = stateWithImage(kGreen, 3, 2);
    s->showFrame = s->showTicks = s->showLabels = s->showScale = 0;
    s->mapLeft = 0;
    s->mapTop = 0;
    s->mapWidth = 6;  // the settings grew since the image was built
    s->mapHeight = 5;
    RasterSurface surface(8, 8);
    paintImage(*s, surface);
    Pixels expected;
    addBlock(expected, 0, 4, 2, 5);  // rows 0 and 1 at y = 5 and 4
    EXPECT_EQ(pixelsOf(surface, kGreen), expected);

    s->imageGrid.release();
    RasterSurface empty(8, 8);
    paintImage(*s, empty);
    EXPECT_TRUE(pixelsOf(empty, kGreen).empty());
}

// The frame and both axes of the 512 x 512 map at (400, 50) with 5
// intervals, compared pixel for pixel with every black pixel painted.
TEST(PaintFrameAndAxes, TicksOfTheStartLayout) {
    auto s = stateWithImage(kGreen);
    s->showLabels = 0;
    s->showScale = 0;
    auto painted = paintAll(*s, 1100, 700);
    const RasterSurface& surface = painted->surface;

    Pixels expected;
    addBlock(expected, 400, 50, 912, 50);
    addBlock(expected, 400, 562, 912, 562);
    addBlock(expected, 400, 50, 400, 562);
    addBlock(expected, 912, 50, 912, 562);
    for (int x : {400, 502, 604, 707, 809, 912}) addBlock(expected, x, 562, x, 576);
    for (int x : {451, 553, 656, 758, 861}) addBlock(expected, x, 562, x, 571);
    for (int y : {562, 460, 358, 255, 153, 50}) addBlock(expected, 386, y, 400, y);
    for (int y : {511, 409, 306, 204, 101}) addBlock(expected, 391, y, 400, y);
    EXPECT_EQ(pixelsOf(surface, kBlack), expected);

    // Cell (0, 0) lies under the frame, cell (W - 1, H - 1) just inside it.
    EXPECT_EQ(surface.pixel(400, 562), kBlack);
    EXPECT_EQ(surface.pixel(911, 51), kGreen);
    EXPECT_EQ(surface.pixel(401, 561), kGreen);
}

TEST(PaintFrameAndAxes, WithoutFrameAndTicksTheImageEdgesShow) {
    auto s = stateWithImage(kGreen);
    s->showFrame = s->showTicks = s->showLabels = s->showScale = 0;
    auto painted = paintAll(*s, 1100, 700);
    const RasterSurface& surface = painted->surface;
    EXPECT_TRUE(pixelsOf(surface, kBlack).empty());
    Pixels image;
    addBlock(image, 400, 51, 911, 562);
    EXPECT_EQ(pixelsOf(surface, kGreen), image);
    EXPECT_TRUE(surface.textCalls().empty());
}

TEST(PaintFrameAndAxes, LabelsFollowEachTickInOrder) {
    auto s = stateWithImage(kGreen);
    s->xMin = 0;
    s->xMax = 100;
    s->yMin = -1;
    s->yMax = 1;
    s->vLabelDecimals = 1;
    RasterSurface surface(1100, 700);
    paintFrameAndAxes(*s, surface);
    EXPECT_EQ(surface.textCalls(), (std::vector<TextCall>{
                                       {390, 577, "0.00"},
                                       {492, 577, "20.00"},
                                       {594, 577, "40.00"},
                                       {697, 577, "60.00"},
                                       {799, 577, "80.00"},
                                       {902, 577, "100.00"},
                                       {350, 557, "-1.0"},
                                       {350, 455, "-0.6"},
                                       {350, 353, "-0.2"},
                                       {350, 250, " 0.2"},
                                       {350, 148, " 0.6"},
                                       {350, 45, " 1.0"},
                                   }));
}

struct CountCase {
    int hCount;
    int vCount;
    std::vector<TextCall> labels;
};

// A negative count leaves its axis bare; a count of 0 keeps only the tick
// and label at the origin. The other axis is unaffected either way.
TEST(PaintFrameAndAxes, NegativeAndZeroTickCounts) {
    const std::vector<CountCase> cases = {
        {-1, 1, {{350, 557, "0.00"}, {350, 45, "0.00"}}},
        {1, -3, {{390, 577, "0.00"}, {902, 577, "0.00"}}},
        {0, 0, {{390, 577, "0.00"}, {350, 557, "0.00"}}},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hCount << " x " << c.vCount);
        auto s = stateWithImage(kGreen);
        s->showFrame = 0;
        s->hTickCount = c.hCount;
        s->vTickCount = c.vCount;
        RasterSurface surface(1100, 700);
        paintFrameAndAxes(*s, surface);
        EXPECT_EQ(surface.textCalls(), c.labels);
        Pixels expected;
        if (c.hCount == 0) addBlock(expected, 400, 562, 400, 576);
        if (c.hCount == 1) {
            addBlock(expected, 400, 562, 400, 576);
            addBlock(expected, 912, 562, 912, 576);
            addBlock(expected, 656, 562, 656, 571);
        }
        if (c.vCount == 0) addBlock(expected, 386, 562, 400, 562);
        if (c.vCount == 1) {
            addBlock(expected, 386, 562, 400, 562);
            addBlock(expected, 386, 50, 400, 50);
            addBlock(expected, 391, 306, 400, 306);
        }
        EXPECT_EQ(pixelsOf(surface, kBlack), expected);
    }
}

TEST(PaintView, CapturePointsAreTwoSinglePixels) {
    auto s = stateWithImage(kGreen);
    s->showFrame = s->showTicks = s->showLabels = s->showScale = 0;
    s->showCapturePoints = 1;
    auto painted = paintAll(*s, 1100, 700);
    const RasterSurface& surface = painted->surface;
    EXPECT_EQ(pixelsOf(surface, kBlack), (Pixels{{340, 43}, {937, 595}}));
}

TEST(PaintView, PointBoxIsDrawnWithoutAnImage) {
    auto s = std::make_unique<AppState>();
    s->pickValid = 1;
    auto painted = paintAll(*s, 400, 300);
    const RasterSurface& surface = painted->surface;
    ASSERT_FALSE(surface.textCalls().empty());
    EXPECT_EQ(surface.textCalls()[0], (TextCall{10, 85, "------- Map Point data --------"}));
}

TEST(PaintView, SettingsAtTheIntLimitsPaintWithoutFault) {
    for (int v : {INT_MIN, INT_MAX}) {
        auto s = stateWithImage(kGreen, 8, 8);
        s->showCapturePoints = 1;
        s->mapLeft = s->mapTop = v;
        s->hTickSize = s->vTickSize = v;
        s->hLabelShiftX = s->hLabelShiftY = s->vLabelShiftX = s->vLabelShiftY = v;
        s->scaleWidth = 3;
        s->scaleLength = v == INT_MAX ? 1000 : v;
        s->dataLoaded = 1;
        auto painted = paintAll(*s, 64, 64);
        const RasterSurface& surface = painted->surface;
        EXPECT_EQ(pixelsOf(surface, kGreen).size(), 0u);
    }
}

TEST(FormatLabel, DecimalsChooseTheFormat) {
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "   3"}, {1, " 3.1"}, {2, "3.14"}, {3, "3.142"}, {7, "3.142"}, {-1, "3.142"},
    };
    for (const auto& [decimals, text] : cases) EXPECT_EQ(formatLabel(3.14159, decimals), text) << decimals;
    EXPECT_EQ(formatLabel(-0.5, 0), "  -0");
}

TEST(MapToScreen, IsTheInverseOfScreenToMap) {
    auto s = std::make_unique<AppState>();
    int x = 0;
    int y = 0;
    EXPECT_EQ(mapToScreen(*s, 0, 0, x, y), 1);
    EXPECT_EQ(std::pair(x, y), std::pair(400, 562));
    EXPECT_EQ(mapToScreen(*s, 511, 511, x, y), 1);
    EXPECT_EQ(std::pair(x, y), std::pair(911, 51));
    for (auto [mx, my] : std::vector<std::pair<int, int>>{{0, 0}, {511, 511}, {17, 300}}) {
        int sx = 0;
        int sy = 0;
        int bx = -1;
        int by = -1;
        mapToScreen(*s, mx, my, sx, sy);
        EXPECT_EQ(screenToMap(*s, sx, sy, bx, by), 1);
        EXPECT_EQ(std::pair(bx, by), std::pair(mx, my));
    }
    EXPECT_EQ(mapToScreen(*s, -401, 0, x, y), 0);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(mapToScreen(*s, 0, 563, x, y), 0);
    EXPECT_EQ(y, -1);
    s->mapLeft = INT_MAX;
    EXPECT_EQ(mapToScreen(*s, INT_MAX, 0, x, y), 1);
    EXPECT_EQ(x, INT_MAX);
}

}  // namespace
}  // namespace gridtint
