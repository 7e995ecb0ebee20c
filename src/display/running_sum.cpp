// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/running_sum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace gridtint {

namespace {

constexpr std::int64_t kTop = (std::int64_t{1} << 53) - 1;  // largest 53-bit significand
constexpr std::int64_t kLow = std::int64_t{1} << 52;        // smallest normal significand
constexpr int kMinExp = -1022;

// The stretch of doubles that share one spacing u with value: its binade,
// or for the smallest binade and the subnormals (which share the spacing
// 2^-1074) the whole band around zero. Inside it every double is a whole
// multiple a of u, and a sum that stays strictly inside rounds on that grid.
struct Stretch {
    int exp;          // u = 2^exp
    std::int64_t lo;  // admissible multiples a of u: lo <= a <= hi
    std::int64_t hi;
};

Stretch stretchOf(double value) {
    int e = value == 0.0 ? kMinExp : std::max(std::ilogb(value), kMinExp);
    Stretch st{e - 52, 0, 0};
    if (e == kMinExp) {
        // Subnormal band: exact sums, sign changes included.
        st.lo = -kTop;
        st.hi = kTop;
    } else if (value > 0) {
        // One multiple inside the lower end, so that a sum that rounds up
        // onto the binade's first double cannot have come from below it.
        st.lo = kLow + 1;
        st.hi = kTop;
    } else {
        st.lo = -kTop;
        st.hi = -(kLow + 1);
    }
    return st;
}

bool inside(const Stretch& st, double v, std::int64_t& a) {
    if (!std::isfinite(v)) return false;
    double q = std::ldexp(v, -st.exp);
    if (q < static_cast<double>(st.lo) || q > static_cast<double>(st.hi)) return false;
    a = static_cast<std::int64_t>(q);
    return static_cast<double>(a) == q;
}

}  // namespace

double advanceRunningSum(double value, double step, long long n) {
    while (n > 0) {
        if (!std::isfinite(value) || !std::isfinite(step)) {
            // An infinite or NaN sum is settled after two more additions.
            for (int i = 0; i < 2 && n > 0; ++i, --n) value = value + step;
            return value;
        }
        // Two plain additions inside one stretch fix the increment: after a
        // rounding inside the stretch the significand is even whenever the
        // step fell on a tie, so every later addition adds the same multiple.
        const Stretch st = stretchOf(value);
        std::int64_t a0 = 0;
        double v1 = value + step;
        --n;
        // An addition that changes nothing repeats for ever. This settles
        // the one start the stretches leave out: the first double of a
        // binade (a power of two) with a step below its half spacing.
        if (std::memcmp(&v1, &value, sizeof value) == 0) return value;
        if (!inside(st, value, a0) || n == 0) {
            value = v1;
            continue;
        }
        std::int64_t a1 = 0;
        if (!inside(st, v1, a1)) {
            value = v1;
            continue;
        }
        double v2 = v1 + step;
        --n;
        std::int64_t a2 = 0;
        if (!inside(st, v2, a2) || n == 0) {
            value = v2;
            continue;
        }
        const std::int64_t k = a2 - a1;
        if (k == 0) return v2;  // absorbed: no later addition changes it (nor the sign of a zero)
        std::int64_t room = n;
        if (k > 0) room = std::min<std::int64_t>(room, (st.hi - a2) / k);
        if (k < 0) room = std::min<std::int64_t>(room, (a2 - st.lo) / -k);
        value = std::ldexp(static_cast<double>(a2 + room * k), st.exp);
        n -= room;
    }
    return value;
}

}  // namespace gridtint
