// SPDX-License-Identifier: GPL-3.0-or-later
// A Surface that writes an SVG document itself: lines, outlines and text
// cells become rectangles and paths, texts become <text> elements a reader
// can select, search and edit, and pixels set one by one (the map, the
// scale's strip, a swatch) become embedded PNG images marked to be shown
// without smoothing. One pixel of the view is one px of the document; a
// page scale other than 1 gives the page its size in points instead
// (0.75 pt a pixel times the scale), the drawing scaled with it.
//
// Shapes keep the raster's pixel rules: at the picture's own size a line,
// an outline or a text cell covers exactly the pixels RasterSurface would
// cover. The texts are DejaVu Sans at the label font's 13 pixels, each
// character placed where the raster font places it when metrics are given;
// how their glyphs look is the viewer's, from the fonts it has.
//
// It does not paint a view and does not write files: the document comes
// back as bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap_text.h"
#include "platform/pixel_layer.h"
#include "platform/surface.h"

namespace gridtint {

class SvgSurface : public Surface {
public:
    // A width x height page of white paper; metrics (not owned, may be
    // nullptr) gives the text cells their sizes and the characters their
    // places. Sizes below 1 or a page scale that is not above 0 make an
    // invalid surface.
    SvgSurface(int width, int height, const BitmapTextRenderer* metrics, double pageScale = 1.0);

    // False once the document cannot be made (no memory).
    bool valid() const { return !failed_; }

    // Ends the document; true with bytes holding it, false (bytes empty)
    // when it could not be made. Drawing afterwards is ignored.
    bool finish(std::string& bytes);

    ClipArea clipArea() const override { return {0, 0, width_, height_}; }
    void SetPixel(int x, int y, Color color) override;
    void SetPixelRun(long long x0, long long x1, int y, Color color) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, const std::string& text) override;

private:
    void flushPixels();
    void flushPath();
    void fill(long long x0, long long y0, long long x1, long long y1, Color color);
    void image(long long left, long long top, long long right, long long bottom);

    int width_ = 0;
    int height_ = 0;
    bool failed_ = false;
    bool finished_ = false;
    std::string out_;
    const BitmapTextRenderer* metrics_;
    int currentX_ = 0;
    int currentY_ = 0;

    // The slanted lines drawn one after the other in one color, as one path.
    std::string path_;
    Color pathColor_ = kBlack;
    double pathEndX_ = 0, pathEndY_ = 0;

    PixelLayer layer_;  // pixels set since the last shape
    std::vector<int> pens_;  // reused between texts
};

}  // namespace gridtint
