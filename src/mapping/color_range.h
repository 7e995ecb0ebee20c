// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic color range: what "Auto adjust color range" makes of the
// z range, in the current scale mode, and with a percentile of the grid.
//
// It does not decide when the range is derived (the Data dialog's OK, a
// grid load and a change of scale mode do) and builds no image.
#pragma once


namespace gridtint {

struct AppState;

// Sets colorZmin and colorZmax from the state's zMin and zMax:
// - linear scale: the z range narrowed by a tenth of its width at each end;
// - log scale: the same narrowing in log10, over the positive values; with
//   zMin at or below zero the least positive value of the grid stands for
//   it when the grid may be read (else the linear narrowing is kept until
//   it may);
// - autoRangePercent p with 0 < p < 50, when the grid may be read: the p-th
//   and (100 - p)-th percentiles of its finite values (its positive ones in
//   the log scale), interpolated between ranks, not narrowed further.
// With autoRangeKind 1 the z range (in the log scale its positive part, as
// above) is taken whole, not narrowed, and the percentile is not used;
// with 2 the percentile, and the whole range where none is in force.
// gridCurrent says whether dataGrid holds the data of zMin and zMax. Every
// finite cell is a value, -9999 included, as it is to the survey: a loaded
// grid holds no empty cells. A grid without a value to use leaves the
// narrowing of the z range.
void deriveColorRange(AppState& s, bool gridCurrent);

}  // namespace gridtint
