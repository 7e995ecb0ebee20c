// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "display/point_inspection.h"
#include "display_support.h"
#include "mapping/colors.h"
#include "mapping/view_window.h"

namespace gridtint {
namespace {

using testing::stateWithImage;

// The 101 x 51 grid under the start layout (map 512 x 512 at 400, 50),
// x from 10 in steps of 0.5, y from -2 in steps of 0.25, and z = x.
std::unique_ptr<AppState> slopeState(SampleFn sampler) {
    auto s = stateWithImage(0);
    s->gridNx = 101;
    s->gridNy = 51;
    s->xMin = 10;
    s->xMax = 60;
    s->dx = 0.5;
    s->yMin = -2;
    s->yMax = 10.5;
    s->dy = 0.25;
    ensureDataGrid(*s);
    for (int r = 0; r < 51; ++r)
        for (int c = 0; c < 101; ++c) s->dataGrid[r][c] = s->xMin + c * s->dx;
    stampDataLoaded(*s);
    s->sampleFn = sampler;
    s->colorFn = ColorFn::ColorGray;
    s->colorZmin = 10;
    s->colorZmax = 60;
    return s;
}

// The z the readout shows at client pixel (sx, sy), unrounded; NaN where it
// shows none. Checked against the readout's text to its six decimals.
double readoutZ(const AppState& s, int sx, int sy) {
    int mapX = 0, mapY = 0;
    if (!screenToMap(s, sx, sy, mapX, mapY)) return NAN;
    const CellReading r = readCell(s, mapX, mapY);
    double x, y, z;
    int level, count;
    const std::string text = readoutText(s, sx, sy);
    if (std::sscanf(text.c_str(), "x=%lf  y=%lf  z=%lf  level=%d of %d", &x, &y, &z, &level, &count) != 5) return NAN;
    EXPECT_NEAR(z, r.z, 1e-6);
    return r.z;
}

TEST(Profile, EverySampleIsTheReadoutsValueAtItsPixelAndDistancesGrowEvenly) {
    struct Case {
        int sx0, sy0, sx1, sy1;
        int stepX, stepY;  // client pixels from one sample to the next
    } cases[] = {
        {410, 300, 900, 300, 1, 0},   // left to right along one row
        {900, 300, 410, 300, -1, 0},  // and back
        {650, 550, 650, 60, 0, -1},   // bottom to top
        {420, 540, 880, 80, 1, -1},   // a diagonal: one pixel each way a sample would be 1.41 px
    };
    for (SampleFn sampler : {SampleFn::SampleNearest, SampleFn::SampleWeighted}) {
        auto s = slopeState(sampler);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << (sampler == SampleFn::SampleNearest ? "nearest " : "weighted ")
                                              << c.sx0 << "," << c.sy0 << " to " << c.sx1 << "," << c.sy1);
            Profile p;
            std::string why;
            ASSERT_TRUE(profileOnScreen(*s, c.sx0, c.sy0, c.sx1, c.sy1, p, why)) << why;
            const double pixels = std::hypot(c.sx1 - c.sx0, c.sy1 - c.sy0);
            ASSERT_EQ(p.samples.size(), static_cast<std::size_t>(std::lround(pixels)) + 1);
            const double step = p.length / static_cast<double>(p.samples.size() - 1);
            for (std::size_t k = 0; k < p.samples.size(); ++k) {
                const ProfileSample& q = p.samples[k];
                EXPECT_NEAR(q.distance, step * static_cast<double>(k), 1e-12 * p.length) << k;
                EXPECT_NEAR(q.distance, std::hypot(q.x - p.samples[0].x, q.y - p.samples[0].y), 1e-9) << k;
                // The nearest client pixel to the sample's place on the line.
                const double f = static_cast<double>(k) / static_cast<double>(p.samples.size() - 1);
                const int sx = static_cast<int>(std::lround(c.sx0 + (c.sx1 - c.sx0) * f));
                const int sy = static_cast<int>(std::lround(c.sy0 + (c.sy1 - c.sy0) * f));
                if (c.stepX == 0 || c.stepY == 0) {
                    EXPECT_EQ(sx, c.sx0 + c.stepX * static_cast<int>(k));
                    EXPECT_EQ(sy, c.sy0 + c.stepY * static_cast<int>(k));
                }
                EXPECT_EQ(q.z, readoutZ(*s, sx, sy)) << k;
                // z = x: the nearest node lies within half a grid step of
                // the pixel, the blended ones within one, and the pixel
                // within half a pixel (50 / 512 / 2 in x) of the line.
                const double reach = s->dx * (sampler == SampleFn::SampleWeighted ? 1.0 : 0.5) + 0.05;
                EXPECT_NEAR(q.z, q.x, reach) << k;
            }
            EXPECT_DOUBLE_EQ(p.samples.back().distance, p.length);
        }
    }
}

