// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/colors.h"

#include <gtest/gtest.h>

#include <climits>
#include <tuple>
#include <vector>

namespace gridtint {
namespace {

using Rgb = std::tuple<int, int, int>;

// Splits a packed colour into its red, green and blue bytes, in that order, so that one comparison
// covers all three channels.
Rgb channels(Color c) { return {redOf(c), greenOf(c), blueOf(c)}; }

// The sweep peaks halfway, so levels 127 and 128 are both listed: on slope 0 red has run down to 1
// at 127, and blue starts at 1 on 128. Slope 1 moves red and blue by one per level instead of two,
// and slope 2 passes through white.
TEST(ColorRgbRamp, ThreeSlopesOver255Levels) {
    struct Row {
        int level;
        Rgb slope0, slope1, slope2;
    };
    const std::vector<Row> rows = {
        {0, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}},
        {1, {253, 2, 0}, {254, 2, 1}, {255, 2, 2}},
        {64, {127, 128, 0}, {191, 128, 64}, {255, 128, 128}},
        {127, {1, 254, 0}, {128, 254, 127}, {255, 254, 254}},
        {128, {0, 255, 1}, {127, 255, 128}, {255, 255, 255}},
        {192, {0, 127, 129}, {63, 127, 192}, {127, 127, 255}},
        {254, {0, 3, 253}, {1, 3, 254}, {3, 3, 255}},
    };
    // The level count and channel order are left at their defaults; the expected rows hold for 255
    // levels in natural order.
    AppState s;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        s.rgbSlope = 0;
        EXPECT_EQ(channels(colorRgbRamp(s, row.level)), row.slope0);
        s.rgbSlope = 1;
        EXPECT_EQ(channels(colorRgbRamp(s, row.level)), row.slope1);
        s.rgbSlope = 2;
        EXPECT_EQ(channels(colorRgbRamp(s, row.level)), row.slope2);
        // Slopes other than 1 and 2 paint as slope 0.
        s.rgbSlope = 3;
        EXPECT_EQ(channels(colorRgbRamp(s, row.level)), row.slope0);
        s.rgbSlope = -1;
        EXPECT_EQ(channels(colorRgbRamp(s, row.level)), row.slope0);
    }
}

// The position is level * 255 / 10, cut to a whole number before it is doubled: level 3 gives 76,
// hence green 152 and red 255 - 152 = 103. The last level stops at 229, short of pure blue.
TEST(ColorRgbRamp, TenLevelsSlopeZero) {
    const std::vector<Rgb> want = {{255, 0, 0},   {205, 50, 0},  {153, 102, 0}, {103, 152, 0},
                                   {51, 204, 0},  {1, 254, 0},   {0, 205, 51},  {0, 155, 101},
                                   {0, 103, 153}, {0, 53, 203}};
    AppState s;
    s.colorLevels = 10;
    for (int level = 0; level < 10; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(channels(colorRgbRamp(s, level)), want[level]);
    }
}

// The three natural channels differ, so each of the six orders gives a different triple and a
// mixed-up pair cannot pass. Order 3, for example, puts green in red's place, blue in green's and
// red in blue's.
TEST(ColorChannelOrder, SixOrdersAndUnknownOnesOfBothRgbFunctions) {
    // Slope 0, level 64 of 255: natural channels 127, 128, 0.
    const std::vector<std::pair<int, Rgb>> orders = {
        {0, {127, 128, 0}}, {1, {127, 0, 128}}, {2, {128, 127, 0}}, {3, {128, 0, 127}},
        {4, {0, 128, 127}}, {5, {0, 127, 128}}, {6, {127, 128, 0}}, {-1, {127, 128, 0}},
    };
    AppState s;
    for (auto [order, want] : orders) {
        SCOPED_TRACE(order);
        s.rgbOrder = order;
        EXPECT_EQ(channels(colorRgbRamp(s, 64)), want);
    }
    // The bands share the placement: level 100 is 143, 99, 35 naturally.
    s.rgbOrder = 3;
    EXPECT_EQ(channels(colorRgbBands(s, 100)), Rgb(99, 35, 143));
    s.rgbOrder = 5;
    EXPECT_EQ(channels(colorRgbBands(s, 100)), Rgb(35, 143, 99));
}

