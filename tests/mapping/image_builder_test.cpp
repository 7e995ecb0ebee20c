// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/image_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "mapping/colors.h"
#include "mapping/levels.h"
#include "platform/headless_ui.h"

namespace gridtint {
namespace {

using Texts = std::vector<std::string>;

// A map of the given values in one row, as buildMap would leave it.
void setMap(AppState& s, const std::vector<double>& values) {
    // The size is set before ensureMapGrid, which takes only the state and so has to find the
    // wanted shape there. The stamp goes on last: a map whose size changes after stamping no
    // longer counts as current, and buildImage refuses it.
    s.mapWidth = static_cast<int>(values.size());
    s.mapHeight = 1;
    ensureMapGrid(s);
    for (std::size_t j = 0; j < values.size(); ++j) s.mapGrid[0][j] = values[j];
    stampMapBuilt(s);
}

TEST(BuildImage, MaskComesFirstWithinItsTolerance) {
    AppState s;
    HeadlessUi ui;
    s.displayMode = 1;  // BW: the mask white stands out from the black below
    s.colorZmax = 100;
    // The mask value is 31 and a value counts as masked when it differs by less than 1e-8. The
    // first and third differ by about 1e-9 and 5e-9 and take the mask colour; the second is 1e-4
    // away and gets an ordinary level.
    setMap(s, {31.000000001, 31.0001, 30.999999995, 31});
    ASSERT_EQ(buildImage(s, ui), StageResult::Done);
    EXPECT_EQ(s.imageGrid[0][0], s.maskColor);
    EXPECT_EQ(s.imageGrid[0][1], 0x000000u);
    EXPECT_EQ(s.imageGrid[0][2], s.maskColor);
    EXPECT_EQ(s.imageGrid[0][3], s.maskColor);
    // The map is not rebuilt here: a new mask colour or display mode needs only another buildImage
    // over the same stamped map.
    s.maskColor = 0x123456;
    s.displayMode = 0;  // the palette too
    ASSERT_EQ(buildImage(s, ui), StageResult::Done);
    EXPECT_EQ(s.imageGrid[0][0], 0x123456u);
    EXPECT_EQ(imageReady(s), 1);
    EXPECT_FALSE(ui.busy());
    EXPECT_TRUE(ui.messages().empty());
}

TEST(BuildImage, ColorFunctionFollowsModeAndSet) {
    struct Row {
        int mode, set;
        ColorFn want;
    };
    // Modes 0 to 2 have one function each, and modes 1 and 2 keep theirs although the set is 2.
    // The set matters in mode 3, where 2 selects the bands and an unknown set such as 5 falls back
    // to the ramp. An unknown mode gives the ramp too, even with set 2.
    const std::vector<Row> rows = {
        {0, 1, ColorFn::ColorPalette}, {1, 2, ColorFn::ColorBW},       {2, 2, ColorFn::ColorGray},
        {3, 1, ColorFn::ColorRgbRamp}, {3, 2, ColorFn::ColorRgbBands}, {3, 5, ColorFn::ColorRgbRamp},
        {7, 2, ColorFn::ColorRgbRamp},
    };
    for (const Row& row : rows) {
        AppState s;
        HeadlessUi ui;
        setMap(s, {5});
        s.displayMode = row.mode;
        s.rgbSet = row.set;
        ASSERT_EQ(buildImage(s, ui), StageResult::Done);
        EXPECT_EQ(s.colorFn, row.want) << row.mode << "/" << row.set;
        EXPECT_EQ(s.imageGrid[0][0], callColorFn(s, levelOf(s, 5)));
    }
}

TEST(BuildImage, WithoutACurrentMap) {
    AppState s;
    HeadlessUi ui;
    // The image is stamped as built with no map behind it, so the zero from imageReady below shows
    // that a refused build also withdraws the earlier image.
    stampImageBuilt(s);
    EXPECT_EQ(buildImage(s, ui), StageResult::Failed);
    EXPECT_EQ(ui.texts(), Texts{"Error : No Map file"});
    EXPECT_EQ(imageReady(s), 0);
    // The refusal comes before a colour function is chosen.
    EXPECT_EQ(s.colorFn, ColorFn::None);

    setMap(s, {1, 2});
    // The cells are still held, but without the stamp they do not count as a map.
    s.stamps.map.reset();
    ui.clear();
    EXPECT_EQ(buildImage(s, ui), StageResult::Failed);
    EXPECT_EQ(ui.texts(), Texts{"Error : No Map file"});

    // A map size changed since the map was built: the map is not current.
    stampMapBuilt(s);
    s.mapWidth = 50;
    ui.clear();
    EXPECT_EQ(buildImage(s, ui), StageResult::Failed);
    EXPECT_EQ(ui.texts(), Texts{"Error : No Map file"});
    EXPECT_EQ(ui.busyOnCount(), 0);
}

// Every pixel is maskColor or colorFn(levelOf(value)) computed one by one,
// over settings that take every route of the fast level search.
TEST(BuildImage, EveryPixelIsTheLiteralColorOfItsValue) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> value(-2, 12);
    struct Setting {
        int mode, set, levels;
        double balance;
        int invert;
    };
    // Level count 0 makes every level -1, balance -1 turns the curve upside down, and the last row
    // goes through the palette, where levels and balance play no part.
    const std::vector<Setting> settings = {
        {3, 1, 255, 1, 0},   {3, 1, 255, 0.5, 0}, {3, 2, 255, 2, 1}, {2, 1, 10, 0.7, 0},
        {1, 1, 255, -1, 0},  {3, 1, 0, 1, 0},     {3, 1, 300000, 0.5, 1}, {2, 1, 2000000, 1, 0}, {0, 1, 255, 1, 0},
    };
    for (const Setting& setting : settings) {
        AppState s;
        HeadlessUi ui;
        s.mapWidth = 700;
        s.mapHeight = 300;
        ensureMapGrid(s);
        for (int i = 0; i < s.mapHeight; ++i)
            for (int j = 0; j < s.mapWidth; ++j) s.mapGrid[i][j] = value(rng);
        // Random values stay between -2 and 12, so the NaN and the mask value would not occur
        // unless planted. They are written after the fill, which would otherwise overwrite them.
        s.mapGrid[0][0] = std::numeric_limits<double>::quiet_NaN();
        s.mapGrid[1][1] = 31;
        stampMapBuilt(s);
        s.displayMode = setting.mode;
        s.rgbSet = setting.set;
        s.colorLevels = setting.levels;
        s.colorBalance = setting.balance;
        s.invertLevels = setting.invert;
        // The top of the range equals the mask value, so a masked pixel that slipped past the mask
        // test would be coloured as the highest level instead.
        s.colorZmax = 31;
        s.paletteCount = 5;
        for (int k = 0; k < 5; ++k) {
            s.paletteValues[k] = 2.5 * k;
            s.paletteColors[k] = rgbColor(10 * k, 0, 0);
        }
        ASSERT_EQ(buildImage(s, ui), StageResult::Done);
        for (int i = 0; i < s.mapHeight; ++i)
            for (int j = 0; j < s.mapWidth; ++j) {
                double v = s.mapGrid[i][j];
                // A NaN fails the mask comparison, since comparing with NaN is false, and must be
                // caught before levelOf, which would usually turn it into the ordinary level 0.
                Color want = std::fabs(v - s.maskValue) < 1e-8 ? s.maskColor
                             : std::isnan(v)                     ? s.noDataColor
                                                                 : callColorFn(s, levelOf(s, v));
                ASSERT_EQ(s.imageGrid[i][j], want) << "mode " << setting.mode << " pixel " << j << "," << i;
            }
    }
}

}  // namespace
}  // namespace gridtint
