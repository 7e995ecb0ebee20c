// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/view_nav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/canvas_size.h"
#include "display/map_view.h"
#include "display/point_inspection.h"
#include "platform/format.h"
#include "platform/headless_ui.h"
#include "platform/raster_surface.h"
#include "shell/commands.h"
#include "shell/open_data_file.h"
#include "state/app_state.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// A 41 x 21 grid, x from 2 in steps of 0.5, y from -1 in steps of 0.25, each
// node's value naming its column and row: z = column + 100 * row.
std::string gridText() {
    // Columns stay below 100, so a value decodes to one node: column 28, row 5 lies at x = 16, y =
    // 0.25 and holds 528.
    std::string text = "x y z\n";
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 41; ++c) text += formatText("%g %g %d\n", 2 + 0.5 * c, -1 + 0.25 * r, c + 100 * r);
    return text;
}

struct Opened {
    testing::TempDir dir;
    std::unique_ptr<AppState> s = std::make_unique<AppState>();
    HeadlessUi ui;

    explicit Opened(int smoothing = 0) {
        s->columnCount = 3;
        s->mapWidth = 300;
        s->mapHeight = 200;
        s->smoothing = smoothing;
        OpenOptions open;
        open.path = dir.write("grid.dat", gridText());
        EXPECT_TRUE(openDataFile(*s, ui, open));
        EXPECT_EQ(imageReady(*s), 1);
    }
    std::vector<Color> picture() const {
        const RasterSurface r = paintPicture(*s, 800, 400, nullptr);
        return {r.pixels(), r.pixels() + 800 * 400};
    }
    // The screen pixel of map pixel (j, i).
    int sx(int j) const { return s->mapLeft + j; }
    int sy(int i) const { return s->mapTop + s->mapHeight - i; }
};

TEST(ViewNav, EveryStepChangesThePictureAndHomeRestoresTheFirst) {
    Opened f;
    const std::vector<Color> first = f.picture();
    const struct {
        const char* what;
        std::function<bool(AppState&, Ui&)> step;
    } steps[] = {
        {"wheel", [&f](AppState& s, Ui& ui) { return zoomAtPointer(s, ui, f.sx(40), f.sy(150), 3); }},
        // Panning needs room: the whole survey cannot move.
        {"drag", [](AppState& s, Ui& ui) { return zoomAboutCentre(s, ui, 1) && panByPixels(s, ui, 25, -12); }},
        {"keys", [](AppState& s, Ui& ui) { return zoomAboutCentre(s, ui, 1) && panByTenth(s, ui, 1, -1); }},
        {"rectangle", [&f](AppState& s, Ui& ui) { return zoomToScreenRect(s, ui, f.sx(10), f.sy(20), f.sx(90), f.sy(150)); }},
        {"centre", [](AppState& s, Ui& ui) { return zoomAboutCentre(s, ui, 1); }},
        {"menu", [](AppState& s, Ui& ui) { return runCommand(cmd::kZoomIn, s, ui); }},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        const int repaints = f.ui.invalidateCount();
        ASSERT_TRUE(st.step(*f.s, f.ui));
        EXPECT_EQ(imageReady(*f.s), 1);
        EXPECT_GT(f.ui.invalidateCount(), repaints);
        EXPECT_NE(f.picture(), first);
        ASSERT_TRUE(runCommand(cmd::kWholeMap, *f.s, f.ui));
        EXPECT_EQ(f.picture(), first);
        EXPECT_TRUE(f.ui.messages().empty());
    }
    // At the whole map the wheel out, the pan and Home change nothing.
    const int repaints = f.ui.invalidateCount();
    EXPECT_FALSE(zoomAtPointer(*f.s, f.ui, f.sx(40), f.sy(150), -1));
    EXPECT_FALSE(panByPixels(*f.s, f.ui, 30, 30));
    EXPECT_FALSE(showWholeMap(*f.s, f.ui));
    EXPECT_FALSE(zoomToScreenRect(*f.s, f.ui, f.sx(10), f.sy(10), f.sx(12), f.sy(90)));
    EXPECT_EQ(f.ui.invalidateCount(), repaints);
}

