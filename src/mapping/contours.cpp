#include "mapping/contours.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "mapping/samplers.h"
#include "mapping/view_window.h"

namespace gridtint {

namespace {

std::vector<double> evenValues(double lo, double hi, int n) {
    std::vector<double> v;
    const double step = (hi - lo) / (n + 1);
    for (int k = 1; k <= n; ++k) {
        const double value = lo + k * step;
        // Rounding could put a value of a very narrow range on an end.
        if (value > lo && value < hi && (v.empty() || value > v.back())) v.push_back(value);
    }
    return v;
}

std::vector<double> decadeValues(double lo, double hi, int n) {
    std::vector<double> v;
    if (!(lo > 0)) return v;
    std::vector<int> exponents;
    const int first = static_cast<int>(std::floor(std::log10(lo)));
    const int last = static_cast<int>(std::ceil(std::log10(hi)));
    for (int e = first; e <= last; ++e) {
        const double d = std::pow(10.0, e);
        if (d > lo && d < hi) exponents.push_back(e);
    }
    if (exponents.empty()) return v;
    const int count = static_cast<int>(exponents.size());
    const int every = (count + n - 1) / n;
    for (int e : exponents)
        if (e % every == 0) v.push_back(std::pow(10.0, e));
    return v;
}

// Which side of every value a node lies on: the number of values at or
// below z, or -1 for a node that breaks the lines (missing or empty).
class Bands {
public:
    explicit Bands(const std::vector<double>& values) : values_(values) {}

    int of(double z, int hint) const {
        if (isMissing(z) || isEmptyCell(z)) return -1;
        // Neighbouring nodes mostly share a band: try the last one first.
        const int n = static_cast<int>(values_.size());
        if (hint >= 0 && (hint == 0 || values_[hint - 1] <= z) && (hint == n || z < values_[hint])) return hint;
        return static_cast<int>(std::upper_bound(values_.begin(), values_.end(), z) - values_.begin());
    }

private:
    const std::vector<double>& values_;
};

// A piece of a line inside one cell, between points on two of its edges.
// Edges are numbered over the whole grid so that the two cells beside an
// edge name it alike.
struct Piece {
    std::uint64_t edge[2];
    ContourPoint at[2];
};

// Cell edges, counterclockwise from the bottom.
enum Side { kBottom, kRight, kTop, kLeft };

// The pieces of each marching-squares case (bit 0 the bottom-left corner
// above, then bottom-right, top-right, top-left), as pairs of sides. The
// saddles 5 and 10 are decided by the cell's mean and are not in here.
struct CaseSides {
    int count;
    Side a, b;
};
constexpr CaseSides kCases[16] = {
    {0, kBottom, kBottom}, {1, kLeft, kBottom},  {1, kBottom, kRight}, {1, kLeft, kRight},
    {1, kRight, kTop},     {0, kBottom, kBottom}, {1, kBottom, kTop},   {1, kLeft, kTop},
    {1, kTop, kLeft},      {1, kBottom, kTop},   {0, kBottom, kBottom}, {1, kRight, kTop},
    {1, kRight, kLeft},    {1, kBottom, kRight}, {1, kBottom, kLeft},  {0, kBottom, kBottom},
};

class Tracer {
public:
    Tracer(const Grid<double>& grid, const std::vector<double>& values)
        : grid_(grid), values_(values), pieces_(values.size()), stride_(static_cast<std::uint64_t>(grid.cols()) + 1) {}

