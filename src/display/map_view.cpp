// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/map_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "display/color_scale.h"
#include "display/contour_view.h"
#include "display/coords.h"
#include "display/point_inspection.h"
#include "display/running_sum.h"
#include "mapping/round_ticks.h"
#include "mapping/span.h"
#include "mapping/view_window.h"
#include "platform/format.h"
#include "state/app_state.h"

namespace gridtint {

namespace {

// One axis of the frame: where it starts, which way its ticks go, and what
// it reads from the settings. Both axes run the same loop.
struct Axis {
    int count;
    long long length;      // pixels from the first to the last tick
    double first, last;    // values at the first and the last tick
    int tickSize;
    int decimals;
    bool horizontal;
};

void drawLine(Surface& surface, long long x0, long long y0, long long x1, long long y1) {
    surface.MoveTo(toCoord(x0), toCoord(y0));
    surface.LineTo(toCoord(x1), toCoord(y1));
}

// The drawing of one tick: major tick, minor tick halfway back to the
// previous tick, label.
void paintTick(const AppState& s, Surface& surface, const Axis& a, long long at, bool havePrevious,
               long long previous, double value) {
    const long long left = s.mapLeft;
    const long long bottom = static_cast<long long>(s.mapTop) + s.mapHeight;
    if (s.showTicks) {
        long long major = a.tickSize;
        long long minor = (2LL * a.tickSize) / 3;
        if (a.horizontal) {
            drawLine(surface, at, bottom, at, bottom + major);
        } else {
            drawLine(surface, left, at, left - major, at);
        }
        if (havePrevious) {
            long long mid = at - (at - previous) / 2;
            if (a.horizontal) {
                drawLine(surface, mid, bottom, mid, bottom + minor);
            } else {
                drawLine(surface, left, mid, left - minor, mid);
            }
        }
    }
    if (s.showLabels) {
        std::string label = formatLabel(value, a.decimals);
        if (a.horizontal) {
            surface.TextOut(toCoord(at - s.hLabelShiftX), toCoord(bottom + s.hLabelShiftY), label);
        } else {
            surface.TextOut(toCoord(left - s.vLabelShiftX), toCoord(at - s.vLabelShiftY), label);
        }
    }
}

// Ticks are drawn per pixel position: where several ticks share one (more
// ticks than pixels) the position is drawn once, with the label of its last
// tick, which a tick-by-tick drawing would leave on top. Positions whose
// tick and label lie wholly outside the surface are skipped. With no more
// ticks than pixels and everything on the surface this is the tick-by-tick
// drawing itself.
void paintAxis(const AppState& s, Surface& surface, const Axis& a) {
    if (a.count < 0 || (!s.showTicks && !s.showLabels)) return;
    const long long count = a.count;
    const long long origin = a.horizontal ? s.mapLeft : static_cast<long long>(s.mapTop) + s.mapHeight;
    const double step = count > 0 ? stepOf(a.first, a.last, static_cast<double>(count)) : 0.0;
    // With no intervals the only tick is the one at the origin.
    auto at = [&](long long i) {
        long long offset = count == 0 ? 0 : (a.length * i) / count;
        return a.horizontal ? origin + offset : origin - offset;
    };
    const long long dir = (a.horizontal ? 1 : -1) * (a.length < 0 ? -1 : 1);
    auto key = [&](long long i) { return dir * at(i); };

    // The tick positions that can show something, as index ranges.
    const ClipArea c = surface.clipArea();
    const long long lo = a.horizontal ? c.left : c.top;
    const long long hi = a.horizontal ? c.right : c.bottom;
    const long long shift = a.horizontal ? s.hLabelShiftX : s.vLabelShiftY;
    auto rangeOf = [&](long long from, long long to) {
        // Positions [from, to) as keys: negated keys flip the interval.
        return dir > 0 ? keyRange(count, key, from, to) : keyRange(count, key, 1 - to, 1 - from);
    };
    IndexRange ranges[2] = {{0, -1}, {0, -1}};
    if (s.showTicks) ranges[0] = rangeOf(lo, hi);
    if (s.showLabels) ranges[1] = rangeOf(lo - kTextReach + shift, hi + shift);
    if (ranges[1].first < ranges[0].first) std::swap(ranges[0], ranges[1]);

    long long done = -1;  // ticks up to this index are drawn or skipped
    long long sumIndex = 0;
    double value = a.first;
    for (const IndexRange& r : ranges) {
        long long i = std::max(r.first, done + 1);
        if (i > r.last) continue;
        // Start at the first tick of the position, as the drawing would.
        i = std::max(firstOfRun(key, i), done + 1);
        while (i <= r.last) {
            const long long last = lastOfRun(count, key, i);
            value = advanceRunningSum(value, step, last - sumIndex);  // a running sum; its rounding shows
            sumIndex = last;
            paintTick(s, surface, a, at(i), i > 0, i > 0 ? at(i - 1) : 0, value);
            i = last + 1;
        }
        done = std::max(done, i - 1);
    }
}

// True when the axis has a range round ticks can divide: two different
// finite ends whose span is finite; any other keeps the even ticks.
bool roundable(const Axis& a) {
    return std::isfinite(a.first) && std::isfinite(a.last) && a.first != a.last &&
           std::isfinite(a.last - a.first) && a.length > 0;
}

// Pixels between round ticks at the least: room for a label across the
// bottom axis, a line of text up the left one, and a little air.
constexpr int kRoundSpacingH = 90;
constexpr int kRoundSpacingV = 45;

// The axis with ticks at round values of its window, as many as its length
// has room for; minor ticks halfway between, and half a step beyond the
// outer ones where that is still on the axis. The tick count only keeps its
// power to hide the axis.
void paintRoundAxis(const AppState& s, Surface& surface, const Axis& a) {
    if (a.count < 0 || (!s.showTicks && !s.showLabels)) return;
    const double lo = std::min(a.first, a.last), hi = std::max(a.first, a.last);
    const double step = roundStep(hi - lo, roundIntervalsFor(a.length, a.horizontal ? kRoundSpacingH : kRoundSpacingV));
    const std::vector<double> values = roundValues(lo, hi, step);
    const std::vector<double> minors = roundValues(lo, hi, step / 2);
    const long long origin = a.horizontal ? s.mapLeft : static_cast<long long>(s.mapTop) + s.mapHeight;
    auto at = [&](double v) {
        const double t = std::clamp(fractionOf(v, a.first, a.last), 0.0, 1.0);
        const long long offset = std::llround(t * static_cast<double>(a.length));
        return a.horizontal ? origin + offset : origin - offset;
    };
    const long long left = s.mapLeft;
    const long long bottom = static_cast<long long>(s.mapTop) + s.mapHeight;
    if (s.showTicks) {
        const long long major = a.tickSize, minor = (2LL * a.tickSize) / 3;
        for (double v : minors) {
            const long long p = at(v);
            // Every other multiple of the half step is a major tick.
            const bool isMajor = std::fabs(std::remainder(v / step, 1.0)) < 1e-6;
            const long long size = isMajor ? major : minor;
            if (a.horizontal) {
                drawLine(surface, p, bottom, p, bottom + size);
            } else {
                drawLine(surface, left, p, left - size, p);
            }
        }
    }
    if (s.showLabels) {
        for (double v : values) {
            const std::string label = roundLabel(v, step);
            const long long p = at(v);
            if (a.horizontal) {
                surface.TextOut(toCoord(p - s.hLabelShiftX), toCoord(bottom + s.hLabelShiftY), label);
            } else {
                surface.TextOut(toCoord(left - s.vLabelShiftX), toCoord(p - s.vLabelShiftY), label);
            }
        }
    }
}

}  // namespace

void paintView(const AppState& s, Surface& surface) {
    if (dataLoaded(s)) paintHeader(s, surface);
    if (imageReady(s)) {
        paintImage(s, surface);
        if (s.contourCount > 0) paintContours(s, surface);
        paintFrameAndAxes(s, surface);
        if (s.showScale) paintScale(s, surface);
        paintTitles(s, surface);
        if (s.showCapturePoints) paintCapturePoints(s, surface);
    }
    paintPointBox(s, surface);
}

RasterSurface paintPicture(const AppState& s, int width, int height, TextRenderer* text) {
    RasterSurface picture(0, 0);
    paintPictureInto(s, picture, width, height, text);
    return picture;
}

void paintPictureInto(const AppState& s, RasterSurface& picture, int width, int height, TextRenderer* text,
                      RasterSurface::Order order) {
    picture.reset(width, height, kWhite, order);
    picture.setTextRenderer(text);
    paintView(s, picture);
    picture.setTextRenderer(nullptr);
}

const std::string& headerFileName(const AppState& s) {
    // A state that never went through a load (set up by hand) has no
    // loaded name; its data are those of dataFileName.
    return s.loadedFileName.empty() ? s.dataFileName : s.loadedFileName;
}

void paintHeader(const AppState& s, Surface& surface) {
    surface.TextOut(10, 10, headerFileName(s));
    surface.TextOut(10, 25, formatText("columns=%d ,  X->%d, Y->%d,  Z-lev->%d", s.columnCount, s.xColumn,
                                       s.yColumn, s.zColumn));
}

void paintImage(const AppState& s, Surface& surface) {
    if (!imageReady(s) || !s.imageGrid.present()) return;
    const long long rows = std::min(s.mapHeight, s.imageGrid.rows());
    const long long cols = std::min(s.mapWidth, s.imageGrid.cols());
    // Only the rows and columns that land on the surface: the rest would be
    // clipped pixel by pixel.
    const ClipArea c = surface.clipArea();
    const long long left = s.mapLeft;
    const long long base = static_cast<long long>(s.mapTop) + s.mapHeight;  // the screen row of map row 0
    const long long i0 = std::max(0LL, base - c.bottom + 1);
    const long long i1 = std::min(rows, base - c.top + 1);
    const long long j0 = std::max(0LL, c.left - left);
    const long long j1 = std::min(cols, c.right - left);
    if (j1 <= j0) return;
    // Row i lands on one screen row, its cells side by side (mapToScreen).
    for (long long i = i0; i < i1; ++i)
        surface.SetPixelRow(left + j0, toCoord(base - i), s.imageGrid[static_cast<int>(i)] + j0, j1 - j0);
}

void paintFrameAndAxes(const AppState& s, Surface& surface) {
    const long long left = s.mapLeft;
    const long long top = s.mapTop;
    const long long right = left + s.mapWidth;
    const long long bottom = top + s.mapHeight;
    if (s.showFrame) {
        surface.MoveTo(toCoord(left), toCoord(top));
        surface.LineTo(toCoord(right), toCoord(top));
        surface.LineTo(toCoord(right), toCoord(bottom));
        surface.LineTo(toCoord(left), toCoord(bottom));
        surface.LineTo(toCoord(left), toCoord(top));
    }
    const DataWindow w = viewWindow(s);
    const Axis h{s.hTickCount, s.mapWidth, w.x1, w.x2, s.hTickSize, s.hLabelDecimals, true};
    const Axis v{s.vTickCount, s.mapHeight, w.y1, w.y2, s.vTickSize, s.vLabelDecimals, false};
    for (const Axis& a : {h, v}) {
        if (s.roundTicks && roundable(a)) {
            paintRoundAxis(s, surface, a);
        } else {
            paintAxis(s, surface, a);
        }
    }
}

// The width the raster font gives a text, to centre a title by.
constexpr long long kTitleCharWidth = 8;
constexpr long long kTextLine = 16;

void paintTitles(const AppState& s, Surface& surface) {
    const long long left = s.mapLeft, top = s.mapTop;
    const long long centre = left + s.mapWidth / 2;
    auto centred = [&](const std::string& t) {
        return centre - kTitleCharWidth * static_cast<long long>(t.size()) / 2;
    };
    // Under the bottom axis's labels (a line below where they start), over
    // the left axis's labels, and a line higher still for the plot's own.
    if (!s.xTitle.empty())
        surface.TextOut(toCoord(centred(s.xTitle)), toCoord(top + s.mapHeight + s.hLabelShiftY + kTextLine + 2),
                        s.xTitle);
    if (!s.yTitle.empty())
        surface.TextOut(toCoord(left - s.vLabelShiftX), toCoord(top - s.vLabelShiftY - kTextLine - 4), s.yTitle);
    if (!s.plotTitle.empty())
        surface.TextOut(toCoord(centred(s.plotTitle)), toCoord(top - s.vLabelShiftY - 2 * kTextLine - 8),
                        s.plotTitle);
    if (!s.scaleTitle.empty() && s.showScale) {
        // Above the strip, clear of a clipping triangle on its top.
        const long long x = left + s.mapWidth + 30;
        const long long lift = s.markClipping ? 20 + kTextLine : kTextLine + 4;
        surface.TextOut(toCoord(x), toCoord(top - lift), s.scaleTitle);
    }
}

void paintCapturePoints(const AppState& s, Surface& surface) {
    const long long left = s.mapLeft;
    const long long top = s.mapTop;
    surface.SetPixel(toCoord(left - 60), toCoord(top - 7), kBlack);
    surface.SetPixel(toCoord(left + s.mapWidth + 25), toCoord(top + s.mapHeight + 33), kBlack);
}

std::string formatLabel(double value, int decimals) {
    switch (decimals) {
        case 0: return formatText("%4.0f", value);
        case 1: return formatText("%4.1f", value);
        case 2: return formatText("%4.2f", value);
        default: return formatText("%4.3f", value);
    }
}

int mapToScreen(const AppState& s, int mapX, int mapY, int& screenX, int& screenY) {
    long long x = static_cast<long long>(s.mapLeft) + mapX;
    long long y = static_cast<long long>(s.mapTop) + s.mapHeight - mapY;
    screenX = toCoord(x);
    screenY = toCoord(y);
    return x >= 0 && y >= 0 ? 1 : 0;
}

}  // namespace gridtint
