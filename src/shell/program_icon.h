// SPDX-License-Identifier: GPL-3.0-or-later
// The program icon, drawn in code so that it scales to any size the window
// system asks for: a small color map, a smooth field from blue to red inside
// a black frame, with two tick marks below and two at the left of it, on a
// white ground.
//
// It does not install the icon anywhere; the window layer does.
#pragma once

#include <vector>

#include "platform/color.h"

namespace gridtint {

// size x size pixels, row by row from the top. Meant for 16 to 256 pixels;
// smaller sizes still give a frame but little of the field. Empty for a
// size below 1.
std::vector<Color> programIcon(int size);

}  // namespace gridtint
