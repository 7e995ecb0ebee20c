#include "data/scatter_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "state/app_state.h"

namespace gridtint {
namespace {

double plane(double x, double y) { return 2 * x - 3 * y + 7; }

// Random points in the disc of radius 1 around (0, 0), z on a plane.
std::vector<GriddedPoint> discPoints(int n, unsigned seed, double scale = 1) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<GriddedPoint> points;
    while (static_cast<int>(points.size()) < n) {
        const double x = u(rng), y = u(rng);
        if (x * x + y * y > 1) continue;
        points.push_back({x * scale, y * scale, plane(x, y), static_cast<long long>(points.size()), 1});
    }
    return points;
}

struct Gridded {
    ScatterOutcome outcome;
    std::vector<double> grid;
    GridOrigin origin;
};

Gridded run(std::vector<GriddedPoint> points, const ScatterTarget& target, GridMethod method, double gap = 0,
            int threads = 3) {
    Gridded g;
    g.grid.assign(static_cast<std::size_t>(target.nx) * static_cast<std::size_t>(target.ny), -1.0);
    g.outcome = gridScattered(std::move(points), target, method, gap, g.grid.data(), g.origin, threads);
    return g;
}

// Both methods reproduce a plane inside the hull (natural neighbours have
// linear precision), and leave the corners of the square around the disc,
// outside the hull, missing.
TEST(GridScattered, BothMethodsReproduceAPlaneInsideTheHullAndLeaveTheRestMissing) {
    const ScatterTarget target{41, 31, -1, 1, -1, 1};
    for (GridMethod method : {GridMethod::Linear, GridMethod::Natural}) {
        SCOPED_TRACE(static_cast<int>(method));
        const Gridded g = run(discPoints(2000, 3), target, method);
        ASSERT_EQ(g.outcome.status, ScatterStatus::Done);
        EXPECT_EQ(g.outcome.duplicates, 0);
        int inside = 0;
        for (int r = 0; r < target.ny; ++r) {
            for (int c = 0; c < target.nx; ++c) {
                const double x = -1 + c * 2.0 / 40, y = -1 + r * 2.0 / 30;
                const double v = g.grid[static_cast<std::size_t>(r * target.nx + c)];
                const NodeOrigin o = g.origin.at(r, c);
                if (x * x + y * y > 1.0001) {
                    EXPECT_TRUE(std::isnan(v)) << r << ", " << c;
                    EXPECT_EQ(o, NodeOrigin::Missing);
                } else if (x * x + y * y < 0.95) {
                    ++inside;
                    EXPECT_NEAR(v, plane(x, y), 1e-9) << r << ", " << c;
                    EXPECT_EQ(o, NodeOrigin::Interpolated);
                }
            }
        }
        EXPECT_GT(inside, 800);
        EXPECT_EQ(g.origin.triangle.empty(), method != GridMethod::Linear);
    }
}

// The triangle named for a node holds it, and its weights give the value.
TEST(GridScattered, TheLinearMethodNamesTheTriangleOfEachNode) {
    const ScatterTarget target{9, 9, -0.5, 0.5, -0.5, 0.5};
    const Gridded g = run(discPoints(50, 11), target, GridMethod::Linear);
    ASSERT_EQ(g.outcome.status, ScatterStatus::Done);
    ASSERT_EQ(g.origin.points.size(), 50u);
    for (int r = 0; r < target.ny; ++r) {
        for (int c = 0; c < target.nx; ++c) {
            SCOPED_TRACE(::testing::Message() << r << ", " << c);
            const auto& t = g.origin.triangle[static_cast<std::size_t>(r * target.nx + c)];
            if (g.origin.at(r, c) == NodeOrigin::Missing) continue;
            const double x = -0.5 + c / 8.0, y = -0.5 + r / 8.0;
            const GriddedPoint &a = g.origin.points[t[0]], &b = g.origin.points[t[1]], &p = g.origin.points[t[2]];
            // Signed areas of the node against each edge: all of one sign.
            auto side = [&](const GriddedPoint& u, const GriddedPoint& v) {
                return (v.x - u.x) * (y - u.y) - (v.y - u.y) * (x - u.x);
            };
            const double s1 = side(a, b), s2 = side(b, p), s3 = side(p, a);
            EXPECT_TRUE((s1 >= -1e-12 && s2 >= -1e-12 && s3 >= -1e-12) || (s1 <= 1e-12 && s2 <= 1e-12 && s3 <= 1e-12));
        }
    }
}

// A node on a point is that point, exactly; equal points are averaged into
// one and counted.
TEST(GridScattered, NodesOnPointsAreDataPointsAndEqualPointsAreAveraged) {
    std::vector<GriddedPoint> points = {
        {0, 0, 1, 0, 1}, {2, 0, 5, 1, 1}, {0, 2, 9, 2, 1}, {2, 2, 3, 3, 1},
        {2, 2, 7, 4, 1}, {1, 1, 4.25, 5, 1}, {2, 2, 8, 6, 1}, {0, 0, 3, 7, 1},
    };
    const ScatterTarget target{3, 3, 0, 2, 0, 2};
    for (GridMethod method : {GridMethod::Linear, GridMethod::Natural}) {
        SCOPED_TRACE(static_cast<int>(method));
        const Gridded g = run(points, target, method);
        ASSERT_EQ(g.outcome.status, ScatterStatus::Done);
        EXPECT_EQ(g.outcome.duplicates, 3);
        EXPECT_EQ(g.outcome.merged, 2);
        EXPECT_EQ(g.grid[0], 2);  // (1 + 3) / 2
        EXPECT_EQ(g.grid[8], 6);  // (3 + 7 + 8) / 3
        EXPECT_EQ(g.grid[4], 4.25);
        for (int k : {0, 2, 4, 6, 8}) EXPECT_EQ(g.origin.origin[static_cast<std::size_t>(k)], NodeOrigin::DataPoint) << k;
        EXPECT_EQ(g.origin.at(0, 1), NodeOrigin::Interpolated);
        if (method == GridMethod::Linear) {
            const GriddedPoint& corner = g.origin.points[static_cast<std::size_t>(g.origin.triangle[8][0])];
            EXPECT_EQ(corner.count, 3);
            EXPECT_EQ(corner.record, 3);  // the first of the three in the file
            EXPECT_EQ(corner.z, 6);
        }
    }
}

// Inputs that span no triangle are refused and leave the grid alone; huge
// and tiny coordinates grid as their scaled copies do.
TEST(GridScattered, DegenerateAndExtremeInputs) {
    struct Case {
        const char* name;
        std::vector<GriddedPoint> points;
    };
    std::vector<GriddedPoint> sameMany(100000, GriddedPoint{1, 1, 2, 0, 1});
    const Case refused[] = {
        {"no point", {}},
        {"two points", {{0, 0, 1, 0, 1}, {1, 1, 2, 1, 1}}},
        {"all on a line", {{0, 0, 1, 0, 1}, {1, 1, 2, 1, 1}, {2, 2, 3, 2, 1}, {5, 5, 3, 3, 1}}},
        {"three equal", {{0, 0, 1, 0, 1}, {0, 0, 2, 1, 1}, {0, 0, 3, 2, 1}}},
        {"many equal", sameMany},
    };
    const ScatterTarget target{5, 5, 0, 2, 0, 2};
    for (const Case& c : refused) {
        for (GridMethod method : {GridMethod::Linear, GridMethod::Natural, GridMethod::Binned}) {
            SCOPED_TRACE(::testing::Message() << c.name << " method " << static_cast<int>(method));
            const Gridded g = run(c.points, target, method);
            EXPECT_EQ(g.outcome.status, ScatterStatus::NoTriangle);
            EXPECT_EQ(g.grid, std::vector<double>(25, -1.0));
            EXPECT_TRUE(g.origin.origin.empty());
        }
    }
    for (double scale : {1e300, 1e-300, 1e150}) {
        for (GridMethod method : {GridMethod::Linear, GridMethod::Natural}) {
            SCOPED_TRACE(::testing::Message() << scale << " method " << static_cast<int>(method));
            const ScatterTarget unit{21, 21, -1, 1, -1, 1};
            const ScatterTarget big{21, 21, -scale, scale, -scale, scale};
            const Gridded a = run(discPoints(300, 5), unit, method);
            const Gridded b = run(discPoints(300, 5, scale), big, method);
            ASSERT_EQ(b.outcome.status, ScatterStatus::Done);
            for (std::size_t k = 0; k < a.grid.size(); ++k) {
                if (std::isnan(a.grid[k])) {
                    EXPECT_TRUE(std::isnan(b.grid[k])) << k;
                } else {
                    EXPECT_NEAR(b.grid[k], a.grid[k], 1e-9) << k;
                }
            }
        }
    }
}

// A gap distance leaves nodes farther than it from every point missing; 0,
// a negative, a NaN or a huge one is no gap.
TEST(GridScattered, TheGapDistanceMakesNodesFarFromEveryPointMissing) {
    // A square's corners and its centre: the nodes near the middle of the
    // edges lie 1 from the nearest point.
    const std::vector<GriddedPoint> points = {
        {0, 0, 0, 0, 1}, {4, 0, 0, 1, 1}, {0, 4, 0, 2, 1}, {4, 4, 0, 3, 1}, {2, 2, 1, 4, 1}};
    const ScatterTarget target{5, 5, 0, 4, 0, 4};
    struct Case {
        double gap;
        int missing;
    };
    // Node distances to the nearest point: 0 at the five points, 1 next to
    // the corners and the centre, sqrt 2 at (1,1)-like nodes ... (2,0): 2.
    const Case cases[] = {{0, 0}, {-1, 0}, {NAN, 0}, {1e308, 0}, {INFINITY, 0}, {1.5, 4}, {0.5, 20}};
    for (GridMethod method : {GridMethod::Linear, GridMethod::Natural}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "gap " << c.gap << " method " << static_cast<int>(method));
            const Gridded g = run(points, target, method, c.gap);
            ASSERT_EQ(g.outcome.status, ScatterStatus::Done);
            int missing = 0;
            for (std::size_t k = 0; k < g.grid.size(); ++k) {
                const bool m = g.origin.origin[k] == NodeOrigin::Missing;
                EXPECT_EQ(std::isnan(g.grid[k]), m) << k;
                missing += m;
            }
            EXPECT_EQ(missing, c.missing);
        }
    }
}

