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
#include <thread>
#include <tuple>
#include <vector>

#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "mapping/row_split.h"
#include "mapping/shading.h"
#include "platform/headless_ui.h"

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
    s.dataLoaded = 1;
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

void zoomBench() {
    AppState s;
    loadTerrain(s, 2000);
    HeadlessUi ui;
    for (int smoothing : {0, 1}) {
        s.smoothing = smoothing;
        double p95[3] = {}, p50[3] = {};
        for (int shading : {0, 1, 2}) {
            // 2: shaded at strength 0, the sampling of the shade without its blend.
            s.shading = shading != 0;
            s.shadeStrength = shading == 2 ? 0 : 1;
            resetViewWindow(s);
            if (buildMap(s, ui) != StageResult::Done || buildImage(s, ui) != StageResult::Done) std::abort();
            std::vector<double> steps;
            for (int k = 0; k < 120; ++k) {
                // In, in, in, then back out, panning as it goes.
                const int depth = k % 8 < 4 ? k % 8 : 8 - k % 8;
                const double half = s.xMax / 2 / std::pow(1.5, depth), cx = s.xMax / 2 + (k % 5) * 900.0;
                s.viewX1 = cx - half, s.viewX2 = cx + half, s.viewY1 = cx - half, s.viewY2 = cx + half;
                steps.push_back(seconds([&] {
                    std::ignore = buildMap(s, ui);
                    std::ignore = buildImage(s, ui);
                }));
            }
            p95[shading] = quantile(steps, 0.95);
            p50[shading] = quantile(steps, 0.5);
        }
        std::printf("zoom step, 2000 x 2000 grid, 512 x 512 map, %s sampler\n", smoothing ? "weighted" : "nearest");
        std::printf("  without shading  p50 %6.2f ms  p95 %6.2f ms\n", 1e3 * p50[0], 1e3 * p95[0]);
        std::printf("  with shading     p50 %6.2f ms  p95 %6.2f ms  (p95 ratio %.2f)\n", 1e3 * p50[1], 1e3 * p95[1],
                    p95[1] / p95[0]);
        std::printf("  strength 0       p50 %6.2f ms  p95 %6.2f ms  (sampled, not blended)\n", 1e3 * p50[2],
                    1e3 * p95[2]);
    }
}

}  // namespace

int main() {
    shadeBench();
    zoomBench();
    return 0;
}
