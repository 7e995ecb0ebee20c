// SPDX-License-Identifier: GPL-3.0-or-later
// Putting a palette file in force as the image settings dialog does when the
// user types its name, presses "Load" and then OK with nothing else changed.
//
// It does not build the image.
#pragma once

#include <string>

#include "platform/ui.h"
#include "state/stage_result.h"

namespace gridtint {

struct AppState;

inline constexpr const char* kLoadPaletteOrChangeMode =
    "You should load palette file or change display mode";

// paletteFileName := fileName, then loadPalette. A load failure is Failed
// after the loader's message. A palette without entries is Failed after "You
// should load palette file or change display mode" (the dialog's OK refuses
// Palette mode then). Otherwise displayMode becomes 0 (Palette), imageReady
// is cleared and the result is Done. displayMode changes only on success, as
// the dialog's choice reaches the state only through its OK.
[[nodiscard]] StageResult choosePalette(AppState& s, Ui& ui, const std::string& fileName);

}  // namespace gridtint
