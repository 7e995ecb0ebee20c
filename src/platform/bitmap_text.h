// SPDX-License-Identifier: GPL-3.0-or-later
// Text from a bitmap font built into the program: the same black-and-white
// pixels the toolkit draws for the fixed label font, without starting the
// toolkit. The font is made at build time by asking the toolkit to draw
// every glyph and every pair of glyphs; pairs whose drawing is not the
// glyphs side by side (after kerning) are marked, and a text holding one of
// them, a character the font lacks or bytes that are not UTF-8 goes to a
// fallback renderer instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/raster_surface.h"

namespace gridtint {

// A drawn text: width x height pixels, row by row from the top-left, 1
// where the glyphs leave ink. TextOut paints it black on an opaque white
// cell.
struct TextCell {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> ink;
};

// Reads one strict UTF-8 character of s from i: false on a stray,
// truncated, overlong or surrogate sequence or a code past U+10FFFF, with i
// past the bytes taken either way.
bool nextUtf8Code(std::string_view s, std::size_t& i, char32_t& code);

// text with each stray byte and each NUL as '?', as the font draws them:
// for a drawer (cairo) that takes UTF-8 only and fails on anything else.
std::string validUtf8(std::string_view text);

// The cell at (x, y) on target, clipped to it.
void paintTextCell(RasterSurface& target, int x, int y, const TextCell& cell);

struct BitmapGlyph {
    char32_t code;
    std::int16_t advance;  // pen move after the glyph
    std::int16_t left;     // first inked column, from the pen
    std::int16_t top;      // first inked row, from the top of the cell
    std::uint8_t width;    // inked box
    std::uint8_t height;
    std::uint32_t bits;    // index of the box's first pixel in BitmapFont::bits
};

// A pair of neighbouring characters with a kerning other than 0 or a
// drawing that is not its glyphs side by side (exact false).
struct BitmapPair {
    std::uint64_t key;  // first << 32 | second
    std::int8_t kern;   // added to the first glyph's advance
    bool exact;
};

struct BitmapFont {
    int height = 0;  // of every cell
    const BitmapGlyph* glyphs = nullptr;  // by code, ascending
    std::size_t glyphCount = 0;
    const unsigned char* bits = nullptr;  // one byte a pixel, 1 = ink
    const BitmapPair* pairs = nullptr;    // by key, ascending
    std::size_t pairCount = 0;
};

// The font made at build time (DejaVu Sans, 13 pixels, no antialiasing);
// defined by the generated source of the build.
const BitmapFont& builtInFont();

inline constexpr std::uint64_t pairKey(char32_t first, char32_t second) {
    return (static_cast<std::uint64_t>(first) << 32) | second;
}

class BitmapTextRenderer : public TextRenderer {
public:
    // fallback (not owned, may be nullptr) draws what the font cannot; with
    // none, such text is drawn from the font with '?' for what it lacks.
    explicit BitmapTextRenderer(const BitmapFont& font, TextRenderer* fallback = nullptr)
        : font_(font), fallback_(fallback) {}

    void setFallback(TextRenderer* fallback) { fallback_ = fallback; }

    // The cell of text drawn from the font. False, with the cell untouched,
    // when the font cannot draw it exactly (see above) and substitute is
    // false; with substitute true every text gets a cell, with '?' for each
    // character or stray byte the font lacks and marked pairs side by side.
    // An empty text, or one without width, gives a cell of width 0.
    bool layout(std::string_view text, TextCell& cell, bool substitute = false) const;

    // Where each character of text starts in its cell (one pen position
    // per character) and the cell's width, for drawing the same text with
    // other glyphs at the same places. False when the font cannot draw the
    // text exactly, or it has no width.
    bool penPositions(std::string_view text, std::vector<int>& pens, int& width) const;

    // The baseline's row in a cell: where the glyphs of capitals end.
    int baseline() const;

    int cellHeight() const { return font_.height; }

    void drawText(RasterSurface& target, int x, int y, const std::string& text) override;

private:
    struct Placed {
        const BitmapGlyph* glyph;
        long long pen;
    };
    const BitmapGlyph* glyph(char32_t code) const;
    // The glyphs of text and their pens, pen ending past the last; false as
    // layout is without substitute.
    bool place(std::string_view text, bool substitute, std::vector<Placed>& placed, long long& pen) const;

    const BitmapFont& font_;
    TextRenderer* fallback_;
    TextCell cell_;  // reused between texts
};

}  // namespace gridtint
