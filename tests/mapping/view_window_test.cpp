// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/view_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "grid_fixture.h"
#include "mapping/map_builder.h"
#include "mapping/samplers.h"
#include "platform/headless_ui.h"

namespace gridtint {
namespace {

// Checks which part of a survey the map shows and that showing all of it changes no bit of the
// map. stateFor makes a survey from a Case, and referenceMap computes its whole map by formula for
// comparison with buildMap. In the other tests zoomWindow and panWindow work out a window from the
// current one, setViewWindow puts it into the state and returns false at a limit where nothing
// moves, and viewWindow reads back what is in force. The view starts unset, so tests that zoom or
// pan call resetViewWindow first.
struct Case {
    int nx, ny, width, height;
    int smoothing;
    double xMin, dx, yMin, dy;
};

std::unique_ptr<AppState> stateFor(const Case& c) {
    auto s = std::make_unique<AppState>();
    testing::loadGrid(*s, c.nx, c.ny, [](int r, int col) { return std::sin(r * 0.37) * 100 + col * 1.25 - r * r; });
    s->mapWidth = c.width;
    s->mapHeight = c.height;
    s->smoothing = c.smoothing;
    s->xMin = c.xMin;
    s->dx = c.dx;
    s->yMin = c.yMin;
    s->dy = c.dy;
    // Computed as a survey would find the last node: not always xMin plus
    // (n - 1) steps to the bit.
    s->xMax = c.xMin + (c.nx - 1) * c.dx;
    s->yMax = c.yMin + (c.ny - 1) * c.dy;
    return s;
}

// The map as the fixed formula gives it: (n - 1) * j / size, then the sampler.
std::vector<double> referenceMap(AppState& s) {
    // callSampleFn goes through sampleFn, and no buildMap has run on this state yet, so the
    // sampler is chosen here.
    s.sampleFn = samplerFor(s);
    std::vector<double> out;
    for (int i = 0; i < s.mapHeight; ++i)
        for (int j = 0; j < s.mapWidth; ++j) {
            // The divisor is the map's width, not the width less one, so the last pixel stops
            // short of the last node: 100 * 511 / 512 = 99.8 for 101 nodes. Multiplying before
            // dividing matters too, as another order could round differently and break the bitwise
            // match.
            double gx = static_cast<double>(s.gridNx - 1) * static_cast<double>(j) / static_cast<double>(s.mapWidth);
            double gy = static_cast<double>(s.gridNy - 1) * static_cast<double>(i) / static_cast<double>(s.mapHeight);
            double x, y, z = 0;
            EXPECT_EQ(callSampleFn(s, gx, gy, x, y, z), 1);
            out.push_back(z);
        }
    return out;
}

// Bytes are compared, so 0 and -0 differ, which == would not show.
bool sameBits(const AppState& s, const std::vector<double>& want) {
    for (int i = 0; i < s.mapHeight; ++i)
        if (std::memcmp(s.mapGrid[i], want.data() + static_cast<std::size_t>(i) * s.mapWidth,
                        sizeof(double) * static_cast<std::size_t>(s.mapWidth)) != 0)
            return false;
    return true;
}

// The rows mix origins and steps that binary fractions cannot hold exactly, a step tiny beside its
// origin, and axes of a single node with step 0.
const Case kCases[] = {
    {101, 51, 512, 512, 0, 0.1, 0.1, -3.3, 0.7},
    {101, 51, 512, 512, 1, 0.1, 0.1, -3.3, 0.7},
    {3, 2, 4, 7, 1, 10, 2, 0, 1},
    {7, 9, 333, 97, 0, 1e6, 1e-3, 0.3, 0.1},
    {640, 1, 1000, 3, 1, -5, 0.01, 2, 0},
    {1, 1, 5, 5, 0, 4, 0, 4, 0},
};

TEST(ViewWindow, WholeWindowBuildsTheFixedFormulasMapBitForBit) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.nx << "x" << c.ny << " map " << c.width << "x" << c.height
                                        << " smoothing " << c.smoothing);
        auto s = stateFor(c);
        const std::vector<double> want = referenceMap(*s);
        HeadlessUi ui;
        ASSERT_EQ(buildMap(*s, ui), StageResult::Done);  // window never set
        EXPECT_TRUE(sameBits(*s, want));
        resetViewWindow(*s);  // as every load leaves it
        EXPECT_TRUE(showsWholeSurvey(*s));
        ASSERT_EQ(buildMap(*s, ui), StageResult::Done);
        EXPECT_TRUE(sameBits(*s, want));
    }
}

