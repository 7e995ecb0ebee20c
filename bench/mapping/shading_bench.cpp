// SPDX-License-Identifier: GPL-3.0-or-later
// Times the shade of a 6000 x 6000 grid beside one bare pass over the same
// grid (a sum of its values: the least any stencil over it must cost), and
// a zoom step (a new view window, the map and the image built again) on a
// 2000 x 2000 grid with shading on and off, both samplers. Run it under
// `taskset -c 0,1` for the figures of two cores.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "mapping/row_split.h"
#include "mapping/shading.h"
#include "platform/headless_ui.h"
#include "state/app_state.h"

namespace {

using namespace gridtint;

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

void loadTerrain(AppState& s, int n) {
    s.gridNx = s.gridNy = n;
    if (!ensureDataGrid(s)) std::abort();
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            s.dataGrid[r][c] = 300 * std::sin(c / 97.0) * std::cos(r / 61.0) + 40 * std::sin((c + 2 * r) / 13.0);
    s.xMin = s.yMin = 0, s.dx = s.dy = 30;
    s.xMax = s.yMax = (n - 1) * 30.0;
    stampDataLoaded(s);
    s.autoColorRange = 0, s.colorZmin = -340, s.colorZmax = 340;
    resetViewWindow(s);
    noteDataGridChanged(s);
}

void shadeBench() {
    AppState s;
    loadTerrain(s, 6000);
    std::vector<double> bare, shade;
    volatile double sink = 0;
    for (int k = 0; k < 7; ++k) {
        bare.push_back(seconds([&] {
            // The same bands and threads the shade uses.
            std::vector<double> sums(static_cast<std::size_t>(s.gridNy));
            forRowBands(s.gridNy, s.gridNx, [&](int first, int end) {
                for (int r = first; r < end; ++r) {
                    double t = 0;
                    const double* row = s.dataGrid[r];
                    for (int c = 0; c < s.gridNx; ++c) t += row[c];
                    sums[static_cast<std::size_t>(r)] = t;
                }
            });
            for (double v : sums) sink = sink + v;
        }));
        noteDataGridChanged(s);
        shade.push_back(seconds([&] {
            if (!ensureShade(s)) std::abort();
        }));
    }
    std::printf("6000 x 6000 grid, %u threads available\n", std::thread::hardware_concurrency());
    std::printf("  bare pass (sum)   median %7.1f ms\n", 1e3 * quantile(bare, 0.5));
    std::printf("  Horn shade        median %7.1f ms\n", 1e3 * quantile(shade, 0.5));
    s.shadeMulti = 1;
    shade.clear();
    for (int k = 0; k < 5; ++k) {
        noteDataGridChanged(s);
        shade.push_back(seconds([&] { std::ignore = ensureShade(s); }));
    }
    std::printf("  four-light shade  median %7.1f ms\n", 1e3 * quantile(shade, 0.5));
}

// The three states (shading off, on, on at strength 0: the sampling of the
// shade without its blend) take each zoom step in turn, so that a change in
// the machine's load falls on all three alike.
void zoomBench() {
    HeadlessUi ui;
    for (int smoothing : {0, 1}) {
        AppState states[3];
        std::vector<double> steps[3];
        for (int k = 0; k < 3; ++k) {
            AppState& s = states[k];
            loadTerrain(s, 2000);
            s.smoothing = smoothing;
            s.shading = k != 0;
            s.shadeStrength = k == 2 ? 0 : 1;
            if (buildMap(s, ui) != StageResult::Done || buildImage(s, ui) != StageResult::Done) std::abort();
        }
        for (int step = 0; step < 240; ++step) {
            // In, in, in, then back out, panning as it goes.
            const int depth = step % 8 < 4 ? step % 8 : 8 - step % 8;
            for (int k = 0; k < 3; ++k) {
                AppState& s = states[k];
                const double half = s.xMax / 2 / std::pow(1.5, depth), cx = s.xMax / 2 + (step % 5) * 900.0;
                s.viewX1 = cx - half, s.viewX2 = cx + half, s.viewY1 = cx - half, s.viewY2 = cx + half;
                steps[k].push_back(seconds([&] {
                    std::ignore = buildMap(s, ui);
                    std::ignore = buildImage(s, ui);
                }));
            }
        }
        double p95[3], p50[3], p10[3];
        for (int k = 0; k < 3; ++k)
            p95[k] = quantile(steps[k], 0.95), p50[k] = quantile(steps[k], 0.5), p10[k] = quantile(steps[k], 0.1);
        std::printf("zoom step, 2000 x 2000 grid, 512 x 512 map, %s sampler\n", smoothing ? "weighted" : "nearest");
        // The tenth percentile: the step's cost with the least of the load's
        // noise in it.
        std::printf("  without shading  p10 %6.2f  p50 %6.2f  p95 %6.2f ms\n", 1e3 * p10[0], 1e3 * p50[0], 1e3 * p95[0]);
        std::printf("  with shading     p10 %6.2f  p50 %6.2f  p95 %6.2f ms  (ratio p10 %.2f, p50 %.2f, p95 %.2f)\n",
                    1e3 * p10[1], 1e3 * p50[1], 1e3 * p95[1], p10[1] / p10[0], p50[1] / p50[0], p95[1] / p95[0]);
        std::printf("  strength 0       p10 %6.2f  p50 %6.2f  p95 %6.2f ms  (sampled, not blended)\n", 1e3 * p10[2],
                    1e3 * p50[2], 1e3 * p95[2]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // "zoom" for the zoom steps alone.
    if (argc < 2 || std::string_view(argv[1]) != "zoom") shadeBench();
    zoomBench();
    return 0;
}
