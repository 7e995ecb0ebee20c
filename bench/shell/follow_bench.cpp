// SPDX-License-Identifier: GPL-3.0-or-later
// Times View > "Follow file" on a large ordered file: a grid of 2000 x 2000
// records ("x y z" lines, one header line) is opened as the window opens
// it, followed, and then grown by 10,000 records (five rows) at a time.
// Each step times the whole update (the check of the file, reading and
// taking the appended records, the grid grown, map and image built again)
// and the paint of the view after it, and prints the bytes the update read.
//
// Usage: bench_follow [STEPS]   (default 5)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "display/canvas_size.h"
#include "display/map_view.h"
#include "platform/headless_ui.h"
#include "platform/raster_surface.h"
#include "shell/follow_file.h"
#include "shell/open_data_file.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNx = 2000;

bool writeRows(const std::string& path, int fromRow, int toRow, const char* mode) {
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return false;
    if (fromRow == 0) std::fprintf(f, "x y z\n");
    for (int j = fromRow; j < toRow; ++j)
        for (int i = 0; i < kNx; ++i)
            std::fprintf(f, "%.6f %.6f %.6f\n", i * 0.5, j * 0.25, std::sin(i * 0.5 / 7) * std::cos(j * 0.25 / 5) * 50 + 50);
    return std::fclose(f) == 0;
}

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

}  // namespace

int main(int argc, char** argv) {
    using namespace gridtint;
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto dir = std::filesystem::temp_directory_path() / ("gridtint-follow-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "live.dat").string();
    int status = 1;
    do {
        if (!writeRows(path, 0, kNx, "w")) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            break;
        }
        auto s = std::make_unique<AppState>();
        s->columnCount = 3;
        HeadlessUi ui;
        OpenOptions open;
        open.path = path;
        if (!openDataFile(*s, ui, open)) {
            std::fprintf(stderr, "the file could not be opened\n");
            break;
        }
        FollowSession session;
        AnswerMemory answers;
        auto t0 = Clock::now();
        session.start(*s);
        std::printf("following %d x %d records: taking the file took %.0f ms (%lld bytes read)\n", s->gridNx,
                    s->gridNy, msSince(t0), session.follower().bytesRead().marked);
        int w = 0, h = 0;
        std::vector<double> update, paint;
        bool ok = true;
        for (int step = 0; step < steps && ok; ++step) {
            const int rows = s->gridNy;
            const auto before = session.follower().bytesRead();
            const auto size0 = std::filesystem::file_size(path);
            writeRows(path, rows, rows + 5, "a");
            const auto appended = std::filesystem::file_size(path) - size0;
            t0 = Clock::now();
            const FollowOutcome out = session.update(*s, ui, answers);
            update.push_back(msSince(t0));
            t0 = Clock::now();
            canvasSizeFor(*s, w, h);
            RasterSurface surface(w, h);
            paintView(*s, surface);
            paint.push_back(msSince(t0));
            const auto after = session.follower().bytesRead();
            ok = out.kind == FollowOutcome::Appended && s->gridNy == rows + 5;
            std::printf("step %d: +10000 records (%llu bytes): update %.1f ms, paint %.1f ms; read %lld appended + %lld "
                        "checked bytes%s\n",
                        step + 1, static_cast<unsigned long long>(appended), update.back(), paint.back(),
                        after.appended - before.appended, after.checked - before.checked, ok ? "" : "  FAILED");
        }
        if (!ok) break;
        std::sort(update.begin(), update.end());
        std::sort(paint.begin(), paint.end());
        std::printf("median over %d steps: update %.1f ms, paint %.1f ms, worst update %.1f ms\n", steps,
                    update[update.size() / 2], paint[paint.size() / 2], update.back());
        status = 0;
    } while (false);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}