// Levels 32 and 33, and 64 and 65, lie on either side of a joint. Above 255 the green of the last
// band outgrows its byte and wraps: level 300 reaches 324, which leaves 324 - 256 = 68.
TEST(ColorRgbBands, FourBandsAndTheirJoints) {
    const std::vector<std::pair<int, Rgb>> rows = {
        {0, {0, 0, 0}},       {1, {0, 0, 4}},       {32, {0, 0, 150}},    {33, {0, 4, 147}},
        {64, {0, 150, 80}},   {65, {3, 148, 78}},   {100, {143, 99, 35}}, {127, {251, 61, 1}},
        {128, {255, 60, 0}},  {200, {255, 170, 0}}, {254, {255, 253, 0}}, {255, {255, 255, 0}},
        {256, {255, 0, 0}},   {300, {255, 68, 0}},
        // Below the table: band 1 with a negative channel, low byte kept.
        {-1, {0, 0, 252}},
        // Beyond 32 bits in band 4: the most negative integer, low byte 0.
        {INT_MAX, {255, 0, 0}},
    };
    AppState s;
    s.colorLevels = 7;  // the bands ignore the level count
    for (auto [level, want] : rows) {
        SCOPED_TRACE(level);
        EXPECT_EQ(channels(colorRgbBands(s, level)), want);
    }
}

TEST(ColorGray, TenLevelsAndZeroLevels) {
    AppState s;
    // Fractions are cut, not rounded: level 1 is 25.5 and gives 25.
    s.colorLevels = 10;
    const int grays[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
    for (int level = 0; level < 10; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(colorGray(s, level), rgbColor(grays[level], grays[level], grays[level]));
    }
    s.colorLevels = 255;
    EXPECT_EQ(colorGray(s, 254), rgbColor(254, 254, 254));  // never pure white
    EXPECT_EQ(colorGray(s, 256), 0u);                       // 256 wraps to 0
    // The low byte of -4 is 256 - 4 = 252.
    EXPECT_EQ(colorGray(s, -4), rgbColor(252, 252, 252));
    s.colorLevels = 0;  // every level is -1: an infinite quotient, black
    EXPECT_EQ(colorGray(s, -1), 0u);
    EXPECT_EQ(colorGray(s, 0), 0u);  // 0 / 0
}

// The threshold is the default of a fresh state, so changing that default moves the 127/128
// boundary tested here.
TEST(ColorBW, ThresholdIsFirstWhiteLevel) {
    AppState s;
    EXPECT_EQ(colorBW(s, 127), 0x000000u);
    EXPECT_EQ(colorBW(s, 128), 0xFFFFFFu);
    EXPECT_EQ(colorBW(s, -1), 0x000000u);
}

TEST(ColorPalette, ClampsToTheEntriesAndNeverLeavesTheTables) {
    AppState s;
    // Each entry holds 1000 plus its own index, so a returned colour tells which entry was read.
    for (int k = 0; k < kPaletteCapacity; ++k) s.paletteColors[k] = 1000 + k;
    s.paletteCount = 3;
    EXPECT_EQ(colorPalette(s, -1), 1000u);
    EXPECT_EQ(colorPalette(s, 0), 1000u);
    EXPECT_EQ(colorPalette(s, 1), 1001u);
    EXPECT_EQ(colorPalette(s, 5), 1002u);
    EXPECT_EQ(colorPalette(s, INT_MIN), 1000u);
    // With no entries in use the lookup still returns entry 0.
    s.paletteCount = 0;
    EXPECT_EQ(colorPalette(s, 7), 1000u);
    // Hostile counts stay inside the 256 entries.
    s.paletteCount = -5;
    EXPECT_EQ(colorPalette(s, 7), 1000u);
    s.paletteCount = 100000;
    // The count is cut to 256, so level 300 ends on the last entry, 255, while level 200 below is
    // still read directly.
    EXPECT_EQ(colorPalette(s, 300), 1255u);
    EXPECT_EQ(colorPalette(s, INT_MAX), 1255u);
    EXPECT_EQ(colorPalette(s, 200), 1200u);
}

TEST(CallColorFn, DispatchesOnSelectorAndGivesBlackForNone) {
    AppState s;
    s.colorFn = ColorFn::None;
    // Level 128 is white under ColorBW, so black here shows that no function ran.
    EXPECT_EQ(callColorFn(s, 128), 0u);
    s.colorFn = ColorFn::ColorBW;
    EXPECT_EQ(callColorFn(s, 128), 0xFFFFFFu);
    s.colorFn = ColorFn::ColorRgbBands;
    // Comparing with the direct call checks only the routing; the colours themselves are covered
    // by the tests above.
    EXPECT_EQ(callColorFn(s, 32), colorRgbBands(s, 32));
    s.colorFn = ColorFn::ColorRgbRamp;
    EXPECT_EQ(callColorFn(s, 64), colorRgbRamp(s, 64));
    s.colorFn = ColorFn::ColorGray;
    EXPECT_EQ(callColorFn(s, 64), colorGray(s, 64));
    // Getting 42 for level 64 relies on the default palette count clamping it to entry 0.
    s.paletteColors[0] = 42;
    s.colorFn = ColorFn::ColorPalette;
    EXPECT_EQ(callColorFn(s, 64), 42u);
}

}  // namespace
}  // namespace gridtint
