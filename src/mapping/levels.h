// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a map value into a color level.
//
// In palette mode (displayMode 0) the level is the palette interval holding
// the value, -1 to paletteCount - 1. In every other mode it is the value's
// place in the color range [colorZmin, colorZmax], shaped by colorBalance and
// counted in colorLevels steps. It does not choose colors (colors.h does).
//
// scaleMode shapes that place: 0 (and any value other than 1 and 2) the
// linear range, 1 the range in log10, 2 equalized (the edges found in the
// map by buildImage, state.equalEdges). With useCentre set, modes 0 and 1
// give the range below colorCentre the lower half of the levels and the
// range above it the upper half. Palette mode ignores all of them.
#pragma once

#include <cstdint>
#include <vector>

#include "state/finite_bounds.h"
#include "state/grid.h"

namespace gridtint {

struct AppState;

// The level of v under the current settings; never fails, NaN included.
// Palette mode: -1 when paletteCount <= 0 or v is not above the first value,
// else the first k with v <= paletteValues[k + 1], else paletteCount - 1; a
// paletteCount above 256 counts as 256. Other modes: v clamped to colorZmin
// then colorZmax, t = (v - colorZmin) / (colorZmax - colorZmin),
// c = trunc(pow(t, colorBalance) * colorLevels) (NaN or beyond 32 bits gives
// -2147483648), inverted to colorLevels - c - 1 with 32-bit wrapping when
// invertLevels is set, then clamped to 0 and to colorLevels - 1.
//
// Log mode: v clamped to the range as above; a value at or below zero
// takes t = 0 (a NaN gets the linear scale's NaN level); else t = (log10 v - log10 colorZmin) /
// (log10 colorZmax - log10 colorZmin). A colorZmin at or below zero leaves
// t undefined (every positive value gets the level of a NaN, 0), as an
// empty linear range does. With useCentre the halves are spread apart:
// t = 0.5 * f^colorBalance below the centre, 0.5 + 0.5 * f^colorBalance
// above it, f the value's fraction of its half, so the centre itself is
// t = 0.5, the middle level trunc(colorLevels / 2), whatever the balance.
// A centre at or below zero in log mode is ignored; one beyond an end of
// the range counts as that end (centreInUse), so that end's half of the
// levels holds no value and the levels still rise with the value.
// Equalized: the number of inner edges (equalEdges[1] to [n - 2]) at or
// below v, then inverted and clamped as above; colorBalance does not apply;
// NaN gives what a NaN gives in the linear mode.
int levelOf(const AppState& s, double v);

// The centre the diverging levels and the scale are built around:
// colorCentre pinned into [colorZmin, colorZmax]; colorCentre itself when
// that range is reversed or not a number.
double centreInUse(const AppState& s);

// Where v lies against the color range of the continuous modes: -1 below
// its lesser end, 1 above its greater end, 0 inside it, and 0 in palette
// mode, for NaN, or when the range is not two finite numbers.
int rangeSide(const AppState& s, double v);

// Which ends of the color range the map's values go beyond, as rangeSide
// counts them: the map's bounds as buildMap recorded them, else the
// survey's z range. Both false in palette mode.
struct ClippedEnds {
    bool below = false;
    bool above = false;
};
ClippedEnds clippedEnds(const AppState& s);

// True when the settings give the linear levels of the classic scale:
// palette mode, or scale mode 0 (or unknown) without a centre.
bool classicLevels(const AppState& s);

// The value the color scale shows at position t (0 bottom, 1 top) in the
// current scale mode: the inverse of the level function without the
// balance, so the label beside a strip row names the value at that row.
// Equalized: the map's edge nearest to t * (edges - 1); with no edges, the
// linear value.
double valueAtPosition(const AppState& s, double t);

// The edges of the equalized scale for this map: levels + 1 values, from the
// least to the greatest finite map value, chosen so that each level holds
// as nearly as possible the same number of finite values. Empty when the map
// holds no finite value or levels < 1. Two passes over the map (its bounds,
// then a histogram of 2^16 bins), split over the cores; one pass when the
// bounds are known, as buildMap records them.
std::vector<double> findEqualEdges(const Grid<double>& map, int levels);
std::vector<double> findEqualEdges(const Grid<double>& map, int levels, const FiniteBounds& bounds);

// The map's finite bounds in one pass split over the cores.
FiniteBounds finiteBoundsOf(const Grid<double>& map);

// levelOf for many values under fixed settings, without a pow per value.
// prepare() reads the settings once (it may allocate, and it keeps a
// pointer to s, whose settings must not change until the last call); then
// levelOf(v) gives exactly what levelOf(s, v) gives, for every v. Where the
// settings leave no fast route it runs the formula itself. For a level count
// of 1 to 16384 with a finite positive balance other than 1 it finds the
// level among thresholds located once with pow, and runs the formula only
// for values within a relative 1e-9 of a level boundary.
class LevelFinder {
public:
    void prepare(const AppState& s);
    int levelOf(double v) const;
    // levels[k] = levelOf(values[k]) for k from 0 to n - 1.
    void levelsOf(const double* values, int n, int* levels) const;

    // The lowest and highest levels levelOf can return for these settings.
    int minLevel() const { return minLevel_; }
    int maxLevel() const { return maxLevel_; }

private:
    enum class Route { Literal, Constant, Palette, PaletteSorted, Linear, Table, Steps };
    // The level of a normalised value t, on each route.
    int linearLevel(double t) const;
    int tableLevel(double t) const;
    int finish(int c) const;
    int stepLevel(double v) const;
    // The scale's steps in value space for the log, centred and equalized
    // levels; false when the settings give none that can be trusted.
    bool prepareSteps(const AppState& s);

    const AppState* s_ = nullptr;
    Route route_ = Route::Literal;
    double zmin_ = 0, zmax_ = 0, range_ = 0, levels_ = 0;
    int count_ = 0;
    int invert_ = 0;
    int levelAtZero_ = 0, levelAtOne_ = 0;
    int minLevel_ = 0, maxLevel_ = 0;
    // Table route: for k = 1..count_, t >= atLeast_[k-1] gives a raw level of
    // at least k, t <= below_[k-1] one below k; between them the formula runs.
    std::vector<double> atLeast_;
    std::vector<double> below_;
    // How many thresholds lie at or below b / buckets_, for every bucket b
    // of [0, 1): where the threshold search of a t in that bucket starts.
    std::vector<int> bucketStart_;
    // The level of every t in bucket b when no threshold or margin window
    // falls inside the bucket, else -1.
    std::vector<int> bucketLevel_;
    double buckets_ = 0;
    // Steps route: steps_[k] is the least value of raw level k + 1 or more
    // (k from 0 to colorLevels - 2); with windows_, a value above
    // stepBelow_[k] and below steps_[k] takes the formula.
    std::vector<double> steps_;
    std::vector<double> stepBelow_;
    bool windows_ = false;
    // Buckets over the order-preserving 64-bit keys of the values from
    // stepKeyLo_ (below it: stepLevelLow_) up: the level of every value of a
    // bucket that holds no step and no window, else -1.
    void indexSteps();
    int bucketedStepLevel(double v) const;
    std::vector<int> stepBucketLevel_;
    std::uint64_t stepKeyLo_ = 0;
    int stepShift_ = 0;
    int stepLevelLow_ = 0;
};

}  // namespace gridtint
