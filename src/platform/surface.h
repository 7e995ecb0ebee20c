// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface the map view paints on: five operations with exact
// pixel rules, in client-area pixels (x to the right, y downwards).
//
// It does not know fonts or brushes: every operation draws with the fixed
// defaults below (black outlines, white fills, black text on a white cell),
// and lines with the pen color, black unless a painting step sets another
// for its own lines (PenColor). It holds no program state. RasterSurface
// implements it over an in-memory buffer; painting code sees only this
// interface.
//
// Contracts shared by every implementation:
// - Pixels outside the surface are clipped silently; coordinates may be any
//   int, far outside included, and cost no more than the visible part.
// - SetPixel(x, y, color) sets one pixel to a 0x00BBGGRR color word.
// - MoveTo(x, y) sets the current point (initially (0, 0)).
// - LineTo(x, y) draws a one-pixel solid line in the pen color from the
//   current point toward (x, y), without the end pixel, then makes (x, y)
//   the current point. A line to the current point draws nothing. Horizontal and
//   vertical lines cover exactly the pixels between the two points; other
//   lines step one pixel along the longer axis and round the shorter one to
//   the nearest pixel, halves away from the start.
// - Rectangle(left, top, right, bottom) draws a black outline on the columns
//   left and right - 1 and the rows top and bottom - 1, and fills the inside
//   (columns left + 1 to right - 2, rows top + 1 to bottom - 2) white. Swapped
//   corners are put in order first; an empty rectangle (right == left or
//   bottom == top) draws nothing.
// - TextOut(x, y, text) draws text black on an opaque white cell whose
//   top-left corner is (x, y). The cell's size depends on the font of the
//   implementation.
#pragma once

#include <algorithm>
#include <climits>
#include <string>

#include "platform/color.h"

namespace gridtint {

inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;

// Columns left to right - 1 and rows top to bottom - 1.
struct ClipArea {
    long long left;
    long long top;
    long long right;
    long long bottom;
};

class Surface {
public:
    virtual ~Surface() = default;

    // The pixels a drawing can change; everything outside is clipped. The
    // painting code skips elements that lie wholly outside, so that settings
    // placing millions of them off the surface cost nothing. The default is
    // the whole int plane.
    virtual ClipArea clipArea() const { return {INT_MIN, INT_MIN, INT_MAX + 1LL, INT_MAX + 1LL}; }

    // The pixels x0 to x1 - 1 of row y set to color, exactly as SetPixel on
    // each of them would; an implementation may fill them in one go.
    virtual void SetPixelRun(long long x0, long long x1, int y, Color color) {
        const ClipArea c = clipArea();
        const long long end = std::min(x1, c.right);
        for (long long x = std::max(x0, c.left); x < end; ++x) SetPixel(static_cast<int>(x), y, color);
    }

    // The pixels x0 to x0 + n - 1 of row y set to colors[0..n), exactly as
    // SetPixel on each of them would (a position beyond the int range is
    // clamped into it, as toCoord does); an implementation may copy them in
    // one go.
    virtual void SetPixelRow(long long x0, int y, const Color* colors, long long n) {
        for (long long k = 0; k < n; ++k) {
            const long long x = x0 + k;
            SetPixel(x < INT_MIN ? INT_MIN : x > INT_MAX ? INT_MAX : static_cast<int>(x), y, colors[k]);
        }
    }

    virtual void SetPixel(int x, int y, Color color) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void TextOut(int x, int y, const std::string& text) = 0;

    // The color of the lines LineTo draws from now on; black at the start.
    void setPenColor(Color color) { pen_ = color; }
    Color penColor() const { return pen_; }

private:
    Color pen_ = kBlack;
};

// The pen color set for one painting step, and black again after it, so
// that the steps drawn later keep their black lines.
class PenColor {
public:
    PenColor(Surface& surface, Color color) : surface_(surface) { surface_.setPenColor(color); }
    ~PenColor() { surface_.setPenColor(kBlack); }
    PenColor(const PenColor&) = delete;
    PenColor& operator=(const PenColor&) = delete;

private:
    Surface& surface_;
};

}  // namespace gridtint
