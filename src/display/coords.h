// SPDX-License-Identifier: GPL-3.0-or-later
// Client-area coordinates of the painted elements.
//
// Positions are sums and products of user settings, any of which may be near
// the int limits (the axes dialog takes digits without a range check), so the
// painting code computes them in 64 bits and converts them here.
#pragma once

#include <algorithm>
#include <climits>

namespace gridtint {

// v clamped into the int range. A position beyond it lies outside every
// surface either way; clamping keeps it there, where wrapping could bring it
// back into view.
inline int toCoord(long long v) {
    if (v < INT_MIN) return INT_MIN;
    if (v > INT_MAX) return INT_MAX;
    return static_cast<int>(v);
}

// No label reaches further than this from its top-left corner, right or
// down: a label holds at most some 330 characters. Labels whose corner lies
// further left of or above the surface cannot show and are skipped.
inline constexpr long long kTextReach = 1LL << 16;

// Indices first to last (inclusive); empty when last < first.
struct IndexRange {
    long long first;
    long long last;
};

// For a key that does not decrease with the index over 0..count: the
// indices whose key lies in [lo, hi), widened by one index on each side (a
// tick's neighbours place its minor ticks, and the measuring surface must
// see the first element beyond its edge), within 0..count.
template <class Key>
IndexRange keyRange(long long count, Key key, long long lo, long long hi) {
    auto firstAtLeast = [&](long long v) {
        long long a = 0, b = count + 1;  // answer in [a, b]
        while (a < b) {
            long long mid = a + (b - a) / 2;
            if (key(mid) >= v) b = mid; else a = mid + 1;
        }
        return a;
    };
    if (hi <= lo) return {0, -1};
    return {std::max(firstAtLeast(lo) - 1, 0LL), std::min(firstAtLeast(hi), count)};
}

// The first index from 0 to i whose key equals key(i).
template <class Key>
long long firstOfRun(Key key, long long i) {
    const long long k = key(i);
    long long a = 0, b = i;  // key(b) == k; answer in [a, b]
    while (a < b) {
        long long mid = a + (b - a) / 2;
        if (key(mid) == k) b = mid; else a = mid + 1;
    }
    return a;
}

// The last index from i to count whose key equals key(i).
template <class Key>
long long lastOfRun(long long count, Key key, long long i) {
    const long long k = key(i);
    long long a = i, b = count;  // key(a) == k; answer in [a, b]
    while (a < b) {
        long long mid = b - (b - a) / 2;
        if (key(mid) == k) a = mid; else b = mid - 1;
    }
    return a;
}

}  // namespace gridtint
