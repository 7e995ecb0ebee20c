// SPDX-License-Identifier: GPL-3.0-or-later
// Resampling the data grid into the map: one value for every map pixel.
//
// It neither loads the grid nor colors the map (image_builder.h does that).
#pragma once

#include "platform/ui.h"
#include "state/stage_result.h"

namespace gridtint {

struct AppState;

// Fills mapGrid (mapHeight x mapWidth, allocated on demand) by sampling the
// data grid at mapToGrid of every pixel with the sampler that smoothing
// selects. Clears mapReady and imageReady and sets sampleFn first, on every
// call. Done with mapReady set when the whole map was built. Failed after
// one of these messages: "Error : No data" (no grid held, dataLoaded 0,
// or a held grid whose shape is not gridNy x gridNx), "Error : no memory for
// mapping", "Error in position map", "Error in getting data point"; after the
// last two the pixels before the failing one are written. Shows the wait
// cursor while the pixels are sampled. With shading on it first makes sure
// of the grid's shade (shading.h: computed again only when the grid or a
// shading setting changed) and samples it into shadeMap with the same
// sampler, setting shadeMapReady; failed after "Error : no memory for
// shading" when it cannot. With shading off it holds no shadeMap.
[[nodiscard]] StageResult buildMap(AppState& s, Ui& ui);

}  // namespace gridtint
