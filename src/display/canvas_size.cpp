// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/canvas_size.h"

#include <algorithm>
#include <climits>
#include <string>

#include "display/color_scale.h"
#include "display/coords.h"
#include "display/map_view.h"
#include "display/point_inspection.h"
#include "platform/surface.h"
#include "state/app_state.h"

namespace gridtint {

namespace {

constexpr long long kCharWidth = 8;
constexpr long long kTextHeight = 16;
constexpr long long kMeasureLimit = 1LL << 16;

// A surface that draws nothing and remembers how far right and down the
// drawing reached (exclusive ends, from the client origin).
class ExtentSurface : public Surface {
public:
    long long right() const { return right_; }
    long long bottom() const { return bottom_; }

    // The pixels x0..x1 - 1, y0..y1 - 1; only their part at non-negative
    // coordinates, since nothing left of or above the client area shows.
    void cover(long long x0, long long y0, long long x1, long long y1) {
        x0 = std::max(x0, 0LL);
        y0 = std::max(y0, 0LL);
        if (x1 <= x0 || y1 <= y0) return;
        right_ = std::max(right_, x1);
        bottom_ = std::max(bottom_, y1);
    }

    // Measured exactly up to kMeasureLimit a side; the painting skips what
    // lies beyond, except the first element past the edge, which is enough
    // to tell that the view is larger.
    ClipArea clipArea() const override { return {0, 0, kMeasureLimit, kMeasureLimit}; }

    void SetPixel(int x, int y, Color) override { cover(x, y, x + 1LL, y + 1LL); }
    void SetPixelRun(long long x0, long long x1, int y, Color) override { cover(x0, y, x1, y + 1LL); }
    void MoveTo(int x, int y) override {
        x_ = x;
        y_ = y;
    }
    void LineTo(int x, int y) override {
        // The end pixel is not drawn: step back one pixel from it along each
        // axis the line moves on.
        long long endX = x - (x > x_) + (x < x_);
        long long endY = y - (y > y_) + (y < y_);
        if (x != x_ || y != y_) {
            cover(std::min<long long>(x_, endX), std::min<long long>(y_, endY), std::max<long long>(x_, endX) + 1,
                  std::max<long long>(y_, endY) + 1);
        }
        x_ = x;
        y_ = y;
    }
    void Rectangle(int left, int top, int right, int bottom) override {
        cover(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
    }
    void TextOut(int x, int y, const std::string& text) override {
        cover(x, y, x + kCharWidth * static_cast<long long>(text.size()), y + kTextHeight);
    }

private:
    long long right_ = 0;
    long long bottom_ = 0;
    int x_ = 0;
    int y_ = 0;
};

// The box's swatch and six lines; without a pick, room for the title and
// lines of its width, which is where a later pick's box starts.
void coverPointBox(const AppState& s, ExtentSurface& extent) {
    std::size_t widest = std::string("------- Map Point data --------").size();
    for (const std::string& line : pointBoxLines(s)) widest = std::max(widest, line.size());
    extent.cover(5, 70, 16, 81);
    extent.cover(10, 85, 10 + kCharWidth * static_cast<long long>(widest), 185 + kTextHeight);
}

// The image covers columns L..L+W-1 and rows T+1..T+H.
void coverMap(const AppState& s, ExtentSurface& extent) {
    long long left = s.mapLeft;
    long long top = s.mapTop;
    extent.cover(left, top + 1, left + std::max(s.mapWidth, 0), top + 1 + std::max(s.mapHeight, 0));
}

}  // namespace

void mapCanvasSize(const AppState& s, long long& width, long long& height) {
    ExtentSurface extent;
    coverMap(s, extent);
    width = extent.right() + kCanvasMargin;
    height = extent.bottom() + kCanvasMargin;
}

void canvasSizeFor(const AppState& s, int& width, int& height) {
    ExtentSurface extent;
    if (dataLoaded(s)) paintHeader(s, extent);
    coverMap(s, extent);
    paintFrameAndAxes(s, extent);
    if (s.showScale) paintScale(s, extent);
    paintTitles(s, extent);
    if (s.showCapturePoints) paintCapturePoints(s, extent);
    coverPointBox(s, extent);
    width = toCoord(std::min<long long>(extent.right() + kCanvasMargin, INT_MAX));
    height = toCoord(std::min<long long>(extent.bottom() + kCanvasMargin, INT_MAX));
}

}  // namespace gridtint
