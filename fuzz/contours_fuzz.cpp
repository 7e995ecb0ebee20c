// Contour tracing on arbitrary grids: the first bytes give the grid's size,
// the scale mode and the number of levels, the rest its values as doubles
// (any bits: NaN, infinities, -9999, the ends of the doubles). Every point
// found must lie in the grid, every line join up, and a second tracing give
// the same lines.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "mapping/contours.h"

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
        if (!std::isfinite(values[i]) || !(values[i] > lo && values[i] < hi) || (i && !(values[i] > values[i - 1])))
            __builtin_trap();
    const CellRange all{0, 0, cols - 1, rows - 1};
    const auto levels = traceContours(s->dataGrid, values, all);
    if (levels.size() != values.size()) __builtin_trap();
    for (const ContourLevel& level : levels)
        for (const ContourLine& line : level.lines) {
            if (line.points.size() < 2) __builtin_trap();
            if (line.closed && !(line.points.front() == line.points.back())) __builtin_trap();
            for (const ContourPoint& p : line.points)
                if (!(p.gx >= 0 && p.gx <= cols - 1 && p.gy >= 0 && p.gy <= rows - 1)) __builtin_trap();
        }
    const auto again = traceContours(s->dataGrid, values, all);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (again[i].lines.size() != levels[i].lines.size()) __builtin_trap();
        for (std::size_t k = 0; k < levels[i].lines.size(); ++k)
            if (again[i].lines[k].points != levels[i].lines[k].points) __builtin_trap();
    }
    return 0;
}
