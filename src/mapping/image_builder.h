// SPDX-License-Identifier: GPL-3.0-or-later
// Coloring the map: the color of every map pixel into imageGrid.
//
// It does not sample the grid (map_builder.h) or paint (display/).
#pragma once

#include "platform/ui.h"
#include "state/stage_result.h"

namespace gridtint {

struct AppState;

// Clears imageReady; with a map held and mapReady set, allocates imageGrid
// (mapHeight x mapWidth), sets colorFn from displayMode and rgbSet, and
// colors every pixel: maskColor where |value - maskValue| < 1e-8,
// noDataColor where the value is missing (NaN, which has no level), else
// colorFn(levelOf(value)); in the equalized scale mode it first finds the
// map's edges (equalEdges), which it clears in every other mode. While
// shading is on and the last map was shaded at this size, each pixel that
// is neither missing nor masked is then blended with its shade
// (blendShade). Done with
// imageReady set on success. Failed
// after "Error : No Map file" (no map, mapReady 0, or a map whose shape is
// not mapHeight x mapWidth) or "Error : no memory for creating display
// image". Shows the wait cursor while coloring.
[[nodiscard]] StageResult buildImage(AppState& s, Ui& ui);

}  // namespace gridtint
