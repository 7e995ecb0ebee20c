// SPDX-License-Identifier: GPL-3.0-or-later
// A Surface whose unit is several pixels of a larger raster: the view
// painted for a screen or a printer with more pixels to the inch. Every
// operation keeps its place and size in units and is drawn anew at the
// finer pixels: a unit pixel becomes a block, a line or an outline is as
// thick as a unit, and a text is drawn by a ScaledTextRenderer at the
// larger size rather than blown up from the unit-sized glyphs.
//
// At scale s, unit coordinate v starts at raster pixel floor(v * s); the
// blocks of neighbouring units tile the raster without gaps or overlaps,
// whole or fractional s alike. At scale 1 every operation covers exactly
// the pixels it covers on the raster itself.
#pragma once

#include <string>
#include <vector>

#include "platform/bitmap_text.h"
#include "platform/raster_surface.h"
#include "platform/surface.h"

namespace gridtint {

class ScaledTextRenderer {
public:
    virtual ~ScaledTextRenderer() = default;
    // Draws text black on an opaque white cell at raster pixel (x, y) of
    // target, the cell and glyphs scale times the unit-sized ones.
    virtual void drawText(RasterSurface& target, long long x, long long y, double scale,
                          const std::string& text) = 0;
};

// Text in cells scale times those of the built-in font (the same pen places
// and baseline, scaled), its glyphs drawn by cairo at scale times the font's
// 13 pixels with smoothed edges. Without cairo the font's own glyphs are
// drawn with each pixel a block.
class GlyphTextRenderer : public ScaledTextRenderer {
public:
    explicit GlyphTextRenderer(const BitmapTextRenderer& metrics) : metrics_(metrics) {}
    void drawText(RasterSurface& target, long long x, long long y, double scale, const std::string& text) override;

private:
    const BitmapTextRenderer& metrics_;
    std::vector<int> pens_;
    TextCell cell_;
};

class ScaledSurface : public Surface {
public:
    // target is not owned and must outlive the surface; scale is clamped to
    // at least 1. text (not owned, may be nullptr: no glyphs) draws texts.
    ScaledSurface(RasterSurface& target, double scale, ScaledTextRenderer* text);

    double scale() const { return scale_; }

    // The unit coordinates that reach the target.
    ClipArea clipArea() const override;
    void SetPixel(int x, int y, Color color) override;
    void SetPixelRun(long long x0, long long x1, int y, Color color) override;
    void SetPixelRow(long long x0, int y, const Color* colors, long long n) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, const std::string& text) override;

private:
    long long at(long long v) const;  // the first raster pixel of unit v

    RasterSurface& target_;
    double scale_;
    ScaledTextRenderer* text_;
    int thickness_;  // of a line, in raster pixels
    int currentX_ = 0;
    int currentY_ = 0;
};

// The raster size of width units at scale, as ScaledSurface places them.
long long scaledSide(int width, double scale);

}  // namespace gridtint
