// SPDX-License-Identifier: GPL-3.0-or-later
// The part of a segment inside a box, for drawings that reach far off
// their page: shapes are cut before their coordinates are rounded or
// handed on, so that an end far away keeps the slope.
#pragma once

#include <algorithm>

namespace gridtint {

// Liang-Barsky: the ends moved onto the box [left, right] x [top, bottom];
// false when no part lies inside.
inline bool clipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top, double right,
                        double bottom) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = x0 + t0 * dx;
    y0 = y0 + t0 * dy;
    return true;
}

}  // namespace gridtint
