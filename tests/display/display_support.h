// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up for the display tests: a state holding a ready image, one
// whole paint, and the pixels of one color as a set.
#pragma once

#include <memory>
#include <set>
#include <utility>

#include "display/map_view.h"
#include "platform/headless_ui.h"
#include "platform/raster_surface.h"
#include "support/recording_surface.h"
#include "state/app_state.h"

namespace gridtint::testing {

using Pixels = std::set<std::pair<int, int>>;

// A state with the start values and an image of mapHeight x mapWidth cells
// all of one color, ready to paint.
inline std::unique_ptr<AppState> stateWithImage(Color fill, int width = 512, int height = 512) {
    auto s = std::make_unique<AppState>();
    s->mapWidth = width;
    s->mapHeight = height;
    ensureImageGrid(*s);
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) s->imageGrid[i][j] = fill;
    }
    stampImageBuilt(*s);
    return s;
}

// One whole paint of the view, and a Ui the paint is not given: painting
// makes no Ui call, so its counts stay at zero.
struct Painted {
    RecordingSurface surface;
    HeadlessUi ui;
};

inline std::unique_ptr<Painted> paintAll(const AppState& s, int width, int height, Color background = kWhite) {
    auto p = std::make_unique<Painted>(Painted{RecordingSurface(width, height, background), HeadlessUi()});
    paintView(s, p->surface);
    return p;
}

// Every pixel of color c.
inline Pixels pixelsOf(const RasterSurface& surface, Color c) {
    Pixels out;
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            if (surface.pixel(x, y) == c) out.insert({x, y});
        }
    }
    return out;
}

// The pixels x0..x1, y0..y1, both ends included.
inline void addBlock(Pixels& p, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) p.insert({x, y});
    }
}

}  // namespace gridtint::testing
