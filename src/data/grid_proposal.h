// SPDX-License-Identifier: GPL-3.0-or-later
// A grid size for scattered points: about one node per point, the nodes as
// far apart along x as along y, no more of them than the map has pixels.
//
// It reads no file and changes no setting: the Data dialog and the file
// layout detection offer its answer, the user decides.
#pragma once

namespace gridtint {

struct GridSize {
    int nx = 1;
    int ny = 1;
    bool operator==(const GridSize&) const = default;
};

// For `points` points over xMin..xMax by yMin..yMax: nx * ny close to
// `points` with (xMax - xMin) / nx close to (yMax - yMin) / ny, both scaled
// down alike until nx <= maxNx and ny <= maxNy. An axis without a positive
// finite width gets 1 node (so do both when neither has one); fewer than 1
// point, or maxima below 1, count as 1. Never below 1 x 1; no overflow for
// any bounds (1e308 included) or point count.
GridSize proposeGridSize(long long points, double xMin, double xMax, double yMin, double yMax, int maxNx, int maxNy);

}  // namespace gridtint
