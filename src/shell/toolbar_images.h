// SPDX-License-Identifier: GPL-3.0-or-later
// The ten 16 x 15 button images of the toolbar, in slot order, drawn here
// as pixel art so that every pixel is ours and the window layer only turns
// them into icons.
//
// It does not know which command a button runs (commands.h does).
#pragma once

#include "platform/color.h"

namespace gridtint {

inline constexpr int kToolbarImageCount = 10;
inline constexpr int kToolbarImageWidth = 16;
inline constexpr int kToolbarImageHeight = 15;

// The pixel (x, y) of image (0 to 9, the buttons' order). False for a
// transparent pixel and for positions outside the images.
bool toolbarPixel(int image, int x, int y, Color& color);

// The same pixel for a button of the given face color: on a dark face
// (light text) the black strokes take the ink color, so that the glyphs
// stay visible; on a light face every pixel is the image's own.
bool toolbarPixelOn(int image, int x, int y, Color face, Color ink, Color& color);

// True when a color is dark enough that black drawn on it is hard to see.
bool isDarkColor(Color c);

}  // namespace gridtint
