// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/raster_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <string>
#include <vector>

#include "platform/bitmap_text.h"
#include "support/recording_surface.h"

namespace gridtint {
namespace {

using testing::RecordingSurface;

constexpr Color kGray = 0x808080;

// The surface as rows of characters: '#' black, '.' white, '-' the gray
// background, '?' anything else. Comparing whole pictures checks the pixels
// outside a shape as well as inside it.
std::vector<std::string> picture(const RasterSurface& s) {
    std::vector<std::string> rows;
    for (int y = 0; y < s.height(); ++y) {
        std::string row;
        for (int x = 0; x < s.width(); ++x) {
            Color c = s.pixel(x, y);
            row += c == kBlack ? '#' : c == kWhite ? '.' : c == kGray ? '-' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Every kind of drawing, through the middle of where pixels would be.
void drawEverything(RasterSurface& s) {
    s.SetPixel(0, 0, kBlack);
    s.SetPixel(1, 1, kBlack);
    s.Rectangle(-5, -5, 5, 5);
    s.MoveTo(-5, 0);
    s.LineTo(5, 0);
    s.LineTo(5, 5);
    s.SetPixelRun(-10, 10, 1, kBlack);
    s.fillRect(-10, -10, 10, 10, kBlack);
    s.TextOut(0, 0, "text");
}

// A surface without pixels stays without them: its size and clip area are
// unchanged, it reads as background everywhere, and the text is recorded
// (text calls do not need pixels).
void expectNothingDrawn(const RecordingSurface& s, int width, int height) {
    EXPECT_EQ(s.width(), width);
    EXPECT_EQ(s.height(), height);
    ClipArea c = s.clipArea();
    EXPECT_EQ(std::vector<long long>({c.left, c.top, c.right, c.bottom}),
              std::vector<long long>({0, 0, width, height}));
    for (int y = -1; y < 3; ++y)
        for (int x = -1; x < 3; ++x) EXPECT_EQ(s.pixel(x, y), s.pixel(-1, -1)) << x << ", " << y;
    ASSERT_EQ(s.textCalls().size(), 1u);
    EXPECT_EQ(s.textCalls()[0].text, "text");
}

TEST(RasterSurface, StartsFilledWithBackgroundAndClampsNegativeSizes) {
    RasterSurface s(3, 2);
    EXPECT_EQ(picture(s), (std::vector<std::string>{"...", "..."}));
    RasterSurface gray(2, 1, kGray);
    EXPECT_EQ(gray.pixels()[1], kGray);

    RecordingSurface none(-4, 7);
    EXPECT_TRUE(none.valid());
    EXPECT_EQ(none.width(), 0);
    EXPECT_EQ(none.height(), 7);
    drawEverything(none);
    expectNothingDrawn(none, 0, 7);
}

TEST(RasterSurface, RefusesAnImpossibleBufferAndStillAcceptsDrawing) {
    RecordingSurface huge(INT_MAX, INT_MAX, kGray);
    EXPECT_FALSE(huge.valid());
    EXPECT_EQ(huge.width(), 0);
    EXPECT_EQ(huge.height(), 0);
    drawEverything(huge);
    expectNothingDrawn(huge, 0, 0);
    EXPECT_EQ(huge.pixel(1, 1), kGray);
}

TEST(RasterSurface, SetPixelSetsOnePixelAndClipsOutside) {
    RasterSurface s(4, 3, kGray);
    s.SetPixel(1, 2, kBlack);
    s.SetPixel(3, 0, kWhite);
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MIN, INT_MIN}, {INT_MAX, 1}}) {
        s.SetPixel(x, y, kBlack);
    }
    EXPECT_EQ(picture(s), (std::vector<std::string>{"---.", "----", "-#--"}));
    EXPECT_EQ(s.pixel(-1, 0), kGray);
    EXPECT_EQ(s.pixel(1, 2), kBlack);
}

struct LineCase {
    int x0, y0, x1, y1;
    std::vector<std::string> expected;
};

TEST(RasterSurface, LineExcludesItsEndPixel) {
    const std::vector<LineCase> cases = {
        {1, 1, 5, 1, {"------", "-####-", "------", "------"}},
        {5, 2, 1, 2, {"------", "------", "--####", "------"}},
        {2, 0, 2, 3, {"--#---", "--#---", "--#---", "------"}},
        {4, 3, 4, 0, {"------", "----#-", "----#-", "----#-"}},
        {3, 2, 3, 2, {"------", "------", "------", "------"}},
        // Diagonals: one pixel per step of the longer axis, halves rounded
        // away from the start.
        {0, 0, 3, 3, {"#-----", "-#----", "--#---", "------"}},
        {0, 0, 4, 2, {"#-----", "-##---", "---#--", "------"}},
        {4, 2, 0, 0, {"-#----", "--##--", "----#-", "------"}},
        {0, 3, 1, 0, {"------", "-#----", "#-----", "#-----"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        RasterSurface s(6, 4, kGray);
        s.MoveTo(c.x0, c.y0);
        s.LineTo(c.x1, c.y1);
        EXPECT_EQ(picture(s), c.expected);
    }
}

TEST(RasterSurface, LinesChainFromTheCurrentPointAndCloseAnOutline) {
    RasterSurface s(6, 5, kGray);
    s.MoveTo(1, 1);
    s.LineTo(4, 1);
    s.LineTo(4, 3);
    s.LineTo(1, 3);
    s.LineTo(1, 1);
    EXPECT_EQ(picture(s), (std::vector<std::string>{"------", "-####-", "-#--#-", "-####-", "------"}));
}

TEST(RasterSurface, LinesReachingFarOutsideAreClippedToTheirVisiblePart) {
    RasterSurface s(5, 4, kGray);
    s.MoveTo(INT_MIN, 1);
    s.LineTo(INT_MAX, 1);
    s.MoveTo(3, INT_MAX);
    s.LineTo(3, INT_MIN);
    s.MoveTo(-100, -100);  // a diagonal that crosses the surface
    s.LineTo(100, 100);
    s.MoveTo(-10, 3);  // wholly outside
    s.LineTo(-1, 3);
    EXPECT_EQ(picture(s), (std::vector<std::string>{"#--#-", "#####", "--##-", "---#-"}));
}

TEST(RasterSurface, RectangleOutlinesLeftAndRightMinusOneAndFillsWhite) {
    RasterSurface s(8, 6, kGray);
    s.Rectangle(2, 1, 7, 5);
    const std::vector<std::string> expected = {
        "--------",
        "--#####-",
        "--#...#-",
        "--#...#-",
        "--#####-",
        "--------",
    };
    EXPECT_EQ(picture(s), expected);

    RasterSurface swapped(8, 6, kGray);
    swapped.Rectangle(7, 5, 2, 1);
    EXPECT_EQ(picture(swapped), expected);
}

TEST(RasterSurface, ThinEmptyAndClippedRectangles) {
    RasterSurface s(8, 5, kGray);
    s.Rectangle(0, 0, 2, 2);    // two by two: outline only
    s.Rectangle(4, 0, 4, 3);    // empty: nothing
    s.Rectangle(3, 3, 3, 3);    // empty: nothing
    s.Rectangle(5, 2, 100, 100);  // right and bottom edges off the surface
    EXPECT_EQ(picture(s), (std::vector<std::string>{"##------", "##------", "-----###", "-----#..",
                                                     "-----#.."}));
}

struct CellRenderer : TextRenderer {
    int calls = 0;
    // A stand-in font: each character is a 2 x 3 white cell with one black pixel.
    void drawText(RasterSurface& target, int x, int y, const std::string& text) override {
        ++calls;
        target.fillRect(x, y, x + 2LL * static_cast<long long>(text.size()), y + 3LL, kWhite);
        for (std::size_t i = 0; i < text.size(); ++i) target.SetPixel(x + 2 * static_cast<int>(i), y + 1, kBlack);
    }
};

TEST(RasterSurface, TextIsRecordedInOrderAndDrawnOnlyByARenderer) {
    RecordingSurface s(8, 5, kGray);
    s.TextOut(1, 1, "ab");
    EXPECT_EQ(picture(s)[1], "--------");

    CellRenderer renderer;
    s.setTextRenderer(&renderer);
    s.TextOut(-3, 2, "xyz");
    s.TextOut(6, 0, "");
    EXPECT_EQ(renderer.calls, 2);
    EXPECT_EQ(s.textCalls(), (std::vector<TextCall>{{1, 1, "ab"}, {-3, 2, "xyz"}, {6, 0, ""}}));
    EXPECT_EQ(picture(s), (std::vector<std::string>{"--------", "--------", "...-----", ".#.-----",
                                                     "...-----"}));

    // A plain surface, which keeps no record, draws the text all the same.
    RasterSurface plain(8, 5, kGray);
    plain.setTextRenderer(&renderer);
    plain.TextOut(5, 0, "q");
    EXPECT_EQ(renderer.calls, 3);
    EXPECT_EQ(picture(plain)[1], "-----#.-");
}

// A surface that only counts its SetPixel calls, with the default run.
struct CountingSurface : Surface {
    std::vector<std::pair<int, int>> pixels;
    void SetPixel(int x, int y, Color) override { pixels.push_back({x, y}); }
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    void Rectangle(int, int, int, int) override {}
    void TextOut(int, int, const std::string&) override {}
    ClipArea clipArea() const override { return {-2, 0, 3, 1}; }
};

TEST(Surface, PixelRunIsOneSetPixelPerPixelOnTheSurface) {
    RasterSurface s(8, 3, kGray);
    s.SetPixelRun(-5, 3, 0, kBlack);
    s.SetPixelRun(6, 1LL << 40, 1, kBlack);
    s.SetPixelRun(2, 2, 2, kBlack);
    s.SetPixelRun(0, 8, 7, kBlack);
    EXPECT_EQ(picture(s), (std::vector<std::string>{"###-----", "------##", "--------"}));

    CountingSurface counting;
    counting.SetPixelRun(-1000, 1000, 0, kBlack);
    EXPECT_EQ(counting.pixels, (std::vector<std::pair<int, int>>{{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}}));
}

// SetPixel on each pixel of a row, the int clamp included: what SetPixelRow
// must equal on every surface.
void setRowPixelByPixel(Surface& s, long long x0, int y, const Color* colors, long long n) {
    for (long long k = 0; k < n; ++k)
        s.SetPixel(static_cast<int>(std::clamp<long long>(x0 + k, INT_MIN, INT_MAX)), y, colors[k]);
}

TEST(RasterSurface, PixelRowIsOneSetPixelPerPixelInBothOrders) {
    const Color colors[] = {rgbColor(1, 2, 3), kBlack, rgbColor(200, 100, 50), kWhite, rgbColor(0, 0, 255),
                            rgbColor(255, 0, 0), rgbColor(9, 8, 7), rgbColor(0, 255, 0)};
    const struct {
        long long x0;
        int y;
        long long n;
    } rows[] = {{0, 0, 8}, {-3, 1, 8}, {5, 2, 8}, {-20, 1, 3}, {8, 1, 2}, {2, -1, 4}, {2, 3, 4}, {1, 0, 0},
                {-(1LL << 40), 2, 8}, {1LL << 40, 2, 8}};
    for (const auto order : {RasterSurface::Order::Document, RasterSurface::Order::Screen}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(::testing::Message() << r.x0 << ", " << r.y << ", " << r.n);
            RasterSurface row(0, 0), expected(0, 0);
            row.reset(8, 3, kGray, order);
            expected.reset(8, 3, kGray, order);
            row.SetPixelRow(r.x0, r.y, colors, r.n);
            setRowPixelByPixel(expected, r.x0, r.y, colors, r.n);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 8; ++x) ASSERT_EQ(row.pixel(x, y), expected.pixel(x, y)) << x << ", " << y;
        }
    }
    // Elsewhere the rule is SetPixel's, clamp and all.
    CountingSurface counting;
    counting.SetPixelRow(INT_MAX - 1LL, 0, colors, 3);
    EXPECT_EQ(counting.pixels, (std::vector<std::pair<int, int>>{{INT_MAX - 1, 0}, {INT_MAX, 0}, {INT_MAX, 0}}));
}

// The window's order holds 0xFFRRGGBB words; every drawing reads back the
// same through pixel() as in the document order.
TEST(RasterSurface, ScreenOrderDrawsTheSamePictureInTheWindowsWords) {
    EXPECT_EQ(RasterSurface::screenWord(rgbColor(0x11, 0x22, 0x33)), 0xFF112233u);
    RasterSurface document(12, 12, rgbColor(10, 20, 30)), screen(0, 0);
    screen.reset(12, 12, rgbColor(10, 20, 30), RasterSurface::Order::Screen);
    EXPECT_EQ(screen.order(), RasterSurface::Order::Screen);
    for (RasterSurface* s : {&document, &screen}) {
        drawEverything(*s);
        s->setPenColor(rgbColor(0, 128, 255));
        s->MoveTo(0, 11);
        s->LineTo(11, 3);
        s->setPenColor(kBlack);
        s->SetPixel(3, 9, rgbColor(250, 1, 2));
        s->SetPixelRun(0, 4, 10, rgbColor(7, 77, 177));
        s->fillRect(6, 6, 9, 9, rgbColor(40, 50, 60));
    }
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * 12 + x;
            ASSERT_EQ(screen.pixel(x, y), document.pixel(x, y)) << x << ", " << y;
            ASSERT_EQ(document.pixels()[i], document.pixel(x, y));
            ASSERT_EQ(screen.pixels()[i], RasterSurface::screenWord(document.pixel(x, y)));
        }
    }
}

