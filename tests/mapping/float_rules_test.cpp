// SPDX-License-Identifier: GPL-3.0-or-later
// The weighted map's formulas as the project's floating-point options make
// them: each product, sum and quotient rounded on its own, in the order
// written, and NaN tested for what it is. The reference below forces that
// through volatile temporaries, whatever this file's own options are; the
// inputs are ones where a fused multiply-add, another summation order, a
// division done as a multiplication by the reciprocal, or a NaN test
// folded away would each give other bits. A change of the options that
// changes a result (-ffp-contract=fast on a target with FMA, -ffast-math or
// one of its parts) fails here.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "grid_fixture.h"
#include "mapping/map_builder.h"
#include "mapping/samplers.h"
#include "platform/headless_ui.h"

using namespace gridtint;
using gridtint::testing::loadGrid;

namespace {

// Each operation through memory, so that none is fused with the next or
// reordered.
double rounded(double v) {
    volatile double held = v;
    return held;
}

struct Weights {
    double w00, w01, w10, w11;
};

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// By its bits, so that no option of this file's can fold the test away.
bool isNaN(double v) { return (bits(v) & 0x7fffffffffffffffull) > 0x7ff0000000000000ull; }

// The four corners' capped distances and the weights' denominator, for
// the offsets ex, ey of a pixel from its lower-left node.
struct Distances {
    double d00, d01, d10, d11, u;
};

double capped(double squared) {
    const double d = rounded(std::sqrt(squared));
    return d > 1 ? 1 : d;
}

Distances distances(double ex, double ey) {
    const double ex2 = rounded(ex * ex), fx2 = rounded(rounded(1 - ex) * rounded(1 - ex));
    const double ey2 = rounded(ey * ey), fy2 = rounded(rounded(1 - ey) * rounded(1 - ey));
    Distances d{capped(rounded(ex2 + ey2)), capped(rounded(ex2 + fy2)), capped(rounded(fx2 + ey2)),
                capped(rounded(fx2 + fy2)), 0};
    d.u = rounded(4 - rounded(rounded(rounded(d.d01 + d.d00) + d.d10) + d.d11));
    return d;
}

// The weighted sampler's weights, written out.
Weights weightsAsWritten(const Distances& d) {
    return {rounded(rounded(1 - d.d00) / d.u), rounded(rounded(1 - d.d01) / d.u),
            rounded(rounded(1 - d.d10) / d.u), rounded(rounded(1 - d.d11) / d.u)};
}

// A node of weight 0 adds nothing, even a NaN.
double weighed(double w, double z) {
    const double p = rounded(w * z);
    return isNaN(p) && w == 0 ? 0.0 : p;
}

double blendAsWritten(const Weights& w, const double z[4]) {
    double sum = weighed(w.w00, z[0]);
    sum = rounded(weighed(w.w01, z[1]) + sum);
    sum = rounded(weighed(w.w10, z[2]) + sum);
    return rounded(weighed(w.w11, z[3]) + sum);
}

// The same blend and weights as other options would compute them.
double blendFused(const Weights& w, const double z[4]) {
    double sum = rounded(w.w00 * z[0]);
    sum = std::fma(w.w01, z[1], sum);
    sum = std::fma(w.w10, z[2], sum);
    return std::fma(w.w11, z[3], sum);
}

double blendReordered(const Weights& w, const double z[4]) {
    const double a = rounded(w.w00 * z[0]), b = rounded(w.w01 * z[1]);
    const double c = rounded(w.w10 * z[2]), d = rounded(w.w11 * z[3]);
    return rounded(rounded(a + b) + rounded(c + d));
}

Weights weightsByReciprocal(const Distances& d) {
    const double r = rounded(1 / d.u);
    return {rounded(rounded(1 - d.d00) * r), rounded(rounded(1 - d.d01) * r), rounded(rounded(1 - d.d10) * r),
            rounded(rounded(1 - d.d11) * r)};
}

}  // namespace

// A grid of finite values and one with a missing (NaN) node: the map
// builder blends the two kinds in loops of their own.
TEST(FloatingPointRules, TheWeightedMapRoundsEveryOperationAsWritten) {
    constexpr int nx = 19, ny = 13;
    const int nanRow = 6, nanColumn = 9;
    int fusedDiffers = 0, reorderedDiffers = 0, reciprocalDiffers = 0, finiteBesideNaN = 0, nanFromNaN = 0;
    for (const bool withNaN : {false, true}) {
        SCOPED_TRACE(withNaN ? "a grid with a NaN node" : "a finite grid");
        std::mt19937_64 rng(11);
        std::uniform_real_distribution<double> value(-1e3, 1e3);
        AppState s;
        HeadlessUi ui;
        loadGrid(s, nx, ny, [&](int r, int c) {
            const double v = value(rng);
            return withNaN && r == nanRow && c == nanColumn ? std::numeric_limits<double>::quiet_NaN() : v;
        });
        s.mapWidth = 401;
        s.mapHeight = 277;
        s.smoothing = 1;
        ASSERT_EQ(buildMap(s, ui), StageResult::Done);
        for (int i = 0; i < s.mapHeight; ++i)
            for (int j = 0; j < s.mapWidth; ++j) {
                double gx, gy;
                ASSERT_EQ(mapToGrid(s, j, i, gx, gy), 1);
                const int c = static_cast<int>(gx), r = static_cast<int>(gy);
                const bool up = r + 1 < ny, right = c + 1 < nx;
                const double z00 = s.dataGrid[r][c];
                const double z[4] = {z00, up ? s.dataGrid[r + 1][c] : z00, right ? s.dataGrid[r][c + 1] : z00,
                                     up && right ? s.dataGrid[r + 1][c + 1] : z00};
                const Distances d = distances(std::fabs(gx - c), std::fabs(gy - r));
                const Weights w = weightsAsWritten(d);
                const double want = blendAsWritten(w, z);
                const double got = s.mapGrid[i][j];
                ASSERT_EQ(bits(got), bits(want)) << "pixel " << j << "," << i << ": " << got << " against " << want;
                if (isNaN(z[0]) || isNaN(z[1]) || isNaN(z[2]) || isNaN(z[3])) {
                    (isNaN(got) ? nanFromNaN : finiteBesideNaN) += 1;
                    continue;
                }
                fusedDiffers += bits(blendFused(w, z)) != bits(want);
                reorderedDiffers += bits(blendReordered(w, z)) != bits(want);
                reciprocalDiffers += bits(blendAsWritten(weightsByReciprocal(d), z)) != bits(want);
            }
    }
    // The inputs tell the rules apart: each other way of computing gives
    // other bits somewhere, and the NaN node spoils the pixels that weigh
    // it and no others.
    EXPECT_GT(fusedDiffers, 0);
    EXPECT_GT(reorderedDiffers, 0);
    EXPECT_GT(reciprocalDiffers, 0);
    EXPECT_GT(finiteBesideNaN, 0);
    EXPECT_GT(nanFromNaN, 0);
}
