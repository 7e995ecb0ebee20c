// SPDX-License-Identifier: GPL-3.0-or-later
// A profile: the map's values along a straight line, one sample per map
// pixel along it, each read exactly as the live readout reads that pixel
// (readCell: mapToGrid, then the current sampler), so that every sample
// shows what the pointer would show there.
//
// A line is given in map pixels (the window's drag) or between two data
// points (the renderer); both come down to one function over fractional map
// positions, so the two take the same samples on the same view. This unit
// neither draws the line or the curve nor writes files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "mapping/view_window.h"  // mapToData, dataToMap

namespace gridtint {

struct AppState;

struct ProfileSample {
    double distance = 0;  // from the line's start, in data units
    double x = 0;         // the data point on the line
    double y = 0;
    double z = 0;  // the readout's value at the sample's pixel; NaN: missing
};

struct Profile {
    std::vector<ProfileSample> samples;
    double length = 0;  // the line's length in data units
};

// The most samples a profile takes: far more than the diagonal of the
// largest map, few enough to hold in memory.
inline constexpr std::size_t kMaxProfileSamples = 1'000'000;

// The samples along the line from map position (mx0, my0) to (mx1, my1):
// n = round(pixel length) + 1 of them (one for a line shorter than half a
// pixel), the k-th at the fraction k / (n - 1) of the way. Its pixel is the
// nearest map pixel; a position on the view window's far edge takes the last
// column or row, one outside the view window is missing. Its x, y and
// distance are the same fraction of the way between the data points
// (x0, y0) and (x1, y1) of the ends, so the distances grow evenly. Its z is
// NaN where the readout shows no value or "no data".
//
// False, with out left empty and why saying so, while no image is ready
// (the readout shows nothing then), for positions that are not finite, and
// for a line of more than kMaxProfileSamples samples.
bool sampleProfile(const AppState& s, double mx0, double my0, double mx1, double my1, double x0, double y0,
                   double x1, double y1, Profile& out, std::string& why);

// Client pixel (sx, sy) moved onto the nearest pixel of the map: where a
// drag's end is sampled, and where the window draws it.
void clampToMap(const AppState& s, int& sx, int& sy);

// The line between the client pixels (sx0, sy0) and (sx1, sy1) of a drag,
// each end moved onto the nearest map pixel.
bool profileOnScreen(const AppState& s, int sx0, int sy0, int sx1, int sy1, Profile& out, std::string& why);

// The line between the data points (x0, y0) and (x1, y1), as the window
// would sample it on the same view. Also false when dataToMap is.
bool profileBetween(const AppState& s, double x0, double y0, double x1, double y1, Profile& out,
                    std::string& why);

}  // namespace gridtint
