// SPDX-License-Identifier: GPL-3.0-or-later
// The color word used everywhere: 0x00BBGGRR, red in the low byte.
#pragma once

#include <cstdint>

namespace gridtint {

using Color = std::uint32_t;

inline constexpr Color rgbColor(int r, int g, int b) {
    return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr int redOf(Color c) { return static_cast<int>(c & 0xFF); }
inline constexpr int greenOf(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
inline constexpr int blueOf(Color c) { return static_cast<int>((c >> 16) & 0xFF); }

// The color with red and blue trading places, the top byte kept: 0x00RRGGBB,
// the layout of the 32-bit images of Qt and cairo.
inline constexpr std::uint32_t redBlueSwapped(Color c) {
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

}  // namespace gridtint
