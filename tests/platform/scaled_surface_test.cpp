// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/scaled_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/raster_surface.h"

namespace gridtint {
namespace {

// Shapes of every kind but slanted lines and text, some reaching far off
// the surface.
void paintShapes(Surface& s) {
    const int far = 2000000000;
    s.SetPixel(1, 1, 0x0000FF);
    s.SetPixel(-3, 2, 0x0000FF);
    s.SetPixelRun(-5, 9, 3, 0x00FF00);
    s.SetPixelRun(30, 1000, 5, 0xFF0000);
    const Color row[] = {0x111111, 0x111111, 0x222222, 0x333333, 0x333333, 0x333333};
    s.SetPixelRow(-2, 7, row, 6);
    s.SetPixelRow(36, 8, row, 6);
    s.MoveTo(10, 10);
    s.LineTo(30, 10);
    s.LineTo(30, 20);
    s.LineTo(12, 20);
    s.LineTo(12, 12);
    s.LineTo(12, 12);
    {
        const PenColor red(s, 0x0000FF);
        s.MoveTo(-far, 22);
        s.LineTo(far, 22);
        s.MoveTo(38, far);
        s.LineTo(38, -far);
    }
    s.Rectangle(20, 2, 28, 8);
    s.Rectangle(35, 23, 31, 14);
    s.Rectangle(33, 12, 34, 18);
    s.Rectangle(-far, -far, 5, 6);
    s.Rectangle(2, 2, 2, 9);
}

// At a whole scale each unit pixel is a block of the plain raster's pixel;
// at scale 1 the very pixels.
TEST(ScaledSurface, ShapesAreTheBlocksOfTheirPlainPixels) {
    constexpr int kW = 40, kH = 26;
    RasterSurface plain(kW, kH);
    paintShapes(plain);
    for (const int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        RasterSurface big(kW * n, kH * n);
        ScaledSurface scaled(big, n, nullptr);
        EXPECT_EQ(scaled.clipArea().right, kW);
        EXPECT_EQ(scaled.clipArea().bottom, kH);
        paintShapes(scaled);
        int wrong = 0;
        for (int y = 0; y < kH * n; ++y)
            for (int x = 0; x < kW * n; ++x) wrong += big.pixel(x, y) != plain.pixel(x / n, y / n);
        EXPECT_EQ(wrong, 0);
    }
}

// A slanted line is as thick as a unit across its major axis, in the pen
// color, and reaches from its start's block to its end's.
TEST(ScaledSurface, ASlantedLineIsOneUnitThick) {
    struct Case {
        int x0, y0, x1, y1;
        double scale;
    };
    const Case cases[] = {{2, 3, 30, 12, 2}, {5, 28, 9, 2, 3}, {30, 1, 1, 20, 4}, {3, 3, 25, 9, 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const int w = static_cast<int>(scaledSide(32, c.scale)), h = static_cast<int>(scaledSide(32, c.scale));
        RasterSurface big(w, h);
        ScaledSurface scaled(big, c.scale, nullptr);
        scaled.setPenColor(0x00FF00);
        scaled.MoveTo(c.x0, c.y0);
        scaled.LineTo(c.x1, c.y1);
        const bool xMajor = std::abs(c.x1 - c.x0) >= std::abs(c.y1 - c.y0);
        const int thick = static_cast<int>(std::lround(c.scale));
        const int from = static_cast<int>(std::floor(std::min(xMajor ? c.x0 : c.y0, xMajor ? c.x1 : c.y1) * c.scale));
        const int to = static_cast<int>(std::floor(std::max(xMajor ? c.x0 : c.y0, xMajor ? c.x1 : c.y1) * c.scale));
        for (int m = from + 1; m < to; ++m) {
            int inked = 0;
            for (int k = 0; k < (xMajor ? h : w); ++k) {
                const Color p = xMajor ? big.pixel(m, k) : big.pixel(k, m);
                EXPECT_TRUE(p == 0x00FF00 || p == kWhite);
                inked += p == 0x00FF00;
            }
            EXPECT_EQ(inked, thick) << "at " << m;
        }
        EXPECT_EQ(scaled.penColor(), 0x00FF00);
        EXPECT_EQ(big.penColor(), kBlack);
    }
}

// Texts come at the scaled place and go to the text renderer with the
// scale; without one nothing is drawn.
TEST(ScaledSurface, TextGoesToTheRendererAtItsScaledPlace) {
    struct Recorder : ScaledTextRenderer {
        std::string calls;
        void drawText(RasterSurface&, long long x, long long y, double scale, const std::string& text) override {
            calls += std::to_string(x) + "," + std::to_string(y) + "x" + std::to_string(scale) + ":" + text + ";";
        }
    } recorder;
    RasterSurface big(100, 100);
    ScaledSurface scaled(big, 2.5, &recorder);
    scaled.TextOut(3, 5, "a");
    scaled.TextOut(-4, 1, "b");
    EXPECT_EQ(recorder.calls, "7,12x2.500000:a;-10,2x2.500000:b;");
    ScaledSurface silent(big, 2, nullptr);
    silent.TextOut(1, 1, "c");
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(big.pixel(x, y), kWhite);
}

}  // namespace
}  // namespace gridtint
