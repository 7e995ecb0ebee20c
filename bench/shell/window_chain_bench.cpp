// SPDX-License-Identifier: GPL-3.0-or-later
// Times the window's way from "Open data file" to the painted view next to
// the batch renderer on the same file: the window's chain (file chooser,
// "Data file settings" and "Data" dialogs accepted with OK, survey, load,
// map, image, then paintView into a raster surface, all headless), the
// renderer's stages run in this process (no PNG), and the gridtint-render
// program as a whole (start to PNG on disk). Medians of several runs, each
// kind timed in turn within a run.
//
// Then the zoom and pan steps in the opened window: each step rebuilds the
// 512 x 512 map and image for the new view window and paints the view again
// (headless, no text); median and 95th percentile of every step, with either
// sampler. With "steps" only these are timed, at a 512 x 512 and a
// 1600 x 1000 map.
//
// With "interact", the steps taken over an opened view that keep the map:
// contour count changes (Contours... accepted with a new count, then the
// repaint) and profile drag steps (the samples along the dragged line, then
// the repaint the drag asks for), the latter with no contours and with 10;
// at a 512 x 512 and a 1600 x 1000 map, either sampler. A grid it writes
// itself has a few hills rather than ripples, so that the contours are drawn.
//
// Usage: bench_window_chain [RUNS] [FILE | NXxNY] [steps | interact]   (default 5;
// without FILE a grid of 2000 x 2000 records, or NX x NY, one header line,
// "x y z" lines, is written to a temporary file)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/canvas_size.h"
#include "display/contour_view.h"
#include "display/map_view.h"
#include "display/profile.h"
#include "mapping/contours.h"
#include "platform/headless_ui.h"
#include "platform/raster_surface.h"
#include "shell/batch_render.h"
#include "shell/open_data_file.h"
#include "shell/view_nav.h"
#include "state/app_state.h"
#include "state/config.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The peers' ripples (dozens of waves across a large grid), or with
// `hills` a few hills over the whole grid, whatever its size, whose
// contours stay well within what one tracing draws.
std::string writeGrid(const std::filesystem::path& path, int nx, int ny, bool hills = false) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return {};
    std::fprintf(f, "x y z\n");
    const double kx = hills ? 8.0 / nx : 0.5 / 7, ky = hills ? 6.0 / ny : 0.25 / 5;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            std::fprintf(f, "%.6f %.6f %.6f\n", i * 0.5, j * 0.25, std::sin(i * kx) * std::cos(j * ky) * 50 + 50);
    std::fclose(f);
    return path.string();
}

