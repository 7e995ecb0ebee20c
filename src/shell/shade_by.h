// SPDX-License-Identifier: GPL-3.0-or-later
// "Shade by...": the color from the shown data, the shade from the relief of
// another data file on the same grid (a gravity anomaly over the
// topography). The other file is read as the shown data were: the same
// record layout, the same survey and the same load, into s.reliefGrid; the
// shade then comes from it (shading.h) until the shown data are chosen
// again or other data no longer fit it.
//
// It does not draw; the chains ask the Ui for a repaint.
#pragma once

#include <string>

#include "platform/ui.h"
#include "state/stage_result.h"

namespace gridtint {

struct AppState;

// Reads path as the shown data were read and keeps its grid as the relief.
// Refused, with a message and the state as it was, when no data are
// loaded, when the file cannot be read (its reading message, saying which
// file), or when its grid differs from the shown one in size or extent
// (both told). The messages of the reading say which file they are about.
[[nodiscard]] StageResult loadRelief(AppState& s, Ui& ui, const std::string& path);

// The text of the refusal of a relief whose grid is not the data's.
std::string reliefGridDiffersText(const std::string& path, const AppState& relief, const AppState& shown);

// Map > "Shade by...": the chooser, loadRelief, shading on, then the map
// and the image as after the shading dialog.
void onShadeBy(AppState& s, Ui& ui);

// Map > "Shade by the shown data": the relief let go, then the map and the
// image again.
void onShadeByShownData(AppState& s, Ui& ui);

}  // namespace gridtint
