// SPDX-License-Identifier: GPL-3.0-or-later
// Equal scale on both axes: the map's size made to follow the shape of the
// data rectangle it shows, so that a data unit is as long across as up.
#pragma once


namespace gridtint {

struct AppState;

// The smallest side the fitted map keeps, however thin the data.
inline constexpr int kLeastEqualSide = 16;

// The size of a map whose data window is dataWidth by dataHeight units,
// within a box of boxWidth by boxHeight pixels: one side fills the box,
// the other follows the data's proportion, at least kLeastEqualSide and at
// most its side of the box. The box itself when a side of it or of the data
// is not a finite positive number.
void equalScaleSize(int boxWidth, int boxHeight, double dataWidth, double dataHeight, int& width, int& height);

// With equalScale set, sizes mapWidth and mapHeight for the view window,
// within the box the user, the configuration or Fit to window last chose
// (remembered in equalScaleBox, and taken anew whenever the size is not
// the one this last set). With equalScale 2 the x extent counts times the
// cosine of the view's mean y, for longitude and latitude in degrees.
// Nothing changes with equalScale 0.
void applyEqualScale(AppState& s);

}  // namespace gridtint