TEST(Profile, MissingValuesAndPlacesOffTheViewAreGaps) {
    auto s = slopeState(SampleFn::SampleNearest);
    for (int r = 0; r < 51; ++r) s->dataGrid[r][50] = NAN;  // the column x = 35
    Profile p;
    std::string why;
    // From x = 30 to 40 along y = 4: 102.4 map pixels, 103 samples, the
    // middle ones on the missing column.
    ASSERT_TRUE(profileBetween(*s, 30, 4, 40, 4, p, why)) << why;
    ASSERT_EQ(p.samples.size(), 103u);
    int gaps = 0;
    for (const ProfileSample& q : p.samples) {
        const bool onHole = std::fabs(q.x - 35) < 0.25 + 1e-9;
        EXPECT_EQ(std::isnan(q.z), onHole) << q.x;
        gaps += std::isnan(q.z);
    }
    EXPECT_GT(gaps, 0);
    // A line that leaves the view: missing beyond the map's edge, where the
    // readout shows nothing; the far edge itself is still on the map.
    ASSERT_TRUE(profileBetween(*s, 55, 4, 65, 4, p, why)) << why;
    for (const ProfileSample& q : p.samples) EXPECT_EQ(std::isnan(q.z), q.x > 60 + 1e-9) << q.x;
    ASSERT_TRUE(profileBetween(*s, 10, -2, 60, 10.5, p, why)) << why;
    EXPECT_EQ(p.samples.front().z, 10);
    EXPECT_FALSE(std::isnan(p.samples.back().z));
}

// The renderer takes the data points of the ends, written with 17 digits;
// the window takes the client pixels of a drag. Both give the same samples
// on the same view, zoomed or not.
TEST(Profile, DataEndsOfAWindowLineGiveTheWindowsSamples) {
    struct Line {
        int sx0, sy0, sx1, sy1;
    } lines[] = {{401, 561, 911, 51}, {437, 300, 438, 301}, {650, 70, 420, 500}, {700, 200, 700, 200}};
    for (SampleFn sampler : {SampleFn::SampleNearest, SampleFn::SampleWeighted}) {
        for (bool zoomed : {false, true}) {
            auto s = slopeState(sampler);
            for (int r = 0; r < 51; ++r)
                for (int c = 0; c < 101; ++c) s->dataGrid[r][c] = std::sin(c * 0.37) * std::cos(r * 0.21) + r;
            if (zoomed) {
                ASSERT_TRUE(setViewWindow(*s, {13.3, 29.1, 0.7, 6.2}));
            }
            for (const Line& l : lines) {
                SCOPED_TRACE(::testing::Message() << zoomed << " " << l.sx0 << "," << l.sy0);
                Profile window, render;
                std::string why;
                ASSERT_TRUE(profileOnScreen(*s, l.sx0, l.sy0, l.sx1, l.sy1, window, why)) << why;
                double ends[4];
                const ProfileSample& a = window.samples.front();
                const ProfileSample& b = window.samples.back();
                int k = 0;
                for (double v : {a.x, a.y, b.x, b.y}) {
                    char text[40];
                    std::snprintf(text, sizeof text, "%.17g", v);
                    ends[k++] = std::strtod(text, nullptr);
                }
                ASSERT_TRUE(profileBetween(*s, ends[0], ends[1], ends[2], ends[3], render, why)) << why;
                ASSERT_EQ(render.samples.size(), window.samples.size());
                for (std::size_t i = 0; i < window.samples.size(); ++i) {
                    EXPECT_EQ(render.samples[i].z, window.samples[i].z) << i;
                    EXPECT_DOUBLE_EQ(render.samples[i].distance, window.samples[i].distance) << i;
                }
            }
        }
    }
}

TEST(Profile, RefusesWithoutAPictureOrAPlaceOrForAnEndlessLine) {
    struct Case {
        const char* name;
        void (*spoil)(AppState&);
        double x0, y0, x1, y1;
        const char* why;
    } cases[] = {
        {"no image", [](AppState& s) { dropImageStamp(s); }, 20, 0, 30, 4, "no map is shown"},
        {"one column", [](AppState& s) { s.gridNx = 1; }, 20, 0, 30, 4, "the line's ends cannot be placed"},
        {"no map", [](AppState& s) { s.mapWidth = 0; }, 20, 0, 30, 4, "the line's ends cannot be placed"},
        {"too long", [](AppState&) {}, 20, 0, 1e9, 4, "the line would take more than 1000000 samples"},
        {"far too long", [](AppState&) {}, -1e300, 0, 1e300, 4, "the line would take more than"},
        {"beyond doubles", [](AppState&) {}, 20, 0, 1.7e308, -1.7e308, "the line's ends cannot be placed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = slopeState(SampleFn::SampleNearest);
        c.spoil(*s);
        Profile p;
        p.samples.resize(3);
        std::string why;
        EXPECT_FALSE(profileBetween(*s, c.x0, c.y0, c.x1, c.y1, p, why));
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
        EXPECT_TRUE(p.samples.empty());
    }
}

}  // namespace
}  // namespace gridtint
