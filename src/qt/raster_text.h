// Glyphs for RasterSurface drawn by Qt in the label font (text_cell.h),
// black on an opaque white cell. It draws what the built-in bitmap font
// cannot (other scripts, marks, odd bytes); ordinary texts take the bitmap
// font, which gives the same pixels without Qt.
//
// It needs a Qt GUI application object alive while it draws. It does not
// decide where texts go.
#pragma once

#include "platform/bitmap_text.h"
#include "platform/raster_surface.h"

namespace gridtint::qt {

class RasterTextRenderer : public TextRenderer {
public:
    // The cell is as wide as the text's advance and as high as the font's
    // line; it is clipped to the target.
    void drawText(RasterSurface& target, int x, int y, const std::string& text) override;

private:
    TextCell cell_;
};

// The built-in bitmap font with Qt for what it cannot draw: the renderer
// for view text in the window.
class ViewTextRenderer : public TextRenderer {
public:
    ViewTextRenderer() : bitmap_(builtInFont(), &qt_) {}
    void drawText(RasterSurface& target, int x, int y, const std::string& text) override {
        bitmap_.drawText(target, x, y, text);
    }

private:
    RasterTextRenderer qt_;
    BitmapTextRenderer bitmap_;
};

}  // namespace gridtint::qt
