// SPDX-License-Identifier: GPL-3.0-or-later
// The labels' font and the page's unit, which every surface that draws
// outlines (SVG, PDF, scaled rasters) and the window's text cells share:
// a picture saved in any format sets its texts in the same face and size
// as the view shows them.
#pragma once

namespace gridtint {

inline constexpr const char* kLabelFontFamily = "DejaVu Sans";
inline constexpr int kLabelFontPixels = 13;
// A view pixel on an SVG or PDF page at its own size (96 pixels to the inch).
inline constexpr double kPointsPerPixel = 0.75;

}  // namespace gridtint
