// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/shading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "grid_fixture.h"
#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "mapping/samplers.h"
#include "mapping/weighted_blend.h"
#include "platform/headless_ui.h"
#include "state/state_fields.h"

namespace gridtint {
namespace {

// Checks hill shading from the gradient at a single node up to the colors of the finished picture.
// loadSurface samples a formula into the grid, ensureShade or buildMap turns the grid into one
// shade per node in shadeGrid, buildMap samples those into shadeMap for the pixels, and buildImage
// blends them into the plain colors. Expected values come from planeShade, from gradients worked
// by hand, or from a plain computation repeated pixel by pixel. Grid and settings share one
// AppState, so a test sets them before it builds, and a grid changed after a build needs
// noteDataGridChanged before the next.
constexpr double kDeg = std::numbers::pi / 180;

// A grid of nx x ny nodes at spacing dx, dy from (0, 0), z = f(x, y).
template <class F>
void loadSurface(AppState& s, int nx, int ny, double dx, double dy, F f) {
    // Columns run along x and rows along y, so (r, c) is swapped into f(x, y) here, and row
    // numbers grow towards the north.
    testing::loadGrid(s, nx, ny, [&](int r, int c) { return f(c * dx, r * dy); });
    s.xMin = 0, s.yMin = 0, s.dx = dx, s.dy = dy;
    s.xMax = (nx - 1) * dx, s.yMax = (ny - 1) * dy;
    resetViewWindow(s);
}

// Shade of the plane z = a x + b y: the dot product of its unit normal, (-a, -b, 1) over its
// length, and the direction to the light, whose azimuth runs clockwise from north. Ground turned
// away from the light would come out negative and is cut to 0. With a = b = 0 only the sine of the
// altitude is left, 0.7071 at 45 degrees.
double planeShade(const AppState& s, double a, double b) {
    const double alt = s.shadeAltitude * kDeg, az = s.shadeAzimuth * kDeg;
    const double v = (std::sin(alt) - std::cos(alt) * (a * std::sin(az) + b * std::cos(az))) / std::sqrt(1 + a * a + b * b);
    return v > 0 ? v : 0;
}

// A plane has one gradient everywhere, so nodes on the border or beside the hole, which lack some
// of their neighbours, must still reach the exact result from those they have.
TEST(Shading, APlaneHasItsOwnSlopeAspectAndShadeAtEveryNodeEdgesAndHoleSidesIncluded) {
    struct Case {
        double a, b, dx, dy, zFactor, scale;
        int method;
        double slope, aspect;  // degrees, by hand
    };
    // Aspect is the downhill direction, clockwise from north. In the third row the ground rises by
    // 1 to the east and to the north, so it faces south-west, 225, with a slope of atan(1.414) =
    // 54.7 degrees. North is compared as plain 0, so a result just under 360 would fail.
    const Case cases[] = {
        {1, 0, 1, 1, 1, 1, 0, 45, 270},             // rises east: faces west
        {0, -1, 2, 0.5, 1, 1, 1, 45, 0},            // falls north: faces north
        {1, 1, 1, 1, 1, 1, 0, std::atan(std::sqrt(2.0)) / kDeg, 225},
        {0.5, 0, 1, 1, 2, 1, 1, 45, 270},           // the z factor doubles it
        {111120, 0, 1, 1, 1, 111120, 0, 45, 270},   // metres over degrees
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "z = " << c.a << " x + " << c.b << " y, method " << c.method);
        AppState s;
        loadSurface(s, 7, 6, c.dx, c.dy, [&](double x, double y) { return c.a * x + c.b * y; });
        s.dataGrid[3][3] = kMissing;
        s.shadeMethod = c.method, s.shadeZFactor = c.zFactor, s.shadeScale = c.scale;
        ASSERT_TRUE(ensureShade(s));
        // The gradient after scaling: 0.5 * 2 / 1 = 1 in the fourth row and 111120 * 1 / 111120 =
        // 1 in the fifth, both 45 degrees.
        const double ga = c.a * c.zFactor / c.scale, gb = c.b * c.zFactor / c.scale;
        for (int r = 0; r < s.gridNy; ++r)
            for (int col = 0; col < s.gridNx; ++col) {
                SCOPED_TRACE(::testing::Message() << "node " << r << ", " << col);
                double slope = 0, aspect = 0;
                if (r == 3 && col == 3) {
                    EXPECT_TRUE(std::isnan(s.shadeGrid[r][col]));
                    EXPECT_FALSE(slopeAspectAt(s, r, col, slope, aspect));
                    continue;
                }
                ASSERT_TRUE(slopeAspectAt(s, r, col, slope, aspect));
                EXPECT_NEAR(slope, c.slope, 1e-9);
                EXPECT_NEAR(aspect, c.aspect, 1e-9);
                // Node shades are stored as float, hence a wider tolerance than for the angles,
                // which are double.
                EXPECT_NEAR(s.shadeGrid[r][col], planeShade(s, ga, gb), 1e-6);
            }
    }
}

TEST(Shading, AConeNodeGetsHornsAndZevenbergenThornesHandComputedGradient) {
    AppState s;
    const double k = 2;
    loadSurface(s, 11, 11, 1, 1, [&](double x, double y) { return -k * std::hypot(x - 5, y - 5); });
    Gradient g;
    // The node three east of the top: Horn's three rows, weighted 1, 2, 1.
    ASSERT_TRUE(gradientAt(s, 5, 8, g));
    // The column to the east lies sqrt(17), 4 and sqrt(17) from the top, the one to the west
    // sqrt(5), 2 and sqrt(5). East minus west with the middle row doubled gives the bracket, and 8
    // is the weights' sum of 4 times the 2 steps between the columns. The result is about -1.944.
    EXPECT_NEAR(g.east, k * (2 * (std::sqrt(5.0) - std::sqrt(17.0)) - 4) / 8, 1e-12);
    EXPECT_NEAR(g.north, 0, 1e-12);
    // Method 1 uses just the two neighbours in the row, (-8 + 4) / 2 = -2, so on a cone the two
    // methods can be told apart.
    s.shadeMethod = 1;
    ASSERT_TRUE(gradientAt(s, 5, 8, g));
    EXPECT_NEAR(g.east, -k, 1e-12);
    double slope = 0, aspect = 0;
    ASSERT_TRUE(slopeAspectAt(s, 5, 8, slope, aspect));
    EXPECT_NEAR(aspect, 90, 1e-9);  // faces away from the top
    EXPECT_NEAR(slope, std::atan(k) / kDeg, 1e-9);
    // The top itself is flat by symmetry and has no aspect.
    ASSERT_TRUE(slopeAspectAt(s, 5, 5, slope, aspect));
    EXPECT_EQ(slope, 0);
    EXPECT_TRUE(std::isnan(aspect));
}

TEST(Shading, SettingsOutOfRangeAreRefusedByTheFieldTable) {
    struct Case {
        const char* field;
        const char* value;
        bool accepted;
    };
    // NaN compares false with both ends of a range, so a check for too low or too high alone would
    // let it pass; its rows demand a refusal. 1e308 is finite and must be refused all the same.
    const Case cases[] = {
        {"shadeAzimuth", "1e308", false}, {"shadeAzimuth", "360", true},  {"shadeAzimuth", "nan", false},
        {"shadeAltitude", "90", true},    {"shadeAltitude", "-5", false}, {"shadeZFactor", "0", false},
        {"shadeZFactor", "-1", false},    {"shadeZFactor", "nan", false}, {"shadeZFactor", "3", true},
        {"shadeScale", "111120", true},   {"shadeScale", "0", false},     {"shadeStrength", "1.5", false},
        {"shadeBlend", "4", false},       {"shadeMethod", "1", true},     {"shading", "2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.field << "=" << c.value);
        AppState s;
        const StateField* f = findStateField(c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(setStateField(s, *f, c.value), c.accepted);
    }
}

TEST(Shading, AwkwardGridsGiveADefinedShade) {
    struct Case {
        const char* what;
        int nx, ny;
        double (*z)(double, double);
        bool allMissing;
    };
    // The huge surface climbs by 1e307 per unit: that gradient fits a double but its square does
    // not, and a shade that is a number must still lie within 0 to 1.
    const Case cases[] = {
        {"one row", 9, 1, [](double x, double) { return x * x; }, false},
        {"one column", 1, 9, [](double, double y) { return y; }, false},
        {"one node", 1, 1, [](double, double) { return 4.0; }, false},
        {"constant", 8, 8, [](double, double) { return 7.0; }, false},
        {"all missing", 6, 5, [](double, double) { return kMissing; }, true},
        {"huge values", 5, 5, [](double x, double y) { return (x - y) * 1e307; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppState s;
        // An axis with a single node has no step, so its spacing is 0 and dividing by it would
        // give infinity or NaN.
        loadSurface(s, c.nx, c.ny, c.nx > 1 ? 1 : 0, c.ny > 1 ? 1 : 0, c.z);
        s.shading = 1, s.shadeAltitude = 90;
        HeadlessUi ui;
        ASSERT_EQ(buildMap(s, ui), StageResult::Done);
        ASSERT_EQ(buildImage(s, ui), StageResult::Done);
        EXPECT_TRUE(ui.messages().empty());
        for (int r = 0; r < c.ny; ++r)
            for (int col = 0; col < c.nx; ++col) {
                const float v = s.shadeGrid[r][col];
                if (c.allMissing) {
                    EXPECT_TRUE(std::isnan(v));
                } else if (!std::isnan(v)) {
                    EXPECT_TRUE(v >= 0 && v <= 1) << v;
                }
            }
        if (c.allMissing) {
            EXPECT_EQ(s.imageGrid[0][0], s.noDataColor);
        }
    }
    AppState flat;
    loadSurface(flat, 8, 8, 1, 1, [](double, double) { return 7.0; });
    ASSERT_TRUE(ensureShade(flat));
    // Without a gradient only the sine of the light's altitude counts, which starts at 45 degrees,
    // whatever the azimuth.
    EXPECT_FLOAT_EQ(flat.shadeGrid[0][0], static_cast<float>(std::sin(45 * kDeg)));
}

// A surface with a hole, for the pictures below.
void loadHilly(AppState& s) {
    loadSurface(s, 40, 30, 1, 1, [](double x, double y) { return 30 * std::sin(x / 6) * std::cos(y / 4) + x; });
    s.dataGrid[10][12] = kMissing;
    // The surface stays between -30 and 30 + 39 = 69, so this fixed range clips none of it.
    s.autoColorRange = 0, s.colorZmin = -30, s.colorZmax = 70;
    s.mapWidth = 97, s.mapHeight = 61;
}

TEST(Shading, EveryBlendAtStrengthZeroIsTheUnshadedPicturePixelForPixel) {
    for (int smoothing : {0, 1})
        for (int blend = 0; blend <= 3; ++blend) {
            SCOPED_TRACE(::testing::Message() << "smoothing " << smoothing << ", blend " << blend);
            AppState s;
            loadHilly(s);
            s.smoothing = smoothing;
            HeadlessUi ui;
            ASSERT_EQ(buildMap(s, ui), StageResult::Done);
            ASSERT_EQ(buildImage(s, ui), StageResult::Done);
            std::vector<Color> plain(s.imageGrid.data(), s.imageGrid.data() + s.mapWidth * s.mapHeight);
            s.shading = 1, s.shadeBlend = blend, s.shadeStrength = 0;
            ASSERT_EQ(buildMap(s, ui), StageResult::Done);
            ASSERT_EQ(buildImage(s, ui), StageResult::Done);
            // Without this check the equality below would also hold if no shading had taken place.
            ASSERT_EQ(s.shadeMapReady, 1);
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), s.imageGrid.data()));
            // At full strength the picture does change, but not in the hole.
            s.shadeStrength = 1;
            // Strength acts when the image is built, so the shade map of the last buildMap still
            // serves.
            ASSERT_EQ(buildImage(s, ui), StageResult::Done);
            EXPECT_FALSE(std::equal(plain.begin(), plain.end(), s.imageGrid.data()));
            for (int i = 0; i < s.mapHeight; ++i)
                for (int j = 0; j < s.mapWidth; ++j)
                    if (std::isnan(s.mapGrid[i][j])) {
                        EXPECT_EQ(s.imageGrid[i][j], s.noDataColor);
                    }
        }
}

TEST(Shading, BlendModesFollowTheirFormulas) {
    AppState s;
    const Color c = rgbColor(200, 100, 0);
    struct Case {
        int blend;
        double strength, shade;
        Color want;
    };
    // Channels count as fractions of 255. Blend 1 multiplies, and half strength goes half way:
    // shade 0 takes 200 to 0, so 100 is left. Overlay at shade 1 doubles a dark channel, 100 to
    // 200, and drives a bright one to 255. Soft light at shade 0 squares the channel: 200 * 200 /
    // 255 = 156.9, rounded to 157, and 100 * 100 / 255 = 39.2, rounded to 39.
    const Case cases[] = {
        {0, 1, 0.5, rgbColor(128, 128, 128)},  // 1 + 254 / 2
        {0, 1, 0.0, rgbColor(1, 1, 1)},
        {1, 1, 0.5, rgbColor(100, 50, 0)},
        {1, 0.5, 0.0, rgbColor(100, 50, 0)},
        {2, 1, 0.5, rgbColor(200, 100, 0)},  // overlay and soft light keep a mid shade's color
        {3, 1, 0.5, rgbColor(200, 100, 0)},
        {2, 1, 1.0, rgbColor(255, 200, 0)},
        {3, 1, 0.0, rgbColor(157, 39, 0)},  // a * a
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "blend " << k.blend << ", strength " << k.strength << ", shade " << k.shade);
        s.shadeBlend = k.blend, s.shadeStrength = k.strength;
        EXPECT_EQ(blendShade(s, c, k.shade), k.want);
    }
    EXPECT_EQ(blendShade(s, c, kMissing), c);
}

// The map's rows are shaded and blended in bulk; every pixel must still be
// the sampler's blend of its nodes' shades, and its color the single-pixel
// blend of its plain color under that shade. Holes, masked values and the
// grid's cached finiteness are left alone.
TEST(Shading, EveryPixelIsItsPlainColorBlendedUnderTheSampledNodeShades) {
    struct Case {
        int smoothing, blend;
        double strength;
    };
    const Case cases[] = {{0, 0, 1}, {0, 1, 1}, {0, 2, 0.4}, {0, 3, 1}, {1, 0, 0.7}, {1, 1, 0.4}, {1, 2, 1}, {1, 3, 0.4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "smoothing " << k.smoothing << ", blend " << k.blend << ", strength "
                                          << k.strength);
        // The result must be the same kind of blend whether or not the whole grid is finite.
        for (bool withHole : {true, false}) {
            AppState s;
            loadHilly(s);
            if (!withHole) {
                s.dataGrid[10][12] = 7;
                noteDataGridChanged(s);
            }
            s.dataGrid[22][5] = s.maskValue;
            noteDataGridChanged(s);
            s.smoothing = k.smoothing;
            s.viewX1 = 3.3, s.viewX2 = 38.9, s.viewY1 = 1.7, s.viewY2 = 29;  // a view whose pixels fall between nodes
            HeadlessUi ui;
            ASSERT_EQ(buildMap(s, ui), StageResult::Done);
            ASSERT_EQ(buildImage(s, ui), StageResult::Done);
            std::vector<Color> plain(s.imageGrid.data(), s.imageGrid.data() + s.mapWidth * s.mapHeight);
            ASSERT_TRUE(std::as_const(s.dataGrid).allFinite() == !withHole);
            s.shading = 1, s.shadeBlend = k.blend, s.shadeStrength = k.strength;
            ASSERT_EQ(buildMap(s, ui), StageResult::Done);
            ASSERT_EQ(buildImage(s, ui), StageResult::Done);
            EXPECT_TRUE(s.dataGrid.knowsWhetherFinite());
            int masked = 0, holes = 0;
            for (int i = 0; i < s.mapHeight; ++i)
                for (int j = 0; j < s.mapWidth; ++j) {
                    double gx, gy;
                    ASSERT_TRUE(mapToGrid(s, j, i, gx, gy));
                    float want;
                    if (k.smoothing == 0) {
                        // Adding 0.5 and cutting off the fraction rounds to the nearest node: 3.7
                        // becomes 4.2 and then 4.
                        want = s.shadeGrid[static_cast<int>(gy + 0.5)][static_cast<int>(gx + 0.5)];
                    } else {
                        const int c = static_cast<int>(gx), r = static_cast<int>(gy);
                        const double ex = gx - c, ey = gy - r;
                        const bool up = r + 1 < s.gridNy, right = c + 1 < s.gridNx;
                        const double z00 = s.shadeGrid[r][c];
                        // In z01 and its like the first digit steps the column, the second the
                        // row. Past the last row or column the pixel's own corner stands in, which
                        // also keeps the index inside the grid.
                        const double z01 = up ? s.shadeGrid[r + 1][c] : z00;
                        const double z10 = right ? s.shadeGrid[r][c + 1] : z00;
                        const double z11 = up && right ? s.shadeGrid[r + 1][c + 1] : z00;
                        // The weights are built from squared distances: ex = 0.25 passes 0.0625
                        // for the near column and 0.5625 for the far one.
                        const CornerWeights cw =
                            cornerWeights(ex * ex, (1 - ex) * (1 - ex), ey * ey, (1 - ey) * (1 - ey));
                        want = static_cast<float>(blendCorners(cw, z00, z01, z10, z11));
                    }
                    const float got = s.shadeMap[i][j];
                    // The match is exact, and two NaNs need a test of their own because NaN does
                    // not even equal itself.
                    ASSERT_TRUE(got == want || (std::isnan(got) && std::isnan(want))) << i << ", " << j;
                    const Color before = plain[static_cast<std::size_t>(i) * s.mapWidth + j];
                    const double v = s.mapGrid[i][j];
                    // A NaN has to be caught here: its distance from the mask value compares
                    // false, so it would fall through to the blend.
                    if (std::isnan(v)) {
                        ++holes;
                        ASSERT_EQ(s.imageGrid[i][j], s.noDataColor);
                    } else if (std::fabs(v - s.maskValue) < 1e-8) {
                        ++masked;
                        ASSERT_EQ(s.imageGrid[i][j], s.maskColor);
                    } else {
                        ASSERT_EQ(s.imageGrid[i][j], blendShade(s, before, got)) << i << ", " << j;
                    }
                }
            // The weighted sampler meets the masked value only on its node.
            if (k.smoothing == 0) {
                // Pixels lie about 0.37 steps apart across and 0.45 down, so several of them round
                // to the masked node.
                EXPECT_GT(masked, 0);
            }
            EXPECT_EQ(holes > 0, withHole);
        }
    }
}

TEST(Shading, ANodeKeepsItsShadeInTheWholeMapAndInAZoomedViewWithoutBeingComputedAgain) {
    AppState s;
    loadHilly(s);
    s.shading = 1;
    HeadlessUi ui;
    ASSERT_EQ(buildMap(s, ui), StageResult::Done);
    // Each pixel of the nearest sampler shows its node's own shade.
    auto checkPixels = [&s] {
        for (int i = 0; i < s.mapHeight; ++i)
            for (int j = 0; j < s.mapWidth; ++j) {
                double gx, gy;
                ASSERT_TRUE(mapToGrid(s, j, i, gx, gy));
                const float want = s.shadeGrid[static_cast<int>(gy + 0.5)][static_cast<int>(gx + 0.5)];
                const float got = s.shadeMap[i][j];
                ASSERT_TRUE(got == want || (std::isnan(got) && std::isnan(want))) << i << ", " << j;
            }
    };
    checkPixels();
    const float* cells = s.shadeGrid.data();
    const float before = s.shadeGrid[20][30];
    s.viewX1 = 10, s.viewX2 = 17.5, s.viewY1 = 15, s.viewY2 = 22;
    ASSERT_EQ(buildMap(s, ui), StageResult::Done);
    checkPixels();
    EXPECT_EQ(s.shadeGrid.data(), cells);
    EXPECT_EQ(s.shadeGrid[20][30], before);
    // A changed light or a new grid computes it again; a zoom does not.
    s.shadeGrid[20][30] = 5;
    ASSERT_EQ(buildMap(s, ui), StageResult::Done);
    // Shades lie within 0 to 1, so 5 is a mark no computation gives; finding it again shows the
    // node was left alone.
    EXPECT_EQ(s.shadeGrid[20][30], 5);
    // No notice goes with a changed light: buildMap itself has to see that the shade was made with
    // another azimuth.
    s.shadeAzimuth = 90;
    ASSERT_EQ(buildMap(s, ui), StageResult::Done);
    EXPECT_NE(s.shadeGrid[20][30], 5);
    s.shadeGrid[20][30] = 5;
    // The data are the same as before, so it is the notice alone that makes the shade out of date.
    noteDataGridChanged(s);
    ASSERT_EQ(buildMap(s, ui), StageResult::Done);
    EXPECT_NE(s.shadeGrid[20][30], 5);
}

// loadHilly leaves the shading switch alone, so the build runs with the default of 0 and must
// create neither node shades nor pixel shades.
TEST(Shading, OffAtStartLeavesNoShadeAndThePlainPicture) {
    AppState s;
    EXPECT_EQ(s.shading, 0);
    loadHilly(s);
    HeadlessUi ui;
    ASSERT_EQ(buildMap(s, ui), StageResult::Done);
    EXPECT_FALSE(s.shadeGrid.present());
    EXPECT_FALSE(s.shadeMap.present());
    EXPECT_EQ(s.shadeMapReady, 0);
}

}  // namespace
}  // namespace gridtint
