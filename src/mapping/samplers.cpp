// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/samplers.h"

#include <cmath>

#include "state/convert.h"
#include "mapping/view_window.h"
#include "mapping/weighted_blend.h"

namespace gridtint {

namespace {

bool nodeInside(const AppState& s, int r, int c) {
    return r >= 0 && r < s.gridNy && c >= 0 && c < s.gridNx;
}

}  // namespace

// Node indices are checked against gridNx and gridNy; a grid of another
// shape would let them run past it.
bool dataGridMatches(const AppState& s) {
    return s.dataGrid.present() && s.dataGrid.rows() == s.gridNy && s.dataGrid.cols() == s.gridNx;
}

int mapToGrid(const AppState& s, int j, int i, double& gx, double& gy) {
    // The whole window spans 0 .. gridNx - 1 exactly, and 0 + (n - 0) * j / w
    // rounds as n * j / w: the picture of the whole survey is the same to
    // the bit with or without a window.
    double gx0, gx1, gy0, gy1;
    windowGridSpan(s, gx0, gx1, gy0, gy1);
    gx = gx0 + (gx1 - gx0) * static_cast<double>(j) / static_cast<double>(s.mapWidth);
    gy = gy0 + (gy1 - gy0) * static_cast<double>(i) / static_cast<double>(s.mapHeight);
    bool inside = gx >= 0 && gx < static_cast<double>(s.gridNx) && gy >= 0 &&
                  gy < static_cast<double>(s.gridNy);
    return inside ? 1 : 0;
}

int sampleNearest(const AppState& s, double gx, double gy, double& x, double& y, double& z) {
    int c = truncToInt(gx + 0.5);
    int r = truncToInt(gy + 0.5);
    if (!dataGridMatches(s) || !nodeInside(s, r, c)) return 0;
    x = c * s.dx + s.xMin;
    y = r * s.dy + s.yMin;
    z = s.dataGrid[r][c];
    return 1;
}

int sampleWeighted(const AppState& s, double gx, double gy, double& x, double& y, double& z) {
    int c = truncToInt(gx);
    int r = truncToInt(gy);
    if (!dataGridMatches(s) || !nodeInside(s, r, c)) return 0;
    double ex = std::fabs(gx - c);
    double ey = std::fabs(gy - r);
    bool up = r + 1 < s.gridNy;
    bool right = c + 1 < s.gridNx;
    double z00 = s.dataGrid[r][c];
    double z01 = up ? s.dataGrid[r + 1][c] : z00;
    double z10 = right ? s.dataGrid[r][c + 1] : z00;
    double z11 = up && right ? s.dataGrid[r + 1][c + 1] : z00;
    CornerWeights w = cornerWeights(ex * ex, (1 - ex) * (1 - ex), ey * ey, (1 - ey) * (1 - ey));
    z = blendCorners(w, z00, z01, z10, z11);
    x = s.xMin + gx * s.dx;
    y = s.yMin + gy * s.dy;
    return 1;
}

int callSampleFn(const AppState& s, double gx, double gy, double& x, double& y, double& z) {
    if (!s.dataGrid.present()) return 0;
    switch (s.sampleFn) {
        case SampleFn::SampleNearest: return sampleNearest(s, gx, gy, x, y, z);
        case SampleFn::SampleWeighted: return sampleWeighted(s, gx, gy, x, y, z);
        case SampleFn::None: break;
    }
    return 0;
}

SampleFn samplerFor(const AppState& s) {
    return s.smoothing ? SampleFn::SampleWeighted : SampleFn::SampleNearest;
}

}  // namespace gridtint
