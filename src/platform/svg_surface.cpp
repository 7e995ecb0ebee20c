// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/svg_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/cairo_api.h"
#include "platform/clip_segment.h"
#include "platform/label_font.h"
#include "platform/png_encode.h"
#include "platform/raster_surface.h"

namespace gridtint {

namespace {


// Without metrics a text gets a cell of this many pixels a character, as
// wide as the label font's digits.
constexpr int kCharWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kBaseline = 12;

// Shapes far off the page are cut down to this margin: nothing beyond the
// page shows, and the numbers stay short.
constexpr long long kMargin = 2;

std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    return buffer;
}

std::string colorText(Color c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", redOf(c), greenOf(c), blueOf(c));
    return buffer;
}

void appendBase64(std::string& out, const std::string& bytes) {
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0u);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += two ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
}

// The text as XML character data: markup characters escaped, and the
// control characters XML cannot hold (and stray bytes) as '?'.
std::string xmlText(const std::string& text) {
    const std::string utf8 = validUtf8(text);
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default:
                out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
        }
    }
    return out;
}

// Where each character of text starts when a viewer sets it in DejaVu Sans
// at 13 pixels, from its start, unhinted: cairo's glyph places. Empty
// without cairo, or when a character is not one glyph.
std::vector<double> viewerPens(const std::string& text) {
    const CairoApi* api = cairoApi();
    if (!api) return {};
    static cairo_t* const cr = [api]() -> cairo_t* {
        cairo_surface_t* image = api->cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* c = api->cairo_create(image);
        api->cairo_surface_destroy(image);
        api->cairo_select_font_face(c, kLabelFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        api->cairo_set_font_size(c, kLabelFontPixels);
        cairo_font_options_t* options = api->cairo_font_options_create();
        api->cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        api->cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        api->cairo_set_font_options(c, options);
        api->cairo_font_options_destroy(options);
        return c;
    }();
    if (api->cairo_status(cr) != CAIRO_STATUS_SUCCESS) return {};
    const std::string utf8 = validUtf8(text);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (api->cairo_scaled_font_text_to_glyphs(api->cairo_get_scaled_font(cr), 0, 0, utf8.c_str(),
                                              static_cast<int>(utf8.size()), &glyphs, &count, nullptr, nullptr,
                                              nullptr) != CAIRO_STATUS_SUCCESS)
        return {};
    std::vector<double> pens;
    for (int k = 0; k < count; ++k) pens.push_back(glyphs[k].x);
    api->cairo_glyph_free(glyphs);
    return pens;
}

}  // namespace

SvgSurface::SvgSurface(int width, int height, const BitmapTextRenderer* metrics, double pageScale)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), metrics_(metrics), layer_(width, height) {
    if (width_ < 1 || height_ < 1 || !std::isfinite(pageScale) || pageScale <= 0) {
        failed_ = true;
        return;
    }
    const std::string w = std::to_string(width_), h = std::to_string(height_);
    // At its own size a pixel is a px; any other size is given in points.
    const std::string pageW = pageScale == 1.0 ? w + "px" : number(width_ * kPointsPerPixel * pageScale) + "pt";
    const std::string pageH = pageScale == 1.0 ? h + "px" : number(height_ * kPointsPerPixel * pageScale) + "pt";
    try {
        out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
               pageW + "\" height=\"" + pageH + "\" viewBox=\"0 0 " + w + " " + h +
               "\" style=\"image-rendering:optimizeSpeed;image-rendering:pixelated\">\n"
               // The texts' font, once for all of them.
               "<g font-family=\"" + kLabelFontFamily + "\" font-size=\"" + std::to_string(kLabelFontPixels) +
               "\" style=\"font-variant-ligatures:none;white-space:pre\">\n";
    } catch (const std::bad_alloc&) {
        failed_ = true;
        return;
    }
    fill(0, 0, width_, height_, kWhite);
}

bool SvgSurface::finish(std::string& bytes) {
    bytes.clear();
    if (finished_) return false;
    flushPixels();
    flushPath();
    finished_ = true;
    if (!failed_) {
        try {
            out_ += "</g>\n</svg>\n";
        } catch (const std::bad_alloc&) {
            failed_ = true;
        }
    }
    if (failed_) {
        out_.clear();
        return false;
    }
    bytes.swap(out_);
    return true;
}

