#include "display/color_scale.h"

#include <algorithm>
#include <cstdint>

#include "display/coords.h"
#include "display/map_view.h"
#include "mapping/colors.h"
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

    if (s.scaleLevels <= 0 || length == 0) return;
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
        double value = (s.colorZmax - s.colorZmin) * off / static_cast<double>(length) + s.colorZmin;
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
