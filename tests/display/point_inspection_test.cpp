// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/point_inspection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

#include "display_support.h"
#include "mapping/colors.h"
#include "platform/headless_ui.h"

namespace gridtint {
namespace {

using testing::RecordingSurface;

using testing::addBlock;
using testing::Pixels;
using testing::pixelsOf;
using testing::stateWithImage;

// A client pixel with the validity and map position a click there must give. The map position is
// checked for misses too, so it may lie one step outside the map.
struct ClickCase {
    int x, y;
    int valid;
    int mapX, mapY;
};

TEST(OnLButtonDown, ClicksOnAndOffTheStartLayoutMap) {
    // Under the start layout mapX = x - 400 and mapY = 562 - y, so map rows count upward from the
    // bottom. Both must lie in 0 to 511: (911, 51) gives (511, 511), the last pixel on the map,
    // while x = 912 or y = 50 gives 512 and misses.
    const std::vector<ClickCase> cases = {
        {400, 562, 1, 0, 0},
        {911, 51, 1, 511, 511},
        {912, 300, 0, 512, 262},
        {500, 50, 0, 100, 512},
        {399, 562, 0, -1, 0},
        {400, 563, 0, 0, -1},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        auto s = stateWithImage(0);
        // Starting from a valid pick makes the misses prove that a click off the map clears the
        // flag.
        s->pickValid = 1;  // an earlier pick
        HeadlessUi ui;
        onLButtonDown(*s, ui, c.x, c.y);
        EXPECT_EQ(s->pickValid, c.valid);
        EXPECT_EQ(s->pickScreenX, c.x);
        EXPECT_EQ(s->pickScreenY, c.y);
        EXPECT_EQ(s->pickMapX, c.mapX);
        EXPECT_EQ(s->pickMapY, c.mapY);
        // A miss asks for one repaint as well, just like a hit.
        EXPECT_EQ(ui.invalidateCount(), 1);
    }
}

// With no image the click drops the flag but leaves the old coordinates (the 7 stays) and asks for
// no repaint.
TEST(OnLButtonDown, WithoutAnImageOnlyClearsThePick) {
    auto s = std::make_unique<AppState>();
    s->pickValid = 1;
    s->pickScreenX = 7;
    HeadlessUi ui;
    onLButtonDown(*s, ui, 500, 300);
    EXPECT_EQ(s->pickValid, 0);
    EXPECT_EQ(s->pickScreenX, 7);
    EXPECT_EQ(ui.invalidateCount(), 0);
}

// The 101 x 51 grid under the start layout, z = column + 1000 * row, with
// the nearest-node sampler, and a click at (656, 300).
std::unique_ptr<AppState> pickedState(int xFirst) {
    auto s = stateWithImage(0);
    s->gridNx = 101;
    s->gridNy = 51;
    s->xMin = 10;
    s->dx = 0.5;
    s->yMin = -2;
    s->dy = 0.25;
    s->xFirst = xFirst;
    // The grid's counts are set before this call and its nodes are written after it; a held grid
    // that doesn't match the counts can't be sampled.
    ensureDataGrid(*s);
    for (int r = 0; r < 51; ++r) {
        // Each z names its own node: 26050 can only be row 26, column 50. The largest, 50100,
        // stays under the color maximum of 51000, so no node falls outside the range.
        for (int c = 0; c < 101; ++c) s->dataGrid[r][c] = c + 1000.0 * r;
    }
    stampDataLoaded(*s);
    s->sampleFn = SampleFn::SampleNearest;
    s->colorFn = ColorFn::ColorGray;
    s->colorZmin = 0;
    s->colorZmax = 51000;
    HeadlessUi ui;
    // The pick stays in the state, so a test can change settings afterwards and read the box again
    // without another click.
    onLButtonDown(*s, ui, 656, 300);
    return s;
}

TEST(PointBox, LinesOfAClickedCell) {
    // The position is 26 * 101 + 50 + 1 = 2677, counted from 1 along the rows. The level is
    // printed one higher than the computed 130.
    auto s = pickedState(1);
    // gx = 100 * 256 / 512 = 50, gy = 50 * 262 / 512 = 25.59: node (50, 26)
    // with z = 26050, level trunc(26050 / 51000 * 255) = 130.
    EXPECT_EQ(pointBoxLines(*s), (std::vector<std::string>{
                                     "------- Map Point data --------",
                                     "Screen point=  656 ,  300",
                                     "Mapping point=  256 ,  262",
                                     "Grid point=   50 ,   26 (pos 2677)",
                                     "Data point  x=35.000000 , y=4.500000",
                                     "z value =26050.000000  (level=131 of 255)",
                                 }));
    // With xFirst at 0 the count runs along the columns instead: 50 * 51 + 26 + 1 = 2577. The same
    // pick gives the new text, since the lines are built at each call.
    s->xFirst = 0;
    EXPECT_EQ(pointBoxLines(*s)[3], "Grid point=   50 ,   26 (pos 2577)");
}

TEST(Readout, ReadsWhatAClickThereWouldShow) {
    auto s = pickedState(1);
    EXPECT_EQ(readoutText(*s, 656, 300), "x=35.000000  y=4.500000  z=26050.000000  level=131 of 255");
    // Every on-map pixel agrees with the box a click there shows.
    HeadlessUi ui;
    // The first two points are opposite corners of the map, (0, 0) and (511, 511).
    for (auto [x, y] : {std::pair{400, 562}, {911, 51}, {500, 100}, {777, 333}}) {
        onLButtonDown(*s, ui, x, y);
        const auto box = pointBoxLines(*s);
        // The size must hold before box[4] and box[5] are read; likewise the sscanf counts below
        // make sure every variable was filled before it is compared.
        ASSERT_EQ(box.size(), 6u);
        double bx, by, bz, rx, ry, rz;
        int bl, bn, rl, rn;
        ASSERT_EQ(std::sscanf(box[4].c_str(), "Data point  x=%lf , y=%lf", &bx, &by), 2);
        ASSERT_EQ(std::sscanf(box[5].c_str(), "z value =%lf  (level=%d of %d)", &bz, &bl, &bn), 3);
        const std::string readout = readoutText(*s, x, y);
        ASSERT_EQ(std::sscanf(readout.c_str(), "x=%lf  y=%lf  z=%lf  level=%d of %d", &rx, &ry, &rz, &rl, &rn), 5)
            << readout;
        EXPECT_EQ(std::tie(rx, ry, rz, rl, rn), std::tie(bx, by, bz, bl, bn)) << x << "," << y;
    }
    // Off the map, without an image, or where nothing can be sampled: empty.
    EXPECT_EQ(readoutText(*s, 399, 300), "");
    // y = 563 gives mapY = -1, one pixel below the bottom row.
    EXPECT_EQ(readoutText(*s, 656, 563), "");
    s->sampleFn = SampleFn::None;
    EXPECT_EQ(readoutText(*s, 656, 300), "");
    // The sampler is restored so that the next empty text can only come from the dropped image
    // stamp.
    s->sampleFn = SampleFn::SampleNearest;
    dropImageStamp(*s);
    EXPECT_EQ(readoutText(*s, 656, 300), "");
}

TEST(PointBox, ShadingAddsTheSlopeAndAspectOfTheNodeShown) {
    auto s = pickedState(1);
    EXPECT_EQ(pointBoxLines(*s).size(), 6u);
    // z rises 1000 a row: with this z factor the node's gradient is 0.0005
    // east and 1 north, a slope of atan(1.000000125) facing just east of south.
    s->shading = 1;
    // East: 1 / 0.5 * 0.00025 = 0.0005. North: 1000 / 0.25 * 0.00025 = 1. The aspect is 180
    // degrees plus atan(0.0005), about 0.029, which prints as 180.03.
    s->shadeZFactor = 0.00025;
    const std::vector<std::string> lines = pointBoxLines(*s);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[6], "slope = 45.00 deg  aspect = 180.03 deg");
    EXPECT_EQ(readoutText(*s, 656, 300),
              "x=35.000000  y=4.500000  z=26050.000000  level=131 of 255  slope=45.00 deg  aspect=180.03 deg");
    // A flat grid has no aspect.
    for (int r = 0; r < 51; ++r)
        for (int c = 0; c < 101; ++c) s->dataGrid[r][c] = 7;
    EXPECT_EQ(pointBoxLines(*s)[6], "slope = 0.00 deg  aspect = flat");
}

// The level is the number of palette values below z, out of paletteCount, with no one added. For
// 26050 the values 30000, 40000 and 50000 give 0; lowering the first to 0 gives 1.
TEST(PointBox, PaletteLevelsCountFromZero) {
    auto s = pickedState(1);
    s->displayMode = 0;
    s->colorFn = ColorFn::ColorPalette;
    s->paletteCount = 3;
    s->paletteValues[0] = 30000;
    s->paletteValues[1] = 40000;
    s->paletteValues[2] = 50000;
    EXPECT_EQ(pointBoxLines(*s)[5], "z value =26050.000000  (level=0 of 3)");
    s->paletteValues[0] = 0;
    EXPECT_EQ(pointBoxLines(*s)[5], "z value =26050.000000  (level=1 of 3)");
}

TEST(PointBox, SwatchThenLinesAtTheirPlaces) {
    auto s = pickedState(1);
    RecordingSurface surface(200, 220);
    paintPointBox(*s, surface);
    Pixels swatch;
    addBlock(swatch, 5, 70, 15, 80);
    // The swatch takes the zero-based level 130, although the text beside it says 131.
    Color expected = colorGray(*s, 130);
    EXPECT_EQ(pixelsOf(surface, expected), swatch);
    // Swatch and white together account for every pixel, so nothing else was painted; texts are
    // checked through the recorded calls.
    EXPECT_EQ(pixelsOf(surface, kWhite).size(), 200u * 220u - swatch.size());
    const std::vector<std::string> lines = pointBoxLines(*s);
    ASSERT_EQ(surface.textCalls().size(), 6u);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(surface.textCalls()[k], (TextCall{10, 85 + 20 * k, lines[k]}));
    }
}