void SvgSurface::fill(long long x0, long long y0, long long x1, long long y1, Color color) {
    x0 = std::clamp(x0, -kMargin, width_ + kMargin);
    x1 = std::clamp(x1, -kMargin, width_ + kMargin);
    y0 = std::clamp(y0, -kMargin, height_ + kMargin);
    y1 = std::clamp(y1, -kMargin, height_ + kMargin);
    if (x1 <= x0 || y1 <= y0 || failed_) return;
    try {
        out_ += "<rect x=\"" + std::to_string(x0) + "\" y=\"" + std::to_string(y0) + "\" width=\"" +
                std::to_string(x1 - x0) + "\" height=\"" + std::to_string(y1 - y0) + "\" fill=\"" + colorText(color) +
                "\"/>\n";
    } catch (const std::bad_alloc&) {
        failed_ = true;
    }
}

void SvgSurface::SetPixel(int x, int y, Color color) { SetPixelRun(x, x + 1LL, y, color); }

void SvgSurface::SetPixelRun(long long x0, long long x1, int y, Color color) {
    if (finished_ || failed_) return;
    x0 = std::max(x0, 0LL);
    x1 = std::min<long long>(x1, width_);
    if (x0 >= x1 || y < 0 || y >= height_) return;
    flushPath();
    if (!layer_.set(x0, x1, y, color)) failed_ = true;
}

// One image of the set pixels in the box, which are all set; the layer is
// cleared there.
void SvgSurface::image(long long left, long long top, long long right, long long bottom) {
    const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
    RasterSurface pixels(w, h);
    if (!pixels.valid()) {
        failed_ = true;
        return;
    }
    for (int r = 0; r < h; ++r) {
        std::uint32_t* from = layer_.row(top + r) + left;
        Color* to = pixels.row(r);
        for (int c = 0; c < w; ++c) to[c] = from[c] & 0x00FFFFFFu;
        std::fill_n(from, w, 0u);
    }
    std::string png;
    // The same image gives the same bytes in every run, so that the same
    // view gives the same document.
    if (!encodePng(pixels, png)) {
        failed_ = true;
        return;
    }
    try {
        out_ += "<image x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top) + "\" width=\"" +
                std::to_string(w) + "\" height=\"" + std::to_string(h) +
                "\" preserveAspectRatio=\"none\" style=\"image-rendering:optimizeSpeed;image-rendering:pixelated\" "
                "xlink:href=\"data:image/png;base64,";
        appendBase64(out_, png);
        out_ += "\"/>\n";
    } catch (const std::bad_alloc&) {
        failed_ = true;
    }
}

// The set pixels as rectangles of rows with the same runs: the map, a strip
// or a swatch is one image, and no image needs transparency.
void SvgSurface::flushPixels() {
    if (layer_.count() == 0 || failed_) return;
    struct Block {
        long long x0, x1, top;
    };
    std::vector<Block> open, next;
    std::vector<std::pair<long long, long long>> runs;
    for (long long y = layer_.top(); y <= layer_.bottom() && !failed_; ++y) {
        runs.clear();
        if (y < layer_.bottom()) {
            const std::uint32_t* row = layer_.row(y);
            for (long long x = layer_.left(); x < layer_.right();) {
                if (row[x] == 0) {
                    ++x;
                    continue;
                }
                const long long start = x;
                while (x < layer_.right() && row[x] != 0) ++x;
                runs.emplace_back(start, x);
            }
        }
        next.clear();
        for (const Block& b : open) {
            const bool goesOn = std::find(runs.begin(), runs.end(), std::make_pair(b.x0, b.x1)) != runs.end();
            if (goesOn)
                next.push_back(b);
            else
                image(b.x0, b.top, b.x1, y);
        }
        for (const auto& run : runs) {
            const bool continued = std::any_of(next.begin(), next.end(), [&](const Block& b) {
                return b.x0 == run.first && b.x1 == run.second;
            });
            if (!continued) next.push_back({run.first, run.second, y});
        }
        open.swap(next);
    }
    layer_.drawn();
}

void SvgSurface::flushPath() {
    if (path_.empty()) return;
    if (!failed_) {
        try {
            out_ += "<path d=\"" + path_ + "\" fill=\"none\" stroke=\"" + colorText(pathColor_) +
                    "\" stroke-width=\"1\"/>\n";
        } catch (const std::bad_alloc&) {
            failed_ = true;
        }
    }
    path_.clear();
}

void SvgSurface::MoveTo(int x, int y) {
    currentX_ = x;
    currentY_ = y;
}