TEST(ViewNav, TheDataPointUnderThePointerStaysWithinAPixel) {
    Opened f(1);  // smoothing: the readout reports the sampled position itself
    const int pointers[][2] = {{37, 151}, {290, 3}, {150, 100}};
    for (const auto& p : pointers) {
        // Returns false on the first pass, where the view is already whole, so the result must not
        // end the test.
        ASSERT_TRUE(showWholeMap(*f.s, f.ui) || true);
        // The step outward comes after four notches inward, which leaves it room to change the
        // view.
        for (double notches : {1.0, 2.0, 1.0, -1.0, 3.0}) {
            const CellReading before = readCell(*f.s, p[0], p[1]);
            ASSERT_TRUE(zoomAtPointer(*f.s, f.ui, f.sx(p[0]), f.sy(p[1]), notches));
            const CellReading after = readCell(*f.s, p[0], p[1]);
            ASSERT_TRUE(before.sampled && after.sampled);
            // The tolerance is one pixel of the view after the zoom, so it tightens as the view
            // narrows: the whole map has 20 / 300 of an x unit per pixel, a closer view less.
            const double pixelX = (f.s->viewX2 - f.s->viewX1) / f.s->mapWidth;
            const double pixelY = (f.s->viewY2 - f.s->viewY1) / f.s->mapHeight;
            EXPECT_LE(std::fabs(after.x - before.x), pixelX);
            EXPECT_LE(std::fabs(after.y - before.y), pixelY);
        }
    }
}

TEST(ViewNav, AClickOnANodesPixelInAZoomedViewReportsThatNode) {
    Opened f;
    ASSERT_TRUE(zoomAtPointer(*f.s, f.ui, f.sx(200), f.sy(60), 4));
    ASSERT_TRUE(panByPixels(*f.s, f.ui, 17, 9));
    const int nodes[][2] = {{28, 5}, {31, 7}, {20, 10}};  // column, row
    for (const auto& n : nodes) {
        const double x = 2 + 0.5 * n[0];
        const double y = -1 + 0.25 * n[1];
        // Inverts the view's scaling to find the pixel nearest to the node. In the whole map, x =
        // 16 would give (16 - 2) / 20 * 300 = 210.
        const int j = static_cast<int>(std::lround((x - f.s->viewX1) / (f.s->viewX2 - f.s->viewX1) * f.s->mapWidth));
        const int i = static_cast<int>(std::lround((y - f.s->viewY1) / (f.s->viewY2 - f.s->viewY1) * f.s->mapHeight));
        // A node outside the zoomed and panned view has no pixel to click, so the chosen nodes
        // must lie within it.
        ASSERT_TRUE(j >= 0 && j < f.s->mapWidth && i >= 0 && i < f.s->mapHeight) << n[0] << "," << n[1];
        onLButtonDown(*f.s, f.ui, f.sx(j), f.sy(i));
        const std::vector<std::string> box = pointBoxLines(*f.s);
        ASSERT_EQ(box.size(), 6u);
        // Searching backward from position 0 and expecting 0 tests for a prefix; what follows the
        // bracket is left open.
        EXPECT_EQ(box[3].rfind(formatText("Grid point= %4d , %4d (", n[0], n[1]), 0), 0u) << box[3];
        EXPECT_EQ(box[4], formatText("Data point  x=%f , y=%f", x, y));
        const int z = n[0] + 100 * n[1];
        EXPECT_EQ(box[5].rfind(formatText("z value =%f  (", double(z)), 0), 0u) << box[5];
        const std::string readout = readoutText(*f.s, f.sx(j), f.sy(i));
        EXPECT_EQ(readout.rfind(formatText("x=%f  y=%f  z=%f  level", x, y, double(z)), 0), 0u) << readout;
    }
}

TEST(ViewNav, ALoadShowsTheWholeSurveyAgain) {
    Opened f;
    ASSERT_TRUE(zoomAboutCentre(*f.s, f.ui, 2));
    OpenOptions open;
    open.path = f.dir.file("grid.dat");
    ASSERT_TRUE(openDataFile(*f.s, f.ui, open));
    // Compared without a tolerance: the load must set the view to the survey's limits themselves.
    EXPECT_EQ(f.s->viewX1, f.s->xMin);
    EXPECT_EQ(f.s->viewX2, f.s->xMax);
    EXPECT_EQ(f.s->viewY1, f.s->yMin);
    EXPECT_EQ(f.s->viewY2, f.s->yMax);
}

