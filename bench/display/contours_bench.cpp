// SPDX-License-Identifier: GPL-3.0-or-later
// What contour lines add to one paint of the view: a 2000 x 2000 grid
// under the start layout (512 x 512 map), painted without contours and with
// 20 levels, on a smooth surface and on a rough one. Also the tracing alone
// and a zoomed view. Prints the median wall time of several runs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "display/contour_view.h"
#include "display/map_view.h"
#include "mapping/contours.h"
#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "platform/headless_ui.h"
#include "state/app_state.h"

namespace {

using namespace gridtint;

constexpr int kRuns = 9;
constexpr int kSide = 2000;

// The median wall time and the median processor time (all threads) of
// several runs: on a busy machine the wall time swells with the wait for a
// core, the processor time much less.
struct Times {
    double wall = 0;
    double cpu = 0;
};

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

Times median(const std::function<void()>& work) {
    std::vector<double> wall, cpu;
    for (int k = 0; k < kRuns; ++k) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuMs();
        work();
        cpu.push_back(cpuMs() - cpuStart);
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

// x and y from -3 to 3; a smooth hill-and-valley surface, with a fine
// ripple on top for the rough one.
std::unique_ptr<AppState> surfaceState(bool rough) {
    auto s = std::make_unique<AppState>();
    s->xMin = s->yMin = -3;
    s->xMax = s->yMax = 3;
    s->dx = s->dy = 6.0 / (kSide - 1);
    s->gridNx = s->gridNy = kSide;
    ensureDataGrid(*s);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            const double x = -3 + c * s->dx, y = -3 + r * s->dy;
            double z = std::sin(2 * x) * std::cos(1.5 * y) + 0.2 * (x * x + y * y);
            if (rough) z += 0.05 * std::sin(97 * x + 13 * y) * std::cos(89 * y);
            s->dataGrid[r][c] = z;
        }
    stampDataLoaded(*s);
    s->zMin = -1, s->zMax = 4.6;
    s->colorZmin = -1, s->colorZmax = 4.6;
    HeadlessUi ui;
    (void)buildMap(*s, ui);
    (void)buildImage(*s, ui);
    return s;
}

void report(const char* name, AppState& s) {
    s.contourCount = 0;
    const Times plain = median([&] { (void)paintPicture(s, 1100, 700, nullptr); });
    s.contourCount = 20;
    const Times with = median([&] { (void)paintPicture(s, 1100, 700, nullptr); });
    const Times trace = median([&] { (void)viewContours(s); });
    std::size_t points = 0, labels = contourDrawing(s).labels.size();
    for (const ContourLevel& level : viewContours(s))
        for (const ContourLine& line : level.lines) points += line.points.size();
    std::printf("%-23s paint %6.2f ms, with 20 contours %7.2f ms: +%7.2f ms wall, +%7.2f ms processor"
                " (tracing %6.2f ms wall; %zu points, %zu labels)\n",
                name, plain.wall, with.wall, with.wall - plain.wall, with.cpu - plain.cpu, trace.wall, points, labels);
}

}  // namespace

int main() {
    std::printf("one paint of a 1100 x 700 view of a %d x %d grid, 512 x 512 map, median of %d runs\n", kSide, kSide,
                kRuns);
    for (bool rough : {false, true}) {
        auto s = surfaceState(rough);
        report(rough ? "rough surface" : "smooth surface", *s);
        s->viewX1 = -1, s->viewX2 = 0.5, s->viewY1 = 0, s->viewY2 = 1.5;
        HeadlessUi ui;
        (void)buildMap(*s, ui);
        (void)buildImage(*s, ui);
        report(rough ? "rough surface, zoomed" : "smooth surface, zoomed", *s);
    }
    return 0;
}