double msOf(const std::function<bool()>& work, bool& ok) {
    auto t0 = Clock::now();
    ok = work() && ok;
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The settings a user types into "Data file settings" for such a file.
void dataSettings(gridtint::AppState& s) {
    s.columnCount = 3;
    s.xColumn = 1;
    s.yColumn = 2;
    s.zColumn = 3;
    s.headerLines = 1;
    s.autoProcess = 1;
}

// The window: started, then the Open command with every dialog accepted,
// then the paint the repaint request leads to.
bool windowChain(const std::string& file, long long& checksum) {
    using namespace gridtint;
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    startUp(*s, ui);
    dataSettings(*s);
    ui.scriptFiles({file});
    if (!openDataFile(*s, ui) || ui.invalidateCount() == 0) return false;
    int w = 0, h = 0;
    canvasSizeFor(*s, w, h);
    RasterSurface surface(w, h);
    paintView(*s, surface);
    checksum = 0;
    for (int i = 0; i < w * h; i += 97) checksum += surface.pixels()[i];
    return surface.valid();
}

// The renderer's stages in this process, without text or PNG.
bool rendererStages(const std::string& file) {
    gridtint::RenderServices io;
    io.errorLine = [](const std::string&) {};
    io.outputLine = [](const std::string&) {};
    return gridtint::runBatchRender({"--set", "columnCount=3", "--set", "headerLines=1", file}, io) == 0;
}

// The zoom and pan steps a user takes over the opened file: the wheel in and
// out at several places, drags and arrow keys, Home. Each step's time runs
// from the event to the repainted view.
bool windowSteps(const std::string& file, int smoothing, int mapWidth, int mapHeight, std::vector<double>& times) {
    using namespace gridtint;
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    startUp(*s, ui);
    dataSettings(*s);
    s->smoothing = smoothing;
    s->mapWidth = mapWidth;
    s->mapHeight = mapHeight;
    ui.scriptFiles({file});
    if (!openDataFile(*s, ui)) return false;
    int w = 0, h = 0;
    canvasSizeFor(*s, w, h);
    RasterSurface surface(w, h);
    const int x0 = s->mapLeft, y0 = s->mapTop;
    const std::vector<std::function<bool()>> steps = {
        [&] { return zoomAtPointer(*s, ui, x0 + 100, y0 + 400, 1); },
        [&] { return zoomAtPointer(*s, ui, x0 + 300, y0 + 100, 2); },
        [&] { return panByPixels(*s, ui, 40, -25); },
        [&] { return panByPixels(*s, ui, -12, 7); },
        [&] { return zoomAtPointer(*s, ui, x0 + 256, y0 + 256, 3); },
        [&] { return panByTenth(*s, ui, 1, 0); },
        [&] { return panByTenth(*s, ui, 0, -1); },
        [&] { return zoomAtPointer(*s, ui, x0 + 50, y0 + 500, -1); },
        [&] { return zoomAboutCentre(*s, ui, 1); },
        [&] { return showWholeMap(*s, ui); },
    };
    for (const auto& step : steps) {
        const auto t0 = Clock::now();
        if (!step() || !imageReady(*s)) return false;
        paintView(*s, surface);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return true;
}

// Opens the file into a fresh window state with the given map and sampler.
bool openView(const std::string& file, int smoothing, int mapWidth, int mapHeight,
              std::unique_ptr<gridtint::AppState>& s, gridtint::HeadlessUi& ui) {
    using namespace gridtint;
    s = std::make_unique<AppState>();
    startUp(*s, ui);
    dataSettings(*s);
    s->smoothing = smoothing;
    s->mapWidth = mapWidth;
    s->mapHeight = mapHeight;
    ui.scriptFiles({file});
    return openDataFile(*s, ui) && imageReady(*s);
}

// Contours... accepted with one count after another, each followed by the
// repaint it asks for.
bool contourSteps(const std::string& file, int smoothing, int mapWidth, int mapHeight, std::vector<double>& times,
                  std::vector<double>& tracing, std::size_t& pixels) {
    using namespace gridtint;
    std::unique_ptr<AppState> s;
    HeadlessUi ui;
    if (!openView(file, smoothing, mapWidth, mapHeight, s, ui)) return false;
    int w = 0, h = 0;
    canvasSizeFor(*s, w, h);
    RasterSurface surface(w, h);
    paintView(*s, surface);
    for (int count : {10, 20, 5, 40, 15, 1, 30, 8, 25, 12}) {
        const auto t0 = Clock::now();
        s->contourCount = count;
        paintView(*s, surface);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    // The tracing alone, for the same counts over the same grid.
    for (int count : {10, 20, 5, 40, 15, 1, 30, 8, 25, 12}) {
        s->contourCount = count;
        const auto t0 = Clock::now();
        (void)viewContours(*s);
        tracing.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    // What the last count drew: a tracing that gave up draws nothing.
    for (const auto& run : contourDrawing(*s).runs) pixels += run.size();
    return true;
}

// A Shift-drag over the map: at every pointer step the profile along the
// line from the press to the pointer, and the repaint of the view under it.
bool profileSteps(const std::string& file, int smoothing, int mapWidth, int mapHeight, int contours,
                  std::vector<double>& times, std::size_t& samples) {
    using namespace gridtint;
    std::unique_ptr<AppState> s;
    HeadlessUi ui;
    if (!openView(file, smoothing, mapWidth, mapHeight, s, ui)) return false;
    s->contourCount = contours;
    int w = 0, h = 0;
    canvasSizeFor(*s, w, h);
    RasterSurface surface(w, h);
    paintView(*s, surface);
    const int left = s->mapLeft, bottom = s->mapTop + mapHeight;
    for (int step = 0; step < 40; ++step) {
        // Up the map's left part, then along its top to the right.
        const int sx = step < 20 ? left + 10 + step * mapWidth / 40 : left + mapWidth / 2 + (step - 20) * mapWidth / 40;
        const int sy = step < 20 ? bottom - step * mapHeight / 20 : s->mapTop + 1;
        const auto t0 = Clock::now();
        Profile p;
        std::string why;
        if (!profileOnScreen(*s, left + 5, bottom - 5, sx, sy, p, why)) return false;
        paintView(*s, surface);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        samples = std::max(samples, p.samples.size());
    }
    return true;
}

double percentile95(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<std::size_t>(std::ceil(v.size() * 0.95)) - 1)];
}

bool rendererProgram(const std::string& program, const std::string& file, const std::string& png) {
    std::vector<std::string> args = {program, "--set", "columnCount=3", "--set", "headerLines=1", "--output", png, file};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void printSteps(const char* what, int mapWidth, int mapHeight, int smoothing, const std::vector<double>& v) {
    std::printf("%-32s %4d x %-4d map, %-8s: median %6.1f ms, 95th percentile %6.1f ms (%zu steps)\n", what, mapWidth,
                mapHeight, smoothing ? "weighted" : "nearest", median(v), percentile95(v), v.size());
}

int interactSteps(const std::string& file, int runs, const std::filesystem::path& temp) {
    bool ok = true;
    std::printf("file: %s; %d opens per case\n", file.c_str(), runs);
    std::size_t samples = 0;
    for (auto [w, h] : {std::pair{512, 512}, std::pair{1600, 1000}})
        for (int smoothing : {0, 1}) {
            std::vector<double> count, tracing, drag, dragContours;
            std::size_t points = 0;
            for (int i = 0; i < runs; ++i) {
                ok = contourSteps(file, smoothing, w, h, count, tracing, points) && ok;
                ok = profileSteps(file, smoothing, w, h, 0, drag, samples) && ok;
                ok = profileSteps(file, smoothing, w, h, 10, dragContours, samples) && ok;
            }
            printSteps("contour count change + repaint", w, h, smoothing, count);
            printSteps("  of which the tracing", w, h, smoothing, tracing);
            std::printf("  (12 contours: %zu line points drawn a paint)\n", points / static_cast<std::size_t>(runs));
            printSteps("profile drag step + repaint", w, h, smoothing, drag);
            printSteps("the same with 10 contours", w, h, smoothing, dragContours);
        }
    std::filesystem::remove_all(temp);
    if (!ok) std::fprintf(stderr, "bench_window_chain: a run failed\n");
    std::printf("(up to %zu samples a profile)\n", samples);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    auto temp = std::filesystem::temp_directory_path() / ("gridtint-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(temp);
    int nx = 2000, ny = 2000;
    const bool generated = argc <= 2 || std::sscanf(argv[2], "%dx%d", &nx, &ny) == 2;
    const bool stepsOnly = argc > 3 && std::string(argv[3]) == "steps";
    const bool interact = argc > 3 && std::string(argv[3]) == "interact";
    std::string file = generated ? writeGrid(temp / "grid.dat", nx, ny, interact) : argv[2];
    std::string png = (temp / "map.png").string();
    if (file.empty()) {
        std::fprintf(stderr, "bench_window_chain: cannot write the data file\n");
        return 1;
    }
    const std::string program = GRIDTINT_RENDER_PROGRAM;
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(file, ec);  // before the temporary folder goes

    bool ok = true;
    long long checksum = 0;
    if (interact) return interactSteps(file, runs, temp);
    rendererStages(file);  // warm the page cache
    std::vector<double> tWindow, tStages, tProgram;
    for (int i = 0; i < runs && !stepsOnly; ++i) {
        tWindow.push_back(msOf([&] { return windowChain(file, checksum); }, ok));
        tStages.push_back(msOf([&] { return rendererStages(file); }, ok));
        tProgram.push_back(msOf([&] { return rendererProgram(program, file, png); }, ok));
    }
    struct MapSize {
        int width, height;
    };
    const std::vector<MapSize> sizes =
        stepsOnly ? std::vector<MapSize>{{512, 512}, {1600, 1000}} : std::vector<MapSize>{{512, 512}};
    std::vector<std::vector<double>> tSteps(2 * sizes.size());
    for (int i = 0; i < runs; ++i)
        for (std::size_t m = 0; m < sizes.size(); ++m)
            for (int smoothing : {0, 1})
                ok = windowSteps(file, smoothing, sizes[m].width, sizes[m].height, tSteps[2 * m + smoothing]) && ok;
    std::filesystem::remove_all(temp);
    if (!ok) {
        std::fprintf(stderr, "bench_window_chain: a run failed\n");
        return 1;
    }
    std::printf("file: %s, %.1f MB; median of %d runs\n", file.c_str(), static_cast<double>(bytes) / 1e6, runs);
    if (!stepsOnly) {
        std::printf("%-52s %9.1f ms\n", "window: Open data file .. painted view (headless)", median(tWindow));
        std::printf("%-52s %9.1f ms\n", "renderer stages in process (no text, no PNG)", median(tStages));
        std::printf("%-52s %9.1f ms\n", "gridtint-render, whole process (PNG on disk)", median(tProgram));
        std::printf("(window / whole renderer: %.2f)\n", median(tWindow) / median(tProgram));
    }
    for (std::size_t m = 0; m < sizes.size(); ++m)
        for (int smoothing : {0, 1}) {
            const std::vector<double>& v = tSteps[2 * m + smoothing];
            std::printf("zoom/pan step, %4d x %-4d map, %-8s: map + image + paint  median %.1f ms, 95th percentile "
                        "%.1f ms (%zu steps)\n",
                        sizes[m].width, sizes[m].height, smoothing ? "weighted" : "nearest", median(v),
                        percentile95(v), v.size());
        }
    return checksum == 42 ? 2 : 0;
}
