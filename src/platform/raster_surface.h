// SPDX-License-Identifier: GPL-3.0-or-later
// A Surface over an in-memory width x height buffer of 0x00BBGGRR words,
// row by row from the top-left pixel. The window shows the buffer and the
// batch renderer saves it.
//
// It does not draw glyphs itself: every TextOut is handed to an optional
// TextRenderer that a higher layer supplies. Without a renderer text leaves
// no pixels. Pixel rules are those of surface.h.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/color.h"
#include "platform/large_buffer.h"
#include "platform/surface.h"

namespace gridtint {

class RasterSurface;

class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    // Draws text black on an opaque white cell with its top-left corner at
    // (x, y) into target, clipped to target.
    virtual void drawText(RasterSurface& target, int x, int y, const std::string& text) = 0;
};

class RasterSurface : public Surface {
public:
    // A surface filled with background. Negative sizes count as 0. When the
    // buffer cannot be had (no memory, or more than 2^31 pixels) the surface
    // is 0 x 0 and every drawing is clipped away; valid() tells.
    RasterSurface(int width, int height, Color background = kWhite);

    // How the buffer holds a color: as its Color word (Document: what the
    // PNG and vector encoders read), or as the word a window shows as it
    // is, 0xFFRRGGBB (Screen: red and blue swapped, the top byte set), so
    // that a picture for the screen needs no conversion pass on its way
    // there. Drawing and pixel() are the same either way.
    enum class Order { Document, Screen };

    // Makes it a width x height surface filled with background, as a new
    // one would be, on the buffer it has when that is large enough: a
    // surface painted again and again (a window's) then asks the system
    // for no fresh memory, whose first touch costs more than the paint.
    // room: a buffer of at least that many pixels is had now, for the
    // later resets up to that size.
    void reset(int width, int height, Color background = kWhite, Order order = Order::Document,
               std::size_t room = 0);
    Order order() const { return order_; }

    // A surface over memory it does not own, such as a window system's own
    // buffer: up to width x height pixels whose rows lie stride pixels
    // apart. It starts 0 x 0 and leaves the memory as it is; reset() then
    // sizes it within those bounds (larger sizes are cut to them) and never
    // reallocates. The caller keeps the memory alive meanwhile. Bounds
    // wider than the stride count as 0 x 0.
    static RasterSurface over(Color* memory, int width, int height, std::size_t stride, Order order);

    // The word the buffer holds for color, and the Screen word of a color.
    Color stored(Color color) const { return order_ == Order::Document ? color : screenWord(color); }
    static constexpr Color screenWord(Color color) { return (redBlueSwapped(color) & 0x00FFFFFFu) | 0xFF000000u; }
    // to[i] = screenWord(from[i]) for i < n, several words at a time.
    static void copyInScreenOrder(const Color* from, Color* to, std::size_t n);

    // A surface moved from is 0 x 0 and holds no buffer.
    RasterSurface(RasterSurface&& other) noexcept { *this = std::move(other); }
    RasterSurface& operator=(RasterSurface&& other) noexcept;

    int width() const { return width_; }
    int height() const { return height_; }
    bool valid() const { return valid_; }

    // The pixel at (x, y); outside the surface the background.
    Color pixel(int x, int y) const;
    // The buffer, its words in order(), row y at pixels() + y * stride().
    // The stride is the width except on a surface over() memory.
    const Color* pixels() const { return data_; }
    Color* pixels() { return data_; }
    std::size_t stride() const { return stride_; }
    Color* row(int y) { return data_ + static_cast<std::size_t>(y) * stride_; }
    const Color* row(int y) const { return data_ + static_cast<std::size_t>(y) * stride_; }

    // Not owned; nullptr turns glyph drawing off.
    void setTextRenderer(TextRenderer* renderer) { renderer_ = renderer; }

    void SetPixel(int x, int y, Color color) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, const std::string& text) override;
    ClipArea clipArea() const override { return {0, 0, width_, height_}; }
    void SetPixelRun(long long x0, long long x1, int y, Color color) override { fillRect(x0, y, x1, y + 1LL, color); }
    void SetPixelRow(long long x0, int y, const Color* colors, long long n) override;

    // Fills the columns x0 to x1 - 1 of the rows y0 to y1 - 1, clipped; for
    // text renderers and the rectangle.
    void fillRect(long long x0, long long y0, long long x1, long long y1, Color color);

private:
    void drawLine(int x0, int y0, int x1, int y1);

    int width_ = 0;
    int height_ = 0;
    bool valid_ = true;
    Color background_;
    Order order_ = Order::Document;
    LargeArray<Color> pixels_;
    std::size_t capacity_ = 0;  // pixels the buffer holds
    Color* data_ = nullptr;     // pixels_, or the memory a surface is over
    std::size_t stride_ = 0;
    // The bounds of the memory a surface is over; 0 x 0 when it owns its
    // buffer.
    int overWidth_ = 0;
    int overHeight_ = 0;
    bool over_ = false;
    int currentX_ = 0;
    int currentY_ = 0;
    TextRenderer* renderer_ = nullptr;
};

}  // namespace gridtint
