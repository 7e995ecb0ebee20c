// SPDX-License-Identifier: GPL-3.0-or-later
// Texts set from a bitmap font: advances, kerning, marked pairs, what the
// font lacks, and the cell painted onto a surface with clipping.
#include "platform/bitmap_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace gridtint {
namespace {

// Three glyphs in cells 4 high: 'A' a 2 x 2 block at row 1, 'V' a column of
// 3 starting one left of the pen, '?' one pixel. "AV" kerns by -1 and "VV"
// does not come out as its two glyphs.
const unsigned char kBits[] = {1, 1, 1, 1, /* V */ 1, 1, 1, /* ? */ 1};
const BitmapGlyph kGlyphs[] = {
    {U'?', 2, 0, 0, 1, 1, 7},
    {U'A', 3, 0, 1, 2, 2, 0},
    {U'V', 3, -1, 0, 1, 3, 4},
};
const BitmapPair kPairs[] = {
    {pairKey(U'A', U'V'), -1, true},
    {pairKey(U'V', U'V'), 0, false},
};
const BitmapFont kFont{4, kGlyphs, 3, kBits, kPairs, 2};

std::vector<std::string> rows(const TextCell& c) {
    std::vector<std::string> out;
    for (int y = 0; y < c.height; ++y) {
        std::string r;
        for (int x = 0; x < c.width; ++x) r += c.ink[static_cast<std::size_t>(y) * c.width + x] ? '#' : '.';
        out.push_back(r);
    }
    return out;
}

TEST(BitmapText, SetsGlyphsAtTheirAdvancesWithKerningAndClipsToTheCell) {
    BitmapTextRenderer r(kFont);
    TextCell c;
    ASSERT_TRUE(r.layout("AV", c));
    // A at 0..1; V's pen at 3 - 1 = 2, its ink one left of that.
    EXPECT_EQ(rows(c), (std::vector<std::string>{".#...", "##...", "##...", "....."}));
    ASSERT_TRUE(r.layout("VA", c));  // V's ink left of the cell is cut off
    EXPECT_EQ(rows(c), (std::vector<std::string>{"......", "...##.", "...##.", "......"}));
    ASSERT_TRUE(r.layout("", c));
    EXPECT_EQ(c.width, 0);
    EXPECT_EQ(c.height, 0);
}

TEST(BitmapText, MarkedPairsMissingCharactersAndBadBytesAreRefusedOrSubstituted) {
    BitmapTextRenderer r(kFont);
    TextCell c;
    for (const char* t : {"VV", "AB", "A\xC3", "\xC0\x81", "\xE2\x82"}) EXPECT_FALSE(r.layout(t, c)) << t;
    ASSERT_TRUE(r.layout("VV", c, true));
    EXPECT_EQ(c.width, 6);
    ASSERT_TRUE(r.layout("A\xE6\x95\xB0\xFF", c, true));  // one '?' per character and per stray byte
    EXPECT_EQ(rows(c), (std::vector<std::string>{"...#.#.", "##.....", "##.....", "......."}));
}

struct Recorder : TextRenderer {
    std::vector<std::string> texts;
    void drawText(RasterSurface&, int, int, const std::string& t) override { texts.push_back(t); }
};

TEST(BitmapText, PaintsAWhiteCellClippedToTheSurfaceAndHandsTheRestOn) {
    Recorder fallback;
    BitmapTextRenderer r(kFont, &fallback);
    RasterSurface s(4, 3, 0x123456);
    r.drawText(s, -1, -1, "AV");  // the cell's first column and row are off the surface
    // Surface rows 0 and 1 are the cell's rows 1 and 2 ("##..." from its
    // column 1 on), row 2 its blank last row; all of it is the white cell.
    std::vector<Color> got(s.pixels(), s.pixels() + 12);
    EXPECT_EQ(got, (std::vector<Color>{kBlack, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,  //
                                       kBlack, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,  //
                                       0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
    r.drawText(s, 0, 0, "VV");
    r.drawText(s, 0, 0, "AB");
    EXPECT_EQ(fallback.texts, (std::vector<std::string>{"VV", "AB"}));
    RasterSurface far(4, 3, 0x123456);
    for (int at : {INT_MIN, INT_MAX, -5, 4}) r.drawText(far, at, at, "AV");
    EXPECT_EQ(std::vector<Color>(far.pixels(), far.pixels() + 12), std::vector<Color>(12, 0x123456));
}

}  // namespace
}  // namespace gridtint
