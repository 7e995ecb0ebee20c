// SPDX-License-Identifier: GPL-3.0-or-later
// Where the value of each node of dataGrid came from, when a load knows more
// than the grid itself says: a point of the file, an interpolation between
// points, the repair, or nothing.
//
// It holds no grid values and computes nothing; the loads fill it and the
// point box and the readout read it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace gridtint {

enum class NodeOrigin : std::uint8_t { DataPoint, Interpolated, Repaired, Missing };

// How a scattered grid was made; Binned is the nearest-cell placement with
// the repair, kept as the start setting.
enum class GridMethod : int { Binned = 0, Linear = 1, Natural = 2 };

// A point as the gridding used it: equal points (same x and y) merged into
// one, z their mean, `record` the first of them in the file (0-based among
// the file's records), `count` how many were merged.
struct GriddedPoint {
    double x = 0, y = 0, z = 0;
    long long record = 0;
    long long count = 1;
};

struct GridOrigin {
    GridMethod method = GridMethod::Binned;
    int rows = 0, cols = 0;
    std::vector<NodeOrigin> origin;  // rows * cols, row by row
    // The linear method's triangle of every node, indices into points: all
    // -1 for a missing node, corners 1 and 2 at -2 for a node on a point
    // (corner 0). Empty for the other methods.
    std::vector<std::array<int, 3>> triangle;
    // The points the triangles name; empty for the other methods.
    std::vector<GriddedPoint> points;

    // The origin of node (row, col); Missing outside the table.
    NodeOrigin at(int row, int col) const {
        if (row < 0 || col < 0 || row >= rows || col >= cols) return NodeOrigin::Missing;
        return origin[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(col)];
    }
};

// The word the point box and the readout use for an origin.
inline const char* originWord(NodeOrigin o) {
    switch (o) {
        case NodeOrigin::DataPoint: return "data point";
        case NodeOrigin::Interpolated: return "interpolated";
        case NodeOrigin::Repaired: return "repaired";
        case NodeOrigin::Missing: break;
    }
    return "missing";
}

}  // namespace gridtint
