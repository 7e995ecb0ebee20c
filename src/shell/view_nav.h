// SPDX-License-Identifier: GPL-3.0-or-later
// Zooming and panning the map: the steps the view widget's wheel, drags and
// keys take, in screen pixels of the view, each rebuilding what the window
// changes (the map, then the image) and asking for a repaint.
//
// No toolkit here: the widget only translates its events into these calls,
// and tests drive them headlessly. A step that leaves the window as it was
// builds and repaints nothing.
#pragma once

#include "mapping/view_window.h"
#include "platform/ui.h"

namespace gridtint {

struct AppState;

// Zoom per wheel notch and per Ctrl++ / Ctrl+-.
inline constexpr double kZoomStep = 1.25;

// A press and release closer than this (in pixels, along both axes) is a
// click, not a drag.
inline constexpr int kDragThreshold = 4;

// `notches` wheel notches (positive zooms in) with the pointer at client
// pixel (sx, sy): the data point under the pointer stays under it. Off the
// map the centre of the map holds still instead.
bool zoomAtPointer(AppState& s, Ui& ui, int sx, int sy, double notches);

// Zoom about the centre of the map.
bool zoomAboutCentre(AppState& s, Ui& ui, double notches);

// The map dragged by (dxPixels, dyPixels) screen pixels: the data moves with
// the pointer.
bool panByPixels(AppState& s, Ui& ui, int dxPixels, int dyPixels);

// Arrow keys: the window moves a tenth of its size; (1, 0) shows what lies
// right of it, (0, 1) what lies above.
bool panByTenth(AppState& s, Ui& ui, int stepsRight, int stepsUp);

// The window becomes the data under the screen rectangle spanned by the two
// corners (clipped to the map). A rectangle narrower or lower than the drag
// threshold does nothing.
bool zoomToScreenRect(AppState& s, Ui& ui, int sx0, int sy0, int sx1, int sy1);

// The window w (clamped), with the map and image rebuilt as the other steps
// do. False only when a rebuild failed (after its message).
bool showWindow(AppState& s, Ui& ui, const DataWindow& w);

// View > "Fit to window": mapWidth and mapHeight, each the largest from 16
// to 4096, for which the whole picture (header, map, axes and their labels,
// the color scale with its labels, point box) fits a client area of width x
// height, keeping everything else where it is. The scale gets scaleLength
// pixels; where the room is too low for a scale that long beside any map,
// it runs as long as the map instead (scaleLength is set accordingly).
// Rebuilds as the other steps do. True when the map size or the scale's
// length changed. Without scaleLength: the scale's own length.
bool fitMapToView(AppState& s, Ui& ui, int width, int height, int scaleLength);
bool fitMapToView(AppState& s, Ui& ui, int width, int height);

// Home and View > "Whole map": the survey's bounds again.
bool showWholeMap(AppState& s, Ui& ui);

}  // namespace gridtint
