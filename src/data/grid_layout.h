// SPDX-License-Identifier: GPL-3.0-or-later
// The rule by which the records of a data file, in file order, lay out a
// grid: the first record starts the first row (or column); which coordinate
// moves between the first two records tells whether x or y varies first;
// the first record off both the first row and the first column is two past
// the end of the first full row (or column), which gives the row length;
// two coordinates are the same within kSameCoordinate. The survey, the
// follower of a growing file and the large-file samples all ask this one
// rule, so that they find the same grid in the same records.
//
// It reads no file and keeps no records: GridScan is the running survey of
// the records it is given.
#pragma once

#include <cmath>
#include <cstddef>

#include "state/app_state.h"

namespace gridtint {

// The z that a record read as z stands for under takeLog.
inline double logZ(double z) { return std::log10(std::fabs(z) + 1e-16); }

// Survey values count as different only beyond this tolerance.
inline constexpr double kSameCoordinate = 1e-10;
inline bool coordinatesDiffer(double a, double b) { return std::fabs(a - b) > kSameCoordinate; }

// How many rows of `length` records `count` records make: whole rows, and
// a short last one when it counts.
inline long long rowsOf(long long count, long long length, bool shortLastRow) {
    return count / length + (shortLastRow && count % length != 0 ? 1 : 0);
}

// The survey of records in file order, kept in plain members so that a
// loop over millions of records can keep them in registers: the ranges,
// the steps and the grid size that the first full row (or column) gives.
struct GridScan {
    double xMin, xMax, yMin, yMax, zMin, zMax, dx, dy;
    int gridNx, gridNy, xFirst;
    double x1, y1;             // the first record's
    bool xAlongFirst = false;  // x moves between the first two records

    // Starts at the first record; xFirstBefore is kept while no grid
    // dimension is found. z as the survey takes it (see surveyZ).
    static GridScan first(double x, double y, double z, int xFirstBefore) {
        constexpr double kInf = HUGE_VAL;
        GridScan g{x, x, y, y, kInf, -kInf, -1.0, -1.0, 0, 0, xFirstBefore, x, y};
        g.takeZ(z);
        return g;
    }

    // The z a record read as z stands for in the survey: logZ under
    // takeLog, a missing value (nan, inf) as NaN.
    static double surveyZ(double z, bool takeLog) {
        return finiteOrMissing(takeLog ? logZ(z) : z);
    }

    // Until a finite z is met the z range is empty (zMin above zMax).
    bool hasZ() const { return zMin <= zMax; }
    // True once the first row (or column) has given a dimension.
    bool hasGrid() const { return gridNx != 0 || gridNy != 0; }
    // Missing values are counted as records but stay out of the z range.
    void takeZ(double z) {
        if (isMissing(z)) return;
        if (z < zMin) zMin = z;
        if (z > zMax) zMax = z;
    }

    // The second record: which coordinate moves first.
    void second(double x) { xAlongFirst = coordinatesDiffer(x, x1); }

    // Record number `record` (1-based, in file order; the second one told
    // by second()) at x, y: when it is the first off both the first row
    // and the first column, it sets the grid size along the first row.
    void place(double x, double y, long long record) {
        if (hasGrid() || !coordinatesDiffer(x, x1) || !coordinatesDiffer(y, y1)) return;
        if (xAlongFirst) {
            gridNx = static_cast<int>(record - 2);
            xFirst = 1;
        } else {
            gridNy = static_cast<int>(record - 2);
            xFirst = 0;
        }
    }

    // Widens the ranges and sets the steps over n records (z as read,
    // before takeLog), with them in locals, where the compiler keeps them
    // in registers instead of storing them after every record.
    void widen(const double* xs, const double* ys, const double* zs, std::size_t stride, std::size_t n,
               bool takeLog) {
        double lxMin = xMin, lxMax = xMax, lyMin = yMin, lyMax = yMax, lzMin = zMin, lzMax = zMax;
        double ldx = dx, ldy = dy;
        const double fx = x1, fy = y1;
        for (std::size_t k = 0; k < n; ++k) {
            const double xr = xs[k * stride], yr = ys[k * stride];
            double zr = zs[k * stride];
            if (takeLog) zr = logZ(zr);
            zr = finiteOrMissing(zr);
            // A negative step counts as unset; decreasing coordinates keep
            // setting it.
            if (ldx < 0 && coordinatesDiffer(xr, fx)) ldx = xr - fx;
            if (ldy < 0 && coordinatesDiffer(yr, fy)) ldy = yr - fy;
            // A missing z compares false both ways and so stays out.
            lxMin = xr < lxMin ? xr : lxMin;
            lxMax = xr > lxMax ? xr : lxMax;
            lyMin = yr < lyMin ? yr : lyMin;
            lyMax = yr > lyMax ? yr : lyMax;
            lzMin = zr < lzMin ? zr : lzMin;
            lzMax = zr > lzMax ? zr : lzMax;
        }
        xMin = lxMin;
        xMax = lxMax;
        yMin = lyMin;
        yMax = lyMax;
        zMin = lzMin;
        zMax = lzMax;
        dx = ldx;
        dy = ldy;
    }

    // One record past the first: widen, then place.
    void add(double x, double y, double z, bool takeLog, long long record) {
        widen(&x, &y, &z, 1, 1, takeLog);
        place(x, y, record);
    }

    // A step stays negative only for a coordinate that falls from the
    // first record's (an unset one keeps every record at x1).
    bool xDescending() const { return dx < 0 && coordinatesDiffer(xMin, x1); }
    bool yDescending() const { return dy < 0 && coordinatesDiffer(yMin, y1); }
};

}  // namespace gridtint
