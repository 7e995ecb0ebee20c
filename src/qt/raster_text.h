// Glyphs for RasterSurface: draws TextOut texts with Qt, black on an opaque
// white cell, in a fixed font (DejaVu Sans, 13 pixels, no antialiasing) so
// that every pixel is black or white.
//
// It needs a Qt GUI application object (QGuiApplication or QApplication)
// alive while it draws. It does not decide where texts go.
#pragma once

#include <memory>

#include "platform/raster_surface.h"

namespace gridtint::qt {

class RasterTextRenderer : public TextRenderer {
public:
    RasterTextRenderer();
    ~RasterTextRenderer() override;
    RasterTextRenderer(const RasterTextRenderer&) = delete;
    RasterTextRenderer& operator=(const RasterTextRenderer&) = delete;

    // The cell is as wide as the text's advance and as high as the font's
    // line; it is clipped to the target.
    void drawText(RasterSurface& target, int x, int y, const std::string& text) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gridtint::qt
