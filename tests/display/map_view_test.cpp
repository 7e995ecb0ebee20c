// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/map_view.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/canvas_size.h"
#include "display/point_inspection.h"
#include "platform/bitmap_text.h"
#include "display_support.h"

namespace gridtint {
namespace {

using testing::RecordingSurface;

using testing::addBlock;
using testing::paintAll;
using testing::Pixels;
using testing::pixelsOf;
using testing::stateWithImage;

// Differs from kWhite and kBlack, so pixelsOf can tell image cells from the background and from
// frame and tick lines.
constexpr Color kGreen = 0x00C800;

TEST(PaintView, NothingLoadedLeavesOnlyTheBackground) {
    auto s = std::make_unique<AppState>();
    auto painted = paintAll(*s, 1100, 700);
    const RecordingSurface& surface = painted->surface;
    EXPECT_EQ(pixelsOf(surface, kWhite).size(), 1100u * 700u);
    EXPECT_TRUE(surface.textCalls().empty());
    EXPECT_EQ(painted->ui.busyOnCount(), 0);
}

TEST(PaintView, DataWithoutImageShowsOnlyTheHeaderLines) {
    auto s = std::make_unique<AppState>();
    stampDataLoaded(*s);
    auto painted = paintAll(*s, 1100, 700);
    const RecordingSurface& surface = painted->surface;
    EXPECT_EQ(surface.textCalls(), (std::vector<TextCall>{
                                       {10, 10, "test3col.dat"},
                                       {10, 25, "columns=4 ,  X->1, Y->2,  Z-lev->3"},
                                   }));
    EXPECT_EQ(pixelsOf(surface, kWhite).size(), 1100u * 700u);
    EXPECT_EQ(painted->ui.busyOnCount(), 0);
}

TEST(PaintView, ImageCellsLandOnTheirScreenPixelsWithoutACursorCall) {
    auto s = stateWithImage(kGreen, 4, 3);
    s->mapLeft = 10;
    s->mapTop = 5;
    // The frame and ticks would cover the image's left column and bottom row, so they are off and
    // all 12 cells stay visible.
    s->showFrame = s->showTicks = s->showLabels = s->showScale = 0;
    for (int i = 0; i < 3; ++i) {
        // A color of its own for each cell makes a flipped, shifted or transposed image fail, not
        // just a missing one.
        for (int j = 0; j < 4; ++j) s->imageGrid[i][j] = rgbColor(j + 1, i + 1, 7);
    }
    auto painted = paintAll(*s, 20, 12);
    const RecordingSurface& surface = painted->surface;
    // A paint may run in the middle of a stage; the cursor is the stage's.
    EXPECT_EQ(painted->ui.busyOnCount(), 0);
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
    // The grid still has 2 rows of 3 cells. The larger settings move the bottom row to y = 0 + 5,
    // but no cell beyond the grid may be read, so the rest of the 6 x 5 area stays background.
    s->mapWidth = 6;  // the settings grew since the image was built
    s->mapHeight = 5;
    RecordingSurface surface(8, 8);
    paintImage(*s, surface);
    Pixels expected;
    addBlock(expected, 0, 4, 2, 5);  // rows 0 and 1 at y = 5 and 4
    EXPECT_EQ(pixelsOf(surface, kGreen), expected);

    // imageReady is still 1 here, so the paint must look at the grid itself and not rely on the
    // flag.
    s->imageGrid.release();
    RecordingSurface empty(8, 8);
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
    const RecordingSurface& surface = painted->surface;

    Pixels expected;
    addBlock(expected, 400, 50, 912, 50);
    addBlock(expected, 400, 562, 912, 562);
    addBlock(expected, 400, 50, 400, 562);
    addBlock(expected, 912, 50, 912, 562);
    // Major ticks sit at 400 + 512 * i / 5 in whole numbers: the offsets are 0, 102, 204, 307, 409
    // and 512. They reach 14 pixels below the bottom line at y = 562.
    for (int x : {400, 502, 604, 707, 809, 912}) addBlock(expected, x, 562, x, 576);
    // Minor ticks lie halfway between two major ones and are two thirds as long, 2 * 14 / 3 = 9.
    // Half of an odd gap is cut before it is taken from the later tick: 707 - 103 / 2 = 656.
    for (int x : {451, 553, 656, 758, 861}) addBlock(expected, x, 562, x, 571);
    // The vertical offsets are subtracted from the bottom, so the ticks run upwards from 562 to 50
    // and extend to the left of the map.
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
    const RecordingSurface& surface = painted->surface;
    EXPECT_TRUE(pixelsOf(surface, kBlack).empty());
    Pixels image;
    // The image is one row lower than the frame's top line: with top 50 and height 512 it fills y
    // = 51 to 562, and x stops at 911, one short of the frame's right line.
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
    RecordingSurface surface(1100, 700);
    paintFrameAndAxes(*s, surface);
    // Labels are offset from their tick by the shift settings, here 400 - 10 and 562 + 15 for the
    // x axis, 400 - 50 and 562 - 5 for the y axis. The whole x axis comes before the y axis, and
    // one decimal pads to four characters, as in " 0.2".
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
    // The untouched data range gives 0.00 at both ends of an axis, so the positions tell the
    // labels apart, not the values.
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
        RecordingSurface surface(1100, 700);
        paintFrameAndAxes(*s, surface);
        EXPECT_EQ(surface.textCalls(), c.labels);
        Pixels expected;
        // A single tick has no predecessor, so there is no minor tick beside it.
        if (c.hCount == 0) addBlock(expected, 400, 562, 400, 576);
        if (c.hCount == 1) {
            addBlock(expected, 400, 562, 400, 576);
            addBlock(expected, 912, 562, 912, 576);
            // One interval spans the whole 512 pixels, which puts its minor tick at 912 - 512 / 2
            // = 656.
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
    const RecordingSurface& surface = painted->surface;
    // Everything else black is switched off, so the set must hold exactly the two points given by
    // the start values.
    EXPECT_EQ(pixelsOf(surface, kBlack), (Pixels{{340, 43}, {937, 595}}));
}

TEST(PaintView, PointBoxIsDrawnWithoutAnImage) {
    auto s = std::make_unique<AppState>();
    s->pickValid = 1;
    auto painted = paintAll(*s, 400, 300);
    const RecordingSurface& surface = painted->surface;
    // Stops the test before the next line indexes an empty list.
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
        stampDataLoaded(*s);
        auto painted = paintAll(*s, 64, 64);
        const RecordingSurface& surface = painted->surface;
        EXPECT_EQ(pixelsOf(surface, kGreen).size(), 0u);
    }
}

// The axes drawn tick by tick, as the settings read literally; the paint
// must give the same pixels, and the same labels save those that a later
// tick at the same pixel position covers.
struct ReferenceTick {
    bool horizontal;
    // The screen column of an x axis tick or the row of a y axis tick, before any clipping to the
    // surface.
    long long at;
    TextCall label;
};

std::vector<ReferenceTick> referenceAxes(const AppState& s, Surface& surface) {
    std::vector<ReferenceTick> ticks;
    for (bool horizontal : {true, false}) {
        // 64-bit values keep length * i from overflowing: the product of two int values always
        // fits.
        const long long count = horizontal ? s.hTickCount : s.vTickCount;
        if (count < 0) continue;
        const long long length = horizontal ? s.mapWidth : s.mapHeight;
        const long long left = s.mapLeft;
        const long long bottom = static_cast<long long>(s.mapTop) + s.mapHeight;
        double value = horizontal ? s.xMin : s.yMin;
        const double last = horizontal ? s.xMax : s.yMax;
        // A count of 0 still runs the loop once, for the tick at the origin, so both this step and
        // the offset below must avoid dividing by it.
        const double step = count > 0 ? (last - value) / count : 0.0;
        const long long size = horizontal ? s.hTickSize : s.vTickSize;
        // Stands for no previous tick and is set anew for each axis, so no minor tick joins the
        // end of one axis to the start of the other.
        long long prev = -999;
        for (long long i = 0; i <= count; ++i) {
            std::string label = formatLabel(value, horizontal ? s.hLabelDecimals : s.vLabelDecimals);
            // Division cuts towards zero, also for a negative map size: height -200 with 7
            // intervals gives -200 / 7 = -28 for the first step, so with the bottom at 200 the
            // tick lands on row 228.
            long long offset = count == 0 ? 0 : length * i / count;
            long long at = horizontal ? left + offset : bottom - offset;
            auto line = [&](long long x0, long long y0, long long x1, long long y1) {
                surface.MoveTo(static_cast<int>(x0), static_cast<int>(y0));
                surface.LineTo(static_cast<int>(x1), static_cast<int>(y1));
            };
            if (s.showTicks) {
                if (horizontal) line(at, bottom, at, bottom + size);
                else line(left, at, left - size, at);
                if (prev != -999) {
                    long long m = at - (at - prev) / 2;
                    if (horizontal) line(m, bottom, m, bottom + 2 * size / 3);
                    else line(left, m, left - 2 * size / 3, m);
                }
            }
            TextCall call = horizontal ? TextCall{static_cast<int>(at - s.hLabelShiftX),
                                                  static_cast<int>(bottom + s.hLabelShiftY), label}
                                       : TextCall{static_cast<int>(left - s.vLabelShiftX),
                                                  static_cast<int>(at - s.vLabelShiftY), label};
            // Drawn after its own tick and before the next one, so a label covers earlier lines
            // and can be covered by later ones. The comparison with glyph cells depends on this
            // order.
            if (s.showLabels) surface.TextOut(call.x, call.y, call.text);
            ticks.push_back({horizontal, at, call});
            // The value grows by repeated addition instead of being worked out from i, so rounding
            // errors add up along the axis, and the painted labels are compared with that result.
            value = value + step;
            prev = at;
        }
    }
    return ticks;
}

// The labels left on top: the last one at each tick position.
std::vector<TextCall> labelsOnTop(const std::vector<ReferenceTick>& ticks) {
    std::vector<TextCall> out;
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        // Positions along an axis never turn back, so ticks that share one are neighbours and
        // looking at the next is enough. With 5000 intervals on 512 pixels, ticks 0 to 9 all have
        // offset 0 and only the label of tick 9 remains. The axis is compared too, because a
        // column and a row may have the same number.
        bool coveredByNext = k + 1 < ticks.size() && ticks[k + 1].horizontal == ticks[k].horizontal &&
                             ticks[k + 1].at == ticks[k].at;
        if (!coveredByNext) out.push_back(ticks[k].label);
    }
    return out;
}

// Fills each text's cell, 6 pixels a character and 9 high, and marks its
// corner black, so that labels leave pixels to compare.
class CellText : public TextRenderer {
public:
    void drawText(RasterSurface& target, int x, int y, const std::string& text) override {
        // The 64-bit constants make the sums 64-bit, so a text placed near the int limit does not
        // overflow. The corner must be set after this fill, which would otherwise paint over it.
        target.fillRect(x, y, x + 6LL * static_cast<long long>(text.size()), y + 9LL, kWhite);
        target.SetPixel(x, y, kBlack);
    }
};

struct AxisCase {
    const char* name;
    int hCount, vCount;
    int left, top, width, height;
    double xMin, xMax;
    // A width of 1100 also tells the test that the canvas holds the whole axes and that the label
    // lists can be compared.
    int canvasWidth, canvasHeight;
};

TEST(PaintFrameAndAxes, TicksPerPixelPositionMatchTheTickByTickDrawing) {
    const AxisCase cases[] = {
        {"one tick a pixel", 512, 300, 400, 50, 512, 512, 0, 100, 1100, 700},
        {"more ticks than pixels", 5000, 100003, 400, 50, 512, 512, 3, -7.5, 1100, 700},
        {"negative map size", 3000, 7, 600, 400, -300, -200, -1, 1, 1100, 700},
        {"ticks through the surface edges", 700, 650, -1000, -300, 2000, 1500, 0, 1e6, 300, 200},
        {"shifted labels", 40, 40, 50, 50, 400, 400, 0, 1, 500, 500},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_unique<AppState>();
        s->showFrame = 0;
        s->hTickCount = c.hCount;
        s->vTickCount = c.vCount;
        s->mapLeft = c.left;
        s->mapTop = c.top;
        s->mapWidth = c.width;
        s->mapHeight = c.height;
        s->xMin = c.xMin;
        s->xMax = c.xMax;
        if (std::string(c.name) == "shifted labels") {
            // Moves the labels away from their ticks until the two axes collide at the lower left:
            // x labels stand on row 465, and the y label of the tick on row 220 lands on row 470.
            // The y axis is drawn later and must stay on top.
            s->hLabelShiftX = 300;
            s->vLabelShiftY = -250;
        }
        // With at least as many pixels as intervals, each step moves by one pixel or more, so no
        // two ticks coincide. Where they do, the reference can leave the end of a long label
        // showing beside a shorter one drawn over it, which a paint that draws only the last label
        // does not. The sizes may be negative, hence abs.
        const bool everyTickDistinct = std::abs(c.width) >= c.hCount && std::abs(c.height) >= c.vCount;

        // Without glyphs: the tick pixels, and on a surface that holds the
        // whole axes, the labels left on top.
        RecordingSurface want(c.canvasWidth, c.canvasHeight);
        RecordingSurface got(c.canvasWidth, c.canvasHeight);
        const auto ticks = referenceAxes(*s, want);
        paintFrameAndAxes(*s, got);
        EXPECT_EQ(pixelsOf(got, kBlack), pixelsOf(want, kBlack));
        if (c.canvasWidth == 1100) {
            EXPECT_EQ(got.textCalls(), labelsOnTop(ticks));
        }

        // With glyph cells, where every tick has a pixel of its own, the
        // whole picture, labels over ticks included.
        if (everyTickDistinct) {
            // Declared before the surfaces that get its address, so it is destroyed after them.
            CellText text;
            // Gray, because the white text cells would not show up on a white background.
            RecordingSurface wantText(c.canvasWidth, c.canvasHeight, 0x808080);
            RecordingSurface gotText(c.canvasWidth, c.canvasHeight, 0x808080);
            wantText.setTextRenderer(&text);
            gotText.setTextRenderer(&text);
            referenceAxes(*s, wantText);
            paintFrameAndAxes(*s, gotText);
            EXPECT_EQ(pixelsOf(gotText, kBlack), pixelsOf(wantText, kBlack));
            EXPECT_EQ(pixelsOf(gotText, kWhite), pixelsOf(wantText, kWhite));
        }
    }
}

TEST(PaintFrameAndAxes, TickCountsAtTheIntLimitDrawEachPixelPositionOnce) {
    auto s = std::make_unique<AppState>();
    s->showFrame = 0;
    // Stepping through two billion ticks per axis would take far too long, so the paint has to go
    // by pixel positions.
    s->hTickCount = s->vTickCount = INT_MAX;
    s->xMin = 0;
    s->xMax = 4;
    s->yMin = -2;
    s->yMax = 2;
    RecordingSurface surface(1100, 700);
    paintFrameAndAxes(*s, surface);
    // 513 positions on each axis, from the map's edge to the other edge;
    // the first holds some four million ticks and shows the last one's value.
    const auto& calls = surface.textCalls();
    ASSERT_EQ(calls.size(), 2u * 513u);
    // The first column holds the ticks with 512 * i / INT_MAX = 0, the last being i = 4194303. Its
    // value is 4 * 4194303 / INT_MAX, about 0.0078, which prints as 0.01; on the y axis -2 +
    // 0.0078 prints as -1.99.
    EXPECT_EQ(calls[0], (TextCall{390, 577, "0.01"}));
    EXPECT_EQ(calls[512], (TextCall{902, 577, "4.00"}));
    EXPECT_EQ(calls[513], (TextCall{350, 557, "-1.99"}));
    EXPECT_EQ(calls[1025], (TextCall{350, 45, "2.00"}));
    Pixels ticks;
    // Neighbouring major ticks leave no gap, so they merge into solid blocks, and the shorter
    // minor ticks disappear inside them.
    addBlock(ticks, 400, 562, 912, 576);
    addBlock(ticks, 386, 50, 400, 562);
    EXPECT_EQ(pixelsOf(surface, kBlack), ticks);
}

// Texts as cells of a checkered ink pattern, a column a character: drawn
// the way the font draws its cells.
struct CheckeredText : TextRenderer {
    void drawText(RasterSurface& target, int x, int y, const std::string& text) override {
        TextCell cell;
        cell.width = 7 * static_cast<int>(text.size());
        cell.height = 12;
        // The ink is stored row by row, one entry per pixel. The diagonal pattern changes when a
        // text moves by a single row or column, so such a shift shows up in the comparison.
        for (int row = 0; row < cell.height; ++row)
            for (int col = 0; col < cell.width; ++col) cell.ink.push_back((row + col) % 3 == 0);
        paintTextCell(target, x, y, cell);
    }
};

// The window paints in its own word order on the buffer of its last
// picture; what it shows must be the document's picture pixel for pixel,
// whatever that buffer held before.
TEST(PaintPicture, TheScreenOrderOnAReusedBufferIsTheSamePicture) {
    auto s = stateWithImage(kGreen, 96, 64);
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 96; ++j) s->imageGrid[i][j] = rgbColor(j * 2, i * 3, (i + j) & 0xFF);
    stampDataLoaded(*s);
    s->dataFileName = "survey.dat";
    s->mapLeft = 70;
    s->mapTop = 60;
    s->pickValid = 1;
    CheckeredText text;
    const RasterSurface document = paintPicture(*s, 300, 220, &text);
    RasterSurface screen(400, 300, kBlack);  // larger, and not white
    const Color* buffer = screen.pixels();
    paintPictureInto(*s, screen, 300, 220, &text, RasterSurface::Order::Screen);
    EXPECT_EQ(screen.pixels(), buffer);
    ASSERT_EQ(std::vector<int>({screen.width(), screen.height()}), std::vector<int>({300, 220}));
    EXPECT_EQ(screen.pixel(75, 70), rgbColor(10, 162, 59));  // cell (5, 54) of the image
    std::size_t differ = 0;
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < 300; ++x)
            differ += screen.pixel(x, y) != document.pixel(x, y) ||
                      screen.pixels()[static_cast<std::size_t>(y) * 300 + x] !=
                          RasterSurface::screenWord(document.pixel(x, y));
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(pixelsOf(document, kBlack).size(), 500u);  // frame, ticks and texts were there to compare
}