TEST(PointBox, NothingWithoutAValidPick) {
    auto s = pickedState(1);
    // Only the flag is cleared; the pick's coordinates are still there and must not be used.
    s->pickValid = 0;
    EXPECT_TRUE(pointBoxLines(*s).empty());
    RecordingSurface surface(200, 220);
    paintPointBox(*s, surface);
    EXPECT_TRUE(surface.textCalls().empty());
    EXPECT_EQ(pixelsOf(surface, kWhite).size(), 200u * 220u);
}

// When the sampler cannot answer, the box keeps its position lines and
// leaves out the value lines and the swatch instead of showing unset values.
TEST(PointBox, WithoutASampleTheValueLinesAndSwatchAreLeftOut) {
    auto noGrid = pickedState(1);
    noGrid->dataGrid.release();
    auto noSampler = pickedState(1);
    noSampler->sampleFn = SampleFn::None;
    auto changedGrid = pickedState(1);
    changedGrid->gridNx = 500;  // the description no longer matches the held grid
    auto zeroMap = pickedState(1);
    zeroMap->mapWidth = 0;
    zeroMap->mapHeight = 0;
    // The raw pointers are borrowed; the four unique_ptrs own the states until the test ends.
    for (AppState* s : {noGrid.get(), noSampler.get(), changedGrid.get(), zeroMap.get()}) {
        std::vector<std::string> lines = pointBoxLines(*s);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1], "Screen point=  656 ,  300");
        RecordingSurface surface(200, 220);
        paintPointBox(*s, surface);
        EXPECT_EQ(pixelsOf(surface, kWhite).size(), 200u * 220u);
        EXPECT_EQ(surface.textCalls().size(), 4u);
    }
    // The lowest int stands for both node indexes here. The position is then -2^31 * 101 - 2^31 +
    // 1 = -102 * 2^31 + 1, and 102 * 2^31 is a multiple of 2^32, which leaves 1 in 32 bits.
    EXPECT_EQ(pointBoxLines(*zeroMap)[3], "Grid point= -2147483648 , -2147483648 (pos 1)");
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// With marking on, a value beyond the color range says so: on a line of
// its own in the box, beside the level in the readout; inside the range,
// in palette mode or with marking off nothing is added.
TEST(PointBox, ValuesBeyondTheRangeAreNamed) {
    // An empty note means that neither text may mention the range.
    struct Case {
        int mark, displayMode;
        double zmin, zmax;
        const char* note;
    };
    // Against z = 26050, a maximum of 20000 puts the value above the range and a minimum of 30000
    // puts it below. The last two cases repeat the first one's range with marking off and in
    // palette mode.
    const Case cases[] = {
        {1, 2, 0, 20000, "above the color range"}, {1, 2, 30000, 51000, "below the color range"},
        {1, 2, 0, 51000, ""},                      {0, 2, 0, 20000, ""},
        {1, 0, 0, 20000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        auto s = pickedState(1);  // z = 26050
        s->markClipping = c.mark;
        s->displayMode = c.displayMode;
        s->colorZmin = c.zmin;
        s->colorZmax = c.zmax;
        const std::vector<std::string> box = pointBoxLines(*s);
        const std::string readout = readoutText(*s, 656, 300);
        if (*c.note) {
            EXPECT_EQ(box.back(), c.note);
            // The note ends the readout after two spaces, hence the 2 added to its length.
            EXPECT_EQ(readout.substr(readout.size() - std::string(c.note).size() - 2), std::string("  ") + c.note);
        } else {
            // Searching backwards from position 0 is a prefix test: the value line must still be
            // the last one in the box.
            EXPECT_EQ(box.back().rfind("z value =", 0), 0u);
            EXPECT_EQ(readout.find("color range"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace gridtint
