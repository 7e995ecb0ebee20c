// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/color_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "display/coords.h"
#include "display/map_view.h"
#include "mapping/colors.h"
#include "mapping/levels.h"
#include "mapping/round_ticks.h"
#include "mapping/span.h"
#include "platform/format.h"
#include "state/convert.h"

namespace gridtint {

namespace {

// The strip's left column and the labels' column.
struct ScalePlace {
    long long stripLeft;
    long long labelLeft;
    long long top;
};

ScalePlace placeOf(const AppState& s) {
    long long stripLeft = static_cast<long long>(s.mapLeft) + s.mapWidth + 30;
    return {stripLeft, stripLeft + s.scaleWidth + 5, s.mapTop};
}

// The outline around a strip of the given height.
void paintOutline(const AppState& s, Surface& surface, const ScalePlace& p, long long stripHeight) {
    surface.Rectangle(toCoord(p.stripLeft - 1), toCoord(p.top), toCoord(p.stripLeft + s.scaleWidth + 1),
                      toCoord(p.top + stripHeight + 2));
}

// One strip row: scaleWidth pixels from column left.
void paintRow(const AppState& s, Surface& surface, long long left, long long y, Color color) {
    if (s.scaleWidth <= 0) return;
    surface.SetPixelRun(left, left + s.scaleWidth, toCoord(y), color);
}

// The strip rows r in [0, count) that land on the surface when row r lies
// at y = base - r.
IndexRange rowsOnSurface(const Surface& surface, long long base, long long count) {
    const ClipArea area = surface.clipArea();
    return {std::max(0LL, base - area.bottom + 1), std::min(count, base - area.top + 1) - 1};
}

struct ScaleLabel {
    long long offset;  // pixels above the strip's bottom row
    std::string text;
};

// True when the strip is diverging around a centre.
bool centreShown(const AppState& s) {
    return s.useCentre != 0 && s.scaleMode != 2 && !(s.scaleMode == 1 && !(s.colorCentre > 0));
}

// The position on the strip (0 bottom, 1 top) of a value of the log or
// centred scale, without the balance, as the labels are placed.
double positionOf(const AppState& s, double v) {
    const bool log = s.scaleMode == 1;
    auto axis = [&](double x) { return log ? std::log10(x) : x; };
    const double a = axis(s.colorZmin), b = axis(s.colorZmax), x = axis(v);
    if (!centreShown(s)) return fractionOf(x, a, b);
    const double c = axis(centreInUse(s));
    if (x < c) return 0.5 * fractionOf(x, a, c);
    if (x == c) return 0.5;
    return 0.5 + 0.5 * fractionOf(x, c, b);
}

// True for a position strictly inside the half of a diverging strip whose
// centre sits at the range's end: every value there is that end, so labels
// would only repeat it.
bool inEmptyHalf(const AppState& s, double t) {
    if (!centreShown(s) || !(s.colorZmin < s.colorZmax)) return false;
    const double c = centreInUse(s);
    return (c == s.colorZmin && t < 0.5) || (c == s.colorZmax && t > 0.5);
}

long long offsetAt(double t, long long length) { return truncToInt(t * static_cast<double>(length) + 0.5); }

// The labels of the log, centred and equalized scales: on the decades of a
// log range spanning two or more of them, else on the evenly spaced
// positions, showing the value at each; and the centre, when one is in force.
std::vector<ScaleLabel> shapedLabels(const AppState& s, long long length) {
    std::vector<ScaleLabel> labels;
    const double lo = s.colorZmin, hi = s.colorZmax;
    const bool log = s.scaleMode == 1 && lo > 0 && hi > lo;
    const double a = log ? std::log10(lo) : 0, b = log ? std::log10(hi) : 0;
    if (log && b - a >= 2 - 1e-9) {
        // A decade within a rounding of an end still counts as inside.
        for (double n = std::ceil(a - 1e-9); n <= b + 1e-9; ++n) {
            const double decade = std::pow(10.0, n);
            const double t = std::clamp(positionOf(s, decade), 0.0, 1.0);
            labels.push_back({offsetAt(t, length), formatText("%g", decade)});
        }
    } else if (s.scaleLevels > 0) {
        const double step = static_cast<double>(length) / s.scaleLevels;
        for (long long k = 0; k <= s.scaleLevels; ++k) {
            const long long off = truncToInt(static_cast<double>(k) * step + 0.5);
            const double t = static_cast<double>(off) / static_cast<double>(length);
            if (inEmptyHalf(s, t)) continue;
            labels.push_back({off, formatLabel(valueAtPosition(s, t), s.scaleDecimals)});
        }
    }
    if (centreShown(s)) {
        const long long off = offsetAt(0.5, length);
        bool taken = false;
        for (const ScaleLabel& l : labels) taken = taken || l.offset == off;
        if (!taken) labels.push_back({off, formatLabel(centreInUse(s), s.scaleDecimals)});
    }
    return labels;
}

// A triangle on an end of the strip, pointing away from it, filled with
// that end's color: the sign that values go on beyond the range. `base` is
// the outline's row at that end, dir -1 upwards and 1 downwards.
void paintEndTriangle(const AppState& s, Surface& surface, const ScalePlace& p, long long base, int dir,
                      Color color) {
    if (s.scaleWidth <= 0) return;
    const long long width = s.scaleWidth;
    const long long height = std::clamp((width + 2) / 2, 4LL, 20LL);
    const long long left = p.stripLeft - 1, right = p.stripLeft + width;  // the outline's columns
    const double centre = (static_cast<double>(left) + static_cast<double>(right)) / 2;
    const ClipArea area = surface.clipArea();
    for (long long k = 1; k < height; ++k) {
        const long long y = base + dir * k;
        if (y < area.top || y >= area.bottom) continue;
        const double half = (centre - static_cast<double>(left)) * static_cast<double>(height - k) /
                            static_cast<double>(height);
        const long long x0 = std::llround(centre - half) + 1, x1 = std::llround(centre + half);
        if (x1 > x0) surface.SetPixelRun(x0, x1, toCoord(y), color);
    }
    const int apexX = toCoord(std::llround(centre)), apexY = toCoord(base + dir * height);
    surface.MoveTo(toCoord(left), toCoord(base));
    surface.LineTo(apexX, apexY);
    surface.MoveTo(toCoord(right), toCoord(base));
    surface.LineTo(apexX, apexY);
    surface.SetPixel(apexX, apexY, kBlack);
}

// The triangles of the ends the map's values go beyond; the bottom of the
// strip stands for colorZmin, its top for colorZmax.
void paintClippedEnds(const AppState& s, Surface& surface, const ScalePlace& p, long long length) {
    const ClippedEnds e = clippedEnds(s);
    const bool rising = !(s.colorZmin > s.colorZmax);
    const bool bottom = rising ? e.below : e.above, top = rising ? e.above : e.below;
    if (bottom) paintEndTriangle(s, surface, p, p.top + length + 1, 1, callColorFn(s, levelOf(s, s.colorZmin)));
    if (top) paintEndTriangle(s, surface, p, p.top, -1, callColorFn(s, levelOf(s, s.colorZmax)));
}

// Pixels between round labels of the strip at the least.
constexpr int kRoundScaleSpacing = 40;

// The linear strip's labels at round values of the color range, each
// beside the row its value falls on. False, drawing nothing, when the
// range cannot be divided so (not two different finite numbers).
bool paintRoundLabels(const AppState& s, Surface& surface, const ScalePlace& p, long long length) {
    const double lo = std::min(s.colorZmin, s.colorZmax), hi = std::max(s.colorZmin, s.colorZmax);
    if (length <= 0 || !std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi) || !std::isfinite(hi - lo)) return false;
    const double step = roundStep(hi - lo, roundIntervalsFor(length, kRoundScaleSpacing));
    const std::vector<double> values = roundValues(lo, hi, step);
    if (values.empty()) return false;
    const long long base = p.top + length - 5;
    for (double v : values) {
        const double t = std::clamp(fractionOf(v, s.colorZmin, s.colorZmax), 0.0, 1.0);
        const long long off = std::llround(t * static_cast<double>(length));
        surface.TextOut(toCoord(p.labelLeft), toCoord(base - off), roundLabel(v, step));
    }
    return true;
}

}  // namespace

