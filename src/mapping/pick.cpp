// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/pick.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "mapping/view_window.h"
#include "state/app_state.h"

namespace gridtint {

namespace {

// Rounding a data position back into grid units may leave this much.
constexpr double kTolerance = 1e-6;

bool hasPlace(double g0, double g1, double step) { return g1 != g0 && step != 0 && std::isfinite(step); }

bool onAxis(double v, double lo, double step, int nodes) {
    if (nodes < 1 || !std::isfinite(v)) return false;
    if (nodes == 1 || !(step != 0) || !std::isfinite(step))
        return std::fabs(v - lo) <= kTolerance * std::max(1.0, std::fabs(lo));
    const double g = (v - lo) / step;
    return g >= -kTolerance && g <= nodes - 1 + kTolerance;
}

// A client coordinate, clamped into the int range.
int clientCoord(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// The pixel of map position m on an axis of `pixels` pixels: the nearest,
// the last one for the far edge; -1 off the axis.
int pixelOf(double m, int pixels) {
    if (!(m >= -0.5) || !(m <= pixels)) return -1;
    const int p = static_cast<int>(std::floor(m + 0.5));
    return p < pixels ? p : pixels - 1;
}

}  // namespace

void recordPickData(AppState& s) {
    mapToData(s, s.pickMapX, s.pickMapY, s.pickDataX, s.pickDataY);
}

bool insideData(const AppState& s, double x, double y) {
    return onAxis(x, s.xMin, s.dx, s.gridNx) && onAxis(y, s.yMin, s.dy, s.gridNy);
}

bool dataCell(const AppState& s, double x, double y, int keepX, int keepY, int& mapX, int& mapY) {
    if (s.mapWidth < 1 || s.mapHeight < 1 || !insideData(s, x, y)) return false;
    double gx0, gx1, gy0, gy1;
    windowGridSpan(s, gx0, gx1, gy0, gy1);
    // The same arithmetic as dataToMap, an axis at a time.
    const int j = hasPlace(gx0, gx1, s.dx)
                      ? pixelOf(((x - s.xMin) / s.dx - gx0) * s.mapWidth / (gx1 - gx0), s.mapWidth)
                      : keepX;
    const int i = hasPlace(gy0, gy1, s.dy)
                      ? pixelOf(((y - s.yMin) / s.dy - gy0) * s.mapHeight / (gy1 - gy0), s.mapHeight)
                      : keepY;
    if (j < 0 || j >= s.mapWidth || i < 0 || i >= s.mapHeight) return false;
    mapX = j;
    mapY = i;
    return true;
}

void followPick(AppState& s) {
    if (!s.pickValid) return;
    int j = 0, i = 0;
    if (!dataCell(s, s.pickDataX, s.pickDataY, s.pickMapX, s.pickMapY, j, i)) {
        s.pickValid = 0;
        s.pickLines.clear();
        return;
    }
    // The lines found for the clicked cell's points name another cell's.
    if (j != s.pickMapX || i != s.pickMapY) s.pickLines.clear();
    s.pickMapX = j;
    s.pickMapY = i;
    s.pickScreenX = clientCoord(static_cast<long long>(s.mapLeft) + j);
    s.pickScreenY = clientCoord(static_cast<long long>(s.mapTop) + s.mapHeight - i);
}

}  // namespace gridtint
