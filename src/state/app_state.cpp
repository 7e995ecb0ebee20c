// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/app_state.h"

#include <unistd.h>

#include <utility>

namespace gridtint {

// Sizes the working grids and tells whether each product is current by comparing its stamp with
// the inputs it would be built from now. Stored settings and changed data only raise counters,
// which makes older stamps unequal without touching the products. A build drops its stamp first
// and writes it on success, so a failed build leaves the product not ready.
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

namespace {

MapInputs mapInputs(const AppState& s) {
    return {s.dataVersion, s.settingsVersions.grid, s.settingsVersions.map};
}

// If the map is built again from equal inputs, mapBuilds goes from 1 to 2, and an image stamped at
// 1 is stale.
ImageInputs imageInputs(const AppState& s) {
    return {mapInputs(s), s.stamps.mapBuilds, s.settingsVersions.image};
}

}  // namespace

void noteSettingsStored(AppState& s, SettingsGroup group) {
    switch (group) {
        case SettingsGroup::Grid: ++s.settingsVersions.grid; break;
        case SettingsGroup::Map: ++s.settingsVersions.map; break;
        case SettingsGroup::Image: ++s.settingsVersions.image; break;
    }
}

int dataLoaded(const AppState& s) { return s.stamps.data.has_value() ? 1 : 0; }
// An empty optional never equals a value, so a map without a stamp is not ready.
int mapReady(const AppState& s) { return s.stamps.map == mapInputs(s) ? 1 : 0; }
int imageReady(const AppState& s) { return s.stamps.image == imageInputs(s) ? 1 : 0; }

void dropDataStamp(AppState& s) { s.stamps.data.reset(); }
void stampDataLoaded(AppState& s) { s.stamps.data = s.dataVersion; }

void startMapBuild(AppState& s) {
    s.stamps.map.reset();
    // The image of an earlier map is not this map's, even if this build
    // ends with a map made from the same inputs.
    ++s.stamps.mapBuilds;
}
// Takes the counters as they stand now, so nothing may raise them between the build's reading of
// its inputs and this call.
void stampMapBuilt(AppState& s) { s.stamps.map = mapInputs(s); }

void dropImageStamp(AppState& s) { s.stamps.image.reset(); }
void stampImageBuilt(AppState& s) { s.stamps.image = imageInputs(s); }

void adoptProducts(AppState& to, AppState& from) {
    // Read before the moves, since dropping from's stamps below makes all three 0.
    const bool data = dataLoaded(from) != 0, map = mapReady(from) != 0, image = imageReady(from) != 0;
    to.dataGrid = std::move(from.dataGrid);
    to.gridOrigin = std::move(from.gridOrigin);
    to.mapGrid = std::move(from.mapGrid);
    to.mapBounds = std::move(from.mapBounds);
    to.shadeMap = std::move(from.shadeMap);
    to.shadeMapReady = from.shadeMapReady;
    from.shadeMapReady = 0;
    to.imageGrid = std::move(from.imageGrid);
    to.equalEdges = std::move(from.equalEdges);
    // A moved-from optional still counts as holding a value, so it needs an explicit reset.
    from.mapBounds.reset();
    from.equalEdges.clear();
    dropDataStamp(from);
    startMapBuild(from);
    dropImageStamp(from);

    // The new stamps use to's own counters, so this increment must precede them. Settings are not
    // moved and must already agree.
    noteDataGridChanged(to);
    if (data) stampDataLoaded(to);
    else dropDataStamp(to);
    // Clears to's map stamp, so the map needs no else; the image stamp records the raised
    // mapBuilds and must follow.
    startMapBuild(to);
    if (map) stampMapBuilt(to);
    if (image) stampImageBuilt(to);
    else dropImageStamp(to);
}

void resetViewWindow(AppState& s) {
    s.viewX1 = s.xMin;
    s.viewX2 = s.xMax;
    s.viewY1 = s.yMin;
    s.viewY2 = s.yMax;
}

}  // namespace gridtint
