// SPDX-License-Identifier: GPL-3.0-or-later
// The four-node blend behind the weighted sampler, split into the weights
// and their sum so that the map builder can compute the weights of a whole
// row in one tight loop and still produce the sampler's exact bits.
#pragma once

#include <cmath>

namespace gridtint {

struct CornerWeights {
    double w00, w01, w10, w11;
};

// A distance beyond 1 counts as exactly 1, so that node drops out.
inline double cappedDistance(double squared) {
    double d = std::sqrt(squared);
    return d > 1 ? 1 : d;
}

// ex2 = ex * ex and fx2 = (1 - ex) * (1 - ex) for the column offset ex in
// [0, 1), ey2 and fy2 likewise for the row offset. Weight = (1 - distance)
// over the sum of those numerators; the weights add up to 1.
inline CornerWeights cornerWeights(double ex2, double fx2, double ey2, double fy2) {
    double d00 = cappedDistance(ex2 + ey2);
    double d01 = cappedDistance(ex2 + fy2);
    double d10 = cappedDistance(fx2 + ey2);
    double d11 = cappedDistance(fx2 + fy2);
    // Positive: the nearest corner is at most sqrt(1/2) away.
    double u = 4 - (((d01 + d00) + d10) + d11);
    return {(1 - d00) / u, (1 - d01) / u, (1 - d10) / u, (1 - d11) / u};
}

// w * z, except that a node of weight 0 adds nothing even when its value
// is missing (NaN) or infinite: a blend is missing only when a node that
// takes part in it is. Finite values keep their bits (w * z itself).
inline double weighedNode(double w, double z) {
    double p = w * z;
    return p != p && w == 0 ? 0.0 : p;
}

// z00 is the lower-left node, z01 the one above it, z10 the one to its
// right, z11 the diagonal one; summed in this order.
inline double blendCorners(const CornerWeights& w, double z00, double z01, double z10, double z11) {
    double z = weighedNode(w.w00, z00);
    z = weighedNode(w.w01, z01) + z;
    z = weighedNode(w.w10, z10) + z;
    z = weighedNode(w.w11, z11) + z;
    return z;
}

// blendCorners for four finite values, bit for bit, without the tests that
// only values that are not finite need.
inline double blendFiniteCorners(const CornerWeights& w, double z00, double z01, double z10, double z11) {
    double z = w.w00 * z00;
    z = w.w01 * z01 + z;
    z = w.w10 * z10 + z;
    z = w.w11 * z11 + z;
    return z;
}

}  // namespace gridtint
