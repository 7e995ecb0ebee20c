// SPDX-License-Identifier: GPL-3.0-or-later
// A data grid built in code, as a successful load would leave it.
#pragma once

#include <functional>

#include "state/app_state.h"

namespace gridtint::testing {

// Makes dataGrid ny rows x nx columns with value(row, column) in every cell
// and marks the data loaded.
inline void loadGrid(AppState& s, int nx, int ny, const std::function<double(int, int)>& value) {
    s.gridNx = nx;
    s.gridNy = ny;
    ensureDataGrid(s);
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c) s.dataGrid[r][c] = value(r, c);
    stampDataLoaded(s);
    noteDataGridChanged(s);
}

}  // namespace gridtint::testing