TEST(RasterSurface, ResetKeepsABufferLargeEnoughAndStartsOver) {
    RasterSurface s(8, 4, kGray);
    s.SetPixel(1, 1, kBlack);
    s.MoveTo(3, 3);
    const Color* buffer = s.pixels();
    s.reset(3, 5, kWhite);  // 15 of the 32 pixels it has
    EXPECT_EQ(s.pixels(), buffer);
    EXPECT_EQ(std::vector<int>({s.width(), s.height()}), std::vector<int>({3, 5}));
    EXPECT_EQ(picture(s), std::vector<std::string>(5, "..."));
    s.LineTo(1, 0);  // from (0, 0): the current point starts over too
    EXPECT_EQ(s.pixel(0, 0), kBlack);
    EXPECT_EQ(s.pixel(3, 3), kWhite);  // outside: the new background

    s.reset(16, 16, kGray);
    EXPECT_TRUE(s.valid());
    EXPECT_EQ(picture(s), std::vector<std::string>(16, std::string(16, '-')));

    // An impossible size leaves it invalid; a possible one makes it whole again.
    s.reset(1 << 20, 1 << 20);
    EXPECT_FALSE(s.valid());
    s.reset(2, 2, kBlack);
    EXPECT_TRUE(s.valid());
    EXPECT_EQ(picture(s), std::vector<std::string>(2, "##"));

    // Room asked for ahead serves a later, larger surface.
    s.reset(0, 0, kWhite, RasterSurface::Order::Document, 64);
    const Color* roomy = s.pixels();
    s.reset(8, 8, kGray);
    EXPECT_EQ(s.pixels(), roomy);
    EXPECT_EQ(picture(s), std::vector<std::string>(8, std::string(8, '-')));

    s.setPenColor(kGray);
    RasterSurface taken = std::move(s);
    EXPECT_EQ(picture(taken), std::vector<std::string>(8, std::string(8, '-')));
    EXPECT_EQ(taken.penColor(), kGray);
    EXPECT_EQ(std::vector<int>({s.width(), s.height()}), std::vector<int>({0, 0}));  // NOLINT: moved from on purpose
    EXPECT_EQ(s.pixels(), nullptr);
    s.SetPixel(0, 0, kBlack);  // clipped away, no fault
}

