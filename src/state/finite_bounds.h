// SPDX-License-Identifier: GPL-3.0-or-later
// The least and greatest finite values of a run of doubles and their count,
// in one pass that the compiler can run on vector registers.
#pragma once

#include <algorithm>
#include <limits>

namespace gridtint {

struct FiniteBounds {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    long long count = 0;

    void merge(const FiniteBounds& other) {
        lo = std::min(lo, other.lo);
        hi = std::max(hi, other.hi);
        count += other.count;
    }
};

inline void addFiniteBounds(const double* values, int n, FiniteBounds& b) {
    double lo = b.lo, hi = b.hi;
    long long count = 0;
    // Without branches: v - v is 0 for a finite v and NaN for the others.
    for (int j = 0; j < n; ++j) {
        const double v = values[j];
        const bool finite = v - v == 0;
        lo = finite && v < lo ? v : lo;
        hi = finite && v > hi ? v : hi;
        count += finite ? 1 : 0;
    }
    b.lo = lo, b.hi = hi, b.count += count;
}

}  // namespace gridtint