    void scan(const CellRange& cells) {
        const Bands bands(values_);
        std::vector<int> lower(static_cast<std::size_t>(cells.c1) + 1);
        std::vector<int> upper(lower.size());
        auto fill = [&](std::vector<int>& b, int r) {
            const double* row = grid_[r];
            int hint = -1;
            for (int c = cells.c0; c <= cells.c1; ++c) hint = b[c] = bands.of(row[c], hint);
        };
        fill(upper, cells.r0);
        for (int r = cells.r0; r < cells.r1; ++r) {
            std::swap(lower, upper);
            fill(upper, r + 1);
            for (int c = cells.c0; c < cells.c1; ++c) {
                const int b00 = lower[c], b01 = lower[c + 1], b10 = upper[c], b11 = upper[c + 1];
                const int lo = std::min(std::min(b00, b01), std::min(b10, b11));
                const int hi = std::max(std::max(b00, b01), std::max(b10, b11));
                // Most cells hold no line; a broken corner (-1) holds none either.
                if (lo == hi || lo < 0) continue;
                for (int k = lo; k < hi; ++k) cell(r, c, k, (b00 > k) | (b01 > k) << 1 | (b11 > k) << 2 | (b10 > k) << 3);
            }
        }
    }

    std::vector<ContourLevel> join() {
        std::vector<ContourLevel> out(values_.size());
        for (std::size_t k = 0; k < values_.size(); ++k) {
            out[k].value = values_[k];
            joinLevel(pieces_[k], out[k].lines);
        }
        return out;
    }

private:
    std::uint64_t edgeId(int r, int c, Side side) const {
        // Horizontal edges even, vertical ones odd, by their first node.
        switch (side) {
            case kBottom: return (r * stride_ + c) * 2;
            case kTop: return ((r + 1) * stride_ + c) * 2;
            case kLeft: return (r * stride_ + c) * 2 + 1;
            case kRight: break;
        }
        return (r * stride_ + c + 1) * 2 + 1;
    }

    // The point of the value on an edge, from that edge's two nodes only,
    // in the same order whichever cell asks.
    ContourPoint edgePoint(int r, int c, Side side, double v) const {
        auto along = [v](double a, double b) { return (v - a) / (b - a); };
        const double* low = grid_[r];
        const double* high = grid_[r + 1];
        switch (side) {
            case kBottom: return {c + along(low[c], low[c + 1]), static_cast<double>(r)};
            case kTop: return {c + along(high[c], high[c + 1]), r + 1.0};
            case kLeft: return {static_cast<double>(c), r + along(low[c], high[c])};
            case kRight: break;
        }
        return {c + 1.0, r + along(low[c + 1], high[c + 1])};
    }

    void add(int r, int c, int k, Side a, Side b) {
        const double v = values_[k];
        pieces_[k].push_back({{edgeId(r, c, a), edgeId(r, c, b)}, {edgePoint(r, c, a, v), edgePoint(r, c, b, v)}});
    }

    void cell(int r, int c, int k, int kase) {
        if (kase == 5 || kase == 10) {
            const double* low = grid_[r];
            const double* high = grid_[r + 1];
            const double mean = (low[c] + low[c + 1] + high[c] + high[c + 1]) * 0.25;
            // Whichever pair of corners the centre sides with is joined; the
            // other two are cut off, each by its own piece.
            const bool centreAbove = mean >= values_[k];
            const bool cutBottomLeft = (kase == 5) != centreAbove;
            if (cutBottomLeft) {
                add(r, c, k, kLeft, kBottom);
                add(r, c, k, kRight, kTop);
            } else {
                add(r, c, k, kBottom, kRight);
                add(r, c, k, kTop, kLeft);
            }
            return;
        }
        const CaseSides& cs = kCases[kase];
        if (cs.count) add(r, c, k, cs.a, cs.b);
    }

