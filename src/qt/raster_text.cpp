#include "qt/raster_text.h"

#include "qt/text_cell.h"

namespace gridtint::qt {

void RasterTextRenderer::drawText(RasterSurface& target, int x, int y, const std::string& text) {
    // A cell wholly off the target is not drawn at all: settings can place
    // millions of labels there.
    int w = 0, h = 0;
    textCellSize(text, w, h);
    const long long right = static_cast<long long>(x) + w;
    const long long bottom = static_cast<long long>(y) + h;
    if (w <= 0 || right <= 0 || bottom <= 0 || x >= target.width() || y >= target.height()) return;
    drawTextCell(text, cell_);
    paintTextCell(target, x, y, cell_);
}

}  // namespace gridtint::qt
