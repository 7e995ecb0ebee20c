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
// prepare() reads the settings once (it may allocate); levelOf() then gives
// exactly what levelOf(s, v) gives for the settings prepared, for every v.
// Where the settings leave no fast route it calls the literal formula.
class LevelFinder {
public:
    void prepare(const AppState& s);
    int levelOf(double v) const;

    // The lowest and highest levels levelOf can return for these settings.
    int minLevel() const { return minLevel_; }
    int maxLevel() const { return maxLevel_; }

private:
    enum class Route { Literal, Constant, Palette, PaletteSorted, Linear, Table };
    int levelOfT(double t) const;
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
};

}  // namespace gridtint
