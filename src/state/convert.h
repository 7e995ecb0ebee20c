// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one rule for turning a real into a 32-bit integer, shared by
// the grid loads, the samplers and the level and color computations.
#pragma once

#include <climits>
#include <cstdint>

namespace gridtint {

// Truncates toward zero; a NaN or a value whose truncation does not fit in
// 32 bits gives INT_MIN (whose low byte is 0), never undefined behaviour.
inline int truncToInt(double x) {
    if (x > -2147483649.0 && x < 2147483648.0) return static_cast<int>(x);
    return INT_MIN;
}

// a - b in 32-bit two's complement, wrapping on overflow.
inline int wrapSub(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace gridtint