// A surface over a window system's buffer: the same picture as one of its
// own, every row at its stride, and not a word outside its bounds written.
TEST(RasterSurface, OverMemoryDrawsInItsBoundsAndNothingBeyond) {
    constexpr int kStride = 11, kRows = 8;
    constexpr Color kUntouched = 0x5A5A5A5Au;
    std::vector<Color> memory(static_cast<std::size_t>(kStride) * kRows, kUntouched);
    Color* corner = memory.data() + 1 * kStride + 2;  // a 7 x 5 window at (2, 1)
    RasterSurface over = RasterSurface::over(corner, 7, 5, kStride, RasterSurface::Order::Screen);
    EXPECT_EQ(std::vector<int>({over.width(), over.height()}), std::vector<int>({0, 0}));
    EXPECT_EQ(memory, std::vector<Color>(memory.size(), kUntouched));  // left as it was until reset

    over.reset(100, 100, kGray, RasterSurface::Order::Screen);  // cut to its bounds
    EXPECT_EQ(std::vector<int>({over.width(), over.height()}), std::vector<int>({7, 5}));
    EXPECT_EQ(over.stride(), static_cast<std::size_t>(kStride));
    RasterSurface own(0, 0);
    own.reset(7, 5, kGray, RasterSurface::Order::Screen);
    TextCell cell;
    cell.width = 3;
    cell.height = 2;
    cell.ink = {1, 0, 1, 0, 1, 0};
    const Color row[] = {rgbColor(1, 2, 3), rgbColor(4, 5, 6), rgbColor(7, 8, 9), rgbColor(10, 11, 12)};
    for (RasterSurface* s : {&over, &own}) {
        drawEverything(*s);
        s->MoveTo(-3, 6);
        s->LineTo(9, 0);
        s->SetPixelRow(4, 3, row, 4);
        paintTextCell(*s, 5, 3, cell);
    }
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kStride; ++x) {
            const Color word = memory[static_cast<std::size_t>(y) * kStride + x];
            if (x >= 2 && x < 9 && y >= 1 && y < 6) {
                ASSERT_EQ(word, own.row(y - 1)[x - 2]) << x << ", " << y;
                ASSERT_EQ(over.pixel(x - 2, y - 1), own.pixel(x - 2, y - 1));
            } else {
                ASSERT_EQ(word, kUntouched) << x << ", " << y;
            }
        }
    }

    // Bounds wider than a row, or no memory, give nothing to draw on.
    for (Color* at : {corner, static_cast<Color*>(nullptr)}) {
        RasterSurface bad = RasterSurface::over(at, at ? 12 : 2, 2, kStride, RasterSurface::Order::Document);
        bad.reset(4, 4, kBlack);
        EXPECT_EQ(std::vector<int>({bad.width(), bad.height()}), std::vector<int>({0, 0}));
        bad.SetPixel(0, 0, kBlack);
    }
    EXPECT_EQ(memory[0], kUntouched);
}

TEST(RasterSurface, ClipAreaIsTheBuffer) {
    RasterSurface s(8, 5);
    ClipArea c = s.clipArea();
    EXPECT_EQ(std::vector<long long>({c.left, c.top, c.right, c.bottom}), std::vector<long long>({0, 0, 8, 5}));
}

}  // namespace
}  // namespace gridtint
