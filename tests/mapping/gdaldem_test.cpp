// SPDX-License-Identifier: GPL-3.0-or-later
// The shade alone, one map pixel a grid node with the nearest sampler,
// against gdaldem hillshade of the same grid, when gdal-bin is installed;
// skipped otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "platform/headless_ui.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

bool gdalInstalled() {
    static const bool found =
        std::system("command -v gdaldem >/dev/null 2>&1 && gdal_translate --version >/dev/null 2>&1") == 0;
    return found;
}

// A hilly surface with ridges and valleys in every direction, steep enough
// that some slopes face away from any light.
double terrain(double x, double y) {
    return 120 * std::sin(x / 7.0) * std::cos(y / 5.0) + 40 * std::sin((x + 2 * y) / 3.0) + 2 * x;
}

struct Hillshade {
    int nx = 0, ny = 0;
    std::vector<int> gray;  // row 0 at the north, as gdal writes it
};

// gdaldem's hillshade of the grid written as x y z, read back as x y z.
bool runGdaldem(const testing::TempDir& dir, const AppState& s, const std::string& options, Hillshade& out) {
    {
        std::ofstream xyz(dir.file("dem.xyz"));
        xyz.precision(17);
        xyz << "x y z\n";
        // North first, each row west to east: the order gdal's reader wants.
        for (int r = s.gridNy - 1; r >= 0; --r)
            for (int c = 0; c < s.gridNx; ++c)
                xyz << s.xMin + c * s.dx << ' ' << s.yMin + r * s.dy << ' ' << s.dataGrid[r][c] << '\n';
    }
    const std::string d = dir.path().string() + "/";
    const std::string cmd = "gdal_translate -q -of GTiff " + d + "dem.xyz " + d + "dem.tif && gdaldem hillshade -q " +
                            options + " " + d + "dem.tif " + d + "hs.tif && gdal_translate -q -of XYZ " + d +
                            "hs.tif " + d + "hs.xyz";
    if (std::system(cmd.c_str()) != 0) return false;
    std::ifstream in(d + "hs.xyz");
    double x, y, v;
    out.gray.clear();
    while (in >> x >> y >> v) out.gray.push_back(static_cast<int>(std::lround(v)));
    out.nx = s.gridNx;
    out.ny = s.gridNy;
    return out.gray.size() == static_cast<std::size_t>(s.gridNx) * s.gridNy;
}

TEST(GdaldemHillshade, TheShadeAloneEqualsItWithinOneGrayLevelAtEveryInteriorNode) {
    if (!gdalInstalled()) GTEST_SKIP() << "gdal-bin is not installed";
    struct Case {
        const char* options;
        int method, multi;
        double azimuth, altitude, zFactor;
    };
    const Case cases[] = {
        {"", 0, 0, 315, 45, 1},
        {"-alg ZevenbergenThorne", 1, 0, 315, 45, 1},
        {"-multidirectional", 0, 1, 315, 45, 1},
        {"-z 3", 0, 0, 315, 45, 3},
        {"-az 90 -alt 30", 0, 0, 90, 30, 1},
    };
    const int nx = 61, ny = 47;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "gdaldem hillshade " << c.options);
        testing::TempDir dir;
        AppState s;
        testing::loadGrid(s, nx, ny, [](int r, int col) { return terrain(col * 2.0, r * 2.0); });
        s.xMin = 100, s.yMin = 500, s.dx = 2, s.dy = 2;
        s.xMax = s.xMin + (nx - 1) * s.dx, s.yMax = s.yMin + (ny - 1) * s.dy;
        resetViewWindow(s);
        // One pixel a node: pixel j samples gx = (nx - 1) * j / mapWidth = j.
        s.mapWidth = nx - 1, s.mapHeight = ny - 1;
        s.shading = 1, s.shadeBlend = 0, s.shadeStrength = 1;
        s.shadeMethod = c.method, s.shadeMulti = c.multi;
        s.shadeAzimuth = c.azimuth, s.shadeAltitude = c.altitude, s.shadeZFactor = c.zFactor;
        s.maskValue = 1e300;
        HeadlessUi ui;
        ASSERT_EQ(buildMap(s, ui), StageResult::Done);
        ASSERT_EQ(buildImage(s, ui), StageResult::Done);
        Hillshade ref;
        ASSERT_TRUE(runGdaldem(dir, s, c.options, ref));
        int worst = 0, lit = 0, off = 0;
        for (int r = 1; r < ny - 1; ++r)
            for (int col = 1; col < nx - 1; ++col) {
                const Color px = s.imageGrid[r][col];
                ASSERT_EQ(redOf(px), greenOf(px));
                ASSERT_EQ(redOf(px), blueOf(px));
                const int theirs = ref.gray[static_cast<std::size_t>(ny - 1 - r) * nx + col];
                const int diff = std::abs(redOf(px) - theirs);
                if (diff > worst) worst = diff;
                lit += theirs > 1;
                off += diff != 0;
                EXPECT_LE(diff, 1) << "node row " << r << " column " << col;
                if (diff > 1) return;
            }
        EXPECT_GT(lit, 0);
        RecordProperty(std::string("worst ") + c.options, worst);
        RecordProperty(std::string("off by one ") + c.options, off);
    }
}

}  // namespace
}  // namespace gridtint
