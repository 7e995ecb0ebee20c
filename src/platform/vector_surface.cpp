// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vector_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/clip_segment.h"
#include "platform/label_font.h"

namespace gridtint {

namespace {


// Shapes far off the page are cut down to this margin: cairo keeps
// coordinates in 24.8 fixed point, and nothing beyond the page shows.
constexpr double kMargin = 2.0;

// Cairo takes its channels as 0 to 1: a channel of 51 becomes 0.2.
double red(Color c) { return redOf(c) / 255.0; }
double green(Color c) { return greenOf(c) / 255.0; }
double blue(Color c) { return blueOf(c) / 255.0; }

cairo_status_t writeToSurface(void* closure, const unsigned char* data, unsigned int length);

}  // namespace

VectorSurface::VectorSurface(VectorFormat format, int width, int height, const BitmapTextRenderer* metrics,
                             double pageScale)
    : format_(format), width_(std::max(width, 0)), height_(std::max(height, 0)), api_(cairoApi()), metrics_(metrics),
      layer_(width, height) {
    // The finite test is needed besides the sign test, since a NaN scale would pass pageScale <=
    // 0. Returning here leaves cr_ and target_ null, which the destructor, valid() and finish()
    // rely on.
    if (width_ < 1 || height_ < 1 || !api_ || !std::isfinite(pageScale) || pageScale <= 0) {
        failed_ = true;
        return;
    }
    // Cairo keeps the address of bytes_ and appends to it until the surface is finished, so the
    // string must stay where it is for that long. A view 100 pixels wide makes a page 75 points
    // wide at scale 1.
    target_ = api_->cairo_pdf_surface_create_for_stream(writeToSurface, &bytes_, width_ * kPointsPerPixel * pageScale,
                                                        height_ * kPointsPerPixel * pageScale);
    api_->cairo_pdf_surface_set_metadata(target_, CAIRO_PDF_METADATA_CREATOR, "gridtint");
    cr_ = api_->cairo_create(target_);
    // Set before any path is built: from here on every coordinate is in view pixels, the page clip
    // on the next lines included.
    api_->cairo_scale(cr_, kPointsPerPixel * pageScale, kPointsPerPixel * pageScale);
    api_->cairo_rectangle(cr_, 0, 0, width_, height_);
    api_->cairo_clip(cr_);
    api_->cairo_select_font_face(cr_, kLabelFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    api_->cairo_set_font_size(cr_, kLabelFontPixels);
    // Outlines as drawn, not snapped to a screen's pixels: the document is
    // shown at any size.
    cairo_font_options_t* options = api_->cairo_font_options_create();
    api_->cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    api_->cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    api_->cairo_set_font_options(cr_, options);
    api_->cairo_font_options_destroy(options);
    fill(0, 0, width_, height_, kWhite);
    // An error sticks to a cairo context, so this one check covers all the calls made on it above.
    failed_ = api_->cairo_status(cr_) != CAIRO_STATUS_SUCCESS;
}

// After finish() both pointers are null and nothing is left to do. Otherwise destroying the
// surface may still write to bytes_, which outlives this body because members are destroyed after
// it.
VectorSurface::~VectorSurface() {
    if (cr_) api_->cairo_destroy(cr_);
    if (target_) api_->cairo_surface_destroy(target_);
}

namespace {

// Cairo hands over the document in pieces, in order. An error returned here ends up in the
// surface's status, where finish() finds it.
cairo_status_t writeToSurface(void* closure, const unsigned char* data, unsigned int length) {
    // Called from inside cairo: nothing may be thrown through it.
    try {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

}  // namespace

// failed_ is tested first because api_ may be null, and then the constructor has set failed_.
bool VectorSurface::valid() const { return !failed_ && cr_ && api_->cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }

bool VectorSurface::finish(std::string& bytes) {
    bytes.clear();
    if (finished_) return false;
    flushPixels();
    // Asked after the last pixels are painted, which can itself fail, and before cr_ is dropped,
    // since valid() is false without it.
    const bool drawn = valid();
    finished_ = true;
    if (!cr_) {
        failed_ = true;
        bytes_.clear();
        return false;
    }
    api_->cairo_destroy(cr_);
    cr_ = nullptr;
    // Finishing writes the rest of the document through writeToSurface, so the status is read only
    // afterwards, and the surface is destroyed only after that.
    api_->cairo_surface_finish(target_);
    const bool written = drawn && api_->cairo_surface_status(target_) == CAIRO_STATUS_SUCCESS;
    api_->cairo_surface_destroy(target_);
    target_ = nullptr;
    if (!written) {
        failed_ = true;
        bytes_.clear();
        return false;
    }
    bytes.swap(bytes_);
    return true;
}

// Fills x0 up to but not including x1, and the same in y. On a page 100 wide, -5000 to 50 is cut
// to -2 to 50, while 150 to 200 becomes 102 to 102 and is dropped as empty.
void VectorSurface::fill(double x0, double y0, double x1, double y1, Color color) {
    x0 = std::clamp(x0, -kMargin, width_ + kMargin);
    x1 = std::clamp(x1, -kMargin, width_ + kMargin);
    y0 = std::clamp(y0, -kMargin, height_ + kMargin);
    y1 = std::clamp(y1, -kMargin, height_ + kMargin);
    if (x1 <= x0 || y1 <= y0) return;
    api_->cairo_set_source_rgb(cr_, red(color), green(color), blue(color));
    api_->cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
    api_->cairo_fill(cr_);
}

// The 1LL widens the sum, so x at the top of the int range does not overflow.
void VectorSurface::SetPixel(int x, int y, Color color) { SetPixelRun(x, x + 1LL, y, color); }

// The run is half open and cut to the page: -3 to 5 sets pixels 0 to 4. Nothing reaches cairo yet;
// the pixels wait in layer_ until flushPixels().
void VectorSurface::SetPixelRun(long long x0, long long x1, int y, Color color) {
    if (finished_ || failed_) return;
    x0 = std::max(x0, 0LL);
    x1 = std::min<long long>(x1, width_);
    if (x0 >= x1 || y < 0 || y >= height_) return;
    if (!layer_.set(x0, x1, y, color)) {
        failed_ = true;
        return;
    }
}

// Paints the waiting pixels as one image over their bounding box. Shapes go to cairo at once, so
// each must call this before it paints, or pixels set earlier would end up on top of it.
void VectorSurface::flushPixels() {
    if (layer_.count() == 0 || failed_) return;
    const int w = static_cast<int>(layer_.right() - layer_.left());
    const int h = static_cast<int>(layer_.bottom() - layer_.top());
    // A box wholly set needs no transparency: a plain image without a mask.
    const bool opaque = layer_.count() == static_cast<long long>(w) * h;
    cairo_surface_t* image =
        api_->cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
    if (api_->cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        api_->cairo_surface_destroy(image);
        failed_ = true;
        return;
    }
    api_->cairo_surface_flush(image);
    unsigned char* data = api_->cairo_image_surface_get_data(image);
    const int stride = api_->cairo_image_surface_get_stride(image);
    for (int r = 0; r < h; ++r) {
        std::uint32_t* from = layer_.row(layer_.top() + r) + layer_.left();
        // Copied row by row because cairo's stride may be larger than the w * 4 bytes of a row.
        // Pixels never set are 0, which is transparent in ARGB32, so what lies below shows
        // through.
        std::memcpy(data + static_cast<std::size_t>(r) * stride, from, static_cast<std::size_t>(w) * 4);
        std::fill_n(from, w, 0u);  // the next layer starts empty
    }
    api_->cairo_surface_mark_dirty(image);
    api_->cairo_set_source_surface(cr_, image, static_cast<double>(layer_.left()), static_cast<double>(layer_.top()));
    // Each pixel a sharp square however far the document is zoomed.
    api_->cairo_pattern_set_filter(api_->cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    api_->cairo_rectangle(cr_, static_cast<double>(layer_.left()), static_cast<double>(layer_.top()), w, h);
    api_->cairo_fill(cr_);
    // Drops only this function's reference; the context's source still holds the image.
    api_->cairo_surface_destroy(image);
    layer_.drawn();
}

void VectorSurface::MoveTo(int x, int y) {
    currentX_ = x;
    currentY_ = y;
}

void VectorSurface::LineTo(int x, int y) {
    const int fromX = currentX_, fromY = currentY_;
    currentX_ = x;
    currentY_ = y;
    // The current point has already moved, so a following LineTo starts from the right place even
    // when this one paints nothing.
    if (finished_ || failed_ || (x == fromX && y == fromY)) return;
    flushPixels();
    const double x0 = fromX, y0 = fromY, x1 = x, y1 = y;
    const Color pen = penColor();
    // Horizontal and vertical lines as the squares of their pixels, the end
    // pixel left out: exact at the picture's size and at any whole zoom.
    if (y == fromY) {
        // From 2 to 6 this fills 2 to 6, pixels 2 to 5; from 6 to 2 it fills 3 to 7, pixels 6 down
        // to 3. The start is covered and the end is not, in both directions.
        fill(x1 > x0 ? x0 : x1 + 1, y0, x1 > x0 ? x1 : x0 + 1, y0 + 1, pen);
        return;
    }
    if (x == fromX) {
        fill(x0, y1 > y0 ? y0 : y1 + 1, x0 + 1, y1 > y0 ? y1 : y0 + 1, pen);
        return;
    }
    // Others through the pixels' centres, one pixel wide.
    double ax = x0 + 0.5, ay = y0 + 0.5, bx = x1 + 0.5, by = y1 + 0.5;
    // The margin is wider than half the pen, so the end of a line cut here stays off the page.
    if (!clipSegment(ax, ay, bx, by, -kMargin, -kMargin, width_ + kMargin, height_ + kMargin)) return;
    api_->cairo_set_source_rgb(cr_, red(pen), green(pen), blue(pen));
    api_->cairo_set_line_width(cr_, 1.0);
    api_->cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    api_->cairo_move_to(cr_, ax, ay);
    api_->cairo_line_to(cr_, bx, by);
    api_->cairo_stroke(cr_);
}

void VectorSurface::Rectangle(int left, int top, int right, int bottom) {
    if (finished_ || failed_) return;
    double l = std::min(left, right), r = std::max(left, right);
    double t = std::min(top, bottom), b = std::max(top, bottom);
    if (l == r || t == b) return;
    // Leaving before the flush keeps the waiting pixels together in one layer when nothing will be
    // painted.
    if (r <= 0 || b <= 0 || l >= width_ || t >= height_) return;
    flushPixels();
    fill(l, t, r, b, kBlack);
    // The inside is painted white, so the box hides what lay under it. Corners (2,2) and (6,5)
    // give black columns 2 to 5 and rows 2 to 4, with white columns 3 to 4 in row 3. A box up to 2
    // pixels wide or high has no inside and stays black.
    fill(l + 1, t + 1, r - 1, b - 1, kWhite);
}

void VectorSurface::TextOut(int x, int y, const std::string& text) {
    if (finished_ || failed_ || text.empty()) return;
    const std::string utf8 = validUtf8(text);
    // The cell as the raster font makes it, or from cairo's metrics where
    // that font cannot draw the text.
    int cellWidth = 0, cellHeight = 0, baseline = 0;
    const bool placed = metrics_ && metrics_->penPositions(text, pens_, cellWidth);
    cairo_font_extents_t font;
    api_->cairo_font_extents(cr_, &font);
    // Height and baseline come from the raster font even when it cannot place this text, so such a
    // label keeps the same line as its neighbours; only its width is then cairo's.
    if (metrics_) {
        cellHeight = metrics_->cellHeight();
        baseline = metrics_->baseline();
    } else {
        cellHeight = static_cast<int>(std::ceil(font.height));
        baseline = static_cast<int>(std::lround(font.ascent));
    }
    if (!placed) {
        cairo_text_extents_t extents;
        api_->cairo_text_extents(cr_, utf8.c_str(), &extents);
        cellWidth = static_cast<int>(std::ceil(extents.x_advance));
    }
    if (cellWidth <= 0 || cellHeight <= 0) return;
    const long long right = static_cast<long long>(x) + cellWidth;
    const long long bottom = static_cast<long long>(y) + cellHeight;
    if (right <= 0 || bottom <= 0 || x >= width_ || y >= height_) return;
    flushPixels();
    fill(x, y, static_cast<double>(right), static_cast<double>(bottom), kWhite);

    cairo_glyph_t* glyphs = nullptr;
    int glyphCount = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int clusterCount = 0;
    cairo_text_cluster_flags_t flags = static_cast<cairo_text_cluster_flags_t>(0);
    cairo_scaled_font_t* scaled = api_->cairo_get_scaled_font(cr_);
    const double baseX = x, baseY = static_cast<double>(y) + baseline;
    // With glyphs and clusters null on entry cairo may allocate both arrays, which are freed at
    // the end.
    if (api_->cairo_scaled_font_text_to_glyphs(scaled, baseX, baseY, utf8.c_str(), static_cast<int>(utf8.size()),
                                               &glyphs, &glyphCount, &clusters, &clusterCount,
                                               &flags) != CAIRO_STATUS_SUCCESS) {
        failed_ = true;
        return;
    }
    // One glyph per character: each goes where the raster font puts it.
    if (placed && static_cast<std::size_t>(glyphCount) == pens_.size())
        for (int k = 0; k < glyphCount; ++k) glyphs[k].x = baseX + pens_[static_cast<std::size_t>(k)];
    // A clip can only shrink, so the page's clip is saved here and restored after the text;
    // without that, later shapes would show only inside this cell.
    api_->cairo_save(cr_);
    api_->cairo_rectangle(cr_, x, y, cellWidth, cellHeight);
    api_->cairo_clip(cr_);
    api_->cairo_set_source_rgb(cr_, 0, 0, 0);
    // With its text and clusters, so that a PDF's text can be selected and
    // searched.
    api_->cairo_show_text_glyphs(cr_, utf8.c_str(), static_cast<int>(utf8.size()), glyphs, glyphCount, clusters,
                                 clusterCount, flags);
    api_->cairo_restore(cr_);
    api_->cairo_glyph_free(glyphs);
    api_->cairo_text_cluster_free(clusters);
}

}  // namespace gridtint
