// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a palette file into paletteValues, paletteColors and paletteCount.
//
// It does not choose the display mode or draw the palette scale.
#pragma once

#include "platform/ui.h"
#include "state/app_state.h"
#include "state/stage_result.h"

namespace gridtint {

// The most entries a palette file may hold.
inline constexpr int kPaletteMaxEntries = kPaletteCapacity;

// Reads paletteFileName: records of "value red green blue" when the first
// four numbers all convert that way, else "value color" with color 999 ending
// the palette from the second record on. A record counts only when white
// space follows its last number; an incomplete last record is dropped. An
// integer beyond the int range reads as INT_MAX or INT_MIN.
// Done when read to its end or its terminator (0 entries included).
// Failed with paletteCount 0 after "Pallete File does not exist" (the
// file cannot be opened), "Pallete File format error" (a record that does not
// convert before the end) or "Palette file has more than 256 entries". Table
// entries beyond paletteCount are left as they were.
[[nodiscard]] StageResult loadPalette(AppState& s, Ui& ui);

}  // namespace gridtint
