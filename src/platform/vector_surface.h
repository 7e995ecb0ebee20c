// SPDX-License-Identifier: GPL-3.0-or-later
// A Surface that writes a PDF document through cairo: lines, rectangles
// and text cells become vector shapes and real text that can be selected
// and extracted, and pixels set one by one (the map, the scale's strip, a
// swatch) become embedded images that do not interpolate. One pixel of the
// view is 0.75 pt (96 pixels to the inch). SVG documents are written by
// svg_surface.h, whose texts stay text.
//
// Shapes keep the raster's pixel rules: at the picture's own size a line,
// an outline or a text cell covers exactly the pixels RasterSurface would
// cover. Only the glyphs differ: they are DejaVu Sans outlines at the label
// font's 13 pixels, placed where the raster font places its glyphs when it
// is given one.
//
// It does not paint a view (display/map_view.h does) and does not write
// files: the document comes back as bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap_text.h"
#include "platform/cairo_api.h"
#include "platform/pixel_layer.h"
#include "platform/surface.h"

namespace gridtint {

enum class VectorFormat { Pdf };

class VectorSurface : public Surface {
public:
    // A width x height page of white paper. metrics (not owned, may be
    // nullptr) gives the text cells their sizes and the glyphs their places,
    // so that they match the raster's; without it cairo's own metrics do.
    // Sizes below 1 make an invalid surface. pageScale enlarges the page
    // and everything on it (2: 1.5 points a pixel).
    VectorSurface(VectorFormat format, int width, int height, const BitmapTextRenderer* metrics,
                  double pageScale = 1.0);
    ~VectorSurface() override;
    VectorSurface(const VectorSurface&) = delete;
    VectorSurface& operator=(const VectorSurface&) = delete;

    // False once the document cannot be made (no memory, a cairo failure).
    bool valid() const;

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
    void fill(double x0, double y0, double x1, double y1, Color color);

    // Not read yet; clang (which builds the fuzz targets) refuses an unread
    // field under -Werror.
    [[maybe_unused]] VectorFormat format_;
    int width_ = 0;
    int height_ = 0;
    bool failed_ = false;
    bool finished_ = false;
    std::string bytes_;
    const CairoApi* api_;  // nullptr without the library: an invalid surface
    cairo_surface_t* target_ = nullptr;
    cairo_t* cr_ = nullptr;
    const BitmapTextRenderer* metrics_;
    int currentX_ = 0;
    int currentY_ = 0;

    PixelLayer layer_;  // pixels set since the last shape
    std::vector<int> pens_;    // reused between texts
};

}  // namespace gridtint
