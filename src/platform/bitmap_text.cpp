// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bitmap_text.h"

#include <algorithm>

namespace gridtint {

// Text becomes ink in two steps: place decodes the characters and walks a pen along them, then
// layout copies each glyph's box into a cell of one byte a pixel, which paintTextCell puts on the
// surface. penPositions stops after the first step and reports the pens. The decoder needs i below
// the text's size and moves it on by at least one byte even when it fails, which is what ends the
// loops over a text.
bool nextUtf8Code(std::string_view s, std::size_t& i, char32_t& code) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i++);
    if (b0 < 0x80) {
        code = b0;
        return true;
    }
    int more;
    char32_t min;
    // C0 and C1 could only begin overlong forms, and F5 upwards only codes past U+10FFFF, so
    // neither counts as a lead byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        more = 1, min = 0x80, code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        more = 2, min = 0x800, code = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        more = 3, min = 0x10000, code = b0 & 0x07;
    } else {
        return false;
    }
    for (int k = 0; k < more; ++k) {
        // The byte that breaks a sequence is not taken, so the next call starts on it: E2 41 fails
        // once, then gives 'A'.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return false;
        code = (code << 6) | (byte(i++) & 0x3F);
    }
    // min catches the overlong forms the lead byte lets through: E0 80 AF decodes to 0x2F, below
    // 0x800.
    return code >= min && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        char32_t code = 0;
        // NUL decodes as a valid character, hence its own test. One '?' replaces all the bytes a
        // failed read took.
        if (nextUtf8Code(text, i, code) && code != 0)
            out.append(text, start, i - start);
        else
            out += '?';
    }
    return out;
}

void paintTextCell(RasterSurface& target, int x, int y, const TextCell& cell) {
    if (cell.width <= 0 || cell.height <= 0) return;
    // Positions near the int limits must not be added to.
    const long long right = static_cast<long long>(x) + cell.width;
    const long long bottom = static_cast<long long>(y) + cell.height;
    if (right <= 0 || bottom <= 0 || x >= target.width() || y >= target.height()) return;
    target.fillRect(x, y, right, bottom, kWhite);
    // Skips what lies above or left of the target: y = -3 starts at row 3. The return above leaves
    // only y > -cell.height and x > -cell.width, so the negations cannot overflow.
    const int row0 = std::max(0, -y), col0 = std::max(0, -x);
    const int rows = static_cast<int>(std::min<long long>(cell.height, target.height() - static_cast<long long>(y)));
    const int cols = static_cast<int>(std::min<long long>(cell.width, target.width() - static_cast<long long>(x)));
    const Color black = target.stored(kBlack);
    for (int row = row0; row < rows; ++row) {
        const unsigned char* ink = cell.ink.data() + static_cast<std::size_t>(row) * cell.width;
        Color* line = target.row(y + row) + x;
        for (int col = col0; col < cols; ++col)
            if (ink[col]) line[col] = black;
    }
}

// Binary search, so the glyphs must be ascending by code; nullptr when the font lacks the code.
const BitmapGlyph* BitmapTextRenderer::glyph(char32_t code) const {
    const BitmapGlyph* end = font_.glyphs + font_.glyphCount;
    const BitmapGlyph* g =
        std::lower_bound(font_.glyphs, end, code, [](const BitmapGlyph& a, char32_t c) { return a.code < c; });
    return g != end && g->code == code ? g : nullptr;
}

// With advances 8 and 7 and a kerning of -1 between them, the pens are 0 and 7 and pen ends at 14.
// After false, placed and pen hold a partial result.
bool BitmapTextRenderer::place(std::string_view text, bool substitute, std::vector<Placed>& placed,
                               long long& pen) const {
    placed.clear();
    placed.reserve(text.size());
    const BitmapGlyph* question = glyph(U'?');
    pen = 0;
    char32_t previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const bool valid = nextUtf8Code(text, i, code);
        const BitmapGlyph* g = valid ? glyph(code) : nullptr;
        if (g == nullptr) {
            if (!substitute || question == nullptr) return false;
            g = question;
            // The next pair lookups must see the character really drawn.
            code = U'?';
        }
        if (!placed.empty()) {
            const BitmapPair* end = font_.pairs + font_.pairCount;
            const std::uint64_t key = pairKey(previous, code);
            const BitmapPair* p = std::lower_bound(font_.pairs, end, key,
                                                   [](const BitmapPair& a, std::uint64_t k) { return a.key < k; });
            // A pair missing from the table has no kerning and draws exactly.
            if (p != end && p->key == key) {
                if (!p->exact && !substitute) return false;
                pen += p->kern;
            }
        }
        placed.push_back({g, pen});
        pen += g->advance;
        previous = code;
    }
    return true;
}

bool BitmapTextRenderer::penPositions(std::string_view text, std::vector<int>& pens, int& width) const {
    std::vector<Placed> placed;
    long long pen = 0;
    // The upper limit keeps the width within int; on false, pens and width stay as they were.
    if (!place(text, false, placed, pen) || pen <= 0 || pen > 1 << 24) return false;
    pens.clear();
    for (const Placed& p : placed) pens.push_back(static_cast<int>(p.pen));
    width = static_cast<int>(pen);
    return true;
}

int BitmapTextRenderer::baseline() const {
    const BitmapGlyph* h = glyph(U'H');
    return h ? h->top + h->height : font_.height;
}

bool BitmapTextRenderer::layout(std::string_view text, TextCell& cell, bool substitute) const {
    std::vector<Placed> placed;
    long long pen = 0;
    if (!place(text, substitute, placed, pen)) return false;

    // The toolkit gives a text no cell when its advance is not positive;
    // the cell is one line of the font high and as wide as the advance.
    cell.width = pen > 0 && pen <= 1 << 24 ? static_cast<int>(pen) : 0;
    cell.height = cell.width > 0 ? font_.height : 0;
    // Clears the ink of the previous text, as drawText reuses one cell.
    cell.ink.assign(static_cast<std::size_t>(cell.width) * cell.height, 0);
    for (const Placed& p : placed) {
        const BitmapGlyph& g = *p.glyph;
        for (int r = 0; r < g.height; ++r) {
            const int y = g.top + r;
            if (y < 0 || y >= cell.height) continue;
            const unsigned char* src = font_.bits + g.bits + static_cast<std::size_t>(r) * g.width;
            unsigned char* dst = cell.ink.data() + static_cast<std::size_t>(y) * cell.width;
            for (int c = 0; c < g.width; ++c) {
                const long long x = p.pen + g.left + c;
                // Ink is only ever set, so a glyph's blank pixels don't erase a neighbour its box
                // overlaps.
                if (src[c] && x >= 0 && x < cell.width) dst[x] = 1;
            }
        }
    }
    return true;
}

void BitmapTextRenderer::drawText(RasterSurface& target, int x, int y, const std::string& text) {
    // Substitution is asked for only without a fallback; with one, the strict layout's refusal
    // sends the text there.
    if (layout(text, cell_, fallback_ == nullptr)) {
        paintTextCell(target, x, y, cell_);
        return;
    }
    fallback_->drawText(target, x, y, text);
}

}  // namespace gridtint
