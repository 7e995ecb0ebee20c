// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a map pixel into a grid position and a grid position into a value.
//
// These functions read the held data grid and the grid description (gridNx,
// gridNy, xMin, yMin, dx, dy); they never allocate, load or repair it, and
// they show no messages: buildMap decides what a refusal means.
#pragma once

#include "state/app_state.h"

namespace gridtint {

// Map column j, map row i (row 0 at the bottom) to the fractional grid column
// gx = gx0 + (gx1 - gx0) * j / mapWidth and row gy = gy0 + (gy1 - gy0) * i /
// mapHeight, in doubles, product first, where gx0..gx1 and gy0..gy1 are the
// view window's grid span (windowGridSpan); for the whole survey that is
// (gridNx - 1) * j / mapWidth and (gridNy - 1) * i / mapHeight to the bit.
// Writes gx and gy in every case. Returns 1 when
// 0 <= gx < gridNx and 0 <= gy < gridNy, else 0 (always 0 when gridNx or
// gridNy is below 1; a NaN position from a zero map size is outside too).
int mapToGrid(const AppState& s, int j, int i, double& gx, double& gy);

// Missing values (NaN nodes) come out as NaN: sampleNearest gives NaN at a
// missing node; sampleWeighted gives NaN when a node with a weight above 0
// is missing, and ignores a missing node whose weight is 0 (one 1 or more
// away from the position, so on a grid line or at a node its missing
// neighbours do not spread). EMPTY_CELL is sampled like any value.

// The value of the nearest node: column trunc(gx + 0.5), row trunc(gy + 0.5).
// On success returns 1 and writes x and y of that node and its value z.
// Returns 0 and writes nothing when the node lies outside the grid, when no
// data grid is held, or when the held grid's shape is not gridNy x gridNx.
int sampleNearest(const AppState& s, double gx, double gy, double& x, double& y, double& z);

// A blend of the four nodes around (gx, gy), each weighted by one minus its
// distance (distances capped at 1, so a node 1 or farther away drops out);
// neighbours beyond the last row or column are replaced by the lower-left
// node. On success returns 1 and writes x = xMin + gx * dx, y = yMin + gy * dy
// (the position itself) and the blended z. Refuses like sampleNearest, when
// the lower-left node trunc(gx), trunc(gy) lies outside the grid.
int sampleWeighted(const AppState& s, double gx, double gy, double& x, double& y, double& z);

// Calls the sampler selected by s.sampleFn. Returns 0 and writes nothing for
// SampleFn::None or when no data grid is held.
int callSampleFn(const AppState& s, double gx, double gy, double& x, double& y, double& z);

// True when a data grid is held and its shape is gridNy x gridNx, the only
// grid the samplers read.
bool dataGridMatches(const AppState& s);

// The sampler that smoothing selects: weighted when non-zero, else nearest.
SampleFn samplerFor(const AppState& s);

}  // namespace gridtint
