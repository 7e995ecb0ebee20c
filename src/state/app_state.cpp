// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/app_state.h"

#include <unistd.h>

namespace gridtint {

bool fitsInMemory(std::uint64_t bytes) {
    static const std::uint64_t physical = [] {
        long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
        // Unknown: let the allocation itself decide.
        if (pages <= 0 || pageSize <= 0) return ~std::uint64_t{0};
        return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    }();
    return bytes <= physical;
}

namespace {

template <class T>
int ensureGrid(Grid<T>& grid, int rows, int cols) {
    if (grid.present() && grid.rows() == rows && grid.cols() == cols) return 1;
    if (!grid.present() && rows == 0 && cols == 0) return 1;  // recorded 0 x 0 already
    return grid.allocate(rows, cols) ? 1 : 0;
}

}  // namespace

int ensureDataGrid(AppState& s) { return ensureGrid(s.dataGrid, s.gridNy, s.gridNx); }
int ensureMapGrid(AppState& s) { return ensureGrid(s.mapGrid, s.mapHeight, s.mapWidth); }
int ensureImageGrid(AppState& s) { return ensureGrid(s.imageGrid, s.mapHeight, s.mapWidth); }

void resetViewWindow(AppState& s) {
    s.viewX1 = s.xMin;
    s.viewX2 = s.xMax;
    s.viewY1 = s.yMin;
    s.viewY2 = s.yMax;
}

}  // namespace gridtint
