// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/contour_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "display/map_view.h"
#include "display_support.h"
#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "platform/format.h"
#include "platform/headless_ui.h"

namespace gridtint {
namespace {

constexpr Color kRed = 0x0000FF;

// z = x^2 + y^2 on x, y from -10 to 10 in steps of 0.5, its map built with
// the weighted sampler (so the image changes smoothly) and its image ready.
std::unique_ptr<AppState> paraboloidView(int mapSize, int contours) {
    auto s = std::make_unique<AppState>();
    const int n = 41;
    s->xMin = s->yMin = -10;
    s->xMax = s->yMax = 10;
    s->dx = s->dy = 0.5;
    s->gridNx = s->gridNy = n;
    EXPECT_EQ(ensureDataGrid(*s), 1);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) s->dataGrid[r][c] = std::pow(-10 + c * 0.5, 2) + std::pow(-10 + r * 0.5, 2);
    stampDataLoaded(*s);
    s->smoothing = 1;
    s->displayMode = 2;
    s->colorZmin = 0;
    s->colorZmax = 100;
    s->mapWidth = s->mapHeight = mapSize;
    s->mapLeft = 70;
    s->mapTop = 30;
    s->contourCount = contours;
    HeadlessUi ui;
    EXPECT_EQ(buildMap(*s, ui), StageResult::Done);
    EXPECT_EQ(buildImage(*s, ui), StageResult::Done);
    return s;
}

RasterSurface picture(const AppState& s) { return paintPicture(s, 500, 400, nullptr); }

TEST(ContourView, NoContoursLeaveEveryPixelAndContoursOnlyTheMapsInContourColor) {
    auto s = paraboloidView(300, 0);
    const RasterSurface before = picture(*s);
    s->contourColor = kRed;
    const RasterSurface none = picture(*s);
    ASSERT_TRUE(std::equal(before.pixels(), before.pixels() + 500 * 400, none.pixels()));

    s->contourCount = 9;
    const RasterSurface with = picture(*s);
    int changed = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 500; ++x) {
            if (with.pixel(x, y) == before.pixel(x, y)) continue;
            ++changed;
            // Labels leave no pixels without a text renderer: only lines.
            ASSERT_EQ(with.pixel(x, y), kRed) << x << ", " << y;
            ASSERT_TRUE(x >= 71 && x < 370 && y > 30 && y < 330) << x << ", " << y;  // inside the frame
        }
    EXPECT_GT(changed, 9 * 20);
    // The frame after them is black again.
    EXPECT_EQ(with.pixel(200, 30), kBlack);
    EXPECT_EQ(with.pixel(370, 200), kBlack);
}

// Every line pixel of the one contour at 50 has map values on both sides of
// 50 within 3 pixels: the line runs where the image crosses the value, also
// in a zoomed view. (Inside a cell the line is straight and the sampler's
// blend is not: zoomed in, they part by up to some 2 pixels.)
TEST(ContourView, LinesRunWhereTheMapCrossesTheirValue) {
    struct Case {
        const char* name;
        double x1, x2, y1, y2;
    };
    const Case cases[] = {{"whole map", 0, 0, 0, 0}, {"zoomed", 2, 9, -8, -1}, {"zoomed off centre", -9.3, 0.4, 3.1, 9.9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = paraboloidView(200, 1);
        s->viewX1 = c.x1, s->viewX2 = c.x2, s->viewY1 = c.y1, s->viewY2 = c.y2;
        HeadlessUi ui;
        ASSERT_EQ(buildMap(*s, ui), StageResult::Done);
        ASSERT_EQ(buildImage(*s, ui), StageResult::Done);
        s->contourColor = kRed;
        s->showFrame = 0;
        const RasterSurface p = picture(*s);
        int onLine = 0;
        for (int y = 31; y <= 230; ++y)
            for (int x = 70; x < 270; ++x) {
                if (p.pixel(x, y) != kRed) continue;
                ++onLine;
                const int j = x - 70, i = 230 - y;
                double lo = INFINITY, hi = -INFINITY;
                for (int di = -3; di <= 3; ++di)
                    for (int dj = -3; dj <= 3; ++dj) {
                        if (i + di < 0 || i + di >= 200 || j + dj < 0 || j + dj >= 200) continue;
                        lo = std::min(lo, s->mapGrid[i + di][j + dj]);
                        hi = std::max(hi, s->mapGrid[i + di][j + dj]);
                    }
                EXPECT_TRUE(lo <= 50 && 50 <= hi) << x << ", " << y << ": " << lo << " to " << hi;
            }
        EXPECT_GT(onLine, 50);
    }
}

double distanceToLines(const ContourDrawing& d, double x, double y) {
    double best = INFINITY;
    for (const auto& run : d.runs)
        for (std::size_t k = 1; k < run.size(); ++k) {
            const double ax = run[k - 1].first, ay = run[k - 1].second;
            const double dx = run[k].first - ax, dy = run[k].second - ay;
            const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
        }
    return best;
}

TEST(ContourView, LabelsLieInsideTheMapApartOnTheirLinesOncePerValue) {
    for (int size : {120, 300}) {
        SCOPED_TRACE(size);
        auto s = paraboloidView(size, 20);
        const ContourDrawing d = contourDrawing(*s);
        std::set<std::string> values;
        for (double v : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20})
            values.insert(formatText("%g", v * 100 / 21));
        std::set<std::string> seen;
        for (std::size_t a = 0; a < d.labels.size(); ++a) {
            const ContourLabel& l = d.labels[a];
            SCOPED_TRACE(l.text);
            EXPECT_TRUE(values.count(l.text));
            EXPECT_TRUE(seen.insert(l.text).second);
            const int w = contourLabelWidth(l.text), h = kContourLabelHeight;
            EXPECT_GE(l.x, 71);
            EXPECT_GE(l.y, 31);
            EXPECT_LE(l.x + w, 70 + size);
            EXPECT_LE(l.y + h, 30 + size);
            // Centred on a line.
            EXPECT_LE(distanceToLines(d, l.x + w / 2, l.y + h / 2), 1.0);
            for (std::size_t b = 0; b < a; ++b) {
                const ContourLabel& o = d.labels[b];
                const int ow = contourLabelWidth(o.text);
                const bool apart = l.x + w + 2 <= o.x || o.x + ow + 2 <= l.x || l.y + h + 2 <= o.y ||
                                   o.y + kContourLabelHeight + 2 <= l.y;
                EXPECT_TRUE(apart) << "overlaps " << o.text;
            }
        }
        // A large map has room for most of them, a small one for some.
        EXPECT_GE(d.labels.size(), size == 300 ? 15u : 3u);
    }
    // The labels are the paint's texts.
    auto s = paraboloidView(300, 20);
    s->showLabels = s->showScale = 0;
    dropDataStamp(*s);
    auto painted = testing::paintAll(*s, 500, 400);
    const ContourDrawing d = contourDrawing(*s);
    ASSERT_EQ(painted->surface.textCalls().size(), d.labels.size());
    for (std::size_t k = 0; k < d.labels.size(); ++k)
        EXPECT_EQ(painted->surface.textCalls()[k], (TextCall{d.labels[k].x, d.labels[k].y, d.labels[k].text}));
}