// The rows split among threads give the grid one thread gives.
TEST(GridScattered, ThreadsChangeNothing) {
    const ScatterTarget target{60, 47, -1, 1, -1, 1};
    for (GridMethod method : {GridMethod::Linear, GridMethod::Natural}) {
        const Gridded one = run(discPoints(500, 9), target, method, 0, 1);
        const Gridded many = run(discPoints(500, 9), target, method, 0, 7);
        ASSERT_EQ(one.grid.size(), many.grid.size());
        for (std::size_t k = 0; k < one.grid.size(); ++k) {
            if (std::isnan(one.grid[k])) {
                EXPECT_TRUE(std::isnan(many.grid[k]));
            } else {
                EXPECT_EQ(one.grid[k], many.grid[k]) << k;
            }
        }
    }
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// The mean of many equal points is their value, and values near the largest
// double average without overflowing.
TEST(GridScattered, EqualPointsAverageExactlyAndWithoutOverflow) {
    struct Case {
        double z;
        int copies;
    };
    for (const Case& c : {Case{7, 200000}, Case{1.7e308, 4}, Case{-1.7e308, 3}}) {
        SCOPED_TRACE(c.z);
        std::vector<GriddedPoint> points = {{0, 0, 1, 0, 1}, {3, 0, 2, 1, 1}, {0, 3, 3, 2, 1}};
        for (int k = 0; k < c.copies; ++k) points.push_back({1.5, 1.5, c.z, 3 + k, 1});
        std::vector<double> grid(16);
        GridOrigin origin;
        const ScatterOutcome o =
            gridScattered(points, ScatterTarget{4, 4, 0, 3, 0, 3}, GridMethod::Linear, 0, grid.data(), origin, 2);
        ASSERT_EQ(o.status, ScatterStatus::Done);
        EXPECT_EQ(o.duplicates, c.copies - 1);
        EXPECT_EQ(o.distinct, 4);
        EXPECT_TRUE(std::isfinite(grid[5]));
        const auto& t = origin.triangle[5];
        bool named = false;
        for (int k : t) named = named || (origin.points[static_cast<std::size_t>(k)].count == c.copies &&
                                          origin.points[static_cast<std::size_t>(k)].z == c.z);
        EXPECT_TRUE(named);
    }
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// On samples of smooth surfaces, natural neighbours (smoothed by the
// points' slopes) come closer to the surface than the linear method, which
// is scipy's griddata to 1e-9; at the points themselves both are exact.
TEST(GridScattered, NaturalNeighboursComeCloserToASmoothSurfaceThanLinear) {
    struct Surface {
        const char* name;
        double (*z)(double, double);
    };
    const Surface surfaces[] = {
        {"waves and a bump",
         [](double x, double y) {
             return 500 * std::sin(3 * x) * std::cos(2 * y) +
                    300 * std::exp(-((x - 0.6) * (x - 0.6) + (y - 0.3) * (y - 0.3)) * 8) + 200 * x * y;
         }},
        {"four peaks",
         [](double x, double y) {
             const double a = 9 * x, b = 9 * y;
             return 0.75 * std::exp(-((a - 2) * (a - 2) + (b - 2) * (b - 2)) / 4) +
                    0.75 * std::exp(-(a + 1) * (a + 1) / 49 - (b + 1) / 10) +
                    0.5 * std::exp(-((a - 7) * (a - 7) + (b - 3) * (b - 3)) / 4) -
                    0.2 * std::exp(-(a - 4) * (a - 4) - (b - 7) * (b - 7));
         }},
        {"a saddle far from the origin", [](double x, double y) { return 1e4 + (x - 0.5) * (x - 0.3) * 40 - y * y * 25; }},
    };
    const ScatterTarget target{61, 47, 0, 1, 0, 1};
    for (const Surface& s : surfaces) {
        for (int count : {300, 3000, 20000}) {
            SCOPED_TRACE(::testing::Message() << s.name << ", " << count << " points");
            std::mt19937_64 rng(static_cast<unsigned>(count) * 31 + 7);
            std::uniform_real_distribution<double> u(0, 1);
            std::vector<GriddedPoint> points;
            for (int i = 0; i < count; ++i) {
                const double x = u(rng), y = u(rng);
                points.push_back({x, y, s.z(x, y), i, 1});
            }
            // A few points right on nodes.
            for (int k = 0; k < 5; ++k) {
                const double x = (7 + 11 * k) / 60.0, y = (5 + 8 * k) / 46.0;
                points.push_back({x, y, s.z(x, y), count + k, 1});
            }
            const Gridded linear = run(points, target, GridMethod::Linear);
            const Gridded natural = run(points, target, GridMethod::Natural);
            ASSERT_EQ(natural.outcome.status, ScatterStatus::Done);
            double linearSum = 0, naturalSum = 0;
            for (int r = 0; r < target.ny; ++r) {
                for (int c = 0; c < target.nx; ++c) {
                    const std::size_t at = static_cast<std::size_t>(r * target.nx + c);
                    const double a = linear.grid[at], b = natural.grid[at];
                    ASSERT_EQ(std::isnan(a), std::isnan(b)) << r << ", " << c;
                    if (std::isnan(a)) continue;
                    const double truth = s.z(c / 60.0, r / 46.0);
                    linearSum += (a - truth) * (a - truth);
                    naturalSum += (b - truth) * (b - truth);
                }
            }
            EXPECT_LT(naturalSum, linearSum);
            for (int k = 0; k < 5; ++k) {
                const int c = 7 + 11 * k, r = 5 + 8 * k;
                const std::size_t at = static_cast<std::size_t>(r * target.nx + c);
                EXPECT_EQ(natural.origin.at(r, c), NodeOrigin::DataPoint);
                EXPECT_EQ(natural.grid[at], points[static_cast<std::size_t>(count + k)].z);
                EXPECT_EQ(linear.grid[at], natural.grid[at]);
            }
        }
    }
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// Lattices of one column or row, and bounds given the wrong way round,
// give the nodes where they stand: the plane's values there, and for the
// reversed bounds the mirrored grid of the usual ones.
TEST(GridScattered, OddLatticesGiveTheNodesOfTheUsualOnes) {
    const std::vector<GriddedPoint> points = discPoints(400, 11);
    struct Case {
        const char* name;
        ScatterTarget odd;
        bool mirrorX, mirrorY;
    };
    const Case cases[] = {
        {"one column", {1, 21, 0.3, 0.3, -1, 1}, false, false},
        {"one row", {25, 1, -1, 1, -0.2, -0.2}, false, false},
        {"x from right to left", {25, 21, 1, -1, -1, 1}, true, false},
        {"y from top to bottom", {25, 21, -1, 1, 1, -1}, false, true},
    };
    auto at = [](double lo, double hi, int n, int i) { return n > 1 ? lo + (hi - lo) * i / (n - 1) : lo; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScatterTarget& t = c.odd;
        const ScatterTarget usual{t.nx, t.ny, std::min(t.xMin, t.xMax), std::max(t.xMin, t.xMax),
                                  std::min(t.yMin, t.yMax), std::max(t.yMin, t.yMax)};
        const Gridded odd = run(points, t, GridMethod::Linear);
        const Gridded ordered = run(points, usual, GridMethod::Linear);
        ASSERT_EQ(odd.outcome.status, ScatterStatus::Done);
        int valued = 0;
        for (int r = 0; r < t.ny; ++r) {
            for (int k = 0; k < t.nx; ++k) {
                const double a = odd.grid[static_cast<std::size_t>(r * t.nx + k)];
                const int rr = c.mirrorY ? t.ny - 1 - r : r, kk = c.mirrorX ? t.nx - 1 - k : k;
                const double b = ordered.grid[static_cast<std::size_t>(rr * t.nx + kk)];
                const double x = at(t.xMin, t.xMax, t.nx, k), y = at(t.yMin, t.yMax, t.ny, r);
                if (x * x + y * y > 0.8) continue;  // near the hull: in or out by chance
                ++valued;
                EXPECT_NEAR(a, plane(x, y), 1e-9) << r << ", " << k;
                EXPECT_NEAR(a, b, 1e-12) << r << ", " << k;
            }
        }
        EXPECT_GT(valued, 0);
    }
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// Many points, as the linear method lays in strips, with equal points among
// them: the lay starts over from the merged points, so a node on a doubled
// point holds the mean, and the grid is the one of fewer threads.
TEST(GridScattered, EqualPointsAmongManyAreMergedBeforeTheLay) {
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<GriddedPoint> points;
    for (int i = 0; i < 120000; ++i) {
        const double x = u(rng), y = u(rng);
        points.push_back({x, y, plane(x, y), i, 1});
    }
    // Ten nodes get a point twice, 1 and 3 above the plane.
    const ScatterTarget target{100, 100, 0, 1, 0, 1};
    for (int k = 0; k < 10; ++k) {
        // Where the nodes stand: the start plus the index times the step.
        const double x = (5 + 9 * k) * (1.0 / 99), y = (3 + 8 * k) * (1.0 / 99);
        points.push_back({x, y, plane(x, y) + 1, 120000 + 2 * k, 1});
        points.push_back({x, y, plane(x, y) + 3, 120001 + 2 * k, 1});
    }
    const Gridded one = run(points, target, GridMethod::Linear, 0, 1);
    const Gridded two = run(points, target, GridMethod::Linear, 0, 2);
    for (const Gridded* g : {&one, &two}) {
        ASSERT_EQ(g->outcome.status, ScatterStatus::Done);
        EXPECT_EQ(g->outcome.duplicates, 10);
        EXPECT_EQ(g->outcome.merged, 10);
        for (int k = 0; k < 10; ++k) {
            const int c = 5 + 9 * k, r = 3 + 8 * k;
            EXPECT_EQ(g->origin.at(r, c), NodeOrigin::DataPoint);
            EXPECT_NEAR(g->grid[static_cast<std::size_t>(r * 100 + c)], plane(c * (1.0 / 99), r * (1.0 / 99)) + 2, 1e-12);
        }
    }
    for (std::size_t k = 0; k < one.grid.size(); ++k) {
        if (std::isnan(one.grid[k])) {
            EXPECT_TRUE(std::isnan(two.grid[k])) << k;
        } else {
            EXPECT_NEAR(one.grid[k], two.grid[k], 1e-12) << k;
        }
    }
}

}  // namespace
}  // namespace gridtint