TEST(ViewNav, FitToWindowFitsTheWholePictureScaleIncluded) {
    // Rooms from a low window, where the scale's 250 pixels outreach the
    // map and its axis, to a roomy one: the picture fits, and one more
    // pixel of map either way would not.
    // A room too low for the scale beside any map gets a scale as long as
    // the map.
    struct Case {
        const char* name;
        int width, height, scaleLength;
        bool scaleShortened;
    };
    const Case cases[] = {
        {"1024 x 600 with a pane below", 1024, 340, 250, false},
        {"a pane taller still", 1024, 280, 250, true},
        {"a long scale", 1024, 600, 560, true},
        {"roomy", 1600, 1000, 250, false},
        {"smaller than the fixed parts", 300, 120, 250, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened f;
        f.s->scaleLength = c.scaleLength;
        std::ignore = fitMapToView(*f.s, f.ui, c.width, c.height);
        if (c.scaleShortened) {
            EXPECT_EQ(f.s->scaleLength, std::min(c.scaleLength, f.s->mapHeight));
        } else {
            EXPECT_EQ(f.s->scaleLength, c.scaleLength);
        }
        EXPECT_EQ(imageReady(*f.s), 1);
        int w = 0, h = 0;
        canvasSizeFor(*f.s, w, h);
        if (f.s->mapWidth > 16) {
            EXPECT_LE(w, c.width);
        }
        if (f.s->mapHeight > 16) {
            EXPECT_LE(h, c.height);
        }
        const int mapW = f.s->mapWidth, mapH = f.s->mapHeight;
        f.s->mapWidth = mapW + 1;
        canvasSizeFor(*f.s, w, h);
        EXPECT_GT(w, c.width);
        f.s->mapWidth = mapW;
        f.s->mapHeight = mapH + 1;
        canvasSizeFor(*f.s, w, h);
        EXPECT_GT(h, c.height);
        f.s->mapHeight = mapH;
        // A second fit to the same room changes nothing; a roomy one gives
        // the scale its length back.
        EXPECT_FALSE(fitMapToView(*f.s, f.ui, c.width, c.height, c.scaleLength));
        std::ignore = fitMapToView(*f.s, f.ui, 1600, 1200, c.scaleLength);
        EXPECT_EQ(f.s->scaleLength, c.scaleLength);
    }
}

// The point box's grid and value lines name node (column, row) of the
// 41 x 21 grid, and its screen line the pixel the pick now sits on.
void expectBoxOnNode(const AppState& s, int column, int row) {
    ASSERT_EQ(s.pickValid, 1);
    const std::vector<std::string> box = pointBoxLines(s);
    ASSERT_EQ(box.size(), 6u);
    EXPECT_EQ(box[1], formatText("Screen point= %4d , %4d", s.pickScreenX, s.pickScreenY));
    EXPECT_EQ(box[2], formatText("Mapping point= %4d , %4d", s.pickMapX, s.pickMapY));
    EXPECT_EQ(box[3].rfind(formatText("Grid point= %4d , %4d (", column, row), 0), 0u) << box[3];
    EXPECT_EQ(box[5].rfind(formatText("z value =%f  (", double(column + 100 * row)), 0), 0u) << box[5];
    // Under the pick's pixel the map holds the value the box reads.
    int j = 0, i = 0;
    ASSERT_TRUE(screenToMap(s, s.pickScreenX, s.pickScreenY, j, i));
    EXPECT_EQ(s.mapGrid[i][j], column + 100 * row);
}

TEST(ViewNav, APickStaysOnItsDataThroughZoomPanFitAndReloads) {
    Opened f;
    // Node (30, 15) lies at map cell (225, 150) of the whole 300 x 200 map.
    onLButtonDown(*f.s, f.ui, f.sx(225), f.sy(150));
    expectBoxOnNode(*f.s, 30, 15);
    const struct {
        const char* what;
        std::function<void(Opened&)> step;
    } steps[] = {
        {"zoom in elsewhere", [](Opened& o) { ASSERT_TRUE(zoomAtPointer(*o.s, o.ui, o.sx(200), o.sy(100), 3)); }},
        {"pan", [](Opened& o) { ASSERT_TRUE(panByPixels(*o.s, o.ui, -31, 12)); }},
        {"zoom out", [](Opened& o) { ASSERT_TRUE(zoomAboutCentre(*o.s, o.ui, -1)); }},
        {"fit to a small window", [](Opened& o) { ASSERT_TRUE(fitMapToView(*o.s, o.ui, 700, 420)); }},
        {"whole map", [](Opened& o) { ASSERT_TRUE(showWholeMap(*o.s, o.ui)); }},
        {"the file opened again", [](Opened& o) {
             OpenOptions open;
             open.path = o.dir.file("grid.dat");
             ASSERT_TRUE(openDataFile(*o.s, o.ui, open));
         }},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        st.step(f);
        expectBoxOnNode(*f.s, 30, 15);
    }
    EXPECT_NE(f.s->mapHeight, 200);  // the fit moved it to another cell
    EXPECT_NE(f.s->pickMapY, 150);

    // Panned off the view, or out of the data another file holds: dropped.
    ASSERT_TRUE(zoomAtPointer(*f.s, f.ui, f.sx(40), f.sy(30), 4));
    EXPECT_EQ(f.s->pickValid, 0);
    EXPECT_TRUE(pointBoxLines(*f.s).empty());
    onLButtonDown(*f.s, f.ui, f.sx(5), f.sy(5));
    ASSERT_EQ(f.s->pickValid, 1);
    ASSERT_LT(f.s->pickDataX, 20);
    OpenOptions open;
    open.path = f.dir.write("small.dat", "x y z\n20 1 1\n21 1 2\n20 2 3\n21 2 4\n");
    ASSERT_TRUE(openDataFile(*f.s, f.ui, open));
    EXPECT_EQ(f.s->pickValid, 0);
}

}  // namespace
}  // namespace gridtint
