// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/grid_proposal.h"

#include <algorithm>
#include <cmath>

namespace gridtint {

namespace {

// Half the width, which stays finite for any finite bounds; 0 for a range
// that is empty, reversed or not a number.
double halfWidth(double lo, double hi) {
    const double w = hi / 2 - lo / 2;
    return w > 0 && std::isfinite(w) ? w : 0.0;
}

int clampNodes(double n, int most) {
    if (!(n >= 1)) return 1;
    if (n >= most) return most;
    return std::max(1, static_cast<int>(std::lround(n)));
}

}  // namespace

GridSize proposeGridSize(long long points, double xMin, double xMax, double yMin, double yMax, int maxNx, int maxNy) {
    const double n = static_cast<double>(std::max(points, 1LL));
    maxNx = std::max(maxNx, 1);
    maxNy = std::max(maxNy, 1);
    const double w = halfWidth(xMin, xMax), h = halfWidth(yMin, yMax);
    if (w == 0 && h == 0) return {};
    if (h == 0) return {clampNodes(n, maxNx), 1};
    if (w == 0) return {1, clampNodes(n, maxNy)};
    // nx / ny = w / h with nx * ny = n; the ratio is taken in logarithms so
    // that widths of 1e-300 and 1e300 do not overflow it.
    const double logRatio = std::log(w) - std::log(h);
    double nx = std::exp((std::log(n) + logRatio) / 2);
    double ny = std::exp((std::log(n) - logRatio) / 2);
    // A strip narrower than one node: all of them along its length.
    if (ny < 1) {
        nx = n;
        ny = 1;
    } else if (nx < 1) {
        nx = 1;
        ny = n;
    }
    const double shrink = std::min({1.0, maxNx / nx, maxNy / ny});
    return {clampNodes(nx * shrink, maxNx), clampNodes(ny * shrink, maxNy)};
}

}  // namespace gridtint
