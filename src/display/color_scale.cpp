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

void paintRow(const AppState& s, Surface& surface, long long left, long long y, Color color) {
    for (long long c = 0; c < s.scaleWidth; ++c) surface.SetPixel(toCoord(left + c), toCoord(y), color);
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
    for (long long r = 0; r < length; ++r) {
        int level = truncToInt(static_cast<double>(s.colorLevels) * static_cast<double>(r) /
                               static_cast<double>(length));
        if (s.invertLevels) level = wrapSub(wrapSub(s.colorLevels, level), 1);
        paintRow(s, surface, p.stripLeft, p.top + length - r, callColorFn(s, level));
    }

    if (s.scaleLevels <= 0 || length == 0) return;
    const double step = static_cast<double>(length) / s.scaleLevels;
    for (long long k = 0; k <= s.scaleLevels; ++k) {
        int off = truncToInt(static_cast<double>(k) * step + 0.5);
        // The value follows from the whole-pixel offset, so that each label
        // names the row it stands beside.
        double value = (s.colorZmax - s.colorZmin) * off / static_cast<double>(length) + s.colorZmin;
        surface.TextOut(toCoord(p.labelLeft), toCoord(p.top + length - off - 5), formatLabel(value, s.scaleDecimals));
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
        for (long long i = 0; i < band; ++i) paintRow(s, surface, p.stripLeft, lowest - i, s.paletteColors[k]);
        if (k > 0) {
            surface.TextOut(toCoord(p.labelLeft), toCoord(lowest - 10), formatLabel(s.paletteValues[k], s.scaleDecimals));
        }
    }
}

}  // namespace gridtint