    // Chains the pieces of one level through their shared edges: every
    // edge is shared by at most two pieces, one in each cell beside it.
    static void joinLevel(const std::vector<Piece>& pieces, std::vector<ContourLine>& lines) {
        const std::size_t n = pieces.size();
        if (n == 0) return;
        std::vector<std::pair<std::uint64_t, std::uint32_t>> ends(2 * n);
        for (std::size_t i = 0; i < n; ++i) {
            ends[2 * i] = {pieces[i].edge[0], static_cast<std::uint32_t>(2 * i)};
            ends[2 * i + 1] = {pieces[i].edge[1], static_cast<std::uint32_t>(2 * i + 1)};
        }
        std::sort(ends.begin(), ends.end());
        constexpr std::uint32_t kNone = ~0u;
        std::vector<std::uint32_t> partner(2 * n, kNone);
        for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
            if (ends[i].first != ends[i + 1].first) continue;
            partner[ends[i].second] = ends[i + 1].second;
            partner[ends[i + 1].second] = ends[i].second;
            ++i;
        }
        std::vector<char> used(n, 0);
        auto point = [&](std::uint32_t end) { return pieces[end / 2].at[end % 2]; };
        // From the piece end `start` along the chain, until it ends or
        // comes back to the piece it started from.
        auto follow = [&](std::uint32_t start) {
            ContourLine line;
            line.points.push_back(point(start));
            std::uint32_t end = start;
            while (true) {
                used[end / 2] = 1;
                const std::uint32_t other = end ^ 1u;
                line.points.push_back(point(other));
                const std::uint32_t next = partner[other];
                if (next == kNone) break;
                if (used[next / 2]) {
                    line.closed = true;
                    break;
                }
                end = next;
            }
            lines.push_back(std::move(line));
        };
        // Open lines first, from an end that has no partner.
        for (std::uint32_t e = 0; e < 2 * n; ++e)
            if (!used[e / 2] && partner[e] == kNone) follow(e);
        for (std::uint32_t i = 0; i < n; ++i)
            if (!used[i]) follow(2 * i);
    }

    const Grid<double>& grid_;
    const std::vector<double>& values_;
    std::vector<std::vector<Piece>> pieces_;
    std::uint64_t stride_;
};

}  // namespace

std::vector<double> contourValues(const AppState& s) {
    if (s.contourCount <= 0) return {};
    const double lo = std::min(s.colorZmin, s.colorZmax);
    const double hi = std::max(s.colorZmin, s.colorZmax);
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) return {};
    const int n = std::min(s.contourCount, kMaxContourLevels);
    return s.scaleMode == 1 ? decadeValues(lo, hi, n) : evenValues(lo, hi, n);
}

std::vector<ContourLevel> traceContours(const Grid<double>& grid, const std::vector<double>& values,
                                        CellRange cells) {
    cells.c0 = std::max(cells.c0, 0);
    cells.r0 = std::max(cells.r0, 0);
    cells.c1 = std::min(cells.c1, grid.cols() - 1);
    cells.r1 = std::min(cells.r1, grid.rows() - 1);
    Tracer tracer(grid, values);
    if (grid.present() && cells.c0 < cells.c1 && cells.r0 < cells.r1) tracer.scan(cells);
    return tracer.join();
}

CellRange viewCells(const AppState& s) {
    if (!dataGridMatches(s)) return {};
    double gx0 = 0, gx1 = 0, gy0 = 0, gy1 = 0;
    windowGridSpan(s, gx0, gx1, gy0, gy1);
    if (!std::isfinite(gx0) || !std::isfinite(gx1) || !std::isfinite(gy0) || !std::isfinite(gy1)) return {};
    // Clamped before the conversion, which a far position would overflow.
    auto node = [](double g, int nodes) {
        return static_cast<int>(std::clamp(g, 0.0, static_cast<double>(std::max(nodes - 1, 0))));
    };
    CellRange r;
    r.c0 = node(std::floor(std::min(gx0, gx1)), s.gridNx);
    r.c1 = node(std::ceil(std::max(gx0, gx1)), s.gridNx);
    r.r0 = node(std::floor(std::min(gy0, gy1)), s.gridNy);
    r.r1 = node(std::ceil(std::max(gy0, gy1)), s.gridNy);
    return r;
}

std::vector<ContourLevel> viewContours(const AppState& s) {
    const CellRange cells = viewCells(s);
    if (cells.c0 >= cells.c1 || cells.r0 >= cells.r1) return {};
    return traceContours(s.dataGrid, contourValues(s), cells);
}

void contourPointToData(const AppState& s, const ContourPoint& p, double& x, double& y) {
    x = s.xMin + p.gx * s.dx;
    y = s.yMin + p.gy * s.dy;
}

}  // namespace gridtint
