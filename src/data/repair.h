// SPDX-License-Identifier: GPL-3.0-or-later
// Repairing the empty cells of a grid from their neighbours: one pass over
// the grid, the passes a load runs, and the three neighbour strategies that
// repairFn selects.
//
// The stage works on the cells it is given, with the strategy and the
// generator it is given; the AppState forms below hand it dataGrid (as
// gridNy x gridNx, cut to what is held), repairFn and the document's
// generator. It shows nothing: the loads say what the passes left. The
// neighbourhood of (row, col) is the 3 x 3 block around it, visited row by
// row from (row - 1, col - 1) to (row + 1, col + 1); positions outside the
// grid, empty cells and missing values (NaN, which a pass leaves as they
// are) are passed over.
#pragma once

#include <cstddef>

#include "state/app_state.h"
#include "state/random.h"
#include "state/stage_result.h"

namespace gridtint {

// The cells a repair works on: rows x cols of them, row r starting at
// cells + r * stride (stride >= cols); EMPTY_CELL marks an empty one.
struct RepairGrid {
    double* cells = nullptr;
    int rows = 0, cols = 0;
    std::ptrdiff_t stride = 0;
};

// dataGrid as the repair sees it: gridNy x gridNx, cut to the grid held.
// Its pointer is the grid's writable one: it serves the repair that asked
// for it and is not kept past it.
RepairGrid repairGridOf(AppState& s);

// One pass, rows from 0 and columns from 0 within a row; a cell filled is
// seen by the cells visited after it. Done when every empty cell met was
// filled (or none was met); Failed when some empty cell met stayed empty.
// Only FillRandom draws from random.
[[nodiscard]] StageResult repairPass(const RepairGrid& grid, RepairFn fn, RandomGenerator& random);

// Passes until one fills every empty cell it meets or repairLoops + 2 have
// run (at least one, whatever repairLoops holds); the number of passes run.
int repairPasses(const RepairGrid& grid, RepairFn fn, RandomGenerator& random, int repairLoops);

// One pass over dataGrid with s.repairFn and s.random.
[[nodiscard]] StageResult repairPass(AppState& s);

// Each returns 1 with value set when the neighbourhood in dataGrid holds a
// non-empty cell, 0 with value unchanged otherwise.
// The first non-empty neighbour.
int fillFirstFound(const AppState& s, int row, int col, double& value);
// The mean of the non-empty neighbours, summed in visiting order.
int fillAverage(const AppState& s, int row, int col, double& value);
// A neighbour chosen by nextRandom(s.random) mod their count; the
// generator is advanced only when there is one to choose.
int fillRandom(AppState& s, int row, int col, double& value);

// The strategy selected by s.repairFn; None acts as fillFirstFound.
int callRepairFn(AppState& s, int row, int col, double& value);

}  // namespace gridtint
