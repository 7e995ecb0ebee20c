// SPDX-License-Identifier: GPL-3.0-or-later
// Gridding scattered points: each node of a regular grid gets the value a
// Delaunay triangulation of the points gives there, linearly within its
// triangle or by natural neighbours (Sibson's smooth interpolant, each
// point's slope fitted to its neighbours), and its origin.
//
// It reads no file and shows nothing (the loader in grid_loader.h does
// both); it does not bin or repair. Nodes outside the points' convex hull,
// and, with a gap distance, nodes farther than it from every point, are
// missing (NaN), never extrapolated.
//
// Threads: gridScattered splits the rows among up to `threads` threads of
// its own and returns when all are done; its arguments are not touched by
// anyone else meanwhile.
#pragma once

#include <vector>

#include "state/grid_origin.h"

namespace gridtint {

// Nodes 0..nx-1 lie from xMin to xMax in even steps, the end ones on the
// bounds (as the binned load's); rows likewise from yMin to yMax.
struct ScatterTarget {
    int nx = 0, ny = 0;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

enum class ScatterStatus { Done, NoTriangle, NoMemory };

struct ScatterOutcome {
    ScatterStatus status = ScatterStatus::Done;
    long long duplicates = 0;  // points merged into an equal one before them
    long long merged = 0;      // the points they were merged into
    long long distinct = 0;    // distinct points (also when NoTriangle)
};

// Grids `points` (finite x, y and z; record and count as read, count 1)
// into grid (ny rows of nx values, row 0 at yMin) and origin (its table,
// and for Linear every node's triangle and the points with duplicates
// merged: z the mean, count how many, record the first). A node on a point
// is a data point with its z. `gap` > 0 (finite) makes nodes farther than
// it from every point missing; 0, a negative or a NaN gap is no gap.
// NoTriangle when the points span no triangle (fewer than three distinct,
// or all on one line): grid and origin are then left as they were. Method
// Binned is not a gridding here and gives NoTriangle.
ScatterOutcome gridScattered(std::vector<GriddedPoint> points, const ScatterTarget& target, GridMethod method,
                             double gap, double* grid, GridOrigin& origin, int threads);

}  // namespace gridtint
