// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/equal_scale.h"
#include "state/app_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gridtint {
namespace {

TEST(EqualScale, OneSideFillsTheBoxTheOtherFollowsTheData) {
    struct Case {
        int boxW, boxH;
        double dataW, dataH;
        int w, h;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {512, 512, 10, 5, 512, 256},     {512, 512, 5, 10, 256, 512},   {512, 512, 5000, 20, 512, 16},
        {512, 512, 20, 5000, 16, 512},   {900, 400, 1, 1, 400, 400},    {400, 900, 1, 1, 400, 400},
        {512, 512, 0, 5, 512, 512},      {512, 512, nan, 5, 512, 512},  {0, 512, 1, 1, 0, 512},
        {10, 512, 1, 1000, 10, 512},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        equalScaleSize(c.boxW, c.boxH, c.dataW, c.dataH, w, h);
        EXPECT_EQ(w, c.w) << c.boxW << "x" << c.boxH << " for " << c.dataW << "x" << c.dataH;
        EXPECT_EQ(h, c.h) << c.boxW << "x" << c.boxH << " for " << c.dataW << "x" << c.dataH;
    }
}

// The size chosen is the box: a zoom to another shape refits within it, not
// within the last fitted size, and a size set by anything else is a new box.
TEST(EqualScale, TheChosenSizeIsTheBoxEveryViewFitsIn) {
    AppState s;
    s.xMin = 0, s.xMax = 10, s.yMin = 0, s.yMax = 5;
    s.viewX1 = 0, s.viewX2 = 10, s.viewY1 = 0, s.viewY2 = 5;
    applyEqualScale(s);
    EXPECT_EQ(s.mapWidth, 512);  // off: unchanged
    EXPECT_EQ(s.mapHeight, 512);
    s.equalScale = 1;
    applyEqualScale(s);
    EXPECT_EQ(s.mapWidth, 512);
    EXPECT_EQ(s.mapHeight, 256);
    s.viewX1 = 2, s.viewX2 = 4, s.viewY1 = 0, s.viewY2 = 4;  // a tall window
    applyEqualScale(s);
    EXPECT_EQ(s.mapWidth, 256);
    EXPECT_EQ(s.mapHeight, 512);
    s.mapWidth = 300, s.mapHeight = 200;  // Fit to window, say
    applyEqualScale(s);
    EXPECT_EQ(s.mapWidth, 100);
    EXPECT_EQ(s.mapHeight, 200);
    // Longitude and latitude at 60 degrees: a degree across is half as long.
    s.equalScale = 2;
    s.mapWidth = 400, s.mapHeight = 400;
    s.viewX1 = 0, s.viewX2 = 20, s.viewY1 = 55, s.viewY2 = 65;
    applyEqualScale(s);
    EXPECT_EQ(s.mapWidth, 400);
    EXPECT_EQ(s.mapHeight, 400);
    s.viewY1 = 57.5, s.viewY2 = 62.5;
    applyEqualScale(s);
    EXPECT_EQ(s.mapWidth, 400);
    EXPECT_EQ(s.mapHeight, 200);
}

}  // namespace
}  // namespace gridtint