TEST(ViewWindow, ZoomKeepsTheDataPointUnderThePointer) {
    auto s = stateFor({2000, 1500, 512, 512, 1, 0, 0.5, 100, 0.25});
    resetViewWindow(*s);
    // Pointer positions as fractions of the map, and the notches turned there.
    const struct {
        double fx, fy;
        double notches[6];
    } steps[] = {
        {0.3, 0.7, {1, 1, 1, 2, -1, 3}},
        {0.91, 0.05, {1, 3, -2, 1, 1, 1}},
        {0.5, 0.5, {4, 4, -1, 1, 2, -3}},
    };
    for (const auto& st : steps) {
        resetViewWindow(*s);
        for (double n : st.notches) {
            const DataWindow before = viewWindow(*s);
            const double ax = before.x1 + (before.x2 - before.x1) * st.fx;
            const double ay = before.y1 + (before.y2 - before.y1) * st.fy;
            const DataWindow w = zoomWindow(*s, std::pow(1.25, n), st.fx, st.fy);
            ASSERT_TRUE(setViewWindow(*s, w));
            const DataWindow after = viewWindow(*s);
            const double pixelX = (after.x2 - after.x1) / s->mapWidth;
            const double pixelY = (after.y2 - after.y1) / s->mapHeight;
            EXPECT_LE(std::fabs(after.x1 + (after.x2 - after.x1) * st.fx - ax), pixelX) << n;
            EXPECT_LE(std::fabs(after.y1 + (after.y2 - after.y1) * st.fy - ay), pixelY) << n;
            // The running total of notches stays between 1 and 10 in each row, so neither the
            // survey's edge nor the closest zoom cuts a step short and the full ratio can be
            // expected: 3 notches give 1.25 cubed, 1.953.
            EXPECT_NEAR((before.x2 - before.x1) / (after.x2 - after.x1), std::pow(1.25, n), 1e-9);
        }
    }
}

TEST(ViewWindow, ZoomStopsAtSixtyFourPixelsACellAndAtTheSurvey) {
    auto s = stateFor({50, 40, 512, 256, 0, 0, 2, 0, 1});
    resetViewWindow(*s);
    for (int k = 0; k < 60; ++k) setViewWindow(*s, zoomWindow(*s, 1.25, 0.2, 0.9));
    DataWindow w = viewWindow(*s);
    EXPECT_NEAR((w.x2 - w.x1) / s->dx, 512.0 / 64, 1e-9);  // one cell across 64 pixels
    EXPECT_GE(w.x1, s->xMin);
    EXPECT_LE(w.y2, s->yMax);
    // At the closest zoom one more notch leaves the window as it is, which is reported as false.
    EXPECT_FALSE(setViewWindow(*s, zoomWindow(*s, 1.25, 0.5, 0.5)));
    for (int k = 0; k < 60; ++k) setViewWindow(*s, zoomWindow(*s, 1 / 1.25, 0.9, 0.1));
    EXPECT_EQ(viewWindow(*s), surveyWindow(*s));
    // Out of the survey no pan goes, and within it a tenth is a tenth.
    EXPECT_FALSE(setViewWindow(*s, panWindow(*s, 0.1, 0)));
    // The survey is 98 wide, so this leaves a window of 49 from 24.5 to 73.5, with room on both
    // sides for the pan of 4.9 that follows.
    setViewWindow(*s, zoomWindow(*s, 2, 0.5, 0.5));
    const DataWindow z = viewWindow(*s);
    ASSERT_TRUE(setViewWindow(*s, panWindow(*s, -0.1, 0.1)));
    w = viewWindow(*s);
    EXPECT_NEAR(w.x1 - z.x1, -(z.x2 - z.x1) / 10, 1e-9);
    EXPECT_NEAR(w.y1 - z.y1, (z.y2 - z.y1) / 10, 1e-9);
    // Thirty tenths make three window widths, far more than the room left, so the pan must stop at
    // the edge and keep the window's size instead of shrinking it.
    for (int k = 0; k < 30; ++k) setViewWindow(*s, panWindow(*s, -0.1, 0.1));
    w = viewWindow(*s);
    EXPECT_EQ(w.x1, s->xMin);
    EXPECT_EQ(w.y2, s->yMax);
    EXPECT_NEAR(w.x2 - w.x1, z.x2 - z.x1, 1e-9);
}

TEST(ViewWindow, UnusableWindowsShowTheWholeSurvey) {
    auto s = stateFor({10, 10, 100, 100, 0, 0, 1, 0, 1});
    // In the order x1, x2, y1, y2: an empty window, one with x reversed, one with NaN and one
    // without end. They are written straight into the fields, so viewWindow has to deal with them
    // itself.
    const double bad[][4] = {{0, 0, 0, 0}, {5, 2, 1, 3}, {NAN, 3, 1, 2}, {1, INFINITY, 2, 3}};
    for (const auto& b : bad) {
        s->viewX1 = b[0];
        s->viewX2 = b[1];
        s->viewY1 = b[2];
        s->viewY2 = b[3];
        const DataWindow w = viewWindow(*s);
        EXPECT_EQ(w.x1, s->xMin);
        EXPECT_EQ(w.x2, s->xMax);
    }
    // Without a positive step no part of an axis can be found in the grid.
    for (double step : {0.0, -1.0, double(NAN)}) {
        s->dx = step;
        setViewWindow(*s, {2, 4, 2, 4});
        EXPECT_EQ(viewWindow(*s).x1, s->xMin) << step;
        EXPECT_EQ(viewWindow(*s).x2, s->xMax) << step;
        // The axes are judged apart: y has a good step and keeps its part while x falls back to
        // the whole.
        EXPECT_EQ(viewWindow(*s).y1, 2) << step;
    }
    s->dx = 1;
    // A window asked for beyond the survey is brought inside it.
    setViewWindow(*s, {-20, -15, 8.5, 30});
    const DataWindow w = viewWindow(*s);
    EXPECT_EQ(w.x1, s->xMin);
    // The x range is 5 wide and slides from -20 to 0 with its width kept; the y range, 21.5
    // against the survey's 9, cannot fit and ends at yMax.
    EXPECT_EQ(w.x2, s->xMin + 5);
    EXPECT_EQ(w.y2, s->yMax);
}

}  // namespace
}  // namespace gridtint
