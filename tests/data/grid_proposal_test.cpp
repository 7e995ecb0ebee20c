/*
 * Checks proposeGridSize, which turns a point count, the x and y extents and two maxima into a
 * count of columns and rows. A table pins exact sizes for ordinary, capped and degenerate input,
 * and a sweep over counts and aspects then bounds the error that rounding to whole nodes may
 * bring.
 */
#include "data/grid_proposal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gridtint {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ProposeGridSize, AboutOneNodePerPointInTheExtentsAspect) {
    struct Case {
        const char* name;
        // long long, as the last row's ten billion points exceed a 32-bit int.
        long long points;
        double xMin, xMax, yMin, yMax;
        int maxNx, maxNy;
        GridSize want;
    };
    // 155 points on 2785 by 3897 give sqrt(155 * 0.715) = 10.5 columns and sqrt(155 / 0.715) =
    // 14.7 rows, so 11 by 15. An x range that is empty, reversed, NaN or infinite gets one column,
    // and the rows take the whole count.
    const Case cases[] = {
        {"square", 10000, 0, 1, 0, 1, 512, 512, {100, 100}},
        {"twice as wide", 20000, 0, 2, 5, 6, 512, 512, {200, 100}},
        {"tall", 155, 178605, 181390, 329714, 333611, 512, 512, {11, 15}},
        {"limited by the map, aspect kept", 1000000, 0, 4, 0, 1, 512, 512, {512, 128}},
        {"limited by its height", 1000000, 0, 1, 0, 1, 1000, 300, {300, 300}},
        {"a strip narrower than a node", 100, 0, 1000, 0, 1, 512, 512, {100, 1}},
        {"all x equal", 40, 3, 3, 0, 1, 512, 512, {1, 40}},
        {"all y equal, too many points", 4000, 0, 1, 2, 2, 512, 512, {512, 1}},
        {"all points equal", 1000, 1, 1, 2, 2, 512, 512, {1, 1}},
        {"one point", 1, 0, 1, 0, 1, 512, 512, {1, 1}},
        {"no point", 0, 0, 1, 0, 1, 512, 512, {1, 1}},
        {"negative count", -5, 0, 1, 0, 1, 512, 512, {1, 1}},
        {"maxima below 1", 100, 0, 1, 0, 1, 0, -3, {1, 1}},
        {"widths of 1e308", 10000, -1e308, 1e308, -1e308, 1e308, 512, 512, {100, 100}},
        {"1e-300 by 1e300", 10000, 0, 1e-300, 0, 1e300, 512, 512, {1, 512}},
        {"NaN bounds", 100, NAN, 1, 0, 1, 512, 512, {1, 100}},
        {"infinite bounds", 100, -kInf, kInf, 0, 1, 512, 512, {1, 100}},
        {"reversed range", 100, 1, 0, 0, 1, 512, 512, {1, 100}},
        {"ten billion points", 10000000000LL, 0, 1, 0, 1, 512, 512, {512, 512}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GridSize g = proposeGridSize(c.points, c.xMin, c.xMax, c.yMin, c.yMax, c.maxNx, c.maxNy);
        EXPECT_EQ(g.nx, c.want.nx);
        EXPECT_EQ(g.ny, c.want.ny);
    }
}

// Between the table's rows: the node count stays near the point count and
// the node steps near each other, whenever the map leaves room.
TEST(ProposeGridSize, KeepsTheCountAndTheStepsClose) {
    for (long long points : {7LL, 155LL, 1000LL, 9999LL, 123457LL}) {
        for (double aspect : {0.05, 0.3, 1.0, 2.5, 17.0}) {
            SCOPED_TRACE(::testing::Message() << points << " points, aspect " << aspect);
            const GridSize g = proposeGridSize(points, 0, aspect, 0, 1, 100000, 100000);
            const double nodes = static_cast<double>(g.nx) * g.ny;
            // Rounding two sides by up to a half each moves their product by at most half their
            // sum plus a quarter.
            EXPECT_LE(std::fabs(nodes - points), 0.5 * (g.nx + g.ny) + 1);
            if (g.nx > 2 && g.ny > 2) {
                // The log treats both directions alike: 0.4 lets one step be about 1.5 times the
                // other. Sides of one or two nodes are left out, where rounding weighs too much.
                EXPECT_NEAR(std::log((aspect / g.nx) / (1.0 / g.ny)), 0, 0.4);
            }
        }
    }
}

}  // namespace
}  // namespace gridtint
