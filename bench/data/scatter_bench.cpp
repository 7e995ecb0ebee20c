// SPDX-License-Identifier: GPL-3.0-or-later
// Gridding scattered points: the linear and natural-neighbour methods on
// random samples of a smooth surface, their time, their peak memory above
// what was held before, and their RMS error against the surface; beside
// them, in the same run and on the same points and grid, the binned load
// with its repair and, when python3 with scipy is installed, scipy's
// griddata (linear).
//
//   bench_scatter [points [grid [threads]]]   (1000000 1000 2)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/grid_loader.h"
#include "data/scatter_grid.h"
#include "platform/headless_ui.h"
#include "state/app_state.h"

using namespace gridtint;

namespace {

double surface(double x, double y) {
    return 500 * std::sin(3 * x) * std::cos(2 * y) + 300 * std::exp(-((x - 0.6) * (x - 0.6) + (y - 0.3) * (y - 0.3)) * 8) +
           200 * x * y;
}

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The peak resident size since the last resetPeak (Linux: VmHWM, which
// writing 5 to clear_refs sets back to the current size).
double peakMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double node(int i, int n) { return n > 1 ? (i == n - 1 ? 1.0 : i * (1.0 / (n - 1))) : 0.0; }

// RMS against the surface over the nodes that hold a value, and how many do.
double rmsError(const std::vector<double>& grid, int n, long long& valued) {
    double sum = 0;
    valued = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const double v = grid[static_cast<std::size_t>(r) * n + c];
            if (std::isnan(v)) continue;
            const double d = v - surface(node(c, n), node(r, n));
            sum += d * d;
            ++valued;
        }
    return valued ? std::sqrt(sum / valued) : NAN;
}

}  // namespace

int main(int argc, char** argv) {
    const long long count = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int n = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int threads = argc > 3 ? std::atoi(argv[3]) : 2;
    std::mt19937_64 rng(20270101);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<GriddedPoint> points(static_cast<std::size_t>(count));
    for (long long i = 0; i < count; ++i) {
        const double x = u(rng), y = u(rng);
        points[static_cast<std::size_t>(i)] = {x, y, surface(x, y), i, 1};
    }
    // The same points in a file for the binned load and scipy: the binned
    // load reads text, scipy raw doubles.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gridtint-scatter-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream raw(dir / "points.bin", std::ios::binary);
        std::ofstream text(dir / "points.dat");
        text << "x y z\n";
        char line[96];
        for (const GriddedPoint& p : points) {
            raw.write(reinterpret_cast<const char*>(&p.x), 8);
            raw.write(reinterpret_cast<const char*>(&p.y), 8);
            raw.write(reinterpret_cast<const char*>(&p.z), 8);
            std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", p.x, p.y, p.z);
            text << line;
        }
    }
    std::printf("%lld points onto %d x %d nodes, %d threads\n", count, n, n, threads);
    const ScatterTarget target{n, n, 0, 1, 0, 1};
    const double gridMb = double(n) * n * 8 / 1048576.0;
    std::vector<double> linear(static_cast<std::size_t>(n) * n), natural(linear.size());
    for (GridMethod method : {GridMethod::Linear, GridMethod::Natural}) {
        std::vector<double>& grid = method == GridMethod::Linear ? linear : natural;
        std::fill(grid.begin(), grid.end(), 0.0);  // touched before the peak is taken
        // The load hands its points over; the copy is made before the peak.
        std::vector<GriddedPoint> handed = points;
        resetPeak();
        const double before = peakMb();
        GridOrigin origin;
        const double t0 = seconds();
        const ScatterOutcome o = gridScattered(std::move(handed), target, method, 0, grid.data(), origin, threads);
        const double t = seconds() - t0;
        long long valued = 0;
        const double rms = rmsError(grid, n, valued);
        std::printf("%-8s %6.3f s  peak +%.0f MB (grid %.0f MB)  RMS %.4g over %lld nodes%s\n",
                    method == GridMethod::Linear ? "linear" : "natural", t, peakMb() - before, gridMb, rms, valued,
                    o.status == ScatterStatus::Done ? "" : "  FAILED");
    }
    {
        AppState s;
        HeadlessUi ui;
        s.dataFileName = (dir / "points.dat").string();
        s.columnCount = 3;
        s.headerLines = 1;
        s.gridNx = s.gridNy = n;
        s.xMin = s.yMin = 0;
        s.xMax = s.yMax = 1;
        s.repairFn = RepairFn::FillAverage;
        const double t0 = seconds();
        const StageResult r = loadGridBinned(s, ui);
        const double t = seconds() - t0;
        std::vector<double> g(s.dataGrid.data(), s.dataGrid.data() + linear.size());
        long long valued = 0;
        std::printf("binned + repair (average), read from text included: %6.3f s  RMS %.4g%s\n", t,
                    rmsError(g, n, valued), r == StageResult::Done ? "" : "  FAILED");
    }
    {
        std::ofstream(dir / "linear.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(linear.data()), static_cast<std::streamsize>(linear.size() * 8));
        const std::string script = R"(
import sys, time, numpy as np
from scipy.interpolate import griddata
d = sys.argv[1]; n = int(sys.argv[2])
p = np.fromfile(d + '/points.bin').reshape(-1, 3)
g = np.linspace(0, 1, n); g[-1] = 1.0
X, Y = np.meshgrid(g, g)
t = time.time(); v = griddata(p[:, :2], p[:, 2], (X, Y), method='linear'); t = time.time() - t
ours = np.fromfile(d + '/linear.bin').reshape(n, n)
def surface(x, y):
    return 500*np.sin(3*x)*np.cos(2*y) + 300*np.exp(-((x-0.6)**2 + (y-0.3)**2)*8) + 200*x*y
ok = ~np.isnan(v)
rms = np.sqrt(np.mean((v[ok] - surface(X[ok], Y[ok]))**2))
both = ok & ~np.isnan(ours)
rel = np.max(np.abs(ours[both] - v[both]) / np.maximum(np.abs(v[both]), 1e-300)) if both.any() else float('nan')
print('scipy griddata linear %6.3f s  RMS %.4g over %d nodes; ours against it: max relative difference %.3g, nodes with a value only in one: %d' % (t, rms, ok.sum(), rel, (ok != ~np.isnan(ours)).sum()))
print('SCIPY_SECONDS %.6f' % t)
)";
        std::ofstream(dir / "compare.py") << script;
        const std::string cmd = "/usr/bin/python3 " + (dir / "compare.py").string() + " " + dir.string() + " " +
                                std::to_string(n) + " 2>&1";
        if (std::system(("/usr/bin/python3 -c 'import scipy' 2>/dev/null")) == 0) {
            std::fflush(stdout);
            if (std::system(cmd.c_str()) != 0) std::printf("scipy comparison failed\n");
        } else {
            std::printf("scipy not installed: no comparison\n");
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