TEST(FormatLabel, DecimalsChooseTheFormat) {
    // Counts 0 to 2 choose that many decimals, padded to at least four characters. Every other
    // count tried, negative ones included, falls back to three decimals.
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "   3"}, {1, " 3.1"}, {2, "3.14"}, {3, "3.142"}, {7, "3.142"}, {-1, "3.142"},
    };
    for (const auto& [decimals, text] : cases) EXPECT_EQ(formatLabel(3.14159, decimals), text) << decimals;
    // A tie rounds to the even neighbour, zero, but the minus sign stays.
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
        // Starts at -1, which no point below maps to, so a result that was never written is
        // noticed.
        int bx = -1;
        int by = -1;
        mapToScreen(*s, mx, my, sx, sy);
        EXPECT_EQ(screenToMap(*s, sx, sy, bx, by), 1);
        EXPECT_EQ(std::pair(bx, by), std::pair(mx, my));
    }
    // The start layout puts map column 0 at x = 400, so -401 gives x = -1, just off the screen,
    // and the call reports 0. Map row 563 does the same vertically: 562 - 563 = -1.
    EXPECT_EQ(mapToScreen(*s, -401, 0, x, y), 0);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(mapToScreen(*s, 0, 563, x, y), 0);
    EXPECT_EQ(y, -1);
    // The sum of two INT_MAX values is held at INT_MAX instead of wrapping to a negative number,
    // and the call still reports success.
    s->mapLeft = INT_MAX;
    EXPECT_EQ(mapToScreen(*s, INT_MAX, 0, x, y), 1);
    EXPECT_EQ(x, INT_MAX);
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

