// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/raster_surface.h"

#include <algorithm>
#include <cstdint>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gridtint {

namespace {

// The limit itself is allowed: 65536 x 32768 pixels are exactly 2^31 and still get a buffer, one
// more row does not.
constexpr long long kMaxPixels = 1LL << 31;

// The span [lo, hi) clipped to [0, limit).
void clipSpan(long long& lo, long long& hi, int limit) {
    // The result may be reversed: 6 to 9 with limit 4 becomes 6 to 4. Callers must treat hi <= lo
    // as empty, as their loops and tests do.
    lo = std::max(lo, 0LL);
    hi = std::min(hi, static_cast<long long>(limit));
}

}  // namespace

RasterSurface::RasterSurface(int width, int height, Color background) { reset(width, height, background); }

RasterSurface RasterSurface::over(Color* memory, int width, int height, std::size_t stride, Order order) {
    // A 0 x 0 surface allocates nothing. over_ is set only afterwards, so the constructor's
    // reset() still takes the owning path.
    RasterSurface s(0, 0);
    s.over_ = true;
    s.order_ = order;
    // Bounds that fail this test leave overWidth_ and overHeight_ at 0. Since over_ is already
    // set, a later reset() is cut to 0 x 0 and does not fall back to an owned buffer.
    if (memory != nullptr && width > 0 && height > 0 && static_cast<std::size_t>(width) <= stride) {
        s.data_ = memory;
        s.stride_ = stride;
        s.overWidth_ = width;
        s.overHeight_ = height;
    }
    return s;
}

void RasterSurface::reset(int width, int height, Color background, Order order, std::size_t room) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    background_ = background;
    // Set before any fill, because stored() reads order_ to choose the word written.
    order_ = order;
    valid_ = true;
    currentX_ = currentY_ = 0;
    if (over_) {
        width_ = std::min(width_, overWidth_);
        height_ = std::min(height_, overHeight_);
        // Filled row by row, because rows may lie further apart than width_; the words between the
        // end of a row and the next stride are not touched.
        for (int y = 0; y < height_; ++y) std::fill_n(row(y), width_, stored(background_));
        return;
    }
    // Widened before multiplying, since 65536 x 65536 would already overflow an int.
    const long long count = static_cast<long long>(width_) * height_;
    if (count > kMaxPixels) {
        pixels_.reset();
        capacity_ = 0;
    } else {
        const auto need = static_cast<std::size_t>(count);
        // With 800 x 600 asked for and a room of 2073600, want is 2073600, not 480000. A later
        // reset to 1000 x 1000 then fits in capacity_ and allocates nothing.
        const std::size_t want = std::max(need, std::min(room, static_cast<std::size_t>(kMaxPixels)));
        if (want > capacity_) {
            pixels_.reset();  // before the new one: the two need not fit at once
            capacity_ = 0;
            pixels_ = allocateLargeArray<Color>(want);
            if (pixels_) {
                capacity_ = want;
            } else if (need > 0 && need < want) {
                // Without the room asked for, the surface itself may still fit.
                pixels_ = allocateLargeArray<Color>(need);
                if (pixels_) capacity_ = need;
            }
        }
    }
    data_ = pixels_.get();
    // A reused buffer is packed anew at the current width, so row pointers taken before a reset
    // must not be used after it.
    stride_ = static_cast<std::size_t>(width_);
    // Tested before the buffer is, so that an empty surface without a buffer still counts as
    // valid.
    if (count == 0) return;
    if (!pixels_) {
        width_ = 0;
        height_ = 0;
        stride_ = 0;
        valid_ = false;
        return;
    }
    std::fill_n(data_, count, stored(background_));
}

RasterSurface& RasterSurface::operator=(RasterSurface&& other) noexcept {
    // Without this test, the exchanges below would empty the surface being assigned to itself.
    if (this == &other) return *this;
    Surface::operator=(other);  // the pen
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    valid_ = std::exchange(other.valid_, true);
    background_ = other.background_;
    order_ = std::exchange(other.order_, Order::Document);
    pixels_ = std::move(other.pixels_);
    capacity_ = std::exchange(other.capacity_, 0);
    // Taken over as it stands, whether it points to the owned buffer or to outside memory. The
    // bounds and over_ move with it, so a later reset() takes the right path.
    data_ = std::exchange(other.data_, nullptr);
    stride_ = std::exchange(other.stride_, 0);
    overWidth_ = std::exchange(other.overWidth_, 0);
    overHeight_ = std::exchange(other.overHeight_, 0);
    over_ = std::exchange(other.over_, false);
    currentX_ = std::exchange(other.currentX_, 0);
    currentY_ = std::exchange(other.currentY_, 0);
    renderer_ = std::exchange(other.renderer_, nullptr);
    return *this;
}

Color RasterSurface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return background_;
    const Color word = row(y)[x];
    // Screen words are turned back: 0x00112233 is held as 0xFF332211, and swapping it and dropping
    // the top byte gives 0x00112233 again.
    return order_ == Order::Document ? word : redBlueSwapped(word) & 0x00FFFFFFu;
}

void RasterSurface::SetPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    row(y)[x] = stored(color);
}

// Positions outside the surface are clipped; the int clamp of the general
// rule only ever moves one outside to another.
void RasterSurface::SetPixelRow(long long x0, int y, const Color* colors, long long n) {
    if (y < 0 || y >= height_ || n <= 0) return;
    long long from = x0, to = x0 + n;
    clipSpan(from, to, width_);
    if (from >= to) return;
    Color* line = row(y);
    // Skips the colors cut off on the left: with x0 = -3, n = 10 and width 5, columns 0 to 4 take
    // colors[3] to colors[7].
    const Color* in = colors + (from - x0);
    if (order_ == Order::Document) {
        std::copy(in, in + (to - from), line + from);
    } else {
        copyInScreenOrder(in, line + from, static_cast<std::size_t>(to - from));
    }
}

