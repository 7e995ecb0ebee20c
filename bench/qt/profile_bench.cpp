// SPDX-License-Identifier: GPL-3.0-or-later
// How long the Profile pane takes to follow the pointer while a line is
// dragged over the map of a 2000 x 2000 grid: for each pointer step, the
// samples along the line (one per map pixel, through the current sampler)
// and a repaint of the pane's plot, on Qt's offscreen platform. Prints the
// median, 95th percentile and slowest step with either sampler, for the
// default 512 x 512 map and for a 1500 x 1500 one.
//
// Usage: bench_profile [ROUNDS]
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

#include "display/profile.h"
#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "mapping/samplers.h"
#include "platform/headless_ui.h"
#include "qt/profile_pane.h"

namespace {

using namespace gridtint;

// A 2000 x 2000 grid of ripples with a few missing values, the map and the
// image built at mapSide x mapSide.
std::unique_ptr<AppState> rippleState(int mapSide, int smoothing) {
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    s->gridNx = s->gridNy = 2000;
    s->xMin = s->yMin = 0;
    s->xMax = s->yMax = 1999;
    s->dx = s->dy = 1;
    s->mapWidth = s->mapHeight = mapSide;
    if (!ensureDataGrid(*s)) std::exit(1);
    for (int r = 0; r < 2000; ++r)
        for (int c = 0; c < 2000; ++c)
            s->dataGrid[r][c] = (r * 7 + c * 13) % 1001 == 0 ? NAN : std::sin(c * 0.01) * std::cos(r * 0.013) * 100;
    stampDataLoaded(*s);
    s->colorZmin = -100;
    s->colorZmax = 100;
    s->smoothing = smoothing;
    if (buildMap(*s, ui) != StageResult::Done || buildImage(*s, ui) != StageResult::Done) std::exit(1);
    return s;
}

double at(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    HeadlessUi ui;
    auto state = std::make_unique<gridtint::AppState>();
    gridtint::qt::ProfilePane pane(*state, ui, nullptr);
    pane.resize(1280, 230);  // the pane docked under a window 1280 wide
    pane.show();
    QApplication::processEvents();
    // The plot is painted as its paint handler paints it, into an image of
    // its size in the format of a window's backing store.
    QImage plot(pane.plot()->size(), QImage::Format_ARGB32_Premultiplied);
    std::printf(
        "Profile pane redraw per pointer step (samples + plot of %d x "
        "%d), 2000 x 2000 grid, %d rounds "
        "of 200 steps\n",
        plot.width(), plot.height(), rounds);
    for (int side : {512, 1500}) {
        for (int smoothing : {0, 1}) {
            auto s = rippleState(side, smoothing);
            std::vector<double> ms;
            std::size_t samples = 0;
            for (int round = 0; round < rounds; ++round) {
                // From near the bottom-left corner, the pointer sweeps to the
                // top and then along it to the right, as a drag would.
                for (int step = 0; step < 200; ++step) {
                    const int sx1 = step < 100 ? s->mapLeft + 10 + step * side / 200
                                               : s->mapLeft + side / 2 + (step - 100) * side / 200;
                    const int sy1 = step < 100 ? s->mapTop + side - step * side / 100 : s->mapTop + 1;
                    const auto start = std::chrono::steady_clock::now();
                    Profile p;
                    std::string why;
                    std::ignore = profileOnScreen(*s, s->mapLeft + 5, s->mapTop + side - 5, sx1, sy1, p, why);
                    samples = std::max(samples, p.samples.size());
                    pane.setProfile(std::move(p));
                    QPainter painter(&plot);
                    gridtint::qt::paintProfilePlot(painter, plot.rect(), pane.profile());
                    painter.end();
                    ms.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                }
            }
            std::printf(
                "map %4d x %-4d %-8s: median %.2f ms, 95th percentile %.2f "
                "ms, slowest %.2f ms (up to %zu samples)\n",
                side, side, smoothing ? "weighted" : "nearest", at(ms, 0.5), at(ms, 0.95), at(ms, 1.0), samples);
        }
    }
    return 0;
}