void SvgSurface::LineTo(int x, int y) {
    const long long x0 = currentX_, y0 = currentY_, x1 = x, y1 = y;
    currentX_ = x;
    currentY_ = y;
    if (finished_ || failed_ || (x0 == x1 && y0 == y1)) return;
    flushPixels();
    const Color pen = penColor();
    // Horizontal and vertical lines as the squares of their pixels, the end
    // pixel left out: exact at the picture's size and at any whole zoom.
    if (y0 == y1) {
        flushPath();
        return fill(x1 > x0 ? x0 : x1 + 1, y0, x1 > x0 ? x1 : x0 + 1, y0 + 1, pen);
    }
    if (x0 == x1) {
        flushPath();
        return fill(x0, y1 > y0 ? y0 : y1 + 1, x0 + 1, y1 > y0 ? y1 : y0 + 1, pen);
    }
    // Others through the pixels' centres, one pixel wide; a line that goes
    // on from the last one's end in its color extends its path.
    double ax = x0 + 0.5, ay = y0 + 0.5, bx = x1 + 0.5, by = y1 + 0.5;
    const double m = static_cast<double>(kMargin);
    if (!clipSegment(ax, ay, bx, by, -m, -m, width_ + m, height_ + m)) return;
    try {
        if (path_.empty() || pen != pathColor_ || ax != pathEndX_ || ay != pathEndY_) {
            flushPath();
            pathColor_ = pen;
            path_ = "M" + number(ax) + " " + number(ay);
        }
        path_ += "L" + number(bx) + " " + number(by);
    } catch (const std::bad_alloc&) {
        failed_ = true;
    }
    pathEndX_ = bx;
    pathEndY_ = by;
}

void SvgSurface::Rectangle(int left, int top, int right, int bottom) {
    if (finished_ || failed_) return;
    const long long l = std::min(left, right), r = std::max(left, right);
    const long long t = std::min(top, bottom), b = std::max(top, bottom);
    if (l == r || t == b) return;
    if (r <= 0 || b <= 0 || l >= width_ || t >= height_) return;
    flushPixels();
    flushPath();
    fill(l, t, r, b, kBlack);
    fill(l + 1, t + 1, r - 1, b - 1, kWhite);
}

void SvgSurface::TextOut(int x, int y, const std::string& text) {
    if (finished_ || failed_ || text.empty()) return;
    // The cell as the raster font makes it.
    int cellWidth = 0, cellHeight = kCellHeight, baseline = kBaseline;
    const bool placed = metrics_ && metrics_->penPositions(text, pens_, cellWidth);
    if (metrics_) {
        cellHeight = metrics_->cellHeight();
        baseline = metrics_->baseline();
        if (!placed) {
            TextCell cell;
            metrics_->layout(text, cell, true);
            cellWidth = cell.width;
        }
    } else {
        std::size_t chars = 0;
        char32_t code = 0;
        for (std::size_t i = 0; i < text.size(); ++chars) nextUtf8Code(text, i, code);
        cellWidth = static_cast<int>(std::min<std::size_t>(chars, 1u << 20)) * kCharWidth;
    }
    if (cellWidth <= 0 || cellHeight <= 0) return;
    const long long right = static_cast<long long>(x) + cellWidth;
    const long long bottom = static_cast<long long>(y) + cellHeight;
    if (right <= 0 || bottom <= 0 || x >= width_ || y >= height_) return;
    flushPixels();
    flushPath();
    fill(x, y, right, bottom, kWhite);
    if (failed_) return;
    try {
        // Spaces as written (viewers do not all take xml:space from a group).
        out_ += "<text xml:space=\"preserve\" x=\"" + std::to_string(x) + "\" y=\"" +
                std::to_string(static_cast<long long>(y) + baseline) + "\"";
        if (!placed) {
            // A text the font cannot place character by character is spread
            // over its cell, by the viewers that can.
            out_ += " textLength=\"" + std::to_string(cellWidth) + "\" lengthAdjust=\"spacingAndGlyphs\">" +
                    xmlText(text) + "</text>\n";
            return;
        }
        out_ += ">";
        // The characters where the raster font puts them, so that the text
        // keeps its cell: a viewer sets a run of them from its own font's
        // advances, so a new run (a tspan at its place) starts wherever
        // those advances would have drifted half a pixel from the raster's;
        // DejaVu Sans's advances tell where.
        const std::vector<double> advances = viewerPens(text);
        const bool known = advances.size() == pens_.size();
        std::size_t runStart = 0, at = 0, runByte = 0;
        for (std::size_t k = 0; k < pens_.size(); ++k) {
            const std::size_t byte = at;
            char32_t code = 0;
            nextUtf8Code(text, at, code);
            const bool drifted = !known || std::abs((advances[k] - advances[runStart]) -
                                                    (pens_[k] - pens_[runStart])) > 0.5;
            if (k == 0 || drifted) {
                if (k > 0) out_ += xmlText(text.substr(runByte, byte - runByte)) + "</tspan>";
                out_ += "<tspan x=\"" + std::to_string(x + static_cast<long long>(pens_[k])) + "\">";
                runStart = k;
                runByte = byte;
            }
        }
        out_ += xmlText(text.substr(runByte)) + "</tspan></text>\n";
    } catch (const std::bad_alloc&) {
        failed_ = true;
    }
}

}  // namespace gridtint
