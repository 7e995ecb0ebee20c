// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a color level into a 0x00BBGGRR color word, one function per
// display mode. All are pure in the level and the few settings they read;
// they never fail and never read outside the palette tables.
//
// It does not compute levels (levels.h does) nor choose the function for a
// build (image_builder.h does).
#pragma once

#include "platform/color.h"
#include "state/app_state.h"

namespace gridtint {

// Entry level of paletteColors, the level clamped to paletteCount - 1 and
// then to 0; paletteCount is taken as at most 256, so entry 0 answers for an
// empty or negative count.
Color colorPalette(const AppState& s, int level);

// Black below bwThreshold, white from it on.
Color colorBW(const AppState& s, int level);

// Gray trunc(level * 255.0 / colorLevels) in every channel, low byte only
// (NaN or beyond 32 bits: black).
Color colorGray(const AppState& s, int level);

// d = low byte of trunc(level * 255.0 / colorLevels); red-green-blue ramp of
// shape rgbSlope (0, 1 or 2; others as 0), channels placed by rgbOrder.
Color colorRgbRamp(const AppState& s, int level);

// Four fixed bands over levels 0 to 255 (black, blue, green, orange-red,
// yellow), the level not scaled; channels placed by rgbOrder.
Color colorRgbBands(const AppState& s, int level);

// The natural channels r, g, b (each already reduced to a byte) placed by
// rgbOrder 0 rgb, 1 rbg, 2 grb, 3 gbr, 4 bgr, 5 brg; any other order as 0.
Color orderChannels(int rgbOrder, int r, int g, int b);

// The function that displayMode and rgbSet select: palette, BW, gray, and
// for RGB bands when rgbSet is 2, the ramp otherwise and for unknown modes.
ColorFn colorFnFor(const AppState& s);

// Calls the function selected by s.colorFn; black (0) for ColorFn::None.
Color callColorFn(const AppState& s, int level);

}  // namespace gridtint
