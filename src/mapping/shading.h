// SPDX-License-Identifier: GPL-3.0-or-later
// Shaded relief of the data grid: the light falling on every node, found
// from the slope and aspect of the surface there, and the blend of that
// shade with the colors of the map.
//
// The shade belongs to the grid's own nodes and is computed once per grid
// and set of shading settings; the map builder samples it with the map's
// own sampler, so a place keeps its shade at every zoom. This unit does not
// sample (map_builder.h) and does not color (image_builder.h calls
// blendShade for each pixel). The color scale never sees it.
//
// Threads: ensureShade splits its rows over the machine's cores and
// returns when all are done; everything else runs on the caller's thread.
#pragma once

#include <string>

#include "platform/color.h"
#include "state/grid.h"

namespace gridtint {

struct AppState;

// The gradient of the surface at a node, dz/dx toward growing x (east) and
// dz/dy toward growing y (north), the z factor and the horizontal scale
// applied.
struct Gradient {
    double east = 0, north = 0;
};

// Whether s holds another file's relief (reliefGrid) that fits the data
// grid as it is now: the same size and bounds as when it was read.
bool reliefFits(const AppState& s);

// Lets go of another file's relief: the shade is the data grid's again.
void dropRelief(AppState& s);

// The message when a relief no longer fits the data grid and is let go.
std::string reliefMismatchText(const std::string& reliefFile);

// The grid the shade is taken from: that relief when it fits, else the
// data grid itself.
const Grid<double>& shadeSource(const AppState& s);

// The gradient at node (row, column) of shadeSource(s) by shadeMethod: 0 Horn's
// (the differences of the three rows, or columns, around the node, weighted
// 1, 2, 1), 1 Zevenbergen and Thorne's (the node's own row and column).
// A neighbour outside the grid or missing takes no part: a row difference
// without one of its ends is taken one-sided from the row's middle node,
// a row without two usable nodes drops out and the others are reweighted;
// with no usable difference at all the gradient along that axis is 0. False
// when the node itself is missing or outside the grid.
bool gradientAt(const AppState& s, int row, int col, Gradient& g);

// The light on a surface of that gradient, 0 (facing away from the light)
// to 1 (facing it), for the light of the settings: shadeAzimuth degrees
// clockwise from north, shadeAltitude above the horizon, or with shadeMulti
// the four lights from 225, 270, 315 and 360 degrees, each weighted by the
// square of the cosine of the angle between it and the slope's direction
// (the light that falls along the slope counts most), at shadeAltitude.
double lightOn(const AppState& s, const Gradient& g);

// Slope in degrees from the horizontal (0 to 90) and aspect, the direction
// the slope faces, in degrees clockwise from north (0 to 360); the aspect
// is NaN on a flat node. False where gradientAt is.
bool slopeAspectAt(const AppState& s, int row, int col, double& slope, double& aspect);

// Makes s.shadeGrid (gridNy x gridNx, NaN at missing nodes) the shade of
// shadeSource(s) under the current settings, unless it already is (the
// same grid, by dataVersion and reliefVersion, and the same settings). False when no data grid
// of the described shape is held or memory runs out; no shade is held then.
bool ensureShade(AppState& s);

// Whether s asks for shading and holds a data grid it can shade.
bool shadingWanted(const AppState& s);

// The color of a pixel of color c under shade (0 to 1) by shadeBlend: 0 the
// shade alone as gray (1 + 254 * shade, the gray of the common hillshade
// tools), 1 multiply, 2 overlay, 3 soft light; then moved from c toward
// that by shadeStrength (0 leaves c as it is, bit for bit). A missing shade
// leaves c. The shade is taken as a float, as the map holds it; the shade
// alone is worked in double, the other blends in float (a channel within
// 2e-5 of double's).
Color blendShade(const AppState& s, Color c, double shade);

// blendShade over one row of n map pixels: out[j] (colored from values[j])
// under shade[j], except where the value is missing or masked (within 1e-8
// of maskValue), which keep their colors; each pixel exactly as blendShade
// gives it.
void blendShadeRow(const AppState& s, const double* values, const float* shade, int n, Color* out);

}  // namespace gridtint
