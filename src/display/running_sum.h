// SPDX-License-Identifier: GPL-3.0-or-later
// Running sums without the loop: the value a repeated floating-point
// addition reaches after any number of steps, bit for bit.
//
// Axis labels show value, value + step, (value + step) + step, ... with the
// rounding of every addition. A tick count near the int limit would take
// billions of additions; this unit takes them in jumps of whole stretches
// whose rounding is known, so the result is the one the loop gives, in time
// that does not grow with the count. It does not format or draw anything.
#pragma once

namespace gridtint {

// The result of performing `value = value + step` n times in double
// precision with round-to-nearest-even. n <= 0 returns value unchanged.
// NaN and infinite values and steps give what the loop gives.
double advanceRunningSum(double value, double step, long long n);

}  // namespace gridtint
