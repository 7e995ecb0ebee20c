// SPDX-License-Identifier: GPL-3.0-or-later
// The view window: the data rectangle the map shows, and the zoom and pan
// steps over it.
//
// Pure arithmetic over AppState's window fields and survey bounds; building
// the map for a window is buildMap's (through mapToGrid), reacting to the
// mouse and keys is the shell's.
#pragma once


namespace gridtint {

struct AppState;

// A data rectangle [x1, x2] x [y1, y2].
struct DataWindow {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    bool operator==(const DataWindow&) const = default;
};

// The rectangle the map shows: the window fields, except that an axis whose
// window is not increasing (never set, or not numbers) shows the survey's
// bounds of that axis.
DataWindow viewWindow(const AppState& s);

// The survey's bounds xMin..xMax, yMin..yMax.
DataWindow surveyWindow(const AppState& s);

// True when the map shows the survey's bounds, the picture of a fresh load.
bool showsWholeSurvey(const AppState& s);

// The fractional grid columns gx0, gx1 and rows gy0, gy1 of the window's
// edges. For an edge on the survey's bound it is exactly 0 or gridNx - 1
// (gridNy - 1), so that the whole window samples where the map always did.
void windowGridSpan(const AppState& s, double& gx0, double& gx1, double& gy0, double& gy1);

// The narrowest window along x and y: one grid cell across 64 map pixels.
inline constexpr double kMaxPixelsPerCell = 64;

// The window w kept within the survey's bounds and at least as wide as the
// narrowest window: a window too wide becomes the whole bound, one too
// narrow grows about its centre, one sticking out is shifted back inside.
DataWindow clampWindow(const AppState& s, DataWindow w);

// The window zoomed by `factor` (above 1 zooms in) keeping the data point at
// the fractional map position (fx, fy) (0..1 from the left and the bottom)
// where it is, then clamped.
DataWindow zoomWindow(const AppState& s, double factor, double fx, double fy);

// The window moved by (fx, fy) of its own width and height, then clamped.
DataWindow panWindow(const AppState& s, double fx, double fy);

// Stores w, clamped, in the window fields. True when the window changed.
bool setViewWindow(AppState& s, const DataWindow& w);

// The data point of a fractional map position (mx columns from the left,
// my rows from the bottom): x = xMin + gx * dx with gx as mapToGrid computes
// it for a whole column, and likewise y; at a whole pixel it is the point
// the smoothing sampler reports there.
void mapToData(const AppState& s, double mx, double my, double& x, double& y);

// The inverse of mapToData. A result within a millionth of a pixel of a
// whole pixel is that pixel, so that the data points of a line drawn in the
// window bring the renderer back to the same pixels. False when the view
// gives no place to data points (no map, a grid of one node along an axis, a
// zero grid step) or the result is not finite.
bool dataToMap(const AppState& s, double x, double y, double& mx, double& my);

}  // namespace gridtint
