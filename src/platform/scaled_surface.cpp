// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/scaled_surface.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/cairo_api.h"
#include "platform/clip_segment.h"
#include "platform/label_font.h"

namespace gridtint {

namespace {

// Text cells wider than this (a text of tens of thousands of characters)
// are drawn from the font's own glyphs: cairo's image would not be had.
constexpr long long kMaxGlyphImage = 1LL << 24;

Color grey(int level) { return rgbColor(level, level, level); }

// Saturates where a plain cast would change the value: 3000000000 becomes 2147483647.
int clampInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// The cell's ink, each pixel a scale-sized block: the text still in its
// place when cairo is missing.
void paintBlocks(RasterSurface& target, long long x, long long y, double scale, const TextCell& cell) {
    // Both edges of a block are floored from the cell's origin, so neighbours meet without gap or
    // overlap. At scale 1.5, column 0 covers pixel 0 and column 1 covers pixels 1 and 2.
    for (int r = 0; r < cell.height; ++r)
        for (int c = 0; c < cell.width; ++c)
            if (cell.ink[static_cast<std::size_t>(r) * cell.width + c])
                target.fillRect(x + static_cast<long long>(std::floor(c * scale)),
                                y + static_cast<long long>(std::floor(r * scale)),
                                x + static_cast<long long>(std::floor((c + 1) * scale)),
                                y + static_cast<long long>(std::floor((r + 1) * scale)), kBlack);
}

}  // namespace

long long scaledSide(int width, double scale) {
    // Rounded up so that a partly covered last pixel has room: a width of 101 at scale 1.5 gives
    // 152. Negative widths count as 0 and scales below 1 as 1.
    return static_cast<long long>(std::ceil(std::max(width, 0) * std::max(scale, 1.0)));
}

void GlyphTextRenderer::drawText(RasterSurface& target, long long x, long long y, double scale,
                                 const std::string& text) {
    if (text.empty()) return;
    int width = 0;
    const bool placed = metrics_.penPositions(text, pens_, width);
    // Laid out even when pen positions were found, because each fallback to paintBlocks() below
    // needs the ink in cell_.
    metrics_.layout(text, cell_, true);
    if (!placed) width = cell_.width;
    if (width <= 0) return;
    const long long cellW = static_cast<long long>(std::ceil(width * scale));
    const long long cellH = static_cast<long long>(std::ceil(metrics_.cellHeight() * scale));
    // A cell wholly outside the target ends here, before any image is created for it.
    if (x + cellW <= 0 || y + cellH <= 0 || x >= target.width() || y >= target.height()) return;
    // The white cell comes first: both ways of drawing the text add only its ink and rely on this
    // background.
    target.fillRect(x, y, x + cellW, y + cellH, kWhite);

    const CairoApi* api = cairoApi();
    // The size test also keeps the casts to int below in range, since it bounds the product of the
    // two sides.
    if (!api || cellW * cellH > kMaxGlyphImage) return paintBlocks(target, x, y, scale, cell_);
    cairo_surface_t* image =
        api->cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(cellW), static_cast<int>(cellH));
    if (api->cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        // Cairo returns a surface object even on failure, so it is released here too.
        api->cairo_surface_destroy(image);
        return paintBlocks(target, x, y, scale, cell_);
    }
    cairo_t* cr = api->cairo_create(image);
    api->cairo_select_font_face(cr, kLabelFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    api->cairo_set_font_size(cr, kLabelFontPixels * scale);
    // The same outlines as the SVG's and PDF's, not snapped to this raster.
    cairo_font_options_t* options = api->cairo_font_options_create();
    api->cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    api->cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    api->cairo_set_font_options(cr, options);
    api->cairo_font_options_destroy(options);

    // Bytes that are not UTF-8 would put the context into an error.
    const std::string utf8 = validUtf8(text);
    cairo_glyph_t* glyphs = nullptr;
    int glyphCount = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int clusterCount = 0;
    cairo_text_cluster_flags_t flags = static_cast<cairo_text_cluster_flags_t>(0);
    // Glyph origins lie on the baseline, so the text is moved down by it to put the cell's top at
    // row 0 of the image.
    const double baseY = metrics_.baseline() * scale;
    bool drawn = false;
    if (api->cairo_scaled_font_text_to_glyphs(api->cairo_get_scaled_font(cr), 0, baseY, utf8.c_str(),
                                              static_cast<int>(utf8.size()), &glyphs, &glyphCount, &clusters,
                                              &clusterCount, &flags) == CAIRO_STATUS_SUCCESS) {
        // Each glyph where the font puts it, so that the text keeps its
        // width and spacing at every scale.
        if (placed && static_cast<std::size_t>(glyphCount) == pens_.size())
            for (int k = 0; k < glyphCount; ++k) glyphs[k].x = pens_[static_cast<std::size_t>(k)] * scale;
        api->cairo_set_source_rgb(cr, 0, 0, 0);
        api->cairo_show_text_glyphs(cr, utf8.c_str(), static_cast<int>(utf8.size()), glyphs, glyphCount, clusters,
                                    clusterCount, flags);
        api->cairo_glyph_free(glyphs);
        api->cairo_text_cluster_free(clusters);
        // A cairo context keeps its first error, so this one check also covers the font and source
        // calls made on it above.
        drawn = api->cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    }
    api->cairo_destroy(cr);
    // Cairo requires a flush before an image's bytes are read directly.
    api->cairo_surface_flush(image);
    if (drawn) {
        const unsigned char* data = api->cairo_image_surface_get_data(image);
        const int stride = api->cairo_image_surface_get_stride(image);
        for (long long r = 0; r < cellH; ++r) {
            const long long ty = y + r;
            if (ty < 0 || ty >= target.height()) continue;
            // Rows are stepped by cairo's stride, which may be larger than cellW because of
            // alignment.
            const unsigned char* line = data + r * stride;
            for (long long c = 0; c < cellW; ++c) {
                const long long tx = x + c;
                if (line[c] == 0 || tx < 0 || tx >= target.width()) continue;
                // The image holds coverage, not color: 255 gives black and 64 gives grey level
                // 191. This equals black blended over the white cell; zero coverage is skipped, as
                // the cell is white already.
                target.SetPixel(static_cast<int>(tx), static_cast<int>(ty), grey(255 - line[c]));
            }
        }
    }
    api->cairo_surface_destroy(image);
    // Reached when the glyph conversion or the drawing failed. Nothing was copied from the image
    // in that case, so the blocks land on the plain white cell.
    if (!drawn) paintBlocks(target, x, y, scale, cell_);
}

ScaledSurface::ScaledSurface(RasterSurface& target, double scale, ScaledTextRenderer* text)
    : target_(target),
      scale_(std::isfinite(scale) ? std::max(scale, 1.0) : 1.0),
      text_(text),
      thickness_(std::max(1, static_cast<int>(std::lround(scale_)))) {}

// Maps a unit edge to a raster edge. Shapes use at(v) and at(v + 1) as their two sides, so
// adjacent units share an edge: at scale 1.5 the edges 0, 1, 2, 3 fall on 0, 1, 3, 4.
long long ScaledSurface::at(long long v) const { return static_cast<long long>(std::floor(v * scale_)); }

ClipArea ScaledSurface::clipArea() const {
    // In units, rounded up so that a partly visible last unit is still drawn. A target 100 pixels
    // wide at scale 1.5 gives 67 units, the last of which starts at pixel 99.
    return {0, 0, static_cast<long long>(std::ceil(target_.width() / scale_)),
            static_cast<long long>(std::ceil(target_.height() / scale_))};
}

void ScaledSurface::SetPixel(int x, int y, Color color) { SetPixelRun(x, x + 1LL, y, color); }

void ScaledSurface::SetPixelRun(long long x0, long long x1, int y, Color color) {
    const ClipArea c = clipArea();
    // Clipped in units before scaling, so far coordinates do not reach the multiplication in at().
    x0 = std::max(x0, c.left);
    x1 = std::min(x1, c.right);
    if (x0 >= x1 || y < c.top || y >= c.bottom) return;
    target_.fillRect(at(x0), at(y), at(x1), at(y + 1LL), color);
}

void ScaledSurface::SetPixelRow(long long x0, int y, const Color* colors, long long n) {
    const ClipArea c = clipArea();
    if (y < c.top || y >= c.bottom) return;
    // k indexes colors, so clipping moves the start of the index instead of x0: with x0 = -3 the
    // first color used is colors[3].
    long long k = std::max(0LL, c.left - x0);
    const long long end = std::min(n, c.right - x0);
    while (k < end) {
        long long run = k + 1;
        while (run < end && colors[run] == colors[k]) ++run;
        // Equal neighbours are filled as one rectangle. At scale 2, the colors A, A, B from x0 = 0
        // cost two fills, pixels 0 to 3 and 4 to 5.
        target_.fillRect(at(x0 + k), at(y), at(x0 + run), at(y + 1LL), colors[k]);
        k = run;
    }
}

void ScaledSurface::MoveTo(int x, int y) {
    currentX_ = x;
    currentY_ = y;
}

void ScaledSurface::LineTo(int x, int y) {
    const long long x0 = currentX_, y0 = currentY_, x1 = x, y1 = y;
    // Updated before the early returns, so the position advances even when nothing is drawn.
    currentX_ = x;
    currentY_ = y;
    if (x0 == x1 && y0 == y1) return;
    const Color pen = penColor();
    // Horizontal and vertical lines as the blocks of their unit pixels, the
    // end pixel left out as on the raster.
    if (y0 == y1) {
        // Going left shifts the span by one to drop the end, not the start: from 5 to 2 covers
        // units 3, 4 and 5, while from 2 to 5 covers 2, 3 and 4.
        const long long from = x1 > x0 ? x0 : x1 + 1, to = x1 > x0 ? x1 : x0 + 1;
        const ClipArea c = clipArea();
        if (y0 < c.top || y0 >= c.bottom) return;
        // Limited to one unit beyond the clip area before scaling; fillRect() cuts the rest and
        // ignores a span that ends up reversed.
        target_.fillRect(at(std::max(from, c.left - 1)), at(y0), at(std::min(to, c.right + 1)), at(y0 + 1), pen);
        return;
    }
    if (x0 == x1) {
        const long long from = y1 > y0 ? y0 : y1 + 1, to = y1 > y0 ? y1 : y0 + 1;
        const ClipArea c = clipArea();
        if (x0 < c.left || x0 >= c.right) return;
        target_.fillRect(at(x0), at(std::max(from, c.top - 1)), at(x0 + 1), at(std::min(to, c.bottom + 1)), pen);
        return;
    }
    // Others as parallel raster lines, one unit thick across their major
    // axis, between the unit pixels' first raster pixels; cut to the
    // target first, so that far ends keep the slope.
    double ax = static_cast<double>(at(x0)), ay = static_cast<double>(at(y0));
    double bx = static_cast<double>(at(x1)), by = static_cast<double>(at(y1));
    // The cut ends stay well outside the target, so neither the shifted parallel lines nor the end
    // pixel LineTo leaves out shows a gap at the border.
    const double margin = 4.0 * thickness_;
    if (!clipSegment(ax, ay, bx, by, -margin, -margin, target_.width() + margin, target_.height() + margin)) return;
    const bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    target_.setPenColor(pen);
    for (int k = 0; k < thickness_; ++k) {
        // The lines are shifted across the major axis. At scale 2, a line from (0, 0) to (10, 4)
        // becomes raster lines from (0, 0) to (20, 8) and from (0, 1) to (20, 9).
        const long long dx = xMajor ? 0 : k, dy = xMajor ? k : 0;
        target_.MoveTo(clampInt(std::llround(ax) + dx), clampInt(std::llround(ay) + dy));
        target_.LineTo(clampInt(std::llround(bx) + dx), clampInt(std::llround(by) + dy));
    }
    target_.setPenColor(kBlack);
}

void ScaledSurface::Rectangle(int left, int top, int right, int bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (right == left || bottom == top) return;
    const ClipArea c = clipArea();
    // Cut to one unit beyond the target: a huge outline costs its visible part.
    const long long l = std::max<long long>(left, c.left - 2), t = std::max<long long>(top, c.top - 2);
    const long long r = std::min<long long>(right, c.right + 2), b = std::min<long long>(bottom, c.bottom + 2);
    if (l >= r || t >= b) return;
    // The whole box is painted black, then its inside white, which leaves a frame one unit wide.
    // For (0, 0, 4, 3) at scale 2, black covers 8 x 6 pixels and white columns 2 to 5 of rows 2
    // and 3.
    target_.fillRect(at(l), at(t), at(r), at(b), kBlack);
    if (right - left > 2 && bottom - top > 2)
        target_.fillRect(at(std::max<long long>(left + 1, l)), at(std::max<long long>(top + 1, t)),
                         at(std::min<long long>(right - 1, r)), at(std::min<long long>(bottom - 1, b)), kWhite);
}

void ScaledSurface::TextOut(int x, int y, const std::string& text) {
    // The position is scaled here but the text is not: the renderer gets scale_ and sizes the cell
    // itself. Without a renderer, text leaves no pixels.
    if (text_) text_->drawText(target_, at(x), at(y), scale_, text);
}

}  // namespace gridtint
