// SPDX-License-Identifier: GPL-3.0-or-later
// Arithmetic over a range whose ends are finite but lie further apart than
// the largest double (data of -1.7e308 to 1.7e308), where hi - lo itself
// overflows to infinity.
//
// Each function gives the plain formula's result, to the bit, wherever
// hi - lo is finite, so that ordinary ranges keep their pictures; only an
// overflowing span is worked on the halves of its ends, which halving a
// normal double leaves exact and whose difference is finite. Ends that are
// not finite take the plain formula with whatever it gives.
#pragma once

#include <cmath>

namespace gridtint {

// True when hi - lo overflows though both ends are finite.
inline bool spanOverflows(double lo, double hi) {
    return std::isinf(hi - lo) && std::isfinite(lo) && std::isfinite(hi);
}

// (x - lo) / (hi - lo): where x lies in the range, 0 at lo and 1 at hi.
inline double fractionOf(double x, double lo, double hi) {
    if (!spanOverflows(lo, hi)) return (x - lo) / (hi - lo);
    return (x / 2 - lo / 2) / (hi / 2 - lo / 2);
}

// lo + (hi - lo) * t: the value a fraction t of the way from lo to hi.
inline double valueAt(double lo, double hi, double t) {
    if (!spanOverflows(lo, hi)) return lo + (hi - lo) * t;
    const double half = (hi / 2 - lo / 2) * t;
    return lo + half + half;
}

// (hi - lo) * num / den + lo: the same in the order of a label's formula.
inline double valueAt(double lo, double hi, double num, double den) {
    if (!spanOverflows(lo, hi)) return (hi - lo) * num / den + lo;
    // The fraction first: the half span times num could still overflow.
    const double half = (hi / 2 - lo / 2) * (num / den);
    return lo + half + half;
}

// (hi - lo) / n: one of n equal steps from lo to hi (n of 2 or more keeps
// it finite).
inline double stepOf(double lo, double hi, double n) {
    if (!spanOverflows(lo, hi)) return (hi - lo) / n;
    return (hi / 2 - lo / 2) / n * 2;
}

}  // namespace gridtint
