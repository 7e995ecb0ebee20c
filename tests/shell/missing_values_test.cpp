// SPDX-License-Identifier: GPL-3.0-or-later
// Files with missing values (nan, inf in the z field) and scattered points
// through the window's Open chain: what the survey, the grid, the map, the
// image, the painted view, the point box and the readout make of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/grid_loader.h"
#include "display/map_view.h"
#include "display/point_inspection.h"
#include "mapping/image_builder.h"
#include "mapping/levels.h"
#include "mapping/map_builder.h"
#include "mapping/samplers.h"
#include "platform/headless_ui.h"
#include "shell/dlg_data.h"
#include "shell/open_data_file.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

constexpr int kNx = 5, kNy = 4;
constexpr double kLeast = 1, kGreatest = kNx * kNy;

// z of record k: every value from 1 to 20 once; records 0 and 7 hold
// neither the least nor the greatest, so a hole there keeps the z range.
double zOf(int k) { return (k * 7 + 3) % (kNx * kNy) + 1; }

// The grid, x fastest, with record `hole` holding token instead of its z
// (or left out when token is null).
std::string gridFile(int hole, const char* token) {
    std::string out = "x y z\n";
    for (int k = 0; k < kNx * kNy; ++k) {
        if (k == hole && !token) continue;
        char z[32];
        std::snprintf(z, sizeof z, "%g", zOf(k));
        out += std::to_string(k % kNx) + " " + std::to_string(k / kNx) + " " + (k == hole ? token : z) + "\n";
    }
    return out;
}

std::unique_ptr<AppState> newState(int useRepair, int smoothing) {
    auto s = std::make_unique<AppState>();
    s->columnCount = 3;
    s->mapWidth = 50;
    s->mapHeight = 40;
    s->mapLeft = 60;
    s->mapTop = 30;
    s->useRepair = useRepair;
    s->smoothing = smoothing;
    return s;
}

// The Open chain on path, every dialog accepted.
std::unique_ptr<AppState> open(const std::string& path, int useRepair, int smoothing, Color noData, HeadlessUi& ui) {
    auto s = newState(useRepair, smoothing);
    s->noDataColor = noData;
    OpenOptions o;
    o.path = path;
    EXPECT_TRUE(openDataFile(*s, ui, o)) << ::testing::PrintToString(ui.texts());
    return s;
}

// What the file would give if the missing record had not been there at all,
// loaded under the description of `like`: the binned reference.
std::unique_ptr<AppState> loadWithout(const AppState& like, const std::string& path) {
    auto s = newState(like.useRepair, like.smoothing);
    s->dataFileName = path;
    s->noDataColor = like.noDataColor;
    s->xMin = like.xMin, s->xMax = like.xMax, s->yMin = like.yMin, s->yMax = like.yMax;
    s->gridNx = like.gridNx, s->gridNy = like.gridNy, s->xFirst = like.xFirst;
    s->colorZmin = like.colorZmin, s->colorZmax = like.colorZmax;
    s->repairFn = like.repairFn;
    HeadlessUi ui;
    EXPECT_EQ(loadGrid(*s, ui), StageResult::Done);
    EXPECT_EQ(buildMap(*s, ui), StageResult::Done);
    EXPECT_EQ(buildImage(*s, ui), StageResult::Done);
    return s;
}

struct Click {
    std::vector<std::string> box;
    std::string readout;
    bool swatch = false;
    Color swatchColor = 0;
};

Click clickAt(AppState& s, int mapX, int mapY) {
    int sx = 0, sy = 0;
    mapToScreen(s, mapX, mapY, sx, sy);
    HeadlessUi ui;
    onLButtonDown(s, ui, sx, sy);
    const PointBox box = describePick(s);
    return {box.lines, readoutText(s, sx, sy), box.hasSwatch, box.swatch};
}