void paintScale(const AppState& s, Surface& surface) {
    if (s.displayMode != 0) {
        paintColorScale(s, surface);
    } else {
        paintPaletteScale(s, surface);
    }
}

void paintColorScale(const AppState& s, Surface& surface) {
    const ScalePlace p = placeOf(s);
    const long long length = s.scaleLength;
    paintOutline(s, surface, p, length);
    const IndexRange rows = rowsOnSurface(surface, p.top + length, length);
    for (long long r = rows.first; r <= rows.last; ++r) {
        int level = truncToInt(static_cast<double>(s.colorLevels) * static_cast<double>(r) /
                               static_cast<double>(length));
        if (s.invertLevels) level = wrapSub(wrapSub(s.colorLevels, level), 1);
        paintRow(s, surface, p.stripLeft, p.top + length - r, callColorFn(s, level));
    }
    if (s.markClipping && length > 0) paintClippedEnds(s, surface, p, length);

    if (!classicLevels(s)) {
        if (length == 0) return;
        for (const ScaleLabel& l : shapedLabels(s, length))
            surface.TextOut(toCoord(p.labelLeft), toCoord(p.top + length - 5 - l.offset), l.text);
        return;
    }
    if (s.scaleLevels <= 0 || length == 0) return;
    if (s.roundTicks && paintRoundLabels(s, surface, p, length)) return;
    const double step = static_cast<double>(length) / s.scaleLevels;
    const long long count = s.scaleLevels;
    auto offsetOf = [&](long long k) -> long long { return truncToInt(static_cast<double>(k) * step + 0.5); };
    // The offsets follow k (down for a negative length); labels at one
    // offset are one text at one place, so each offset is drawn once.
    const long long dir = length < 0 ? -1 : 1;
    auto key = [&](long long k) { return dir * offsetOf(k); };
    const ClipArea area = surface.clipArea();
    if (p.labelLeft >= area.right || p.labelLeft < area.left - kTextReach) return;
    // A label is visible while its top y = base - offset is in [top - reach, bottom).
    const long long base = p.top + length - 5;
    const long long offLo = base - area.bottom + 1;
    const long long offHi = base - area.top + kTextReach + 1;  // exclusive
    const IndexRange r = dir > 0 ? keyRange(count, key, offLo, offHi) : keyRange(count, key, 1 - offHi, 1 - offLo);
    for (long long k = r.first; k <= r.last; k = lastOfRun(count, key, k) + 1) {
        int off = truncToInt(static_cast<double>(k) * step + 0.5);
        // The value follows from the whole-pixel offset, so that each label
        // names the row it stands beside.
        double value = valueAt(s.colorZmin, s.colorZmax, off, static_cast<double>(length));
        surface.TextOut(toCoord(p.labelLeft), toCoord(base - off), formatLabel(value, s.scaleDecimals));
    }
}

void paintPaletteScale(const AppState& s, Surface& surface) {
    const ScalePlace p = placeOf(s);
    const int count = std::clamp(s.paletteCount, 0, kPaletteCapacity);
    const long long band = count > 0 ? s.scaleLength / count : 0;
    const long long total = band * count;
    paintOutline(s, surface, p, total);
    for (int k = 0; k < count; ++k) {
        const long long lowest = p.top + total - k * band;
        const IndexRange rows = rowsOnSurface(surface, lowest, band);
        for (long long i = rows.first; i <= rows.last; ++i) paintRow(s, surface, p.stripLeft, lowest - i, s.paletteColors[k]);
        if (k > 0) {
            surface.TextOut(toCoord(p.labelLeft), toCoord(lowest - 10), formatLabel(s.paletteValues[k], s.scaleDecimals));
        }
    }
}

}  // namespace gridtint
