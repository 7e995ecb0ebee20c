// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/repair.h"

#include <algorithm>

#include "state/random.h"

namespace gridtint {

namespace {

// Calls visit(value) for each non-empty, non-missing neighbour of (row, col) in the
// fixed order; stops early when visit returns false.
template <class Visit>
void forEachNeighbour(const AppState& s, int row, int col, Visit visit) {
    const int rows = std::min(s.gridNy, s.dataGrid.rows());
    const int cols = std::min(s.gridNx, s.dataGrid.cols());
    for (int r = row - 1; r <= row + 1; ++r) {
        if (r < 0 || r >= rows) continue;
        const double* line = s.dataGrid[r];
        for (int c = col - 1; c <= col + 1; ++c) {
            // A missing value is no value to copy or average.
            if (c < 0 || c >= cols || isEmptyCell(line[c]) || isMissing(line[c])) continue;
            if (!visit(line[c])) return;
        }
    }
}

}  // namespace

int fillFirstFound(const AppState& s, int row, int col, double& value) {
    int found = 0;
    forEachNeighbour(s, row, col, [&](double v) {
        value = v;
        found = 1;
        return false;
    });
    return found;
}

int fillAverage(const AppState& s, int row, int col, double& value) {
    double sum = 0.0;
    int n = 0;
    forEachNeighbour(s, row, col, [&](double v) {
        sum += v;
        ++n;
        return true;
    });
    if (n == 0) return 0;
    value = sum / n;
    return 1;
}

int fillRandom(AppState& s, int row, int col, double& value) {
    double list[9];
    int n = 0;
    forEachNeighbour(s, row, col, [&](double v) {
        list[n++] = v;
        return true;
    });
    if (n == 0) return 0;  // the generator only moves when a cell is filled
    value = list[nextRandom(s.random) % n];
    return 1;
}

int callRepairFn(AppState& s, int row, int col, double& value) {
    switch (s.repairFn) {
    case RepairFn::FillAverage: return fillAverage(s, row, col, value);
    case RepairFn::FillRandom: return fillRandom(s, row, col, value);
    case RepairFn::FillFirstFound:
    case RepairFn::None: break;
    }
    return fillFirstFound(s, row, col, value);
}

StageResult repairPass(AppState& s) {
    const int rows = std::min(s.gridNy, s.dataGrid.rows());
    const int cols = std::min(s.gridNx, s.dataGrid.cols());
    bool unfilled = false;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            double& cell = s.dataGrid[r][c];
            if (!isEmptyCell(cell)) continue;
            // Written at once: later cells of this pass see it as a neighbour.
            double v;
            if (callRepairFn(s, r, c, v))
                cell = v;
            else
                unfilled = true;
        }
    }
    return unfilled ? StageResult::Failed : StageResult::Done;
}

}  // namespace gridtint
