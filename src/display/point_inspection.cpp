#include "display/point_inspection.h"

#include <cstdint>

#include "display/coords.h"
#include "mapping/colors.h"
#include "state/convert.h"
#include "mapping/levels.h"
#include "mapping/samplers.h"
#include "platform/format.h"

namespace gridtint {

int screenToMap(const AppState& s, int sx, int sy, int& mapX, int& mapY) {
    long long x = static_cast<long long>(sx) - s.mapLeft;
    long long y = static_cast<long long>(s.mapTop) + s.mapHeight - sy;
    mapX = toCoord(x);
    mapY = toCoord(y);
    return x >= 0 && x < s.mapWidth && y >= 0 && y < s.mapHeight ? 1 : 0;
}

void onLButtonDown(AppState& s, Ui& ui, int x, int y) {
    s.pickValid = 0;
    if (!s.imageReady) return;
    s.pickScreenX = x;
    s.pickScreenY = y;
    if (screenToMap(s, x, y, s.pickMapX, s.pickMapY)) s.pickValid = 1;
    ui.invalidate();
}

PointBox describePick(const AppState& s) {
    PointBox box;
    if (!s.pickValid) return box;
    box.lines.push_back("------- Map Point data --------");
    box.lines.push_back(formatText("Screen point= %4d , %4d", s.pickScreenX, s.pickScreenY));
    box.lines.push_back(formatText("Mapping point= %4d , %4d", s.pickMapX, s.pickMapY));

    // The position at which the map sampled this cell, whether or not it
    // still lies inside the grid.
    double gx = 0;
    double gy = 0;
    mapToGrid(s, s.pickMapX, s.pickMapY, gx, gy);
    int ix = truncToInt(gx + 0.5);
    int iy = truncToInt(gy + 0.5);
    // The 1-based record that an ordered load puts into this cell; shown as
    // a 32-bit number however large the grid description is.
    long long pos = s.xFirst ? static_cast<long long>(iy) * s.gridNx + ix + 1
                             : static_cast<long long>(ix) * s.gridNy + iy + 1;
    box.lines.push_back(formatText("Grid point= %4d , %4d (pos %d)", ix, iy,
                                   static_cast<int>(static_cast<std::uint32_t>(pos))));

    double x = 0;
    double y = 0;
    double z = 0;
    if (!callSampleFn(s, gx, gy, x, y, z)) return box;
    box.lines.push_back(formatText("Data point  x=%f , y=%f", x, y));
    int level = levelOf(s, z);
    int count = s.displayMode != 0 ? s.colorLevels : s.paletteCount;
    box.lines.push_back(formatText("z value =%f  (level=%d of %d)", z, wrapSub(level, -1), count));
    box.hasSwatch = true;
    box.swatch = callColorFn(s, level);
    return box;
}

std::vector<std::string> pointBoxLines(const AppState& s) { return describePick(s).lines; }

void paintPointBox(const AppState& s, Surface& surface) {
    if (!s.pickValid) return;
    const PointBox box = describePick(s);
    if (box.hasSwatch) {
        for (int x = 5; x <= 15; ++x) {
            for (int y = 70; y <= 80; ++y) surface.SetPixel(x, y, box.swatch);
        }
    }
    int y = 85;
    for (const std::string& line : box.lines) {
        surface.TextOut(10, y, line);
        y += 20;
    }
}

}  // namespace gridtint
