// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/canvas_size.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "display/map_view.h"
#include "display_support.h"

namespace gridtint {
namespace {

using testing::RecordingSurface;

using testing::paintAll;
using testing::stateWithImage;

constexpr Color kGreen = 0x00C800;
constexpr Color kGray = 0x808080;

TEST(CanvasSize, StartLayoutHoldsMapAxesAndScale) {
    auto s = stateWithImage(kGreen);
    stampDataLoaded(*s);
    s->xMax = 100;
    int width = 0;
    int height = 0;
    canvasSizeFor(*s, width, height);
    // Scale labels from x = 977, five characters ("10.00"); the bottom axis
    // labels from y = 577, one text line high; then the margin.
    EXPECT_EQ(width, 977 + 5 * 8 + 10);
    EXPECT_EQ(height, 577 + 16 + 10);
}

// Whatever the settings, a paint on a larger surface puts nothing outside
// the canvas, and every text fits at 8 pixels a character.
TEST(CanvasSize, NothingIsPaintedBeyondIt) {
    auto tall = [](AppState& s) { s.scaleLength = 800; };
    auto captured = [](AppState& s) { s.showCapturePoints = 1; };
    auto palette = [](AppState& s) {
        s.displayMode = 0;
        s.paletteCount = 4;
        s.paletteValues[3] = 123456.5;
    };
    auto picked = [](AppState& s) {
        s.pickValid = 1;
        s.mapLeft = 20;
        s.mapWidth = 40;
    };
    auto bareAxes = [](AppState& s) {
        s.showScale = 0;
        s.hLabelShiftY = 300;
        s.vTickSize = -700;
    };
    auto offLeft = [](AppState& s) { s.mapLeft = -300; };
    auto countless = [](AppState& s) { s.hTickCount = s.vTickCount = s.scaleLevels = INT_MAX; };
    const std::vector<std::function<void(AppState&)>> changes = {tall,     captured, palette,  picked,
                                                                 bareAxes, offLeft,  countless};
    for (std::size_t n = 0; n < changes.size(); ++n) {
        SCOPED_TRACE(n);
        auto s = stateWithImage(kGreen, 512, 512);
        stampDataLoaded(*s);
        s->dataFileName = "a-rather-long-data-file-name-for-the-header.dat";
        s->colorFn = ColorFn::ColorGray;
        changes[n](*s);
        int width = 0;
        int height = 0;
        canvasSizeFor(*s, width, height);

        auto painted = paintAll(*s, width + 800, height + 800, kGray);
        const RecordingSurface& surface = painted->surface;
        for (int y = 0; y < surface.height(); ++y) {
            for (int x = (y < height ? width : 0); x < surface.width(); ++x) {
                ASSERT_EQ(surface.pixel(x, y), kGray) << x << "," << y;
            }
        }
        for (const TextCall& t : surface.textCalls()) {
            EXPECT_LE(t.x + 8 * static_cast<int>(t.text.size()), width) << t.text;
            EXPECT_LE(t.y + 16, height) << t.text;
        }
    }
}

// A scale billions of pixels long and wide is measured as beyond the exact
// range, from its first pixels past it.
TEST(CanvasSize, AScaleAtTheIntLimitsIsBeyondTheMeasuredRange) {
    auto s = stateWithImage(kGreen);
    s->scaleLength = s->scaleWidth = s->scaleLevels = INT_MAX;
    int width = 0;
    int height = 0;
    canvasSizeFor(*s, width, height);
    EXPECT_GT(width, 1 << 16);
    EXPECT_GT(height, 1 << 16);
}

TEST(CanvasSize, NeverNegative) {
    auto s = std::make_unique<AppState>();
    s->mapLeft = s->mapTop = INT_MIN;
    s->mapWidth = s->mapHeight = -50;
    s->showScale = 0;
    int width = -1;
    int height = -1;
    canvasSizeFor(*s, width, height);
    // Only the point box area is left.
    EXPECT_EQ(width, 10 + 31 * 8 + 10);
    EXPECT_EQ(height, 185 + 16 + 10);

    s->mapLeft = s->mapTop = INT_MAX;
    s->mapWidth = s->mapHeight = INT_MAX;
    canvasSizeFor(*s, width, height);
    EXPECT_EQ(width, INT_MAX);
    EXPECT_EQ(height, INT_MAX);
}

}  // namespace
}  // namespace gridtint