void RasterSurface::copyInScreenOrder(const Color* from, Color* to, std::size_t n) {
    std::size_t i = 0;
#ifdef __SSE2__
    // Red and blue shifted past each other, green kept, the top byte set.
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF), green = _mm_set1_epi32(0x0000FF00),
                  top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // Written as i + 4 <= n because n - 4 would wrap for an n below 4. For n = 10 this loop does
    // eight words and the scalar loop the last two.
    for (; i + 4 <= n; i += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i rb = _mm_and_si128(c, redBlue);
        // For 0x00112233, rb is 0x00110033; the shifts give 0x00330000 and 0x00000011. With green
        // and the top byte added, the word is 0xFF332211, the same as screenWord().
        const __m128i swapped = _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_or_si128(_mm_or_si128(swapped, _mm_and_si128(c, green)), top));
    }
#endif
    for (; i < n; ++i) to[i] = screenWord(from[i]);
}

void RasterSurface::MoveTo(int x, int y) {
    currentX_ = x;
    currentY_ = y;
}

void RasterSurface::LineTo(int x, int y) {
    // The end pixel is not drawn, so a following LineTo starts on it and joined lines do not paint
    // it twice.
    drawLine(currentX_, currentY_, x, y);
    currentX_ = x;
    currentY_ = y;
}

// Pixel k (0 <= k < n) of the line lies k steps along the major axis from the
// start; its minor offset is k * m / n rounded, halves away from the start.
// Only the steps whose major coordinate is on the surface are visited, so a
// line reaching far outside costs no more than its visible part.
void RasterSurface::drawLine(int x0, int y0, int x1, int y1) {
    // Widened first: the distance between two ints can need 33 bits.
    long long dx = static_cast<long long>(x1) - x0;
    long long dy = static_cast<long long>(y1) - y0;
    std::uint64_t adx = static_cast<std::uint64_t>(dx < 0 ? -dx : dx);
    std::uint64_t ady = static_cast<std::uint64_t>(dy < 0 ? -dy : dy);
    if (adx == 0 && ady == 0) return;
    const Color pen = stored(penColor());
    bool xMajor = adx >= ady;
    std::uint64_t n = xMajor ? adx : ady;
    std::uint64_t m = xMajor ? ady : adx;
    long long major0 = xMajor ? x0 : y0;
    long long minor0 = xMajor ? y0 : x0;
    int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    int minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    long long limit = xMajor ? width_ : height_;

    long long kLo = 0;
    long long kHi = static_cast<long long>(n) - 1;
    if (majorStep > 0) {
        // Solves major0 + k >= 0 and <= limit - 1 for k. A line from x = -50 to 150 on a width of
        // 100 has n = 200 and visits only k = 50 to 149.
        kLo = std::max(kLo, -major0);
        kHi = std::min(kHi, limit - 1 - major0);
    } else {
        // The mirrored case: starting at x = 120 and going left on a width of 100, the first
        // visible step is k = 21, at x = 99.
        kLo = std::max(kLo, major0 - (limit - 1));
        kHi = std::min(kHi, major0);
    }
    for (long long k = kLo; k <= kHi; ++k) {
        // k * m < 2^64 because k < n <= 2^32 and m <= n; split the quotient
        // so that the rounding term cannot overflow either.
        std::uint64_t km = static_cast<std::uint64_t>(k) * m;
        std::uint64_t q = km / n;
        std::uint64_t r = km % n;
        // For n = 5 and m = 2 the offsets for k = 0 to 4 are 0, 0, 1, 1, 2.
        long long offset = static_cast<long long>(q + (2 * r + n) / (2 * n));
        long long major = major0 + majorStep * k;
        long long minor = minor0 + minorStep * offset;
        long long px = xMajor ? major : minor;
        long long py = xMajor ? minor : major;
        // The range of k bounds only the major coordinate, so the minor one must still be tested
        // for each pixel.
        if (py >= 0 && py < height_ && px >= 0 && px < width_) {
            row(static_cast<int>(py))[px] = pen;
        }
    }
}

void RasterSurface::fillRect(long long x0, long long y0, long long x1, long long y1, Color color) {
    clipSpan(x0, x1, width_);
    clipSpan(y0, y1, height_);
    // Converted once here; callers pass the plain color, not a word already in the buffer's order.
    color = stored(color);
    for (long long y = y0; y < y1; ++y) {
        Color* line = row(static_cast<int>(y));
        for (long long x = x0; x < x1; ++x) line[x] = color;
    }
}

void RasterSurface::Rectangle(int left, int top, int right, int bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (right == left || bottom == top) return;
    long long l = left, t = top, r = right, b = bottom;
    // The right and bottom edges are exclusive: (0, 0, 4, 3) has its white inside at columns 1 to
    // 2 of row 1. At a width or height of 1 or 2 this span is empty and the black edges cover
    // everything.
    fillRect(l + 1, t + 1, r - 1, b - 1, kWhite);
    fillRect(l, t, r, t + 1, kBlack);
    fillRect(l, b - 1, r, b, kBlack);
    fillRect(l, t, l + 1, b, kBlack);
    fillRect(r - 1, t, r, b, kBlack);
}

void RasterSurface::TextOut(int x, int y, const std::string& text) {
    if (renderer_ != nullptr) renderer_->drawText(*this, x, y, text);
}

}  // namespace gridtint
