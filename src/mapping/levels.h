// Turning a map value into a color level.
//
// In palette mode (displayMode 0) the level is the palette interval holding
// the value, -1 to paletteCount - 1. In every other mode it is the value's
// place in the color range [colorZmin, colorZmax], shaped by colorBalance and
// counted in colorLevels steps. It does not choose colors (colors.h does).
#pragma once

#include <vector>

#include "state/app_state.h"

namespace gridtint {

// The level of v under the current settings; never fails, NaN included.
// Palette mode: -1 when paletteCount <= 0 or v is not above the first value,
// else the first k with v <= paletteValues[k + 1], else paletteCount - 1; a
// paletteCount above 256 counts as 256. Other modes: v clamped to colorZmin
// then colorZmax, t = (v - colorZmin) / (colorZmax - colorZmin),
// c = trunc(pow(t, colorBalance) * colorLevels) (NaN or beyond 32 bits gives
// -2147483648), inverted to colorLevels - c - 1 with 32-bit wrapping when
// invertLevels is set, then clamped to 0 and to colorLevels - 1.
int levelOf(const AppState& s, double v);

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
    enum class Route { Literal, Constant, Palette, PaletteSorted, Linear, Table };
    // The level of a normalised value t, on each route.
    int linearLevel(double t) const;
    int tableLevel(double t) const;
    int finish(int c) const;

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
};

}  // namespace gridtint
