// SPDX-License-Identifier: GPL-3.0-or-later
// Times the map and image builders on the largest map (4096 x 4096 from a
// 1000 x 1000 grid) and compares the image builder with the plain
// per-pixel formula. Prints the median wall time of several runs, and the
// median processor time of the process (all its threads), which a machine
// busy with other work disturbs less; ratios are of the wall medians.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <tuple>
#include <vector>

#include "mapping/colors.h"
#include "mapping/image_builder.h"
#include "mapping/levels.h"
#include "mapping/map_builder.h"
#include "platform/headless_ui.h"

namespace {

using namespace gridtint;

constexpr int kRuns = 9;

struct Timing {
    double wall;
    double cpu;
};

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Timing measure(const std::function<void()>& work) {
    std::vector<double> wall, cpu;
    for (int k = 0; k < kRuns; ++k) {
        auto start = std::chrono::steady_clock::now();
        double cpuStart = cpuSeconds();
        work();
        cpu.push_back(cpuSeconds() - cpuStart);
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return {median(wall), median(cpu)};
}

void print(const char* name, Timing t) {
    std::printf("%-28s %8.1f ms wall %8.1f ms cpu", name, t.wall * 1e3, t.cpu * 1e3);
}

void loadSmoothGrid(AppState& s) {
    s.gridNx = 1000;
    s.gridNy = 1000;
    ensureDataGrid(s);
    for (int r = 0; r < s.gridNy; ++r)
        for (int c = 0; c < s.gridNx; ++c) s.dataGrid[r][c] = 5 + 5 * std::sin(c * 0.013) * std::cos(r * 0.017);
    stampDataLoaded(s);
}

// Every pixel through pow and the color function, one call each.
void literalImage(AppState& s) {
    s.colorFn = colorFnFor(s);
    for (int i = 0; i < s.mapHeight; ++i)
        for (int j = 0; j < s.mapWidth; ++j) {
            double v = s.mapGrid[i][j];
            s.imageGrid[i][j] = std::fabs(v - s.maskValue) < 1e-8 ? s.maskColor : callColorFn(s, levelOf(s, v));
        }
}

}  // namespace

int main() {
    AppState s;
    HeadlessUi ui;
    loadSmoothGrid(s);
    s.mapWidth = 4096;
    s.mapHeight = 4096;

    // A failed stage shows its message, which is printed below.
    auto map = [&] { std::ignore = buildMap(s, ui); };
    auto image = [&] { std::ignore = buildImage(s, ui); };
    s.smoothing = 0;
    Timing nearest = measure(map);
    s.smoothing = 1;
    Timing weighted = measure(map);

    s.displayMode = 3;
    s.colorBalance = 1;
    Timing linear = measure(image);
    s.colorBalance = 0.5;
    Timing shaped = measure(image);
    std::vector<Color> fast(s.imageGrid.data(), s.imageGrid.data() + std::size_t(4096) * 4096);
    Timing literal = measure([&] { literalImage(s); });
    bool same = std::equal(fast.begin(), fast.end(), s.imageGrid.data());

    // The weighted map of a grid with one missing value in every hundred
    // cells, whose blends test their nodes.
    for (int r = 0; r < s.gridNy; r += 10)
        for (int c = 0; c < s.gridNx; c += 10) s.dataGrid[r][c] = kMissing;
    Timing holes = measure(map);

    std::printf("map 4096 x 4096 from a 1000 x 1000 grid, medians of %d runs\n", kRuns);
    print("buildMap nearest", nearest);
    std::printf("\n");
    print("buildMap weighted", weighted);
    std::printf("  (%.2f x nearest)\n", weighted.wall / nearest.wall);
    print("buildMap weighted, 1% missing", holes);
    std::printf("  (%.2f x without)\n", holes.wall / weighted.wall);
    print("buildImage RGB balance 1", linear);
    std::printf("\n");
    print("buildImage RGB balance 0.5", shaped);
    std::printf("\n");
    print("literal pow + colorFn, 0.5", literal);
    std::printf("  (%.1f x buildImage balance 0.5)\n", literal.wall / shaped.wall);
    std::printf("images identical: %s\n", same ? "yes" : "NO");

    // The other scale modes against the linear one; each must stay within
    // twice its time.
    s.colorBalance = 1;
    struct Mode {
        const char* name;
        int scaleMode, useCentre;
        double zmin, zmax;
    };
    const Mode modes[] = {
        {"buildImage log", 1, 0, 0.5, 9.5},
        {"buildImage log, centre", 1, 1, 0.5, 9.5},
        {"buildImage linear, centre", 0, 1, 1, 9},
        {"buildImage equalized", 2, 0, 1, 9},
    };
    s.colorCentre = 3;
    bool fastEnough = true;
    for (const Mode& m : modes) {
        s.scaleMode = m.scaleMode;
        s.useCentre = m.useCentre;
        s.colorZmin = m.zmin;
        s.colorZmax = m.zmax;
        Timing t = measure(image);
        print(m.name, t);
        std::printf("  (%.2f x balance 1)\n", t.wall / linear.wall);
        fastEnough = fastEnough && t.wall <= 2 * linear.wall;
    }
    std::printf("every mode within twice the linear time: %s\n", fastEnough ? "yes" : "NO");
    if (!ui.messages().empty()) std::printf("messages: %s\n", ui.messages().front().text.c_str());
    return same ? 0 : 1;
}
