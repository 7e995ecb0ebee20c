// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/color_range.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mapping/span.h"
#include "state/app_state.h"

namespace gridtint {

namespace {

bool percentileInForce(const AppState& s) {
    return s.autoRangeKind != 1 && s.autoRangePercent > 0 && s.autoRangePercent < 50;
}

// The grid's values that the range is taken over.
std::vector<double> gridValues(const AppState& s, bool positiveOnly) {
    std::vector<double> v;
    const Grid<double>& g = s.dataGrid;
    if (!g.present()) return v;
    v.reserve(static_cast<std::size_t>(g.rows()) * static_cast<std::size_t>(g.cols()));
    for (int i = 0; i < g.rows(); ++i) {
        const double* row = g[i];
        for (int j = 0; j < g.cols(); ++j) {
            double z = row[j];
            if (!std::isfinite(z) || (positiveOnly && !(z > 0))) continue;
            v.push_back(z);
        }
    }
    return v;
}

// The value at fractional rank q * (n - 1), between its two neighbours.
double percentile(std::vector<double>& v, double q) {
    const double at = q * static_cast<double>(v.size() - 1);
    const std::size_t k = static_cast<std::size_t>(at);
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    const double low = v[k];
    if (k + 1 >= v.size()) return low;
    const double high = *std::min_element(v.begin() + static_cast<std::ptrdiff_t>(k) + 1, v.end());
    return valueAt(low, high, at - static_cast<double>(k));
}

// The whole z range rather than its narrowing: asked for, or the 0th
// percentile, which is the least value.
bool wholeRange(const AppState& s) { return s.autoRangeKind == 1 || s.autoRangeKind == 2; }

void narrowLinear(AppState& s, double zMin, double zMax) {
    if (wholeRange(s)) {
        s.colorZmin = zMin;
        s.colorZmax = zMax;
        return;
    }
    double r = (zMax - zMin) * 0.1;
    // A span beyond the largest double: a fifth of its half, which is the
    // same tenth.
    if (spanOverflows(zMin, zMax)) r = (zMax / 2 - zMin / 2) * 0.2;
    s.colorZmax = zMax - r;
    s.colorZmin = zMin + r;
}

void narrowLog(AppState& s, double zMin, double zMax) {
    if (wholeRange(s)) {
        s.colorZmin = zMin;
        s.colorZmax = zMax;
        return;
    }
    double a = std::log10(zMin), b = std::log10(zMax);
    double r = (b - a) * 0.1;
    s.colorZmax = std::pow(10.0, b - r);
    s.colorZmin = std::pow(10.0, a + r);
}

}  // namespace

void deriveColorRange(AppState& s, bool gridCurrent) {
    const bool log = s.scaleMode == 1;
    if (gridCurrent && percentileInForce(s)) {
        std::vector<double> v = gridValues(s, log);
        if (!v.empty()) {
            const double p = s.autoRangePercent / 100.0;
            s.colorZmin = percentile(v, p);
            s.colorZmax = percentile(v, 1 - p);
            return;
        }
    }
    // Without a positive zMax there is no logarithm to narrow, even in the log scale.
    if (!log || !(s.zMax > 0)) {
        narrowLinear(s, s.zMin, s.zMax);
        return;
    }
    if (s.zMin > 0) {
        narrowLog(s, s.zMin, s.zMax);
        return;
    }
    std::vector<double> v = gridCurrent ? gridValues(s, true) : std::vector<double>{};
    if (v.empty()) {
        narrowLinear(s, s.zMin, s.zMax);
        return;
    }
    narrowLog(s, *std::min_element(v.begin(), v.end()), s.zMax);
}

}  // namespace gridtint