TEST(MissingValues, HolesInOrderedAndBinnedLoadsFromSurveyToReadout) {
    struct Case {
        const char* token;
        int hole;  // record number from 0
        int useRepair, smoothing;
        Color noData;
    };
    const Case cases[] = {
        {"nan", 7, 0, 0, 0xFFFFFF},  {"NaN", 0, 0, 1, 0xFFFFFF}, {"inf", 7, 0, 1, 0xFFFFFF},
        {"-inf", 0, 0, 0, 0x00FF00}, {"nan", 0, 1, 0, 0xFFFFFF}, {"NaN", 7, 1, 1, 0xFFFFFF},
        {"inf", 0, 1, 1, 0xFFFFFF},  {"-inf", 7, 1, 0, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.token << " in record " << c.hole << ", useRepair " << c.useRepair
                                          << ", smoothing " << c.smoothing);
        testing::TempDir dir;
        HeadlessUi ui;
        auto holed = open(dir.write("holed.dat", gridFile(c.hole, c.token)), c.useRepair, c.smoothing, c.noData, ui);
        HeadlessUi refUi;
        std::unique_ptr<AppState> ref =
            c.useRepair ? loadWithout(*holed, dir.write("without.dat", gridFile(c.hole, nullptr)))
                        : open(dir.write("whole.dat", gridFile(-1, nullptr)), 0, c.smoothing, c.noData, refUi);
        ASSERT_EQ(imageReady(*holed), 1);
        ASSERT_EQ(imageReady(*ref), 1);

        // The survey counts the record but keeps it out of the z range.
        EXPECT_EQ(holed->dataCount, kNx * kNy);
        EXPECT_EQ(holed->gridNx, kNx);
        EXPECT_EQ(holed->gridNy, kNy);
        EXPECT_EQ(holed->zMin, kLeast);
        EXPECT_EQ(holed->zMax, kGreatest);
        EXPECT_TRUE(std::isfinite(holed->colorZmin) && std::isfinite(holed->colorZmax));
        EXPECT_EQ(holed->colorZmin, ref->colorZmin);
        EXPECT_EQ(holed->colorZmax, ref->colorZmax);

        // The grid: NaN in the hole's cell in order; binned, the record was
        // not placed and the repair filled its cell as if it were absent.
        const int holeRow = c.hole / kNx, holeCol = c.hole % kNx;
        for (int r = 0; r < kNy; ++r)
            for (int col = 0; col < kNx; ++col) {
                const double v = holed->dataGrid[r][col];
                if (!c.useRepair && r == holeRow && col == holeCol)
                    EXPECT_TRUE(std::isnan(v));
                else
                    EXPECT_EQ(v, ref->dataGrid[r][col]) << r << "," << col;
            }

        // The map and the image: missing pixels only where the hole takes
        // part, painted in noDataColor; every other pixel as without it.
        int missing = 0, sampleX = -1, sampleY = -1, plainX = -1, plainY = -1;
        for (int i = 0; i < holed->mapHeight; ++i)
            for (int j = 0; j < holed->mapWidth; ++j) {
                const double v = holed->mapGrid[i][j];
                if (std::isnan(v)) {
                    ++missing;
                    sampleX = j, sampleY = i;
                    EXPECT_EQ(holed->imageGrid[i][j], c.noData) << j << "," << i;
                } else {
                    if (plainX < 0) plainX = j, plainY = i;
                    ASSERT_EQ(v, ref->mapGrid[i][j]) << j << "," << i;
                    ASSERT_EQ(levelOf(*holed, v), levelOf(*ref, v));
                    ASSERT_EQ(holed->imageGrid[i][j], ref->imageGrid[i][j]) << j << "," << i;
                }
                if (!c.useRepair && !c.smoothing) {
                    // Nearest: exactly the pixels whose node is the hole.
                    double gx, gy;
                    mapToGrid(*holed, j, i, gx, gy);
                    const bool onHole = static_cast<int>(gx + 0.5) == holeCol && static_cast<int>(gy + 0.5) == holeRow;
                    EXPECT_EQ(std::isnan(v), onHole) << j << "," << i;
                }
            }
        EXPECT_EQ(missing > 0, !c.useRepair);

        // The painted view: the missing cells in the no-data color, the
        // rest of the picture (map, frame, axes, scale) as without them.
        const int w = 260, h = 120;
        RasterSurface a = paintPicture(*holed, w, h, nullptr), b = paintPicture(*ref, w, h, nullptr);
        ASSERT_TRUE(a.valid() && b.valid());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int mapX = 0, mapY = 0;
                const bool onMap = screenToMap(*holed, x, y, mapX, mapY);
                // The frame and the axes are drawn over the map's edge cells.
                const bool showsCell = onMap && b.pixel(x, y) == ref->imageGrid[mapY][mapX];
                if (showsCell && std::isnan(holed->mapGrid[mapY][mapX]))
                    ASSERT_EQ(a.pixel(x, y), c.noData) << x << "," << y;
                else
                    ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
            }

        // The point box and the readout: "no data" in place of the value and
        // its level; a cell with a value reads as without the hole.
        if (missing > 0) {
            const Click k = clickAt(*holed, sampleX, sampleY);
            ASSERT_EQ(k.box.size(), 6u);
            EXPECT_EQ(k.box[0], "------- Map Point data --------");
            EXPECT_EQ(k.box[4].rfind("Data point  x=", 0), 0u);
            EXPECT_EQ(k.box[5], "z value = no data");
            EXPECT_TRUE(k.swatch);
            EXPECT_EQ(k.swatchColor, c.noData);
            EXPECT_EQ(k.readout.rfind("x=", 0), 0u);
            EXPECT_EQ(k.readout.substr(k.readout.size() - 9), "  no data") << k.readout;
            EXPECT_EQ(k.box[4], clickAt(*ref, sampleX, sampleY).box[4]);
        }
        const Click k = clickAt(*holed, plainX, plainY), want = clickAt(*ref, plainX, plainY);
        EXPECT_EQ(k.box, want.box);
        EXPECT_EQ(k.readout, want.readout);
        EXPECT_EQ(k.swatchColor, want.swatchColor);
    }
}

