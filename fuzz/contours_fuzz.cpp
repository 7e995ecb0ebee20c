// SPDX-License-Identifier: GPL-3.0-or-later
// Contour tracing on arbitrary grids: the first bytes give the grid's size,
// the scale mode and the number of levels, the rest its values as doubles
// (any bits: NaN, infinities, -9999, the ends of the doubles). Every point
// found must lie in the grid, every line join up, and a second tracing give
// the same lines.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "mapping/contours.h"
#include "state/app_state.h"

namespace {

// Stops the run on a broken promise, saying which.
void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "contours: %s\n", what);
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gridtint;
    if (size < 4) return 0;
    const int rows = 1 + data[0] % 24, cols = 1 + data[1] % 24;
    auto s = std::make_unique<AppState>();
    s->scaleMode = data[2] % 3;
    s->contourCount = data[3] % 40;
    data += 4, size -= 4;
    if (!s->dataGrid.allocate(rows, cols)) return 0;
    double lo = INFINITY, hi = -INFINITY;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            double v = 0;
            const std::size_t at = (static_cast<std::size_t>(r) * cols + c) * sizeof v;
            if (at + sizeof v <= size) std::memcpy(&v, data + at, sizeof v);
            s->dataGrid[r][c] = v;
            if (std::isfinite(v)) lo = std::fmin(lo, v), hi = std::fmax(hi, v);
        }
    s->colorZmin = lo, s->colorZmax = hi;
    const std::vector<double> values = contourValues(*s);
    for (std::size_t i = 0; i < values.size(); ++i)
        check(std::isfinite(values[i]) && values[i] > lo && values[i] < hi && (i == 0 || values[i] > values[i - 1]),
              "a contour value outside the range or out of order");
    const CellRange all{0, 0, cols - 1, rows - 1};
    const auto levels = traceContours(s->dataGrid, values, all);
    check(levels.size() == values.size(), "not one level per value");
    for (const ContourLevel& level : levels)
        for (const ContourLine& line : level.lines) {
            check(line.points.size() >= 2, "a line of fewer than two points");
            check(!line.closed || line.points.front() == line.points.back(), "a closed line that does not close");
            for (const ContourPoint& p : line.points)
                check(p.gx >= 0 && p.gx <= cols - 1 && p.gy >= 0 && p.gy <= rows - 1, "a point outside the grid");
        }
    const auto again = traceContours(s->dataGrid, values, all);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        check(again[i].lines.size() == levels[i].lines.size(), "a second tracing found other lines");
        for (std::size_t k = 0; k < levels[i].lines.size(); ++k)
            check(again[i].lines[k].points == levels[i].lines[k].points, "a second tracing found other points");
    }
    return 0;
}
