// SPDX-License-Identifier: GPL-3.0-or-later
// Loading dataGrid from the data file: in file order (a complete regular
// grid, row by row or column by column as xFirst says), or binned (every
// record placed in its nearest cell, then the user asked whether to go on,
// then the empty cells repaired).
//
// It does not survey the file (reader.h). loadGrid chooses between the two
// loads by useRepair. The wait cursor is shown while records are read and
// while the repair runs, and is always restored.
#pragma once

#include <memory>

#include "platform/ui.h"
#include "state/grid_origin.h"
#include "state/stage_result.h"

namespace gridtint {

struct AppState;

// A z that is not finite (nan, inf) is a missing value: the ordered load
// keeps it as NaN in its cell, the binned load places nothing for it.

// Reads exactly gridNx * gridNy records into dataGrid, ignoring their x and
// y and whatever follows them. They are laid in file order, row by row or
// column by column as xFirst says, from column 0 and row 0 when x and y
// rise along the file; a coordinate that falls (xDescending, yDescending)
// fills from its last column (row) instead, so that column 0 is always
// xMin and row 0 yMin, and its step becomes the node step (xMax - xMin) /
// (gridNx - 1) (likewise for y), positive. Done with dataLoaded 1 and mapReady,
// imageReady 0; Failed after a message ("Memory allocation failure", "File
// does not exist", "File Error while skipping header", "Data reading error",
// or a refused record layout or grid size below 1 x 1) with dataCount 0.
[[nodiscard]] StageResult loadGridOrdered(AppState& s, Ui& ui);

// Places every record read before the end of the file into its cellOf
// cell, asks "GridPoints(Empty,Overwitten,Total)=(%d,%d,%d), Continue",
// and on Yes repairs the empty cells with at most repairLoops + 2 passes,
// then reports "%d empty points after %d repair loops". Done when no empty
// cell is left (dataLoaded 1; dataCount gridNx * gridNy when a repair ran;
// dx and dy the node steps binnedStep gives, so that the positions reported
// for nodes are those cellOf placed the records at);
// Failed on a failure message, on No, or when empty cells remain.
[[nodiscard]] StageResult loadGridBinned(AppState& s, Ui& ui);

// Grids the records by gridMethod (linear or natural neighbour, see
// scatter_grid.h) onto gridNx x gridNy nodes spread from xMin to xMax and
// yMin to yMax as the binned load's: every record with a finite x, y and z
// takes part, inside the bounds or not; nodes outside the points' hull (or
// beyond gapDistance) are missing. Shows, once, how many duplicate points
// were averaged and how many records lacked a finite x or y, when any.
// Done with dataLoaded 1, gridOrigin set, dx and dy the node steps, dataCount
// unchanged; Failed after a message (those of the binned load's reading,
// and "... needs three points not all on one line ..." when the points span
// no triangle) with dataCount 0.
[[nodiscard]] StageResult loadGridScattered(AppState& s, Ui& ui);

// The load the settings ask for: loadGridScattered when gridMethod is
// linear (1) or natural neighbour (2), else loadGridBinned when useRepair
// is set, else loadGridOrdered. Every chain that loads the grid loads it
// through here.
[[nodiscard]] StageResult loadGrid(AppState& s, Ui& ui);

// The nearest cell of (x, y) within the surveyed bounds, the gridNx nodes
// of a row lying evenly from xMin to xMax (the gridNy of a column from yMin
// to yMax): returns 1 with row and col set, 0 with them unchanged when the
// point lies outside xMin..xMax or yMin..yMax or is not a number. A
// zero-width range or a single node gives index 0.
int cellOf(const AppState& s, double x, double y, int& row, int& col);

// The step between `nodes` nodes spread evenly from lo to hi, the ends on
// the bounds; hi - lo for a single node.
double binnedStep(double lo, double hi, int nodes);

// Where the nodes of a binned grid before its repair come from: a node
// that holds a value holds a record's, an empty one is for the repair to
// fill.
std::shared_ptr<GridOrigin> binnedOrigin(const AppState& s);

// The number of empty cells over gridNy x gridNx cells of dataGrid.
int countEmptyCells(const AppState& s);

}  // namespace gridtint
