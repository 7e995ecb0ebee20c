// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/toolbar_images.h"

namespace gridtint {

namespace {

// One character a pixel; '.' is transparent. The letters name colors in
// colorOf below.
using Picture = const char* [kToolbarImageHeight];

const Picture kImages[kToolbarImageCount] = {
    // A cyan sheet of paper with its top-right corner folded.
    {"................",
     "..kkkkkkkk......",
     "..kcccccckk.....",
     "..kcccccckwk....",
     "..kcccccckwwk...",
     "..kcccccckkkkk..",
     "..kcccccccccck..",
     "..kcccccccccck..",
     "..kcccccccccck..",
     "..kcccccccccck..",
     "..kcccccccccck..",
     "..kcccccccccck..",
     "..kcccccccccck..",
     "..kkkkkkkkkkkk..",
     "................"},
    // Rows of short colored dashes on white, like a chart.
    {"kkkkkkkkkkkkkkkk",
     "kwwwwwwwwwwwwwwk",
     "kwrrrwbbbwgggwwk",
     "kwwwwwwwwwwwwwwk",
     "kwbbwwgggwrrrrwk",
     "kwwwwwwwwwwwwwwk",
     "kwgggwrrwwbbbwwk",
     "kwwwwwwwwwwwwwwk",
     "kwrrwwbbbbwgggwk",
     "kwwwwwwwwwwwwwwk",
     "kwyyywwgggwbbwwk",
     "kwwwwwwwwwwwwwwk",
     "kwbbbbwyyywrrrwk",
     "kwwwwwwwwwwwwwwk",
     "kkkkkkkkkkkkkkkk"},
    // A grey rectangle and a teal disc.
    {"................",
     ".kkkkkkkkk......",
     ".kssssssssk.....",
     ".kssssssssk.....",
     ".kssssssssk.....",
     ".kssssssttttt...",
     ".ksssssttttttt..",
     ".kssssttttttttt.",
     ".kkkkkttttttttt.",
     "......ttttttttt.",
     "......ttttttttt.",
     "......ttttttttt.",
     ".......ttttttt..",
     "........ttttt...",
     "................"},
    // A framed square split on its diagonal, yellow over navy.
    {"................",
     ".kkkkkkkkkkkkkk.",
     ".kyyyyyyyyyyyyk.",
     ".kyyyyyyyyyyynk.",
     ".kyyyyyyyyyynnk.",
     ".kyyyyyyyyynnnk.",
     ".kyyyyyyyynnnnk.",
     ".kyyyyyyynnnnnk.",
     ".kyyyyyynnnnnnk.",
     ".kyyyyynnnnnnnk.",
     ".kyyyynnnnnnnnk.",
     ".kyyynnnnnnnnnk.",
     ".kyynnnnnnnnnnk.",
     ".kkkkkkkkkkkkkk.",
     "................"},
    // A dark red wrench with a small colored square.
    {"................",
     "..........mm....",
     ".........m..m...",
     "........mm...m..",
     "........mmm..m..",
     ".......mmmmmm...",
     "......mmm.......",
     ".....mmm........",
     "....mmm.........",
     "...mmm...kkkkk..",
     "..mmm....krrgk..",
     ".mmm.....krrgk..",
     ".mm......kbbyk..",
     ".........kkkkk..",
     "................"},
    // Black and white horizontal stripes.
    {"kkkkkkkkkkkkkkkk",
     "kkkkkkkkkkkkkkkk",
     "wwwwwwwwwwwwwwww",
     "wwwwwwwwwwwwwwww",
     "kkkkkkkkkkkkkkkk",
     "kkkkkkkkkkkkkkkk",
     "wwwwwwwwwwwwwwww",
     "wwwwwwwwwwwwwwww",
     "kkkkkkkkkkkkkkkk",
     "kkkkkkkkkkkkkkkk",
     "wwwwwwwwwwwwwwww",
     "wwwwwwwwwwwwwwww",
     "kkkkkkkkkkkkkkkk",
     "kkkkkkkkkkkkkkkk",
     "wwwwwwwwwwwwwwww"},
    // Red, green and blue blocks.
    {"................",
     "................",
     ".rrrr.gggg.bbbb.",
     ".rrrr.gggg.bbbb.",
     ".rrrr.gggg.bbbb.",
     ".rrrr.gggg.bbbb.",
     ".rrrr.gggg.bbbb.",
     ".rrrr.gggg.bbbb.",
     ".rrrr.gggg.bbbb.",
     ".rrrr.gggg.bbbb.",
     ".rrrr.gggg.bbbb.",
     ".rrrr.gggg.bbbb.",
     ".rrrr.gggg.bbbb.",
     "................",
     "................"},
    // Red, green and blue wedges falling to the right.
    {"................",
     "rr..............",
     "rrrr............",
     "rrrrrr..........",
     "rrrrrrrr........",
     "gg..............",
     "gggg............",
     "gggggg..........",
     "gggggggg........",
     "bb..............",
     "bbbb............",
     "bbbbbb..........",
     "bbbbbbbb........",
     "bbbbbbbbbb......",
     "................"},
    // Black, grey and white vertical bands.
    {"kkkkkkssssswwwww",
     "kkkkkkssssswwwww",
     "kkkkkkssssswwwww",
     "kkkkkkssssswwwww",
     "kkkkkkssssswwwww",
     "kkkkkkssssswwwww",
     "kkkkkkssssswwwww",
     "kkkkkkssssswwwww",
     "kkkkkkssssswwwww",
     "kkkkkkssssswwwww",
     "kkkkkkssssswwwww",
     "kkkkkkssssswwwww",
     "kkkkkkssssswwwww",
     "kkkkkkssssswwwww",
     "kkkkkkssssswwwww"},
    // A yellow sun over a hill lit from the upper left, dark on its far side.
    {"..y.............",
     "yyyy............",
     "yyyyy...........",
     ".yyy............",
     "................",
     "........kkk.....",
     ".......kwwskk...",
     "......kwwwsssk..",
     ".....kwwwwssssk.",
     "....kwwwwsssssk.",
     "...kwwwwssssssnk",
     "..kwwwwsssssnnnk",
     ".kwwwwssssnnnnnk",
     "kwwwwssssnnnnnnk",
     "kkkkkkkkkkkkkkkk"},
};

// For a character without a case, '.' included, the result is false and color keeps its old value,
// so a mistyped letter shows up as a hole in the picture.
bool colorOf(char c, Color& color) {
    switch (c) {
        case 'k': color = rgbColor(0, 0, 0); return true;
        case 'w': color = rgbColor(255, 255, 255); return true;
        case 'c': color = rgbColor(0, 255, 255); return true;
        case 'r': color = rgbColor(255, 0, 0); return true;
        case 'g': color = rgbColor(0, 160, 0); return true;
        case 'b': color = rgbColor(0, 0, 255); return true;
        case 'y': color = rgbColor(255, 255, 0); return true;
        case 's': color = rgbColor(128, 128, 128); return true;
        case 't': color = rgbColor(0, 128, 128); return true;
        case 'n': color = rgbColor(0, 0, 128); return true;
        case 'm': color = rgbColor(128, 0, 0); return true;
        default: return false;
    }
}

}  // namespace

bool isDarkColor(Color c) {
    // Rec. 601 luma, in whole numbers.
    const int luma = (299 * redOf(c) + 587 * greenOf(c) + 114 * blueOf(c)) / 1000;
    return luma < 110;
}

bool toolbarPixelOn(int image, int x, int y, Color face, Color ink, Color& color) {
    if (!toolbarPixel(image, x, y, color)) return false;
    if (isDarkColor(face) && color == rgbColor(0, 0, 0)) color = ink;
    return true;
}

bool toolbarPixel(int image, int x, int y, Color& color) {
    // Has to come before the lookup, since kImages has nothing outside these bounds and the
    // indexing itself checks nothing. color stays untouched here as well.
    if (image < 0 || image >= kToolbarImageCount || x < 0 || x >= kToolbarImageWidth || y < 0 ||
        y >= kToolbarImageHeight)
        return false;
    // y comes before x, since each row is one string. For image 0 at x = 10, y = 3 the row is
    // "..kcccccckwk....", the letter is w and the pixel is white; at x = 0, y = 0 the letter is
    // '.' and the result is false.
    return colorOf(kImages[image][y][x], color);
}

}  // namespace gridtint
