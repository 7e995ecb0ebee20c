// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/repair.h"

#include <algorithm>

namespace gridtint {

namespace {

// The cells the neighbour strategies read.
struct Cells {
    const double* cells;
    int rows, cols;
    // Counted in doubles from one row's start to the next. It stays the full width of dataGrid
    // even when cols is cut down to gridNx, so row addresses remain right.
    std::ptrdiff_t stride;
};

// Taking the smaller of the set and the held size keeps every index inside dataGrid when the two
// disagree.
Cells cellsOf(const AppState& s) {
    return {s.dataGrid.data(), std::min(s.gridNy, s.dataGrid.rows()), std::min(s.gridNx, s.dataGrid.cols()),
            static_cast<std::ptrdiff_t>(s.dataGrid.cols())};
}

// Calls visit(value) for each non-empty, non-missing neighbour of (row, col)
// in the fixed order; stops early when visit returns false.
template <class Visit>
void forEachNeighbour(const Cells& g, int row, int col, Visit visit) {
    // The centre cell is visited too. In a pass it is empty and drops out, but a direct call on a
    // filled cell counts its own value.
    for (int r = row - 1; r <= row + 1; ++r) {
        if (r < 0 || r >= g.rows) continue;
        const double* line = g.cells + r * g.stride;
        for (int c = col - 1; c <= col + 1; ++c) {
            // A missing value is no value to copy or average.
            if (c < 0 || c >= g.cols || isEmptyCell(line[c]) || isMissing(line[c])) continue;
            if (!visit(line[c])) return;
        }
    }
}

int firstFound(const Cells& g, int row, int col, double& value) {
    int found = 0;
    // Returning false ends the visit, so later neighbours cannot overwrite value.
    forEachNeighbour(g, row, col, [&](double v) {
        value = v;
        found = 1;
        return false;
    });
    return found;
}

int average(const Cells& g, int row, int col, double& value) {
    double sum = 0.0;
    int n = 0;
    forEachNeighbour(g, row, col, [&](double v) {
        sum += v;
        ++n;
        return true;
    });
    if (n == 0) return 0;
    value = sum / n;
    return 1;
}

int randomOne(const Cells& g, int row, int col, RandomGenerator& random, double& value) {
    // Room for the whole 3 x 3 block, centre included.
    double list[9];
    int n = 0;
    forEachNeighbour(g, row, col, [&](double v) {
        list[n++] = v;
        return true;
    });
    if (n == 0) return 0;  // the generator only moves when a cell is filled
    // The remainder indexes the values in visiting order: with 3 gathered, a draw of 7 picks
    // list[1].
    value = list[nextRandom(random) % n];
    return 1;
}

// None leaves the switch like FillFirstFound and ends at the call below it.
int fill(const Cells& g, RepairFn fn, RandomGenerator& random, int row, int col, double& value) {
    switch (fn) {
        case RepairFn::FillAverage: return average(g, row, col, value);
        case RepairFn::FillRandom: return randomOne(g, row, col, random, value);
        case RepairFn::FillFirstFound:
        case RepairFn::None: break;
    }
    return firstFound(g, row, col, value);
}

}  // namespace

RepairGrid repairGridOf(AppState& s) {
    return {s.dataGrid.data(), std::min(s.gridNy, s.dataGrid.rows()), std::min(s.gridNx, s.dataGrid.cols()),
            static_cast<std::ptrdiff_t>(s.dataGrid.cols())};
}

int fillFirstFound(const AppState& s, int row, int col, double& value) { return firstFound(cellsOf(s), row, col, value); }

int fillAverage(const AppState& s, int row, int col, double& value) { return average(cellsOf(s), row, col, value); }

int fillRandom(AppState& s, int row, int col, double& value) {
    return randomOne(cellsOf(s), row, col, s.random, value);
}

int callRepairFn(AppState& s, int row, int col, double& value) {
    return fill(cellsOf(s), s.repairFn, s.random, row, col, value);
}

StageResult repairPass(const RepairGrid& grid, RepairFn fn, RandomGenerator& random) {
    // A read-only view of the same memory, not a copy, so what the loop writes is what fill reads
    // next.
    const Cells g{grid.cells, grid.rows, grid.cols, grid.stride};
    bool unfilled = false;
    for (int r = 0; r < grid.rows; ++r) {
        double* line = grid.cells + r * grid.stride;
        for (int c = 0; c < grid.cols; ++c) {
            double& cell = line[c];
            if (!isEmptyCell(cell)) continue;
            // Written at once: later cells of this pass see it as a neighbour.
            double v;
            // v is set only when fill returns 1, so it must not be read in the other branch.
            if (fill(g, fn, random, r, c, v))
                cell = v;
            else
                unfilled = true;
        }
    }
    // Failed does not mean nothing changed. In a single row "empty, empty, 5" the first cell finds
    // no value, the second takes 5, and only another pass fills the first; "5, empty, empty" is
    // done in one.
    return unfilled ? StageResult::Failed : StageResult::Done;
}

int repairPasses(const RepairGrid& grid, RepairFn fn, RandomGenerator& random, int repairLoops) {
    // In 64 bits so that any stored repairLoops is safe.
    const long long maxPasses = static_cast<long long>(repairLoops) + 2;
    int passes = 0;
    for (;;) {
        const StageResult pass = repairPass(grid, fn, random);
        ++passes;
        // Tested after the pass, so a repairLoops of -5 (limit -3) still runs one, while 0 allows
        // two.
        if (pass == StageResult::Done || passes >= maxPasses) return passes;
    }
}

StageResult repairPass(AppState& s) { return repairPass(repairGridOf(s), s.repairFn, s.random); }

}  // namespace gridtint
