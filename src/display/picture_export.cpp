// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/picture_export.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "display/canvas_size.h"
#include "display/map_view.h"
#include "mapping/view_window.h"
#include "platform/clip_segment.h"
#include "platform/label_font.h"
#include "platform/svg_surface.h"
#include "platform/vector_surface.h"
#include "state/app_state.h"

namespace gridtint {

namespace {

// Turns the view into a picture at a chosen scale or a vector document, and can trim it to a
// figure first. Each route runs the same paint and then lays the data line over it, so the outputs
// differ only in the surface they draw on. FigureState works by changing the AppState itself, so
// the painting has to happen while that object lives, at the width and height it returns.
constexpr long long kMaxPictureSide = 65536;
constexpr long long kMaxPicturePixels = 1LL << 31;

}  // namespace

// The initializers save the four values before the body changes any of them. The state must
// outlive this object, which holds it by reference.
FigureState::FigureState(AppState& s, bool on, TextRenderer* text, int& width, int& height)
    : s_(s), on_(on), dataStamp_(s.stamps.data), pickValid_(s.pickValid), mapLeft_(s.mapLeft), mapTop_(s.mapTop) {
    if (!on_) return;
    dropDataStamp(s_);
    s_.pickValid = 0;
    int w = 0, h = 0;
    canvasSizeFor(s_, w, h);
    // The inked part is found on the picture itself, text included: the
    // canvas size allows a text more than its glyphs need.
    const RasterSurface whole = paintPicture(s_, w, h, text);
    // The bounds start inside out, so the first inked pixel sets all four, and x1 stays -1 when
    // there is none.
    int x0 = whole.width(), y0 = whole.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < whole.height(); ++y) {
        const Color* row = whole.row(y);
        for (int x = 0; x < whole.width(); ++x)
            if (row[x] != kWhite) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    }
    // With no ink there is nothing to trim: the size is the full canvas and the map stays put.
    if (x1 < x0 || y1 < y0) {
        width = w, height = h;
        return;
    }
    // With the first ink at column 50, mapLeft drops by 42 and that ink lands on column 8. Ink
    // from 50 to 149 gives a width of 100 + 16 = 116.
    s_.mapLeft -= x0 - kFigureMargin;
    s_.mapTop -= y0 - kFigureMargin;
    width = x1 - x0 + 1 + 2 * kFigureMargin;
    height = y1 - y0 + 1 + 2 * kFigureMargin;
}

// Changes made meanwhile to these four values are overwritten, but only if the figure was on.
FigureState::~FigureState() {
    if (!on_) return;
    s_.stamps.data = dataStamp_;
    s_.pickValid = pickValid_;
    s_.mapLeft = mapLeft_;
    s_.mapTop = mapTop_;
}

void paintDataLine(const AppState& s, Surface& surface, const DataLine& line) {
    if (!line.shown || !imageReady(s) || s.mapWidth <= 0 || s.mapHeight <= 0) return;
    double mx0, my0, mx1, my1;
    if (!dataToMap(s, line.x0, line.y0, mx0, my0) || !dataToMap(s, line.x1, line.y1, mx1, my1)) return;
    const double base = static_cast<double>(s.mapTop) + s.mapHeight;
    double ax = s.mapLeft + mx0, ay = base - my0, bx = s.mapLeft + mx1, by = base - my1;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
    // The map's pixels: columns L to L + W - 1, rows T + 1 to T + H.
    const double left = s.mapLeft, right = static_cast<double>(s.mapLeft) + s.mapWidth - 1;
    // Map row 0 is drawn at T + H, so the top row, H - 1, is at T + 1.
    const double top = static_cast<double>(s.mapTop) + 1, bottom = static_cast<double>(s.mapTop) + s.mapHeight;
    if (!clipSegment(ax, ay, bx, by, left, top, right, bottom)) return;
    // Clipping came first, so the rounded ends lie on the map and fit an int.
    const int x0 = static_cast<int>(std::lround(ax)), y0 = static_cast<int>(std::lround(ay));
    const int x1 = static_cast<int>(std::lround(bx)), y1 = static_cast<int>(std::lround(by));
    // The white edge beside the line across its major axis, then the line;
    // each drawn to its end pixel too, which LineTo leaves out.
    const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
    auto stroke = [&](int dx, int dy) {
        surface.MoveTo(x0 + dx, y0 + dy);
        surface.LineTo(x1 + dx, y1 + dy);
        // One step further along the major axis paints the end pixel. When both ends coincide,
        // xMajor is true and the step to x1 + 1 still paints one pixel.
        surface.LineTo(x1 + dx + (x1 >= x0 ? 1 : -1) * (xMajor ? 1 : 0), y1 + dy + (xMajor ? 0 : (y1 >= y0 ? 1 : -1)));
    };
    {
        const PenColor white(surface, kWhite);
        for (const int k : {-1, 1}) stroke(xMajor ? 0 : k, xMajor ? k : 0);
    }
    stroke(0, 0);
}

RasterSurface paintScaledPicture(const AppState& s, int width, int height, double scale, const DataLine& line,
                                 TextRenderer* unitText, ScaledTextRenderer* text) {
    // A scale below 1 or not finite also paints at one pixel per view pixel.
    if (!std::isfinite(scale) || scale <= 1.0) {
        RasterSurface picture = paintPicture(s, width, height, unitText);
        paintDataLine(s, picture, line);
        return picture;
    }
    std::string why;
    if (!scaledPictureFits(width, height, scale, why)) return RasterSurface(INT_MAX, INT_MAX);  // invalid
    // The check above holds both sides to 65536, so these casts lose nothing.
    RasterSurface picture(static_cast<int>(scaledSide(width, scale)), static_cast<int>(scaledSide(height, scale)));
    if (!picture.valid()) return picture;
    ScaledSurface surface(picture, scale, text);
    paintView(s, surface);
    paintDataLine(s, surface, line);
    return picture;
}

bool encodeVectorView(const AppState& s, int width, int height, PictureFormat format, double pointsWide,
                      const DataLine& line, const BitmapTextRenderer* metrics, std::string& bytes) {
    bytes.clear();
    // A width below 1 must be turned away before the page scale divides by it. At 0.75 pt a pixel,
    // 400 pixels make 300 pt, so a 600 pt page has scale 2.
    if (format == PictureFormat::Png || width < 1 || height < 1) return false;
    // The page's size over its size at 0.75 pt a pixel.
    const double pageScale = pointsWide > 0 && std::isfinite(pointsWide) ? pointsWide / (width * kPointsPerPixel) : 1.0;
    auto paint = [&](auto& surface) {
        if (!surface.valid()) return false;
        paintView(s, surface);
        paintDataLine(s, surface, line);
        return surface.finish(bytes);
    };
    // The SVG is written here, its texts as text; the PDF by cairo.
    if (format == PictureFormat::Svg) {
        SvgSurface surface(width, height, metrics, pageScale);
        return paint(surface);
    }
    VectorSurface surface(VectorFormat::Pdf, width, height, metrics, pageScale);
    return paint(surface);
}

bool scaledPictureFits(int width, int height, double scale, std::string& why) {
    const long long w = scaledSide(width, scale), h = scaledSide(height, scale);
    // The sides are tested first, which keeps the product within 2^32. 65536 x 32768 just passes.
    if (w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels) return true;
    why = "the picture would need " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
    return false;
}

}  // namespace gridtint