using testing::RecordingSurface;

// Round ticks: labels at the multiples of a round step, as many as the
// axis has room for, each at the pixel its value falls on; major ticks
// there, minor ones halfway, also beyond the outer majors.
TEST(PaintFrameAndAxes, RoundTicksSitOnRoundValues) {
    auto s = testing::stateWithImage(0x00C800);
    s->roundTicks = 1;
    s->showScale = 0;
    s->xMin = 0.3;
    s->xMax = 10.3;
    s->yMin = -1;
    s->yMax = 1;
    RecordingSurface surface(1100, 700);
    paintFrameAndAxes(*s, surface);
    std::vector<TextCall> want;
    auto xAt = [](double v) { return 400 + static_cast<int>(std::llround((v - 0.3) / 10 * 512)); };
    auto yAt = [](double v) { return 562 - static_cast<int>(std::llround((v + 1) / 2 * 512)); };
    for (int v = 2; v <= 10; v += 2) want.push_back({xAt(v) - 10, 577, std::to_string(v)});
    for (const char* v : {"-1.0", "-0.8", "-0.6", "-0.4", "-0.2", "0.0", "0.2", "0.4", "0.6", "0.8", "1.0"})
        want.push_back({350, yAt(std::atof(v)) - 5, v});
    EXPECT_EQ(surface.textCalls(), want);

    // Major tick at 2 (15 pixels), minor at 1 and at 0.5 past the last major.
    for (int y = 563; y <= 576; ++y) EXPECT_EQ(surface.pixel(xAt(2), y), kBlack) << y;
    EXPECT_EQ(surface.pixel(xAt(1), 571), kBlack);
    EXPECT_NE(surface.pixel(xAt(1), 572), kBlack);
    EXPECT_EQ(surface.pixel(xAt(9), 571), kBlack);

    // A wider map has room for more ticks; an empty range keeps the even ones.
    auto wide = testing::stateWithImage(0x00C800, 1400, 200);
    wide->roundTicks = 1;
    wide->xMin = 0;
    wide->xMax = 10;
    wide->yMin = wide->yMax = 3;
    RecordingSurface w(2000, 400);
    paintFrameAndAxes(*wide, w);
    std::vector<std::string> texts;
    for (const TextCall& c : w.textCalls()) texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "3.00",
                                               "3.00", "3.00", "3.00", "3.00", "3.00"}));
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// Titles: none at the start; each one typed is drawn once, where no label
// of the start layout lies, and the canvas grows to hold them.
TEST(PaintView, TitlesStandClearOfTheLabelsAndWidenTheCanvas) {
    auto s = testing::stateWithImage(0x00C800);
    int w0 = 0, h0 = 0;
    canvasSizeFor(*s, w0, h0);
    s->plotTitle = "Plot";
    s->xTitle = "x (m)";
    s->yTitle = "y (m)";
    s->scaleTitle = "z";
    RecordingSurface surface(1100, 700);
    paintView(*s, surface);
    std::vector<TextCall> titles;
    std::vector<TextCall> others;
    for (const TextCall& c : surface.textCalls()) {
        const bool title = c.text == "Plot" || c.text == "x (m)" || c.text == "y (m)" || c.text == "z";
        (title ? titles : others).push_back(c);
    }
    EXPECT_EQ(titles, (std::vector<TextCall>{
                          {656 - 20, 562 + 15 + 18, "x (m)"},
                          {350, 50 - 5 - 20, "y (m)"},
                          {656 - 16, 50 - 5 - 40, "Plot"},
                          {942, 50 - 20, "z"},
                      }));
    // No title's cell (16 pixels high, 8 a character) meets a label's.
    for (const TextCall& t : titles) {
        for (const TextCall& o : others) {
            const bool apart = t.x + 8 * static_cast<int>(t.text.size()) <= o.x ||
                               o.x + 8 * static_cast<int>(o.text.size()) <= t.x || t.y + 16 <= o.y ||
                               o.y + 16 <= t.y;
            EXPECT_TRUE(apart) << t.text << " meets " << o.text;
        }
    }
    int w1 = 0, h1 = 0;
    canvasSizeFor(*s, w1, h1);
    EXPECT_EQ(w1, w0);
    EXPECT_EQ(h1, h0 + 18);
}

}  // namespace
}  // namespace gridtint