// The point box of a binned grid of scattered points reports positions in
// the axes' range, within one cell of the clicked place.
TEST(ScatteredPoints, ThePointBoxFollowsTheCellsOfTheBinnedGrid) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> xs(0, 10), ys(0, 5);
    std::string data = "x y z\n";
    for (int k = 0; k < 3000; ++k) {
        char line[96];
        const double x = xs(rng), y = ys(rng);
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", x, y, std::sin(x) + y);
        data += line;
    }
    testing::TempDir dir;
    for (int smoothing = 0; smoothing <= 1; ++smoothing) {
        SCOPED_TRACE(smoothing);
        auto s = newState(1, smoothing);
        s->mapWidth = s->mapHeight = 200;
        HeadlessUi ui;
        OpenOptions o;
        o.path = dir.write("scattered.dat", data);
        o.beforeDataOk = [](DlgData& d) {
            DialogUser user(d);
            user.type(DlgData::kGridNxBox, "50");
            user.type(DlgData::kGridNyBox, "25");
        };
        ASSERT_TRUE(openDataFile(*s, ui, o)) << ::testing::PrintToString(ui.texts());
        // 50 x 25 nodes with the end ones on the bounds.
        const double cellX = (s->xMax - s->xMin) / 49, cellY = (s->yMax - s->yMin) / 24;
        EXPECT_EQ(s->dx, cellX);
        EXPECT_EQ(s->dy, cellY);
        for (int mapX : {0, 37, 100}) {
            for (int mapY : {0, 50, 100}) {
                SCOPED_TRACE(::testing::Message() << "map cell " << mapX << "," << mapY);
                const Click k = clickAt(*s, mapX, mapY);
                ASSERT_EQ(k.box.size(), 6u);
                double x = 0, y = 0;
                ASSERT_EQ(std::sscanf(k.box[4].c_str(), "Data point  x=%lf , y=%lf", &x, &y), 2) << k.box[4];
                EXPECT_GE(x, s->xMin);
                EXPECT_LE(x, s->xMax);
                EXPECT_GE(y, s->yMin);
                EXPECT_LE(y, s->yMax);
                const double clickedX = s->xMin + (s->xMax - s->xMin) * mapX / s->mapWidth;
                const double clickedY = s->yMin + (s->yMax - s->yMin) * mapY / s->mapHeight;
                EXPECT_LE(std::fabs(x - clickedX), cellX);
                EXPECT_LE(std::fabs(y - clickedY), cellY);
            }
        }
    }
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// Points gridded linearly: outside their hull the map has holes that read
// "no data" and "origin: missing"; inside, the box names the triangle's
// three points with their lines in the file, and the readout the origin.
// The binned grid says "repaired" for a repaired node once showOrigin is on.
TEST(ScatteredPoints, ThePointBoxNamesTheOriginAndTheLinearMethodsTriangle) {
    // A triangle of points with blank lines and a header, so that lines and
    // records differ: white space with two header lines, and a CSV file as
    // pandas writes it with blank lines put in.
    struct Layout {
        const char* name;
        std::string data;
        int separator, headerLines;
        const char* lines[3];  // of the points (0, 0), (10, 0), (5, 10)
    };
    const Layout layouts[] = {
        {"white space", "x y z\nsecond header line\n0 0 1\n\n10 0 11\n5 10 21\n", 0, 2, {"line 3", "line 5", "line 6"}},
        {"comma", "x,y,z\n\n0,0,1\n10,0,11\n\n\n5,10,21\n", 1, 1, {"line 3", "line 4", "line 7"}},
    };
    testing::TempDir dir;
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        auto s = newState(0, 0);
        s->headerLines = l.headerLines;
        s->fieldSeparator = l.separator;
        s->gridMethod = 1;
        HeadlessUi ui;
        OpenOptions o;
        o.path = dir.write("tri.dat", l.data);
        o.beforeDataOk = [](DlgData& d) {
            DialogUser user(d);
            user.type(DlgData::kGridNxBox, "11");
            user.type(DlgData::kGridNyBox, "11");
        };
        ASSERT_TRUE(openDataFile(*s, ui, o)) << ::testing::PrintToString(ui.texts());
        // Map cell (25, 10): x = 5, y = 2.5, inside; (2, 35): near (0, 10), outside.
        const Click inside = clickAt(*s, 25, 10);
        ASSERT_EQ(inside.box.size(), 10u) << ::testing::PrintToString(inside.box);
        EXPECT_EQ(inside.box[6], "origin: interpolated");
        std::vector<std::string> corners(inside.box.begin() + 7, inside.box.end());
        std::sort(corners.begin(), corners.end());
        EXPECT_EQ(corners, (std::vector<std::string>{std::string(l.lines[0]) + ": 0, 0, z=1",
                                                     std::string(l.lines[1]) + ": 10, 0, z=11",
                                                     std::string(l.lines[2]) + ": 5, 10, z=21"}));
        EXPECT_NE(inside.readout.find("  origin: interpolated"), std::string::npos) << inside.readout;
        // Map cell (0, 0) samples node (0, 0), which is the point (0, 0) itself.
        const Click onPoint = clickAt(*s, 0, 0);
        EXPECT_EQ(onPoint.box, (std::vector<std::string>{onPoint.box[0], onPoint.box[1], onPoint.box[2], onPoint.box[3],
                                                         onPoint.box[4], onPoint.box[5], "origin: data point",
                                                         std::string(l.lines[0]) + ": 0, 0, z=1"}));
        const Click outside = clickAt(*s, 2, 35);
        ASSERT_EQ(outside.box.size(), 7u) << ::testing::PrintToString(outside.box);
        EXPECT_EQ(outside.box[5], "z value = no data");
        EXPECT_EQ(outside.box[6], "origin: missing");
        EXPECT_EQ(outside.readout.substr(outside.readout.size() - 9), "  no data");
    }

    // The binned load with its repair: the box is the classic one until
    // showOrigin asks for more.
    auto b = newState(1, 0);
    HeadlessUi ui2;
    OpenOptions ob;
    ob.path = dir.write("binned.dat", "x y z\n0 0 1\n2 0 3\n0 2 5\n2 2 7\n");
    ob.beforeDataOk = [](DlgData& d) {
        DialogUser user(d);
        user.type(DlgData::kGridNxBox, "3");
        user.type(DlgData::kGridNyBox, "3");
    };
    ASSERT_TRUE(openDataFile(*b, ui2, ob)) << ::testing::PrintToString(ui2.texts());
    EXPECT_EQ(clickAt(*b, 25, 20).box.size(), 6u);
    b->showOrigin = 1;
    const Click repaired = clickAt(*b, 25, 20), placed = clickAt(*b, 0, 0);
    ASSERT_EQ(repaired.box.size(), 7u);
    EXPECT_EQ(repaired.box[6], "origin: repaired");
    EXPECT_EQ(placed.box[6], "origin: data point");
}

}  // namespace
}  // namespace gridtint
