// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapping/colors.h"

#include <algorithm>

#include "state/convert.h"

namespace gridtint {

namespace {

constexpr Color kBlack = 0x000000;
constexpr Color kWhite = 0xFFFFFF;

// level * 255.0 / colorLevels, product first; the ramp and the gray share it.
int scaledLevel(const AppState& s, int level) {
    // Level 128 of 256 gives 127.5, so 127. Dividing as doubles lets a zero colorLevels yield
    // infinity or NaN instead of an integer division by zero.
    return truncToInt(static_cast<double>(level) * 255.0 / static_cast<double>(s.colorLevels));
}

}  // namespace

Color orderChannels(int rgbOrder, int r, int g, int b) {
    // Each case lists which natural channel goes into the red, green and blue places: order 3
    // shows green as red, blue as green and red as blue.
    switch (rgbOrder) {
        case 1: return rgbColor(r, b, g);
        case 2: return rgbColor(g, r, b);
        case 3: return rgbColor(g, b, r);
        case 4: return rgbColor(b, g, r);
        case 5: return rgbColor(b, r, g);
        default: return rgbColor(r, g, b);
    }
}

Color colorPalette(const AppState& s, int level) {
    // A count the tables cannot hold must not lead the index past them.
    int n = std::min(s.paletteCount, kPaletteCapacity);
    int i = level;
    if (i >= n) i = n - 1;
    // Must come after the upper clamp: with a count of 0 that one leaves -1, which this turns into
    // entry 0.
    if (i < 0) i = 0;
    return s.paletteColors[i];
}

Color colorBW(const AppState& s, int level) { return level < s.bwThreshold ? kBlack : kWhite; }

Color colorGray(const AppState& s, int level) {
    int g = scaledLevel(s, level);
    return rgbColor(g, g, g);
}

Color colorRgbRamp(const AppState& s, int level) {
    // The mask keeps d within 0..255, which the slopes below need to stay within a byte. A level
    // past colorLevels wraps round: 300 of 256 scales to 298 and becomes 42.
    int d = scaledLevel(s, level) & 0xFF;
    int r, g, b;
    switch (s.rgbSlope) {
        case 1:
            r = 255 - d;
            // Green climbs to 254 at d = 127, peaks at 255 for 128 and falls to 1 at 255, while
            // red fades into blue.
            g = d < 128 ? 2 * d : 511 - 2 * d;
            b = d;
            break;
        case 2:
            if (d < 128) {
                // Red pales to white at d = 128, then the other half deepens to blue, ending at
                // (1, 1, 255).
                r = 255; g = 2 * d; b = 2 * d;
            } else {
                r = 511 - 2 * d; g = 511 - 2 * d; b = 255;
            }
            break;
        default:
            if (d < 128) {
                // Pure red turns to green by the middle, (1, 254, 0) at d = 127 and (0, 255, 1) at
                // 128, then to blue.
                r = 255 - 2 * d; g = 2 * d; b = 0;
            } else {
                r = 0; g = 511 - 2 * d; b = 2 * d - 255;
            }
            break;
    }
    return orderChannels(s.rgbOrder, r, g, b);
}

Color colorRgbBands(const AppState& s, int level) {
    // Each channel: (level - band start) * coefficient, then the offset, then
    // truncation; 195.0 / 127 is the double nearest to 195/127.
    double a = static_cast<double>(level);
    int r, g, b;
    // The bands meet without a jump: blue reaches 150 at level 32, where the next band starts it,
    // and level 64 gives (0, 150, 80), the offsets of the third.
    if (level <= 32) {
        r = 0;
        g = 0;
        b = truncToInt((a - 0) * 4.6875);
    } else if (level <= 64) {
        r = 0;
        g = truncToInt((a - 32) * 4.6875);
        b = truncToInt(150 - (a - 32) * 2.1875);
    } else if (level <= 127) {
        // Level 127 gives (251, 61, 1), one step short of the (255, 60, 0) that opens the last
        // band.
        r = truncToInt((a - 64) * 3.984375);
        g = truncToInt(150 - (a - 64) * 1.40625);
        b = truncToInt(80 - (a - 64) * 1.25);
    } else {
        r = 255;
        // Only green still moves here, rising from 60: level 191 gives 156.
        g = truncToInt((a - 128) * (195.0 / 127.0) + 60);
        b = 0;
    }
    return orderChannels(s.rgbOrder, r, g, b);
}

ColorFn colorFnFor(const AppState& s) {
    switch (s.displayMode) {
        case 0: return ColorFn::ColorPalette;
        case 1: return ColorFn::ColorBW;
        case 2: return ColorFn::ColorGray;
        case 3: return s.rgbSet == 2 ? ColorFn::ColorRgbBands : ColorFn::ColorRgbRamp;
        default: return ColorFn::ColorRgbRamp;
    }
}

Color callColorFn(const AppState& s, int level) {
    // Goes by the stored colorFn, not displayMode, so a new mode shows only once colorFn has been
    // set to match it.
    switch (s.colorFn) {
        case ColorFn::ColorPalette: return colorPalette(s, level);
        case ColorFn::ColorBW: return colorBW(s, level);
        case ColorFn::ColorGray: return colorGray(s, level);
        case ColorFn::ColorRgbRamp: return colorRgbRamp(s, level);
        case ColorFn::ColorRgbBands: return colorRgbBands(s, level);
        case ColorFn::None: break;
    }
    return kBlack;
}

}  // namespace gridtint
