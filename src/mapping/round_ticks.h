// SPDX-License-Identifier: GPL-3.0-or-later
// Ticks at round values: steps of 1, 2 or 5 times a power of ten, and
// labels with no more digits than it takes to tell neighbours apart.
//
// The axes, the color scale and the contour levels all take their round
// values from here, so that a picture's numbers agree with each other.
#pragma once

#include <string>
#include <vector>

namespace gridtint {

// The most values roundValues gives, whatever the range and the step.
inline constexpr int kMaxRoundValues = 1000;

// The least step of 1, 2 or 5 times a power of ten that cuts a span of
// the given width into at most maxIntervals parts (at least one part).
// 0 when the span is not a finite positive number.
double roundStep(double span, int maxIntervals);

// The multiples of step from lo to hi (ends included, within a rounding
// of them), ascending; none when the range or the step is not finite and
// positive, or when there would be more than kMaxRoundValues of them.
std::vector<double> roundValues(double lo, double hi, double step);

// Multiples of a round step strictly inside (lo, hi), their count as near
// to wanted as a round step allows (the fewer on a tie); none when the
// range is not two different finite numbers or wanted is below 1.
std::vector<double> roundLevels(double lo, double hi, int wanted);

// The label of a multiple of step: fixed notation with as many decimals
// as the step needs ("0.5", "10", "-2.25" for a step of 0.25), and the
// exponent form when the numbers are very large or very small.
std::string roundLabel(double value, double step);

// How many of the round steps fit a length of pixels with one tick at
// least every `spacing` pixels apart; at least 1.
int roundIntervalsFor(long long length, int spacing);

}  // namespace gridtint