// The paint takes the window fields as they are: windows far narrower
// than a grid step, or reaching far outside the grid, keep every line pixel
// on the map.
TEST(ContourView, ExtremeWindowsKeepTheLinesOnTheMap) {
    const double windows[][4] = {
        {4.5, 4.5 + 1e-300, -1, 1}, {-1e300, 1e300, -1e300, 1e300}, {0.3, 0.30000000000000004, 0.3, 0.31}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w[1] - w[0]);
        auto s = paraboloidView(100, 50);
        s->viewX1 = w[0], s->viewX2 = w[1], s->viewY1 = w[2], s->viewY2 = w[3];
        for (const auto& run : contourDrawing(*s).runs)
            for (const auto& [x, y] : run) EXPECT_TRUE(x >= 70 && x < 170 && y > 30 && y <= 130) << x << ", " << y;
    }
}

bool sameDrawing(const ContourDrawing& a, const ContourDrawing& b) {
    if (a.runs != b.runs || a.labels.size() != b.labels.size()) return false;
    for (std::size_t k = 0; k < a.labels.size(); ++k)
        if (a.labels[k].x != b.labels[k].x || a.labels[k].y != b.labels[k].y || a.labels[k].text != b.labels[k].text)
            return false;
    return true;
}

// A repaint draws the kept lines only while nothing they were drawn from
// changed: after each change the drawing is the one a view set up that way
// from the start gets, and differs from the one before.
TEST(ContourView, AKeptDrawingFollowsEveryChangeOfWhatItWasDrawnFrom) {
    struct Case {
        const char* name;
        void (*change)(AppState&);
    };
    const Case cases[] = {
        {"cells written in place",
         [](AppState& s) {
             for (int r = 5; r < 20; ++r)
                 for (int c = 3; c < 30; ++c) s.dataGrid[r][c] += 7;
         }},
        {"count", [](AppState& s) { s.contourCount = 7; }},
        {"color range", [](AppState& s) { s.colorZmax = 60; }},
        {"round levels", [](AppState& s) { s.roundTicks = 1; }},
        {"view window", [](AppState& s) { s.viewX1 = -4, s.viewX2 = 6, s.viewY1 = -2, s.viewY2 = 8; }},
        {"map size", [](AppState& s) { s.mapWidth = 90; }},
        {"map place", [](AppState& s) { s.mapLeft = 90, s.mapTop = 10; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = paraboloidView(100, 5);
        const ContourDrawing before = contourDrawing(*s);
        ASSERT_FALSE(before.runs.empty());
        EXPECT_TRUE(sameDrawing(contourDrawing(*s), before));
        c.change(*s);
        const ContourDrawing after = contourDrawing(*s);
        auto fresh = paraboloidView(100, 5);
        c.change(*fresh);
        EXPECT_TRUE(sameDrawing(after, contourDrawing(*fresh)));
        EXPECT_FALSE(sameDrawing(after, before));
    }
}

TEST(ContourView, NothingWithoutImageGridOrRoom) {
    struct Case {
        const char* name;
        void (*change)(AppState&);
    };
    const Case cases[] = {
        {"no image", [](AppState& s) { dropImageStamp(s); }},
        {"grid of another shape", [](AppState& s) { s.gridNx = 40; }},
        {"no grid", [](AppState& s) { s.dataGrid.release(); }},
        {"no map width", [](AppState& s) { s.mapWidth = 0; }},
        {"count below zero", [](AppState& s) { s.contourCount = -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = paraboloidView(100, 5);
        c.change(*s);
        const ContourDrawing d = contourDrawing(*s);
        EXPECT_TRUE(d.runs.empty());
        EXPECT_TRUE(d.labels.empty());
    }
}

}  // namespace
}  // namespace gridtint
