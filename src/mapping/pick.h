// SPDX-License-Identifier: GPL-3.0-or-later
// The pick as a data position: a click picks the data point the map
// sampled at the clicked cell, and the pick stays on that point while the
// map is built for other windows, sizes and grids.
//
// It neither takes clicks nor describes the pick (display/point_inspection.h).
#pragma once


namespace gridtint {

struct AppState;

// Stores in pickDataX, pickDataY the data point of map cell (pickMapX,
// pickMapY) on the current view (mapToData).
void recordPickData(AppState& s);

// True when (x, y) lies within the grid the data describe: between its
// first and last node along each axis (xMin + g * dx for g from 0 to
// gridNx - 1, within a millionth of a step), or at the one node of an axis
// with a single node or no step. False without a grid description.
bool insideData(const AppState& s, double x, double y);

// The map cell (column from the left, row from the bottom) that data point
// (x, y) falls on in the current view and map size: the nearest one, the
// last for a point on the view's far edge. Along an axis where the view
// gives data points no place (one node, no step) the cell keeps keepX or
// keepY. False when the point lies outside the map or the data.
bool dataCell(const AppState& s, double x, double y, int keepX, int keepY, int& mapX, int& mapY);

// Moves a valid pick onto the cell its data point falls on now (pickMapX,
// pickMapY and the client pixel pickScreenX, pickScreenY of that cell), or
// drops it (pickValid 0) when the point lies outside the data or the map;
// pickLines, found for the clicked cell, go when the pick leaves that cell.
// Called whenever the map is built and after each load; a pick that has not
// moved stays exactly where it was clicked.
void followPick(AppState& s);

}  // namespace gridtint
