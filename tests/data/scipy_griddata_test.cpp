// The linear method against scipy's griddata on the same random points
// (general position: no four on a circle), when python3 with scipy is
// installed; skipped otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/scatter_grid.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// Gives the interpreter to run, or nullptr when neither candidate can import scipy. The
// function-local static runs the search on the first call and keeps the answer, so later calls
// start no process. The result points at a string literal and stays valid for the whole run.
const char* python() {
    static const char* const found = [] () -> const char* {
        for (const char* p : {"/usr/bin/python3", "python3"}) {
            const std::string probe = std::string(p) + " -c 'import scipy.interpolate' >/dev/null 2>&1";
            // Exit status 0 means that the interpreter started and the import worked; a missing
            // interpreter and a missing scipy both end in another status, and the next candidate
            // is tried.
            if (std::system(probe.c_str()) == 0) return p;
        }
        return nullptr;
    }();
    return found;
}

// The caller passes offsets from the lower bounds, so x and y are not negative here and the value
// is at least 40 - 10 = 30. Being far from zero, it gives the relative tolerance below a useful
// size.
double surface(double x, double y) { return 40 + 10 * std::sin(3 * x) * std::cos(2 * y) + x * y; }

TEST(ScipyGriddata, TheLinearMethodEqualsItWithin1e9RelativeAtEveryNodeInsideTheHull) {
    if (!python()) GTEST_SKIP() << "python3 with scipy is not installed";
    struct Case {
        int points, nx, ny;
        double x0, x1, y0, y1;
        unsigned seed;
    };
    const Case cases[] = {
        {3000, 70, 50, 0, 3, 0, 2, 1},
        {200, 41, 41, -1, 1, -1, 1, 2},           // few points: long hull edges, many holes
        {2000, 33, 90, 10, 14, -7, -6, 3},  // off the origin, a tall grid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.points << " points, seed " << c.seed);
        testing::TempDir dir;
        std::mt19937_64 rng(c.seed);
        std::uniform_real_distribution<double> ux(c.x0, c.x1), uy(c.y0, c.y1);
        std::vector<GriddedPoint> points;
        {
            std::ofstream out(dir.file("points.txt"));
            // Seventeen significant digits bring a double back unchanged from text, so scipy
            // triangulates the very points gridded here. The enclosing block closes the file
            // before python reads it.
            out.precision(17);
            for (int i = 0; i < c.points; ++i) {
                const double x = ux(rng), y = uy(rng), z = surface(x - c.x0, y - c.y0);
                points.push_back({x, y, z, i, 1});
                out << x << ' ' << y << ' ' << z << '\n';
            }
        }
        const ScatterTarget target{c.nx, c.ny, c.x0, c.x1, c.y0, c.y1};
        // Row by row, x running fastest: node (r, k) is at r * nx + k, the order in which the
        // nodes are written to nodes.txt and the values come back.
        std::vector<double> ours(static_cast<std::size_t>(c.nx) * c.ny);
        GridOrigin origin;
        ASSERT_EQ(gridScattered(points, target, GridMethod::Linear, 0, ours.data(), origin, 2).status,
                  ScatterStatus::Done);
        // The nodes exactly as the gridding places them, the end ones on the bounds.
        {
            std::ofstream out(dir.file("nodes.txt"));
            out.precision(17);
            for (int r = 0; r < c.ny; ++r)
                for (int k = 0; k < c.nx; ++k) {
                    // The last node takes the bound itself, because the start plus nx - 1 rounded
                    // steps can land just beside it, and a node on the hull's edge could then fall
                    // on the other side.
                    const double x = k == c.nx - 1 ? c.x1 : c.x0 + k * ((c.x1 - c.x0) / (c.nx - 1));
                    const double y = r == c.ny - 1 ? c.y1 : c.y0 + r * ((c.y1 - c.y0) / (c.ny - 1));
                    out << x << ' ' << y << '\n';
                }
        }
        // The stream is a temporary, destroyed at the end of this statement, so the script is
        // flushed and closed before the command runs.
        std::ofstream(dir.file("run.py")) << "import numpy as np, sys\n"
                                             "from scipy.interpolate import griddata\n"
                                             "p = np.loadtxt(sys.argv[1]); n = np.loadtxt(sys.argv[2])\n"
                                             "v = griddata(p[:, :2], p[:, 2], n, method='linear')\n"
                                             "np.savetxt(sys.argv[3], v, fmt='%.17g')\n";
        const std::string cmd = std::string(python()) + " " + dir.file("run.py") + " " + dir.file("points.txt") +
                                " " + dir.file("nodes.txt") + " " + dir.file("scipy.txt");
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(dir.file("scipy.txt"));
        int inside = 0;
        for (std::size_t k = 0; k < ours.size(); ++k) {
            // Read as text first: stream extraction into a double does not take "nan", which is
            // how savetxt writes a node outside the hull, while strtod does.
            std::string token;
            ASSERT_TRUE(in >> token) << k;
            const double theirs = std::strtod(token.c_str(), nullptr);
            if (std::isnan(theirs)) {
                EXPECT_TRUE(std::isnan(ours[k])) << "node " << k << " outside for scipy, " << ours[k] << " here";
                continue;
            }
            ++inside;
            ASSERT_FALSE(std::isnan(ours[k])) << "node " << k << " inside for scipy";
            // Relative to scipy's value: at 40 the two may differ by 4e-8.
            EXPECT_LE(std::fabs(ours[k] - theirs), 1e-9 * std::fabs(theirs)) << "node " << k;
        }
        // Guards against a comparison of holes alone. For the 41 by 41 lattice more than 840 nodes
        // must have been compared.
        EXPECT_GT(inside, c.nx * c.ny / 2);
    }
}

}  // namespace
}  // namespace gridtint
