// SPDX-License-Identifier: GPL-3.0-or-later
// Picking a map cell with a click and describing it in the point box: six
// text lines and an 11 x 11 swatch near the top-left corner of the view.
//
// The pick is the only thing stored (in AppState); the box is recomputed from
// the current state at every paint. It does not paint the map or decide when
// the box is painted (paintView does).
#pragma once

#include <string>
#include <vector>

#include "platform/surface.h"
#include "platform/ui.h"

namespace gridtint {

struct AppState;

// The map cell under client pixel (sx, sy): mapX = sx - L, mapY = T + H - sy.
// Returns 1 when 0 <= mapX < mapWidth and 0 <= mapY < mapHeight, else 0;
// mapX and mapY are written either way (clamped into the int range).
// Inverse of mapToScreen.
int screenToMap(const AppState& s, int sx, int sy, int& mapX, int& mapY);

// A left click at client pixel (x, y). The pick is cleared; while no image is
// ready nothing else happens (no repaint). Otherwise the click and its map
// cell are stored, the pick becomes valid when the cell lies on the map (and
// then records the cell's data point, which later builds of the map keep it
// on: mapping/pick.h), and a full repaint is requested through
// ui.invalidate().
void onLButtonDown(AppState& s, Ui& ui, int x, int y);

// What the box shows for the current pick.
struct PointBox {
    // In drawing order: the title, the screen, mapping and grid lines, then
    // the data and value lines. Empty without a valid pick. When the sampler
    // cannot give a value (no data grid held, or a grid or map size that has
    // changed since the click so that the pick lies outside the grid) the
    // data and value lines are left out.
    std::vector<std::string> lines;
    bool hasSwatch = false;  // false whenever the value lines are left out
    Color swatch = kBlack;   // colorFn of the value's level
};

PointBox describePick(const AppState& s);

// What the point box reads for map cell (mapX, mapY): the grid position the
// map sampled there, the record an ordered load put there, and, when the
// sampler can give one, the data point, its value and level.
struct CellReading {
    int gridX = 0;
    int gridY = 0;
    int record = 0;  // 1-based, as a 32-bit number
    bool sampled = false;
    double x = 0;
    double y = 0;
    double z = 0;
    int level = 0;       // levelOf(z)
    int levelCount = 0;  // colorLevels, or paletteCount in palette mode
    bool missing = false;  // z is a missing value: no level, noDataColor
};
CellReading readCell(const AppState& s, int mapX, int mapY);

// The live readout for the pointer at client pixel (sx, sy): "x=%f  y=%f
// z=%f  level=%d of %d" with the numbers the point box would show for a
// click there (the level 1-based, as in the box). Empty while no image is
// ready, off the map, or where the sampler gives no value. One sample, no
// state change: cheap enough for every pointer move. A missing value reads
// "x=%f  y=%f  no data", and the box's value line "z value = no data"
// with a noDataColor swatch. While shading is on, the box gains the line
// "slope = S deg  aspect = A deg" of the node shown (an aspect of "flat"
// where it has none) and the readout "  slope=S deg  aspect=A deg".
std::string readoutText(const AppState& s, int sx, int sy);

// The text lines of describePick(s), for printing the box without a surface.
std::vector<std::string> pointBoxLines(const AppState& s);

// Draws the box when pickValid is set: the swatch on x 5..15, y 70..80, then
// the lines at x = 10, y = 85, 105, ..., 185.
void paintPointBox(const AppState& s, Surface& surface);

}  // namespace gridtint
