// Client-area coordinates of the painted elements.
//
// Positions are sums and products of user settings, any of which may be near
// the int limits (the axes dialog takes digits without a range check), so the
// painting code computes them in 64 bits and converts them here.
#pragma once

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

}  // namespace gridtint
