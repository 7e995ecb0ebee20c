// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/contours.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

#include "mapping/round_ticks.h"
#include "mapping/row_split.h"
#include "mapping/samplers.h"
#include "mapping/span.h"
#include "mapping/view_window.h"

namespace gridtint {

namespace {

std::vector<double> evenValues(double lo, double hi, int n) {
    std::vector<double> v;
    const double step = (hi - lo) / (n + 1);
    const bool wide = spanOverflows(lo, hi);
    for (int k = 1; k <= n; ++k) {
        const double value = wide ? valueAt(lo, hi, k, n + 1) : lo + k * step;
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

// kMaxContourLevels fits, and half the width of an int halves the memory
// the scan streams through.
using Band = std::int16_t;
static_assert(kMaxContourLevels < 32767);

// Which side of every value each node of a row lies on: the number of
// values at or below z, or -1 for a missing node, which breaks the lines.
// A loaded grid holds no empty cells (the binned load repairs them all or
// fails), so -9999 is a value like any other here.
//
// The nodes are those of crossed blocks, whose values all lie within the
// blocks' least and greatest: every value below the least band's is at or
// below each node and none above the greatest band's is, so only the few
// values between are compared, with no search and no branch per node.
class Bands {
public:
    explicit Bands(const std::vector<double>& values) : values_(values) {}

    // Nodes whose values (NaN aside) have from `least` up to `most` values
    // at or below them.
    void row(const double* z, std::size_t count, int least, int most, Band* band) const {
        const Band base = static_cast<Band>(least);
        if (most - least == 1) {
            // One value between: the usual block, crossed by one line.
            const double v0 = values_[least];
            for (std::size_t c = 0; c < count; ++c) {
                const double v = z[c];
                const Band b = static_cast<Band>(base + (v >= v0));
                band[c] = isMissing(v) ? Band{-1} : b;
            }
            return;
        }
        const double* above = values_.data() + least;
        const int between = most - least;
        for (std::size_t c = 0; c < count; ++c) {
            const double v = z[c];
            int b = least;
            for (int k = 0; k < between; ++k) b += v >= above[k];
            band[c] = isMissing(v) ? Band{-1} : static_cast<Band>(b);
        }
    }

private:
    const std::vector<double>& values_;
};

// A run of cell columns [first, end) of one block row that some value
// crosses, and the least and greatest band of its nodes.
struct CrossedRun {
    int first = 0, end = 0;
    int least = 0, most = 0;
};

// The least and the greatest value of the nodes of every block of
// kBlock x kBlock cells, missing nodes left out (an empty block has
// lo > hi). No line crosses a block whose values all lie between the same
// two contour values, so the scan steps over it. Found once for a grid's
// contents, whatever values are traced over them later.
constexpr int kBlock = 8;

struct BlockRanges {
    std::uint64_t version = 0;  // the grid's, when they were found
    int rows = 0, cols = 0;     // blocks
    std::vector<double> lo, hi;

    BlockRanges(const Grid<double>& grid, std::uint64_t v)
        : version(v), rows((grid.rows() - 1 + kBlock - 1) / kBlock), cols((grid.cols() - 1 + kBlock - 1) / kBlock) {
        const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
        lo.assign(n, std::numeric_limits<double>::infinity());
        hi.assign(n, -std::numeric_limits<double>::infinity());
        const int lastCol = grid.cols() - 1;
        forRowBands(rows, static_cast<long long>(grid.cols()) * kBlock, [&](int first, int end) {
            for (int br = first; br < end; ++br) {
                double* l = &lo[static_cast<std::size_t>(br) * cols];
                double* h = &hi[static_cast<std::size_t>(br) * cols];
                // A block's nodes run to the first ones of the next block.
                const int lastRow = std::min(br * kBlock + kBlock, grid.rows() - 1);
                for (int r = br * kBlock; r <= lastRow; ++r) {
                    const double* z = grid[r];
                    for (int bc = 0; bc < cols; ++bc) {
                        double least = l[bc], most = h[bc];
                        const int stop = std::min(bc * kBlock + kBlock, lastCol);
                        // NaN as the second argument leaves the other one.
                        for (int c = bc * kBlock; c <= stop; ++c) {
                            least = std::min(least, z[c]);
                            most = std::max(most, z[c]);
                        }
                        l[bc] = least, h[bc] = most;
                    }
                }
            }
        });
    }

    // The runs of cell columns within c0..c1 - 1 of block row `br` whose
    // blocks some value crosses, in column order.
    void crossed(int br, int c0, int c1, const std::vector<double>& values, std::vector<CrossedRun>& runs) const {
        runs.clear();
        constexpr double kInf = std::numeric_limits<double>::infinity();
        // Neighbouring blocks mostly lie within the same two values: a block
        // inside the last one's bounds is passed over without a search.
        double low = kInf, high = -kInf;
        const int n = static_cast<int>(values.size());
        auto bandOf = [&](double z) {
            return static_cast<int>(std::upper_bound(values.begin(), values.end(), z) - values.begin());
        };
        for (int bc = c0 / kBlock; bc * kBlock < c1 && bc < cols; ++bc) {
            const std::size_t k = static_cast<std::size_t>(br) * cols + bc;
            const double least = lo[k], most = hi[k];
            if (!(least <= most)) continue;  // no node present
            if (least >= low && most < high) continue;
            const int a = bandOf(least), b = bandOf(most);
            if (a == b) {
                low = a > 0 ? values[a - 1] : -kInf;
                high = a < n ? values[a] : kInf;
                continue;
            }
            low = kInf, high = -kInf;
            const int first = std::max(c0, bc * kBlock), end = std::min(c1, bc * kBlock + kBlock);
            if (!runs.empty() && runs.back().end == first) {
                CrossedRun& last = runs.back();
                last.end = end;
                last.least = std::min(last.least, a);
                last.most = std::max(last.most, b);
            } else {
                runs.push_back({first, end, a, b});
            }
        }
    }
};

// The block ranges of the grid's present contents: those of the last grid
// asked for are kept, so that tracing other values over the same grid (a
// changed count, another view) does not look at every node again.
std::shared_ptr<const BlockRanges> blockRangesOf(const Grid<double>& grid) {
    static std::mutex guard;
    static std::shared_ptr<const BlockRanges> kept;
    const std::uint64_t version = grid.version();
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (kept && kept->version == version) return kept;
    }
    auto found = std::make_shared<const BlockRanges>(grid, version);
    const std::lock_guard<std::mutex> lock(guard);
    kept = found;
    return found;
}

// Cell edges, counterclockwise from the bottom.
enum Side { kBottom, kRight, kTop, kLeft };

// A piece of a line inside one cell, between the value's points on two of
// its edges. Edges are numbered over the whole grid so that the two cells
// beside an edge name it alike. Each end also tells which side of its cell
// the edge is, in the top two bits (the numbers stay far below them: two
// for each node of a grid in memory), and where along the edge the value
// lies: found by the scan, which has the cell's nodes at hand, so that
// chaining the pieces reads no node again.
struct Piece {
    std::uint64_t edge[2];
    double at[2];  // fractionOf the value from the edge's first node to its second
};
constexpr int kSideShift = 62;
constexpr std::uint64_t kEdgeBits = (std::uint64_t{1} << kSideShift) - 1;
inline std::uint64_t edgeOf(std::uint64_t end) { return end & kEdgeBits; }
inline Side sideOf(std::uint64_t end) { return static_cast<Side>(end >> kSideShift); }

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

// Pieces a band counts before it adds them to the shared count.
constexpr std::size_t kCountBatch = 4096;

// The pieces of every level in one band of cell rows, in scan order.
using LevelPieces = std::vector<std::vector<Piece>>;

class Tracer {
public:
    Tracer(const Grid<double>& grid, const std::vector<double>& values)
        : grid_(grid), values_(values), stride_(static_cast<std::uint64_t>(grid.cols()) + 1) {}

    // The cells of rows r0..r1 - 1 and columns c0..c1 - 1 into `out`, one
    // list per level, in row order and in column order within a row, the
    // blocks that no value crosses left out. Reads the grid only, so bands of
    // rows can be scanned at once. Adds the count of its pieces to `total` as
    // it goes, and stops early once the total of all bands is beyond
    // kMaxContourPieces.
    void scan(int r0, int r1, int c0, int c1, const BlockRanges& blocks, std::atomic<std::size_t>& total,
              LevelPieces& out) const {
        out.assign(values_.size(), {});
        std::size_t count = 0;  // not yet added to total
        const Bands bands(values_);
        const std::size_t width = static_cast<std::size_t>(c1 - c0) + 1;
        std::vector<Band> lower(width), upper(width);
        std::vector<unsigned char> active(width);
        std::vector<CrossedRun> runs, nextRuns;
        int blockRow = -1, nextRow = -1;
        for (int r = r0; r < r1; ++r) {
            // Within a row of blocks the runs stay, and each row's upper
            // nodes are the next row's lower ones.
            const bool sameRuns = r / kBlock == blockRow;
            if (!sameRuns) {
                blockRow = r / kBlock;
                if (nextRow == blockRow) {
                    std::swap(runs, nextRuns);
                } else {
                    blocks.crossed(blockRow, c0, c1, values_, runs);
                }
                nextRow = blockRow + 1;
                if (nextRow * kBlock < r1) blocks.crossed(nextRow, c0, c1, values_, nextRuns);
            } else {
                std::swap(lower, upper);
            }
            // The crossed runs are short and a grid row apart, which the
            // processor does not foresee: the nodes a few rows on are asked
            // for now, so that they are at hand when their row comes.
            const int ahead = r + 1 + kFetchRows;
            if (ahead <= r1) {
                const int blockEnd = blockRow * kBlock + kBlock;  // its last node row, the next one's first
                if (ahead <= blockEnd) fetchAhead(ahead, runs);
                if (ahead >= blockEnd && nextRow * kBlock < r1) fetchAhead(ahead, nextRuns);
            }
            for (const CrossedRun& run : runs) {
                const int first = run.first;
                const std::size_t nodes = static_cast<std::size_t>(run.end - first) + 1;
                const std::size_t at = static_cast<std::size_t>(first - c0);
                Band* lo = lower.data() + at;
                Band* up = upper.data() + at;
                if (!sameRuns) bands.row(grid_[r] + first, nodes, run.least, run.most, lo);
                bands.row(grid_[r + 1] + first, nodes, run.least, run.most, up);
                // Most cells hold no line: their four corners share a band.
                // This pass finds the others without a branch per cell.
                for (std::size_t c = 0; c + 1 < nodes; ++c)
                    active[c] = ((lo[c] ^ lo[c + 1]) | (lo[c] ^ up[c]) | (lo[c] ^ up[c + 1])) != 0;
                for (std::size_t c = 0; c + 1 < nodes; ++c) {
                    if (!active[c]) {
                        // Eight quiet cells at a time.
                        std::uint64_t eight = 0;
                        while (c + 9 < nodes && (std::memcpy(&eight, &active[c + 1], 8), eight == 0)) c += 8;
                        continue;
                    }
                    const int b00 = lo[c], b01 = lo[c + 1], b10 = up[c], b11 = up[c + 1];
                    const int least = std::min(std::min(b00, b01), std::min(b10, b11));
                    const int most = std::max(std::max(b00, b01), std::max(b10, b11));
                    // A broken corner (-1) breaks the lines through the cell.
                    if (least < 0) continue;
                    const int col = first + static_cast<int>(c);
                    // Two pieces at most for each level crossing the cell.
                    count += 2 * static_cast<std::size_t>(most - least);
                    if (count >= kCountBatch) {
                        if (total.fetch_add(count, std::memory_order_relaxed) + count > kMaxContourPieces) return;
                        count = 0;
                    }
                    for (int k = least; k < most; ++k)
                        cell(r, col, k, (b00 > k) | (b01 > k) << 1 | (b11 > k) << 2 | (b10 > k) << 3, out[k]);
                }
            }
        }
        total.fetch_add(count, std::memory_order_relaxed);
    }

    // Chains the pieces of one level, gathered from the bands' lists in
    // order, through their shared edges: every edge is shared by at most two
    // pieces, one in each cell beside it.
    void joinLevel(const std::vector<LevelPieces>& bands, std::size_t k, std::vector<ContourLine>& lines) const {
        std::size_t total = 0;
        for (const LevelPieces& band : bands)
            if (!band.empty()) total += band[k].size();
        std::vector<Piece> pieces;
        pieces.reserve(total);
        for (const LevelPieces& band : bands)
            if (!band.empty()) pieces.insert(pieces.end(), band[k].begin(), band[k].end());
        const std::size_t n = pieces.size();
        if (n == 0) return;
        const std::vector<std::uint32_t> partner = partners(pieces);
        constexpr std::uint32_t kNone = ~0u;
        std::vector<char> used(n, 0);
        auto point = [&](std::uint32_t end) { return pointOf(pieces[end / 2], end % 2); };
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

private:
    // How many rows ahead of the scan fetchAhead asks for nodes.
    static constexpr int kFetchRows = 3;

    // Asks for the nodes of row r in the runs' columns (each run of cells
    // takes the nodes to its end's), without waiting for them.
    void fetchAhead(int r, const std::vector<CrossedRun>& runs) const {
        const double* row = grid_[r];
        for (const CrossedRun& run : runs) {
            for (const double* p = row + run.first; p < row + run.end; p += 8) fetch(p);
            fetch(row + run.end);
        }
    }

    // A loop of nothing but __builtin_prefetch has no effect the compiler
    // must keep, and it drops the loop; the instruction itself it keeps.
    static void fetch(const double* p) {
#if defined(__x86_64__) || defined(__i386__)
        __asm__ __volatile__("prefetcht0 %0" : : "m"(*p));
#else
        __builtin_prefetch(p);
#endif
    }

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

    // For every piece end (2 * piece + side) the end that shares its edge,
    // ~0 for none. The pieces come in scan order (rows in order, columns in
    // order within a row) and a cell holds each side at most once for
    // one value, so the edges of the pieces' bottom sides rise along the
    // list, as do those of their top sides: the two lists are joined by one
    // walk through both, and so are the left and right sides.
    static std::vector<std::uint32_t> partners(const std::vector<Piece>& pieces) {
        const std::size_t ends = 2 * pieces.size();
        std::vector<std::uint32_t> partner(ends, ~0u);
        std::vector<std::uint32_t> of[4];
        for (auto& list : of) list.reserve(pieces.size() / 2 + 1);
        for (std::uint32_t e = 0; e < ends; ++e) of[sideOf(pieces[e / 2].edge[e % 2])].push_back(e);
        auto join = [&](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
            std::size_t i = 0, j = 0;
            while (i < a.size() && j < b.size()) {
                const std::uint64_t x = edgeOf(pieces[a[i] / 2].edge[a[i] % 2]);
                const std::uint64_t y = edgeOf(pieces[b[j] / 2].edge[b[j] % 2]);
                if (x < y) {
                    ++i;
                } else if (y < x) {
                    ++j;
                } else {
                    partner[a[i]] = b[j];
                    partner[b[j]] = a[i];
                    ++i, ++j;
                }
            }
        };
        join(of[kBottom], of[kTop]);
        join(of[kLeft], of[kRight]);
        return partner;
    }

    // The point of piece end `end` (0 or 1): its edge's first node, moved
    // along the edge by the fraction the scan found.
    ContourPoint pointOf(const Piece& piece, std::uint32_t end) const {
        const std::uint64_t id = edgeOf(piece.edge[end]);
        const std::uint64_t node = id / 2;
        const int r = static_cast<int>(node / stride_);
        const int c = static_cast<int>(node % stride_);
        if (id % 2 == 0) return {c + piece.at[end], static_cast<double>(r)};
        return {static_cast<double>(c), r + piece.at[end]};
    }

    // Where v lies along the side of cell (r, c), from that edge's two nodes
    // only, its first (lower row, left column) first, so that both cells
    // beside the edge find the same point.
    double along(int r, int c, Side side, double v) const {
        const double* low = grid_[r];
        const double* high = grid_[r + 1];
        switch (side) {
            case kBottom: return fractionOf(v, low[c], low[c + 1]);
            case kTop: return fractionOf(v, high[c], high[c + 1]);
            case kLeft: return fractionOf(v, low[c], high[c]);
            case kRight: break;
        }
        return fractionOf(v, low[c + 1], high[c + 1]);
    }

    void add(int r, int c, Side a, Side b, std::vector<Piece>& out, double v) const {
        out.push_back({{edgeId(r, c, a) | static_cast<std::uint64_t>(a) << kSideShift,
                        edgeId(r, c, b) | static_cast<std::uint64_t>(b) << kSideShift},
                       {along(r, c, a, v), along(r, c, b, v)}});
    }

    void cell(int r, int c, int k, int kase, std::vector<Piece>& out) const {
        if (kase == 5 || kase == 10) {
            const double* low = grid_[r];
            const double* high = grid_[r + 1];
            const double mean = (low[c] + low[c + 1] + high[c] + high[c + 1]) * 0.25;
            // Whichever pair of corners the centre sides with is joined; the
            // other two are cut off, each by its own piece.
            const bool centreAbove = mean >= values_[k];
            const bool cutBottomLeft = (kase == 5) != centreAbove;
            if (cutBottomLeft) {
                add(r, c, kLeft, kBottom, out, values_[k]);
                add(r, c, kRight, kTop, out, values_[k]);
            } else {
                add(r, c, kBottom, kRight, out, values_[k]);
                add(r, c, kTop, kLeft, out, values_[k]);
            }
            return;
        }
        const CaseSides& cs = kCases[kase];
        if (cs.count) add(r, c, cs.a, cs.b, out, values_[k]);
    }

    const Grid<double>& grid_;
    const std::vector<double>& values_;
    std::uint64_t stride_;
};

}  // namespace

std::vector<double> contourValues(const AppState& s) {
    if (s.contourCount <= 0) return {};
    const double lo = std::min(s.colorZmin, s.colorZmax);
    const double hi = std::max(s.colorZmin, s.colorZmax);
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) return {};
    const int n = std::min(s.contourCount, kMaxContourLevels);
    if (s.scaleMode == 1) return decadeValues(lo, hi, n);
    if (s.roundTicks && std::isfinite(hi - lo)) {
        std::vector<double> round = roundLevels(lo, hi, n);
        if (!round.empty()) return round;
    }
    return evenValues(lo, hi, n);
}

std::vector<ContourLevel> traceContours(const Grid<double>& grid, const std::vector<double>& values,
                                        CellRange cells) {
    cells.c0 = std::max(cells.c0, 0);
    cells.r0 = std::max(cells.r0, 0);
    cells.c1 = std::min(cells.c1, grid.cols() - 1);
    cells.r1 = std::min(cells.r1, grid.rows() - 1);
    const std::size_t levels = values.size();
    std::vector<ContourLevel> out(levels);
    for (std::size_t k = 0; k < levels; ++k) out[k].value = values[k];
    if (!grid.present() || cells.c0 >= cells.c1 || cells.r0 >= cells.r1 || levels == 0) return out;

    // Bands of rows at once, each into the slot of its first row; then each
    // level's pieces in row order, whatever the number of bands.
    const Tracer tracer(grid, values);
    const int rows = cells.r1 - cells.r0;
    std::vector<LevelPieces> slots(static_cast<std::size_t>(rows));
    // The count is the cells' own whatever the bands, so whether it is
    // beyond the limit does not depend on the machine's cores; a band stops
    // early only when it already is.
    std::atomic<std::size_t> total{0};
    const std::shared_ptr<const BlockRanges> blocks = blockRangesOf(grid);
    // The lines crowd where the surface is steep, so the bands are many and
    // short, taken in turn.
    constexpr int kBandRows = 8 * kBlock;
    const int bands = (rows + kBandRows - 1) / kBandRows;
    forEachTaken(bands, static_cast<long long>(kBandRows) * (cells.c1 - cells.c0), [&](int band) {
        if (total.load(std::memory_order_relaxed) > kMaxContourPieces) return;
        const int first = band * kBandRows, end = std::min(rows, first + kBandRows);
        tracer.scan(cells.r0 + first, cells.r0 + end, cells.c0, cells.c1, *blocks, total, slots[first]);
    });
    const std::size_t counted = total.load();
    if (counted > kMaxContourPieces) return out;
    // Levels are joined apart from each other, several at once.
    const long long perLevel = static_cast<long long>(counted / levels) * 16 + 1;
    forEachTaken(static_cast<int>(levels), perLevel,
                 [&](int k) { tracer.joinLevel(slots, static_cast<std::size_t>(k), out[k].lines); });
    return out;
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
