// SPDX-License-Identifier: GPL-3.0-or-later
// The client-area size the batch renderer uses when none is given: just
// large enough for everything a paint of the current settings can draw.
//
// It measures by painting into a surface that only records extents; it does
// not paint anything visible and does not look at the surface's fonts (text
// is allowed 8 pixels a character and 16 pixels of height).
#pragma once


namespace gridtint {

struct AppState;

// The free pixels right of and below everything a default view draws.
inline constexpr int kCanvasMargin = 10;

// The width and height that hold, from the client origin, the header lines,
// the point box area, the map with its frame, the ticks and labels of both
// axes, the color scale with its labels and the capture points as paintView
// would draw them with an image ready, plus kCanvasMargin pixels. Elements
// at negative coordinates do not enlarge it. Exact up to 65536 pixels a
// side; a larger view gives some size above 65536. Never negative.
void canvasSizeFor(const AppState& s, int& width, int& height);

// The part of that size the map's own rectangle and the margin account for,
// from the settings alone and without limit: canvasSizeFor is never smaller
// whatever the data, so a caller can refuse a view before anything is built.
void mapCanvasSize(const AppState& s, long long& width, long long& height);

}  // namespace gridtint
