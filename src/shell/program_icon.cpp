// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/program_icon.h"

#include <algorithm>
#include <cmath>

namespace gridtint {

namespace {

constexpr Color kWhite = rgbColor(255, 255, 255);
constexpr Color kBlack = rgbColor(0, 0, 0);

// Blue, cyan, green, yellow, red: the usual cold-to-hot ramp, f in [0, 1].
Color ramp(double f) {
    static const int anchors[5][3] = {{0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}};
    f = std::clamp(f, 0.0, 1.0) * 4.0;
    int k = std::min(static_cast<int>(f), 3);
    double t = f - k;
    int c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = static_cast<int>(std::lround(anchors[k][i] + (anchors[k + 1][i] - anchors[k][i]) * t));
    return rgbColor(c[0], c[1], c[2]);
}

// A warm hill on a slope rising to the right: (u, v) from the field's lower
// left corner, both in [0, 1].
double field(double u, double v) {
    double du = u - 0.68;
    double dv = v - 0.62;
    double hill = std::exp(-(du * du + dv * dv) / 0.12);
    return 0.5 * u + 0.68 * hill;
}

}  // namespace

std::vector<Color> programIcon(int size) {
    if (size < 1) return {};
    std::vector<Color> px(static_cast<std::size_t>(size) * size, kWhite);
    auto put = [&](int x, int y, Color c) {
        if (x >= 0 && y >= 0 && x < size && y < size) px[static_cast<std::size_t>(y) * size + x] = c;
    };

    // Room for the ticks at the left and below; a thin margin elsewhere.
    const int line = std::max(1, size / 32);
    const int left = std::max(size / 8, line);
    const int bottom = size - 1 - std::max(size / 8, line);
    const int top = size / 16;
    const int right = size - 1 - size / 16;

    const int innerW = std::max(1, right - left - 2 * line + 1);
    const int innerH = std::max(1, bottom - top - 2 * line + 1);
    for (int y = top + line; y <= bottom - line; ++y)
        for (int x = left + line; x <= right - line; ++x) {
            double u = (x - left - line + 0.5) / innerW;
            double v = (bottom - line - y + 0.5) / innerH;
            put(x, y, ramp(field(u, v)));
        }

    for (int k = 0; k < line; ++k) {
        for (int x = left; x <= right; ++x) {
            put(x, top + k, kBlack);
            put(x, bottom - k, kBlack);
        }
        for (int y = top; y <= bottom; ++y) {
            put(left + k, y, kBlack);
            put(right - k, y, kBlack);
        }
    }

    // Ticks at a third and two thirds of each axis, out of the frame.
    const int tick = std::max(1, size / 16);
    for (int third = 1; third <= 2; ++third) {
        int tx = left + (right - left) * third / 3;
        int ty = top + (bottom - top) * third / 3;
        for (int k = 1; k <= tick; ++k)
            for (int w = 0; w < line; ++w) {
                put(tx + w, bottom + k, kBlack);
                put(left - k, ty + w, kBlack);
            }
    }
    return px;
}

}  // namespace gridtint
