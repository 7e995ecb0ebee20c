// SPDX-License-Identifier: GPL-3.0-or-later
// The pixels a vector page is given one run at a time (the map, the
// scale's strip, a swatch), kept as a raster over the whole page until the
// page draws them as images before its next shape, so that the order of
// drawing stays. A word per pixel: 0 while not set, else
// 0xFF000000 | color; with the box that holds every pixel set.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/color.h"
#include "platform/large_buffer.h"

namespace gridtint {

class PixelLayer {
public:
    PixelLayer(int width, int height) : width_(std::max(width, 0)), height_(std::max(height, 0)) {}

    // Sets x0..x1-1 of row y, which the caller has clipped to the page.
    // False when the raster cannot be had, now or at an earlier call.
    bool set(long long x0, long long x1, int y, Color color) {
        if (!words_) {
            if (tried_) return false;
            tried_ = true;
            const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
            words_ = allocateLargeArray<std::uint32_t>(count);
            if (!words_) return false;
            std::memset(words_.get(), 0, count * sizeof(std::uint32_t));
        }
        if (count_ == 0) {
            left_ = x0, right_ = x1, top_ = y, bottom_ = y + 1LL;
        } else {
            left_ = std::min(left_, x0);
            right_ = std::max(right_, x1);
            top_ = std::min<long long>(top_, y);
            bottom_ = std::max(bottom_, y + 1LL);
        }
        const std::uint32_t word = 0xFF000000u | color;
        std::uint32_t* r = row(y);
        for (long long x = x0; x < x1; ++x) {
            if (r[x] == 0) ++count_;
            r[x] = word;
        }
        return true;
    }

    // Pixels set since the last clear, and the box they lie in.
    long long count() const { return count_; }
    long long left() const { return left_; }
    long long top() const { return top_; }
    long long right() const { return right_; }
    long long bottom() const { return bottom_; }
    std::uint32_t* row(long long y) { return words_.get() + static_cast<std::size_t>(y) * width_; }

    // Once drawn: the drawer clears the words it took, the layer its count.
    void drawn() { count_ = 0; }

private:
    int width_, height_;
    LargeArray<std::uint32_t> words_;
    bool tried_ = false;
    long long left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    long long count_ = 0;
};

}  // namespace gridtint
