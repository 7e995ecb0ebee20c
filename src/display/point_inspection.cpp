// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/point_inspection.h"

#include <cstdint>

#include "display/coords.h"
#include "mapping/colors.h"
#include "state/convert.h"
#include "mapping/levels.h"
#include "mapping/pick.h"
#include "mapping/samplers.h"
#include "mapping/shading.h"
#include "platform/format.h"
#include "data/record_lines.h"

namespace gridtint {

int screenToMap(const AppState& s, int sx, int sy, int& mapX, int& mapY) {
    long long x = static_cast<long long>(sx) - s.mapLeft;
    // Screen rows grow downwards and map rows upwards. With mapTop 10 and mapHeight 100, sy 110
    // gives row 0, sy 11 gives row 99, and sy 10 gives 100, which is off the map.
    long long y = static_cast<long long>(s.mapTop) + s.mapHeight - sy;
    mapX = toCoord(x);
    mapY = toCoord(y);
    // Tests the 64-bit values, not the clamped outputs.
    return x >= 0 && x < s.mapWidth && y >= 0 && y < s.mapHeight ? 1 : 0;
}

namespace {

bool showsOrigin(const AppState& s) {
    return s.showOrigin != 0 || (s.gridOrigin && s.gridOrigin->method != GridMethod::Binned);
}

// The triangle the linear method took node (row, col) from, or null.
const std::array<int, 3>* triangleOf(const AppState& s, int row, int col) {
    const GridOrigin* o = s.gridOrigin.get();
    if (!o || o->triangle.empty() || o->at(row, col) == NodeOrigin::Missing) return nullptr;
    const std::array<int, 3>& t = o->triangle[static_cast<std::size_t>(row) * static_cast<std::size_t>(o->cols) +
                                              static_cast<std::size_t>(col)];
    return t[0] >= 0 ? &t : nullptr;
}

// Where the value of the node at the sampled position came from, with the
// linear method's triangle and the lines of its points as found at the click.
void addOriginLines(const AppState& s, const CellReading& r, bool withTriangle, std::vector<std::string>& lines) {
    NodeOrigin origin = r.missing ? NodeOrigin::Missing : NodeOrigin::DataPoint;
    if (s.gridOrigin) origin = s.gridOrigin->at(r.gridY, r.gridX);
    // A value the grid does not have (NaN) is missing, whatever was recorded.
    if (r.missing) origin = NodeOrigin::Missing;
    const GridOrigin* o = s.gridOrigin.get();
    const char* how = o && o->method == GridMethod::Natural && origin == NodeOrigin::Interpolated
                          ? " (natural neighbours)"
                          : "";
    lines.push_back(formatText("origin: %s%s", originWord(origin), how));
    if (!withTriangle) return;
    const std::array<int, 3>* t = triangleOf(s, r.gridY, r.gridX);
    if (!t || origin == NodeOrigin::Missing) return;
    const int corners = origin == NodeOrigin::DataPoint ? 1 : 3;
    for (int k = 0; k < corners; ++k) {
        const GriddedPoint& p = o->points[static_cast<std::size_t>((*t)[static_cast<std::size_t>(k)])];
        const long long line = static_cast<std::size_t>(k) < s.pickLines.size() ? s.pickLines[static_cast<std::size_t>(k)] : -1;
        // Short enough to stay clear of the axis labels left of the map.
        std::string text = line > 0 ? formatText("line %lld: ", line) : formatText("record %lld: ", p.record + 1);
        text += formatText("%g, %g, z=%g", p.x, p.y, p.z);
        if (p.count > 1) text += formatText(" (mean of %lld)", p.count);
        lines.push_back(text);
    }
}

// The lines of the file that the picked node's triangle names, looked up
// once per click rather than at every paint.
void findPickLines(AppState& s) {
    s.pickLines.clear();
    if (!s.pickValid || !s.gridOrigin || s.gridOrigin->triangle.empty()) return;
    const CellReading r = readCell(s, s.pickMapX, s.pickMapY);
    const std::array<int, 3>* t = triangleOf(s, r.gridY, r.gridX);
    if (!r.sampled || !t) return;
    std::vector<long long> records;
    // A node on a point names that point alone (the other corners are < 0).
    for (int k : *t) records.push_back(k >= 0 ? s.gridOrigin->points[static_cast<std::size_t>(k)].record : -1);
    s.pickLines = recordLines(s, records);
}

}  // namespace

void onLButtonDown(AppState& s, Ui& ui, int x, int y) {
    s.pickValid = 0;
    s.pickLines.clear();
    if (!imageReady(s)) return;
    s.pickScreenX = x;
    s.pickScreenY = y;
    if (screenToMap(s, x, y, s.pickMapX, s.pickMapY)) {
        s.pickValid = 1;
        recordPickData(s);
    }
    findPickLines(s);
    ui.invalidate();
}

namespace {

// The words beside a level that is an end color only because its value
// lies beyond the range; empty unless marking is asked for.
std::string clippingNote(const AppState& s, double z) {
    if (!s.markClipping) return {};
    const int side = rangeSide(s, z);
    return side < 0 ? "  below the color range" : side > 0 ? "  above the color range" : "";
}

}  // namespace

CellReading readCell(const AppState& s, int mapX, int mapY) {
    CellReading r;
    // The position at which the map sampled this cell, whether or not it
    // still lies inside the grid.
    double gx = 0;
    double gy = 0;
    mapToGrid(s, mapX, mapY, gx, gy);
    r.gridX = truncToInt(gx + 0.5);
    r.gridY = truncToInt(gy + 0.5);
    // The 1-based record that an ordered load puts into this cell; shown as
    // a 32-bit number however large the grid description is.
    long long pos = s.xFirst ? static_cast<long long>(r.gridY) * s.gridNx + r.gridX + 1
                             : static_cast<long long>(r.gridX) * s.gridNy + r.gridY + 1;
    // With xFirst, gridNx 10, gridX 3 and gridY 2 the record is 2 * 10 + 3 + 1 = 24. Going through
    // uint32_t keeps the low 32 bits of a larger number.
    r.record = static_cast<int>(static_cast<std::uint32_t>(pos));
    // Takes the unrounded position. On failure the grid position and record are already filled in,
    // and describePick still shows them.
    if (!callSampleFn(s, gx, gy, r.x, r.y, r.z)) return r;
    r.sampled = true;
    r.missing = isMissing(r.z);
    // Set for a missing value too, so callers must test missing before they use level.
    r.level = levelOf(s, r.z);
    r.levelCount = s.displayMode != 0 ? s.colorLevels : s.paletteCount;
    return r;
}

// The slope and aspect of the node the cell shows, while the map is shaded:
// "slope = 12.34 deg  aspect = 225.00 deg", an aspect of "flat" where the
// surface has none; empty when shading is off or the node has no value.
std::string reliefText(const AppState& s, const CellReading& r, const char* eq, const char* gap) {
    if (!s.shading || r.missing) return {};
    double slope = 0, aspect = 0;
    if (!slopeAspectAt(s, r.gridY, r.gridX, slope, aspect)) return {};
    if (isMissing(aspect)) return formatText("slope%s%.2f deg%saspect%sflat", eq, slope, gap, eq);
    return formatText("slope%s%.2f deg%saspect%s%.2f deg", eq, slope, gap, eq, aspect);
}

PointBox describePick(const AppState& s) {
    PointBox box;
    if (!s.pickValid) return box;
    box.lines.push_back("------- Map Point data --------");
    box.lines.push_back(formatText("Screen point= %4d , %4d", s.pickScreenX, s.pickScreenY));
    box.lines.push_back(formatText("Mapping point= %4d , %4d", s.pickMapX, s.pickMapY));
    const CellReading r = readCell(s, s.pickMapX, s.pickMapY);
    box.lines.push_back(formatText("Grid point= %4d , %4d (pos %d)", r.gridX, r.gridY, r.record));
    if (!r.sampled) return box;
    box.lines.push_back(formatText("Data point  x=%f , y=%f", r.x, r.y));
    box.hasSwatch = true;
    if (r.missing) {
        box.lines.push_back("z value = no data");
        box.swatch = s.noDataColor;
    } else {
        box.lines.push_back(formatText("z value =%f  (level=%d of %d)", r.z, wrapSub(r.level, -1), r.levelCount));
        // A line of its own: beside the level it would run into the map.
        const std::string note = clippingNote(s, r.z);
        if (!note.empty()) box.lines.push_back(note.substr(2));
        box.swatch = callColorFn(s, r.level);
    }
    if (const std::string relief = reliefText(s, r, " = ", "  "); !relief.empty()) box.lines.push_back(relief);
    if (showsOrigin(s)) addOriginLines(s, r, true, box.lines);
    return box;
}

std::string readoutText(const AppState& s, int sx, int sy) {
    if (!imageReady(s)) return {};
    int mapX = 0;
    int mapY = 0;
    if (!screenToMap(s, sx, sy, mapX, mapY)) return {};
    const CellReading r = readCell(s, mapX, mapY);
    if (!r.sampled) return {};
    std::string text = r.missing ? formatText("x=%f  y=%f  no data", r.x, r.y)
                                 : formatText("x=%f  y=%f  z=%f  level=%d of %d", r.x, r.y, r.z,
                                              wrapSub(r.level, -1), r.levelCount) +
                                       clippingNote(s, r.z);
    if (const std::string relief = reliefText(s, r, "=", "  "); !relief.empty()) text += "  " + relief;
    if (showsOrigin(s) && !r.missing) {
        std::vector<std::string> origin;
        addOriginLines(s, r, false, origin);
        text += "  " + origin.front();
    }
    return text;
}

std::vector<std::string> pointBoxLines(const AppState& s) { return describePick(s).lines; }

void paintPointBox(const AppState& s, Surface& surface) {
    if (!s.pickValid) return;
    const PointBox box = describePick(s);
    if (box.hasSwatch) {
        for (int x = 5; x <= 15; ++x) {
            for (int y = 70; y <= 80; ++y) surface.SetPixel(x, y, box.swatch);
        }
    }
    // Starts below the swatch, which ends at row 80. A shortened box keeps its remaining lines in
    // their usual places.
    int y = 85;
    for (const std::string& line : box.lines) {
        surface.TextOut(10, y, line);
        y += 20;
    }
}

}  // namespace gridtint
