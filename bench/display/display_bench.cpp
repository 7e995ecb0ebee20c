// SPDX-License-Identifier: GPL-3.0-or-later
// Times one paint of the view (and the default canvas measure) under the
// start layout and under settings at the int limits, which must cost about
// the same: the paint draws only what can show on the surface. Prints the
// median wall time of several runs.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/canvas_size.h"
#include "display/map_view.h"
#include "platform/png_encode.h"
#include "platform/raster_surface.h"
#include "state/app_state.h"

namespace {

using namespace gridtint;

constexpr int kRuns = 7;

double medianMs(const std::function<void()>& work) {
    std::vector<double> ms;
    for (int k = 0; k < kRuns; ++k) {
        auto start = std::chrono::steady_clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

std::unique_ptr<AppState> readyState() {
    auto s = std::make_unique<AppState>();
    ensureImageGrid(*s);
    for (int i = 0; i < s->mapHeight; ++i)
        for (int j = 0; j < s->mapWidth; ++j) s->imageGrid[i][j] = static_cast<Color>(i * 512 + j);
    stampImageBuilt(*s);
    stampDataLoaded(*s);
    s->colorFn = ColorFn::ColorGray;
    s->displayMode = 2;
    s->xMax = 100;
    s->yMax = 50;
    return s;
}

void run(const char* name, const std::function<void(AppState&)>& change) {
    auto s = readyState();
    change(*s);
    double paint = medianMs([&] {
        RasterSurface surface(1100, 700);
        paintView(*s, surface);
    });
    double measure = medianMs([&] {
        int w = 0, h = 0;
        canvasSizeFor(*s, w, h);
    });
    std::printf("%-36s paint %8.2f ms   canvas measure %8.2f ms\n", name, paint, measure);
}

}  // namespace

int main() {
    std::printf("one paint of a 1100 x 700 view, 512 x 512 map, median of %d runs\n", kRuns);
    run("start layout", [](AppState&) {});
    run("tick counts and scale levels INT_MAX", [](AppState& s) {
        s.hTickCount = s.vTickCount = s.scaleLevels = INT_MAX;
    });
    run("scale length and width INT_MAX", [](AppState& s) { s.scaleLength = s.scaleWidth = INT_MAX; });
    run("all of these, labels shifted far", [](AppState& s) {
        s.hTickCount = s.vTickCount = s.scaleLevels = INT_MAX;
        s.scaleLength = s.scaleWidth = INT_MAX;
        s.hLabelShiftX = s.vLabelShiftY = INT_MIN;
    });

    // The window paints on the buffer of its last picture in the screen's
    // word order; the renderer on a fresh one in its own.
    {
        auto s = readyState();
        const double fresh = medianMs([&] { const RasterSurface p = paintPicture(*s, 1100, 700, nullptr); });
        RasterSurface kept(0, 0);
        const double reused = medianMs([&] { paintPictureInto(*s, kept, 1100, 700, nullptr); });
        const double screen =
            medianMs([&] { paintPictureInto(*s, kept, 1100, 700, nullptr, RasterSurface::Order::Screen); });
        std::printf("picture: fresh %.2f ms, on a kept buffer %.2f ms, kept in screen order %.2f ms\n", fresh,
                    reused, screen);
    }

    // The PNG of a painted view: flat cells of at most 256 colors as a map
    // has, of more colors, and noise, the worst case for the encoder.
    for (int kind : {0, 1, 2}) {
        const bool noise = kind == 2;
        RasterSurface surface(1100, 700);
        unsigned state = 1;
        for (int y = 0; y < 700; ++y)
            for (int x = 0; x < 1100; ++x) {
                state = state * 1103515245u + 12345u;
                surface.SetPixel(x, y, noise       ? (state >> 8) & 0xFFFFFF
                                       : kind == 0 ? ((x / 8 + y / 8) % 200) * 0x010203
                                                   : rgbColor(x / 8 * 3, y / 8 * 5, 128));
            }
        std::string bytes;
        double ms = medianMs([&] { encodePng(surface, bytes); });
        const char* what[] = {"200 colors:", "8 x 8 cells:", "noise:"};
        std::printf("PNG of a 1100 x 700 view, %-13s %8.2f ms, %zu bytes\n", what[kind], ms, bytes.size());
    }
    return 0;
}
