// SPDX-License-Identifier: GPL-3.0-or-later
// Contour lines of the data grid: the values they are drawn at and their
// tracing by marching squares.
//
// Lines are found in grid positions (fractional column and row), the
// positions the map samples at, so that a painter places them over the map
// with the map's own arithmetic. Nothing here paints, allocates grids or
// shows messages; the display layer draws what this finds.
#pragma once

#include <cstddef>
#include <vector>

#include "state/grid.h"

namespace gridtint {

struct AppState;

// The most levels a contour drawing takes; a larger contourCount counts as
// this, so that no setting makes a paint unbounded.
inline constexpr int kMaxContourLevels = 1000;
// The most line pieces (one per level and cell crossed) one tracing
// holds, 32 bytes each: eight for every pixel of a 512 x 512 map. Beyond
// it the lines would cover the map with ink anyway, and none are traced.
inline constexpr std::size_t kMaxContourPieces = std::size_t{1} << 21;

// The contour values for the current settings, ascending. None when
// contourCount is 0 or less or the color range is not two different finite
// numbers. Otherwise, with N = min(contourCount, kMaxContourLevels) and lo,
// hi the range's ends in order: lo + k * (hi - lo) / (N + 1) for k = 1..N,
// all strictly inside the range. In the logarithmic scale mode (scaleMode
// 1) the powers of ten strictly inside the range instead, every m-th one
// (the exponents divisible by m, m the least that leaves at most N); none
// when lo is not above zero. With roundTicks set (and not the logarithmic
// mode) the round values of roundLevels instead, as many as a round step
// allows near N.
std::vector<double> contourValues(const AppState& s);

// A point of a contour line: column gx and row gy of the grid, fractional.
struct ContourPoint {
    double gx = 0;
    double gy = 0;
    bool operator==(const ContourPoint&) const = default;
};

// One connected line. A closed line repeats its first point at the end.
struct ContourLine {
    std::vector<ContourPoint> points;
    bool closed = false;
};

struct ContourLevel {
    double value = 0;
    std::vector<ContourLine> lines;
};

// The cells whose lines are traced: columns c0..c1 - 1 and rows r0..r1 - 1
// (cell (r, c) has the nodes (r, c) to (r + 1, c + 1) at its corners).
struct CellRange {
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
};

// Traces every value of `values` (ascending, finite) over the cells of
// `cells` (clamped to the grid) by marching squares: a node is above a
// value when z >= value; a cell edge whose ends lie on both sides holds the
// point where the straight line between its two values reaches the value;
// a saddle cell (diagonal corners above) joins its above corners when the
// mean of its four corners is above the value, else its below corners.
// A cell with a missing (NaN) corner holds no line, so lines stop at its
// edges; every other value, -9999 included, is traced. Both cells beside an edge compute its point
// alike, so the pieces join into lines exactly. The result has one level
// per value, in order, each holding its lines (none when nothing crosses
// it). Deterministic: the same grid and values give the same lines in the
// same order. When the cells hold more than kMaxContourPieces pieces
// (counting two for every level crossing a cell), every level is returned
// without lines.
// Threads: the scan runs in short bands of rows on helper threads, each
// reading the grid and the values and writing only its own band's pieces,
// and the levels are then joined on helper threads, each writing only its
// own levels' lines; the threads take bands and levels in turn through an
// atomic counter, and the bands share one atomic count of their pieces. The call
// returns when all are done; the grid must not change meanwhile. The least
// and greatest value of every block of cells of the last grid traced are
// kept (under a lock, by the grid's version), so that tracing other values
// over the same cells skips the blocks none of them crosses.
std::vector<ContourLevel> traceContours(const Grid<double>& grid, const std::vector<double>& values,
                                        CellRange cells);

// The cells that reach into the view window: those touching the grid span
// of windowGridSpan. Empty when no matching data grid is held or the span
// is not finite.
CellRange viewCells(const AppState& s);

// contourValues traced over viewCells on dataGrid; empty when no matching
// data grid is held.
std::vector<ContourLevel> viewContours(const AppState& s);

// The data coordinates of a grid position: xMin + gx * dx, yMin + gy * dy,
// as the weighted sampler names its positions.
void contourPointToData(const AppState& s, const ContourPoint& p, double& x, double& y);

}  // namespace gridtint
