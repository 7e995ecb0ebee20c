// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/color_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "display_support.h"
#include "mapping/levels.h"
#include "platform/format.h"

namespace gridtint {
namespace {

using testing::RecordingSurface;

using testing::addBlock;
using testing::Pixels;
using testing::pixelsOf;

constexpr Color kBackground = 0x604020;  // no gray, so no strip row matches it

Color gray(int g) { return rgbColor(g, g, g); }

// The outline of the start layout's scale: columns 941 and 972, rows 50 and
// bottom.
Pixels outline(int bottom) {
    Pixels p;
    addBlock(p, 941, 50, 972, 50);
    addBlock(p, 941, bottom, 972, bottom);
    addBlock(p, 941, 50, 941, bottom);
    addBlock(p, 972, 50, 972, bottom);
    return p;
}

// Start values with the grayscale colors, whose gray equals the level for
// 255 levels, so that each strip row shows its level.
std::unique_ptr<AppState> grayState() {
    auto s = std::make_unique<AppState>();
    s->displayMode = 2;
    s->colorFn = ColorFn::ColorGray;
    return s;
}

TEST(ColorScale, StartLayoutOutlineStripAndLabels) {
    auto s = grayState();
    RecordingSurface surface(1100, 400, kBackground);
    paintColorScale(*s, surface);

    Pixels outside = pixelsOf(surface, kBackground);
    Pixels painted;
    addBlock(painted, 941, 50, 972, 301);
    for (const auto& p : painted) EXPECT_EQ(outside.count(p), 0u);
    EXPECT_EQ(outside.size(), 1100u * 400u - painted.size());

    Pixels black = pixelsOf(surface, kBlack);
    for (const auto& p : outline(301)) EXPECT_EQ(black.count(p), 1u) << p.first << "," << p.second;
    for (int r = 0; r < 250; ++r) {
        Color want = gray(255 * r / 250);
        for (int x = 942; x <= 971; ++x) ASSERT_EQ(surface.pixel(x, 300 - r), want) << "row " << r;
    }
    EXPECT_EQ(surface.pixel(942, 300), gray(0));
    EXPECT_EQ(surface.pixel(942, 51), gray(253));  // no row shows level 254

    EXPECT_EQ(surface.textCalls(), (std::vector<TextCall>{
                                       {977, 295, "0.00"},
                                       {977, 245, "2.00"},
                                       {977, 195, "4.00"},
                                       {977, 145, "6.00"},
                                       {977, 95, "8.00"},
                                       {977, 45, "10.00"},
                                   }));
}

TEST(ColorScale, InversionReversesTheStripButNotTheLabels) {
    auto s = grayState();
    s->invertLevels = 1;
    s->colorBalance = 0.3;  // the strip is a linear ramp whatever the balance
    RecordingSurface surface(1100, 400);
    paintColorScale(*s, surface);
    EXPECT_EQ(surface.pixel(942, 300), gray(254));
    EXPECT_EQ(surface.pixel(971, 51), gray(1));
    EXPECT_EQ(surface.pixel(950, 175), gray(254 - 255 * 125 / 250));
    ASSERT_EQ(surface.textCalls().size(), 6u);
    EXPECT_EQ(surface.textCalls().front().text, "0.00");
}

TEST(ColorScale, LabelsSitAtWholePixelOffsets) {
    auto s = grayState();
    s->scaleLevels = 3;
    RecordingSurface surface(1100, 400);
    paintColorScale(*s, surface);
    // Offsets 0, 83, 167 and 250 above the bottom row, values from them.
    EXPECT_EQ(surface.textCalls(), (std::vector<TextCall>{
                                       {977, 295, "0.00"},
                                       {977, 212, "3.32"},
                                       {977, 128, "6.68"},
                                       {977, 45, "10.00"},
                                   }));
}

TEST(ColorScale, NoIntervalsNoLengthOrNoWidth) {
    for (int levels : {0, -2}) {
        auto s = grayState();
        s->scaleLevels = levels;
        RecordingSurface surface(1100, 400);
        paintColorScale(*s, surface);
        EXPECT_TRUE(surface.textCalls().empty()) << levels;
        EXPECT_EQ(surface.pixel(942, 300), gray(0));
    }

    auto s = grayState();
    s->scaleLength = 0;
    RecordingSurface bare(1100, 400, kBackground);
    paintColorScale(*s, bare);
    EXPECT_TRUE(bare.textCalls().empty());
    EXPECT_EQ(pixelsOf(bare, kBlack), outline(51));

    s->scaleLength = 250;
    s->scaleWidth = 0;
    RecordingSurface narrow(1100, 400, kBackground);
    paintColorScale(*s, narrow);
    Pixels expected;
    addBlock(expected, 941, 50, 942, 301);
    EXPECT_EQ(pixelsOf(narrow, kBlack), expected);
    EXPECT_EQ(narrow.textCalls().front(), (TextCall{947, 295, "0.00"}));
}

// The continuous scale drawn pixel by pixel and label by label, as the
// settings read literally.
void referenceColorScale(const AppState& s, RasterSurface& surface) {
    const long long sx = static_cast<long long>(s.mapLeft) + s.mapWidth + 30;
    const long long length = s.scaleLength;
    const long long top = s.mapTop;
    surface.Rectangle(static_cast<int>(sx - 1), static_cast<int>(top), static_cast<int>(sx + s.scaleWidth + 1),
                      static_cast<int>(top + length + 2));
    for (long long r = 0; r < length; ++r) {
        int level = static_cast<int>(static_cast<double>(s.colorLevels) * static_cast<double>(r) /
                                     static_cast<double>(length));
        for (long long c = 0; c < s.scaleWidth; ++c)
            surface.SetPixel(static_cast<int>(sx + c), static_cast<int>(top + length - r), gray(level));
    }
    const double step = static_cast<double>(length) / s.scaleLevels;
    for (long long k = 0; k <= s.scaleLevels; ++k) {
        int off = static_cast<int>(static_cast<double>(k) * step + 0.5);
        double value = (s.colorZmax - s.colorZmin) * off / static_cast<double>(length) + s.colorZmin;
        surface.TextOut(static_cast<int>(sx + s.scaleWidth + 5), static_cast<int>(top + length - off - 5),
                        formatLabel(value, s.scaleDecimals));
    }
}

// Consecutive repeats of one label at one place drawn once.
std::vector<TextCall> withoutRepeats(const std::vector<TextCall>& calls) {
    std::vector<TextCall> out;
    for (const TextCall& c : calls)
        if (out.empty() || !(out.back() == c)) out.push_back(c);
    return out;
}

// Strips and label counts far beyond the surface: the same pixels as the
// literal drawing, each label position once.
TEST(ColorScale, LargeSettingsMatchTheLiteralDrawing) {
    struct Case {
        int length, width, levels, top;
    } cases[] = {
        {3000, 1500, 7, 50},       // strip rows and columns past the surface
        {250, 30, 100000, 50},     // more labels than rows
        {900, 40, 900, -400},      // strip and labels above the surface
        {-600, 20, 12, 650},       // a strip growing upwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " " << c.width << " " << c.levels << " " << c.top);
        auto s = grayState();
        s->scaleLength = c.length;
        s->scaleWidth = c.width;
        s->scaleLevels = c.levels;
        s->mapTop = c.top;
        RecordingSurface want(1100, 700, kBackground);
        RecordingSurface got(1100, 700, kBackground);
        referenceColorScale(*s, want);
        paintColorScale(*s, got);
        for (int y = 0; y < 700; ++y) {
            for (int x = 0; x < 1100; ++x) ASSERT_EQ(got.pixel(x, y), want.pixel(x, y)) << x << "," << y;
        }
        // Labels entirely off the surface may be left out.
        std::vector<TextCall> visible;
        for (const TextCall& t : withoutRepeats(want.textCalls()))
            if (t.x < 1100 && t.y < 700 && t.y > -(1 << 16)) visible.push_back(t);
        EXPECT_EQ(got.textCalls(), visible);
    }
}

TEST(ColorScale, SettingsAtTheIntLimitPaintOnlyWhatShows) {
    auto s = grayState();
    s->scaleLength = INT_MAX;
    s->scaleWidth = INT_MAX;
    s->scaleLevels = INT_MAX;
    RecordingSurface surface(1100, 400, kBackground);
    paintColorScale(*s, surface);
    // The strip fills the surface right of the outline's column 941 below
    // row 50; what shows is the top of a strip billions of rows long, whose
    // rows hold the highest level the ramp reaches.
    EXPECT_EQ(surface.pixel(941, 200), kBlack);
    EXPECT_EQ(surface.pixel(942, 51), gray(254));
    EXPECT_EQ(surface.pixel(1099, 399), gray(254));
    EXPECT_TRUE(surface.textCalls().empty());  // the labels stand right of the strip
}

// A palette of count entries with distinct colors and values 10 * k.
std::unique_ptr<AppState> paletteState(int count) {
    auto s = std::make_unique<AppState>();
    s->displayMode = 0;
    s->paletteCount = count;
    for (int k = 0; k < kPaletteCapacity; ++k) {
        s->paletteValues[k] = 10.0 * k;
        s->paletteColors[k] = rgbColor(k + 1, 100, 0);
    }
    return s;
}

TEST(PaletteScale, TenEntriesFillTheWholeLength) {
    auto s = paletteState(10);
    RecordingSurface surface(1100, 400, kBackground);
    paintScale(*s, surface);
    EXPECT_EQ(pixelsOf(surface, kBlack), outline(301));
    for (int k = 0; k < 10; ++k) {
        Pixels band;
        addBlock(band, 942, 276 - 25 * k, 971, 300 - 25 * k);
        EXPECT_EQ(pixelsOf(surface, rgbColor(k + 1, 100, 0)), band) << "entry " << k;
    }
    std::vector<TextCall> labels;
    for (int k = 1; k < 10; ++k) labels.push_back({977, 290 - 25 * k, formatText("%4.2f", 10.0 * k)});
    EXPECT_EQ(surface.textCalls(), labels);
    EXPECT_EQ(labels.front(), (TextCall{977, 265, "10.00"}));
    EXPECT_EQ(labels.back().y, 65);
}

TEST(PaletteScale, SevenEntriesLeaveTheRemainderUnused) {
    auto s = paletteState(7);
    RecordingSurface surface(1100, 400, kBackground);
    paintPaletteScale(*s, surface);
    EXPECT_EQ(pixelsOf(surface, kBlack), outline(296));
    Pixels bottomBand;
    addBlock(bottomBand, 942, 261, 971, 295);
    EXPECT_EQ(pixelsOf(surface, rgbColor(1, 100, 0)), bottomBand);
    Pixels topBand;
    addBlock(topBand, 942, 51, 971, 85);
    EXPECT_EQ(pixelsOf(surface, rgbColor(7, 100, 0)), topBand);
    EXPECT_EQ(surface.pixel(950, 297), kBackground);
    EXPECT_EQ(surface.textCalls().size(), 6u);
}

// No entries, a negative count or one beyond the tables: never a division by
// zero or a read outside the 256 entries.
TEST(PaletteScale, HostileCounts) {
    for (int count : {0, -5}) {
        auto s = paletteState(count);
        RecordingSurface surface(1100, 400, kBackground);
        paintPaletteScale(*s, surface);
        EXPECT_EQ(pixelsOf(surface, kBlack), outline(51)) << count;
        EXPECT_TRUE(surface.textCalls().empty());
    }

    auto s = paletteState(100000);
    RecordingSurface surface(1100, 400, kBackground);
    paintPaletteScale(*s, surface);
    // 256 entries on 250 rows: no row each, labels of entries 1 to 255 all
    // at T - 10, the last one on top.
    EXPECT_EQ(pixelsOf(surface, kBlack), outline(51));
    ASSERT_EQ(surface.textCalls().size(), 255u);
    EXPECT_EQ(surface.textCalls().back(), (TextCall{977, 40, "2550.00"}));
}
}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

using testing::RecordingSurface;

struct ShapedCase {
    const char* name;
    int mode, centre;
    double zmin, zmax, centreValue;
    std::vector<double> edges;
    std::vector<TextCall> labels;
};

TEST(ColorScale, ShapedScalesLabelTheirOwnPositions) {
    // Labels sit 5 pixels above their row: y = 295 - offset (length 250).
    const ShapedCase cases[] = {
        {"log, eight decades: one label a decade",
         1, 0, 1e-3, 1e5, 0, {},
         {{977, 295, "0.001"}, {977, 264, "0.01"}, {977, 232, "0.1"}, {977, 201, "1"}, {977, 170, "10"},
          {977, 139, "100"}, {977, 107, "1000"}, {977, 76, "10000"}, {977, 45, "100000"}}},
        {"log, under two decades: evenly spaced values",
         1, 0, 1, 10, 0, {},
         {{977, 295, "1.00"}, {977, 245, "1.58"}, {977, 195, "2.51"}, {977, 145, "3.98"}, {977, 95, "6.31"},
          {977, 45, "10.00"}}},
        {"linear with a centre: each half its own spacing, the centre marked",
         0, 1, 0, 10, 2, {},
         {{977, 295, "0.00"}, {977, 245, "0.80"}, {977, 195, "1.60"}, {977, 145, "3.60"}, {977, 95, "6.80"},
          {977, 45, "10.00"}, {977, 170, "2.00"}}},
        {"equalized: the edges at the positions",
         2, 0, 0, 10, 0, {0, 1, 2, 3, 4, 100},
         {{977, 295, "0.00"}, {977, 245, "1.00"}, {977, 195, "2.00"}, {977, 145, "3.00"}, {977, 95, "4.00"},
          {977, 45, "100.00"}}},
    };
    for (const ShapedCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_unique<AppState>();
        s->displayMode = 2;
        s->colorFn = ColorFn::ColorGray;
        s->scaleMode = c.mode;
        s->useCentre = c.centre;
        s->colorZmin = c.zmin;
        s->colorZmax = c.zmax;
        s->colorCentre = c.centreValue;
        s->equalEdges = c.edges;
        RecordingSurface surface(1100, 400);
        paintColorScale(*s, surface);
        EXPECT_EQ(surface.textCalls(), c.labels);
    }
}

TEST(ColorScale, ACentreBeyondTheRangeKeepsTheLabelsInOrder) {
    // Data from 5 to 8.8 with the centre left at 0, and a centre above the
    // range: the centre sits at the end it lies beyond, the labels fall
    // from top to bottom, and each names the level of the row beside it.
    struct Case {
        const char* name;
        double centre;
        std::vector<std::string> topToBottom;
    };
    const Case cases[] = {
        {"centre below", 0, {"8.80", "7.28", "5.76", "5.00"}},
        {"centre above", 20, {"8.80", "8.04", "6.52", "5.00"}},
        {"centre at the bottom end", 5, {"8.80", "7.28", "5.76", "5.00"}},
        {"centre inside", 6, {"8.80", "7.68", "6.56", "6.00", "5.80", "5.40", "5.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = grayState();
        s->useCentre = 1;
        s->colorZmin = 5;
        s->colorZmax = 8.8;
        s->colorCentre = c.centre;
        RecordingSurface surface(1100, 400);
        paintColorScale(*s, surface);
        std::vector<TextCall> calls = surface.textCalls();
        std::sort(calls.begin(), calls.end(), [](const TextCall& a, const TextCall& b) { return a.y < b.y; });
        std::vector<std::string> texts;
        for (const TextCall& call : calls) {
            texts.push_back(call.text);
            // The strip row beside the label (5 pixels below its top) shows
            // the gray of the labelled value's level, within one level.
            const int y = std::clamp(call.y + 5, 51, 300);
            const int shown = static_cast<int>(surface.pixel(950, y) & 0xFF);
            EXPECT_NEAR(shown, levelOf(*s, std::stod(call.text)), 1.5) << call.text;
        }
        EXPECT_EQ(texts, c.topToBottom);
    }
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// Round labels stand beside the rows their values fall on; a range round
// values cannot divide keeps the even labels.
TEST(ColorScale, RoundTicksLabelRoundValuesAtTheirRows) {
    auto s = grayState();
    s->roundTicks = 1;
    s->colorZmin = 2.67;
    s->colorZmax = 8.04;
    RecordingSurface surface(1100, 400, kBackground);
    paintColorScale(*s, surface);
    std::vector<TextCall> want;
    for (int v = 3; v <= 8; ++v) {
        const long long off = std::llround((v - 2.67) / (8.04 - 2.67) * 250);
        want.push_back({977, static_cast<int>(50 + 250 - 5 - off), std::to_string(v)});
    }
    EXPECT_EQ(surface.textCalls(), want);

    s->colorZmin = s->colorZmax = 4;
    RecordingSurface flat(1100, 400, kBackground);
    paintColorScale(*s, flat);
    ASSERT_EQ(flat.textCalls().size(), 6u);
    EXPECT_EQ(flat.textCalls().front().text, "4.00");
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// Marked clipping: a triangle in the end's color on each end the values
// go beyond, pointing away from the strip, and nothing on an end they keep
// inside; with marking off neither, whatever the values.
TEST(ColorScale, ClippedEndsGetATriangleInTheirColor) {
    struct Case {
        int mark;
        double zMin, zMax;
        bool top, bottom;
    };
    const Case cases[] = {
        {1, -1, 11, true, true}, {1, 0, 11, true, false}, {1, -1, 10, false, true},
        {1, 0, 10, false, false}, {0, -1, 11, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mark << " " << c.zMin << " " << c.zMax);
        auto s = grayState();
        s->markClipping = c.mark;
        s->zMin = c.zMin;
        s->zMax = c.zMax;
        RecordingSurface surface(1100, 400, kBackground);
        paintColorScale(*s, surface);
        // The strip spans columns 942 to 971, centre 956.5; start range 0 to 10.
        // Above the outline's top row 50 and below its bottom row 301.
        EXPECT_EQ(surface.pixel(956, 45), c.top ? gray(254) : kBackground);
        EXPECT_EQ(surface.pixel(956, 306), c.bottom ? gray(0) : kBackground);
        // The apex, on the column nearer the centre's rounding.
        EXPECT_EQ(surface.pixel(957, 50 - 16) == kBlack, c.top);
        EXPECT_EQ(surface.pixel(957, 301 + 16) == kBlack, c.bottom);
        // Nothing beyond the apex.
        EXPECT_EQ(surface.pixel(956, 30), kBackground);
        EXPECT_EQ(surface.pixel(956, 321), kBackground);
    }
}

}  // namespace
}  // namespace gridtint
