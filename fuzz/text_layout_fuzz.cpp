// SPDX-License-Identifier: GPL-3.0-or-later
// Setting texts from a bitmap font: any bytes (a data file's name is drawn
// as it is), with and without substitutes, painted anywhere on a surface.
// The font here is small and made up; what is fuzzed is the decoding, the
// kerning and the clipping.
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/bitmap_text.h"

namespace {

using namespace gridtint;

// A glyph for '?', 'A', 0xE9 and 0x4E2D, one pair kerned into overlap and
// one pair refused.
const unsigned char kBits[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
const BitmapGlyph kGlyphs[] = {
    {U'?', 2, 0, 0, 1, 1, 0},
    {U'A', 3, -2, -1, 3, 3, 1},
    {0xE9, 1, 0, 2, 2, 1, 10},
    {0x4E2D, 4, 1, 3, 1, 2, 10},
};
const BitmapPair kPairs[] = {
    {pairKey(U'A', U'A'), -5, true},
    {pairKey(U'A', 0xE9), 0, false},
};
const BitmapFont kFont{4, kGlyphs, 4, kBits, kPairs, 2};

int takeInt(const std::uint8_t*& data, std::size_t& size) {
    int v = 0;
    if (size >= sizeof v) {
        std::memcpy(&v, data, sizeof v);
        data += sizeof v;
        size -= sizeof v;
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Positions near the int limits and near the surface alike.
    int x = takeInt(data, size), y = takeInt(data, size);
    if (x > -64 && x < 64) x %= 12;
    if (y > -64 && y < 64) y %= 8;
    const std::string text(reinterpret_cast<const char*>(data), size);

    BitmapTextRenderer renderer(kFont);
    TextCell strict, substituted;
    const bool taken = renderer.layout(text, strict);
    if (!renderer.layout(text, substituted, true)) __builtin_trap();  // every text gets a cell
    if (taken && (strict.width != substituted.width || strict.ink != substituted.ink)) __builtin_trap();
    if (substituted.width < 0 || substituted.ink.size() != std::size_t(substituted.width) * substituted.height)
        __builtin_trap();

    RasterSurface surface(9, 5, 0x123456);
    paintTextCell(surface, x, y, substituted);
    renderer.drawText(surface, y, x, text);
    return 0;
}
