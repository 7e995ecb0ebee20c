// SPDX-License-Identifier: GPL-3.0-or-later
// Repairing the empty cells of dataGrid from their neighbours: one pass over
// the grid and the three neighbour strategies that repairFn selects.
//
// It does not decide how many passes run (the binned load does). The
// neighbourhood of (row, col) is the 3 x 3 block around it, visited row by
// row from (row - 1, col - 1) to (row + 1, col + 1); positions outside the
// grid, empty cells and missing values (NaN, which a pass leaves as they
// are) are passed over.
#pragma once

#include "state/app_state.h"
#include "state/stage_result.h"

namespace gridtint {

// One pass, rows from 0 and columns from 0 within a row; a cell filled is
// seen by the cells visited after it. Done when every empty cell met was
// filled (or none was met); Failed when some empty cell met stayed empty.
// It shows nothing: the binned load decides whether another pass runs.
[[nodiscard]] StageResult repairPass(AppState& s);

// Each returns 1 with value set when the neighbourhood holds a non-empty
// cell, 0 with value unchanged otherwise.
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
