// SPDX-License-Identifier: GPL-3.0-or-later
// The contour lines over the map: the lines that mapping/contours traces in
// the view window, drawn in contourColor over the image and clipped to the
// map, and one label per contour value where it fits.
//
// It traces nothing itself. It keeps the last drawing it made, under the
// grid's version and everything else it was made from, so that repainting
// an unchanged view does not trace again. Lines go
// through the surface's MoveTo and LineTo, labels through TextOut, so that
// every kind of surface receives them as lines and texts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/surface.h"

namespace gridtint {

struct AppState;

// The room a label is given: 8 pixels a character, 11 for a '+', 16 pixels
// high. The view's font is smaller in every character that "%g" writes, so
// that labels placed apart are apart on every surface.
int contourLabelWidth(const std::string& text);
inline constexpr int kContourLabelHeight = 16;

// A placed label: its text cell's top-left corner and its text ("%g" of
// the contour value).
struct ContourLabel {
    int x = 0;
    int y = 0;
    std::string text;
};

// What paintContours draws: one-pixel lines, in client pixels, and labels.
struct ContourDrawing {
    // Each run is one MoveTo followed by LineTo through the other points.
    std::vector<std::vector<std::pair<int, int>>> runs;
    std::vector<ContourLabel> labels;
};

// The drawing for the current state; empty unless contourCount > 0,
// imageReady is set and a data grid of the survey's shape is held.
// Grid position (gx, gy) lands on the map pixel the map sampled there:
// column (gx - gx0) * mapWidth / (gx1 - gx0) and row (gy - gy0) * mapHeight
// / (gy1 - gy0) (the view window's grid span, rounded to the nearest
// pixel), so a line runs where the image changes across its value. Lines
// are clipped to the map's pixels (columns L to L + W - 1, rows T + 1 to
// T + H). Each contour value, lowest first, is labelled once, centred on a
// point of one of its lines where the label's room (contourLabelWidth x
// kContourLabelHeight) lies inside the map within its frame (columns L + 1
// to L + W - 1, rows T + 1 to T + H - 1) and at least 2 pixels from every
// other label's. Of the points tried (up to 64 along a line, from its
// middle outwards, the longest lines first, 256 at most) it takes the one
// farthest from the labels placed before it, so labels spread over the
// map. A value without such a point has no label.
ContourDrawing contourDrawing(const AppState& s);

// Draws contourDrawing(s): the runs in contourColor, then the labels. The
// pen is black again afterwards.
void paintContours(const AppState& s, Surface& surface);

}  // namespace gridtint
