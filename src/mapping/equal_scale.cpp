// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/equal_scale.h"

#include <algorithm>
#include <cmath>

#include "mapping/view_window.h"
#include "state/app_state.h"

namespace gridtint {

void equalScaleSize(int boxWidth, int boxHeight, double dataWidth, double dataHeight, int& width, int& height) {
    width = boxWidth;
    height = boxHeight;
    const double ratio = dataHeight / dataWidth;  // pixels up per pixel across
    // A zero data width makes the ratio infinite or NaN, so it stops here with the full box
    // already set.
    if (boxWidth <= 0 || boxHeight <= 0 || !std::isfinite(ratio) || !(ratio > 0)) return;
    const double tall = static_cast<double>(boxWidth) * ratio;
    auto fitted = [](double v, int box) {
        // Lowering the floor to a box side under 16 keeps clamp's bounds in order.
        const double least = std::min(kLeastEqualSide, box);
        return static_cast<int>(std::clamp(std::round(v), least, static_cast<double>(box)));
    };
    // In an 800 x 600 box, a ratio of 0.5 gives 800 x 400; a ratio of 1 would need height 800, so
    // the width becomes 600 instead.
    if (tall <= boxHeight) {
        height = fitted(tall, boxHeight);
    } else {
        width = fitted(static_cast<double>(boxHeight) / ratio, boxWidth);
    }
}

void applyEqualScale(AppState& s) {
    if (s.equalScale != 1 && s.equalScale != 2) return;
    EqualScaleBox& b = s.equalScaleBox;
    // A size this did not set is a new box.
    if (s.mapWidth != b.shownWidth || s.mapHeight != b.shownHeight || b.boxWidth <= 0) {
        // Fitting from the remembered box, not the last fitted size, keeps repeated calls from
        // shrinking the map.
        b.boxWidth = s.mapWidth;
        b.boxHeight = s.mapHeight;
    }
    const DataWindow w = viewWindow(s);
    double across = w.x2 - w.x1;
    if (s.equalScale == 2) {
        const double meanLat = (w.y1 + w.y2) / 2;
        const double c = std::cos(meanLat * 3.14159265358979323846 / 180);
        // At mean y 60 the cosine halves the x extent, doubling the ratio.
        if (std::fabs(meanLat) <= 90 && c > 0) across *= c;
    }
    equalScaleSize(b.boxWidth, b.boxHeight, across, w.y2 - w.y1, s.mapWidth, s.mapHeight);
    // Recorded after fitting, so the next call recognises its own size and keeps the box.
    b.shownWidth = s.mapWidth;
    b.shownHeight = s.mapHeight;
}

}  // namespace gridtint
