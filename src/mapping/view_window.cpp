// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/view_window.h"

#include <algorithm>
#include <cmath>

#include "mapping/span.h"
#include "state/app_state.h"

namespace gridtint {

namespace {

bool increasing(double a, double b) { return std::isfinite(a) && std::isfinite(b) && a < b; }

// The grid positions of the window's edges a and b on an axis from lo to hi
// in steps of `step` over `nodes` nodes; an edge on its bound maps to the end
// node exactly, whatever rounding (v - lo) / step would give.
void gridSpan(double a, double b, double lo, double hi, double step, int nodes, double& g0, double& g1) {
    g0 = a == lo ? 0.0 : (a - lo) / step;
    g1 = b == hi ? static_cast<double>(nodes - 1) : (b - lo) / step;
}

// How far an axis of `width` may still zoom in before one cell spans
// kMaxPixelsPerCell pixels; 1 when it may not (a last rounding step is not
// worth a rebuild).
double zoomRoom(double width, double least) {
    const double room = width / least;
    return room > 1 + 1e-9 ? room : 1.0;
}

// One axis of clampWindow: [a, b] within [lo, hi] and at least `least` wide.
// Without a positive grid step no grid position can be found for a part of
// the axis: it shows the whole bounds.
void clampAxis(double& a, double& b, double lo, double hi, double step, double least) {
    if (!increasing(lo, hi) || !(step > 0) || !std::isfinite(step)) {
        a = lo;
        b = hi;
        return;
    }
    double width = b - a;
    if (!(width >= least)) {  // NaN included
        double mid = std::isfinite(a + b) ? a / 2 + b / 2 : lo / 2 + hi / 2;
        width = least;
        a = mid - width / 2;
    }
    if (!(width < hi - lo)) {
        a = lo;
        b = hi;
        return;
    }
    if (a < lo) a = lo;
    if (a + width > hi) a = hi - width;
    b = a + width;
    if (b > hi) b = hi;
}

// The narrowest window along one axis: one cell of `step` over kMaxPixelsPerCell
// of `pixels`. Zero when the step gives no measure.
double leastWidth(double step, int pixels) {
    double least = std::fabs(step) * std::max(pixels, 1) / kMaxPixelsPerCell;
    return std::isfinite(least) ? least : 0.0;
}

// Positions snap to a whole pixel this close to it: far below any rounding
// that matters, far above what a round trip through data units leaves.
constexpr double kSnap = 1e-6;

double snapped(double v) {
    const double whole = std::round(v);
    return std::fabs(v - whole) < kSnap ? whole : v;
}

}  // namespace

DataWindow surveyWindow(const AppState& s) { return {s.xMin, s.xMax, s.yMin, s.yMax}; }

DataWindow viewWindow(const AppState& s) {
    DataWindow w = surveyWindow(s);
    if (increasing(s.viewX1, s.viewX2)) {
        w.x1 = s.viewX1;
        w.x2 = s.viewX2;
    }
    if (increasing(s.viewY1, s.viewY2)) {
        w.y1 = s.viewY1;
        w.y2 = s.viewY2;
    }
    return w;
}

bool showsWholeSurvey(const AppState& s) { return viewWindow(s) == surveyWindow(s); }

void windowGridSpan(const AppState& s, double& gx0, double& gx1, double& gy0, double& gy1) {
    const DataWindow w = viewWindow(s);
    gridSpan(w.x1, w.x2, s.xMin, s.xMax, s.dx, s.gridNx, gx0, gx1);
    gridSpan(w.y1, w.y2, s.yMin, s.yMax, s.dy, s.gridNy, gy0, gy1);
}

DataWindow clampWindow(const AppState& s, DataWindow w) {
    clampAxis(w.x1, w.x2, s.xMin, s.xMax, s.dx, leastWidth(s.dx, s.mapWidth));
    clampAxis(w.y1, w.y2, s.yMin, s.yMax, s.dy, leastWidth(s.dy, s.mapHeight));
    return w;
}

DataWindow zoomWindow(const AppState& s, double factor, double fx, double fy) {
    const DataWindow w = viewWindow(s);
    if (!(factor > 0) || !std::isfinite(factor)) return w;
    const double ax = valueAt(w.x1, w.x2, fx);
    const double ay = valueAt(w.y1, w.y2, fy);
    DataWindow z = w;
    const double least = leastWidth(s.dx, s.mapWidth);
    const double leastY = leastWidth(s.dy, s.mapHeight);
    // Both axes scale alike: where one stops at its narrowest the other
    // stops with it, so the picture keeps its proportions.
    double f = factor;
    if (factor > 1) {
        f = std::min({f, zoomRoom(w.x2 - w.x1, least), zoomRoom(w.y2 - w.y1, leastY)});
        if (f == 1) return w;
    }
    const double width = stepOf(w.x1, w.x2, f);
    const double height = stepOf(w.y1, w.y2, f);
    z.x1 = ax - width * fx;
    z.x2 = z.x1 + width;
    z.y1 = ay - height * fy;
    z.y2 = z.y1 + height;
    return clampWindow(s, z);
}

DataWindow panWindow(const AppState& s, double fx, double fy) {
    DataWindow w = viewWindow(s);
    const double mx = (w.x2 - w.x1) * fx;
    const double my = (w.y2 - w.y1) * fy;
    w.x1 += mx;
    w.x2 += mx;
    w.y1 += my;
    w.y2 += my;
    return clampWindow(s, w);
}

bool setViewWindow(AppState& s, const DataWindow& w) {
    const DataWindow before = viewWindow(s);
    const DataWindow c = clampWindow(s, w);
    s.viewX1 = c.x1;
    s.viewX2 = c.x2;
    s.viewY1 = c.y1;
    s.viewY2 = c.y2;
    return !(viewWindow(s) == before);
}

void mapToData(const AppState& s, double mx, double my, double& x, double& y) {
    double gx0, gx1, gy0, gy1;
    windowGridSpan(s, gx0, gx1, gy0, gy1);
    const double gx = gx0 + (gx1 - gx0) * mx / static_cast<double>(s.mapWidth);
    const double gy = gy0 + (gy1 - gy0) * my / static_cast<double>(s.mapHeight);
    x = s.xMin + gx * s.dx;
    y = s.yMin + gy * s.dy;
}

bool dataToMap(const AppState& s, double x, double y, double& mx, double& my) {
    double gx0, gx1, gy0, gy1;
    windowGridSpan(s, gx0, gx1, gy0, gy1);
    if (s.mapWidth < 1 || s.mapHeight < 1 || !(gx1 != gx0) || !(gy1 != gy0) || !(s.dx != 0) || !(s.dy != 0))
        return false;
    mx = snapped(((x - s.xMin) / s.dx - gx0) * s.mapWidth / (gx1 - gx0));
    my = snapped(((y - s.yMin) / s.dy - gy0) * s.mapHeight / (gy1 - gy0));
    return std::isfinite(mx) && std::isfinite(my);
}

}  // namespace gridtint
