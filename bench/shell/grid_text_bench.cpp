// SPDX-License-Identifier: GPL-3.0-or-later
// Times writing a data grid as text, as --grid and --map do: formatted row
// by row straight into the file's replacement, next to the whole text built
// in memory first. Peak resident memory is read after each way; the
// streamed way runs first, so its figure is not raised by the other's.
//
// Usage: bench_grid_text [SIDE] [FOLDER]   (default 3000, the system's
// temporary folder)
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/replace_file.h"
#include "shell/batch_render.h"

namespace {

using Clock = std::chrono::steady_clock;

long peakKb() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void report(const char* way, Clock::time_point start, bool ok, long before) {
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%-22s %8.0f ms   peak RSS %7ld KB (+%ld KB)%s\n", way, ms, peakKb(), peakKb() - before,
                ok ? "" : "   FAILED");
}

}  // namespace

int main(int argc, char** argv) {
    const int side = argc > 1 ? std::atoi(argv[1]) : 3000;
    const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
    const std::string path = (folder / "gridtint-bench-grid.txt").string();

    gridtint::Grid<double> grid;
    if (side < 1 || !grid.allocate(side, side)) {
        std::fprintf(stderr, "cannot allocate a grid of %d x %d\n", side, side);
        return 1;
    }
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) grid[r][c] = std::sin(c * 0.01) * std::cos(r * 0.013) * 100;
    std::printf("grid of %d x %d cells into %s\n", side, side, path.c_str());

    long before = peakKb();
    auto start = Clock::now();
    std::string failed;
    bool ok = gridtint::replaceFiles(
        {{path, [&grid](const gridtint::ByteSink& sink) { return gridtint::writeGridText(grid, sink); }}}, failed);
    report("streamed", start, ok, before);

    before = peakKb();
    start = Clock::now();
    ok = gridtint::replaceFileContents(path, gridtint::gridText(grid));
    report("whole text in memory", start, ok, before);

    std::filesystem::remove(path);
    return 0;
}
