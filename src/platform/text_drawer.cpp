// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text_drawer.h"

namespace gridtint {

namespace {

bool offTarget(const RasterSurface& target, int x, int y, int width, int height) {
    // Added in 64 bits, so a label at the far end of the int range cannot overflow. The edges are
    // exclusive: a cell at x = -10 that is 10 wide ends at 0 and is off, one 11 wide still shows a
    // column.
    const long long right = static_cast<long long>(x) + width;
    const long long bottom = static_cast<long long>(y) + height;
    return width <= 0 || height <= 0 || right <= 0 || bottom <= 0 || x >= target.width() || y >= target.height();
}

}  // namespace

DrawerTextRenderer::DrawerTextRenderer(const BitmapFont& substitute, std::function<const TextDrawer*()> connect)
    : connect_(std::move(connect)), substitute_(substitute) {}

void DrawerTextRenderer::drawText(RasterSurface& target, int x, int y, const std::string& text) {
    if (!connected_) {
        connected_ = true;
        drawer_ = connect_ ? connect_() : nullptr;
    }
    int width = 0, height = 0;
    if (drawer_ != nullptr && drawer_->size(text.data(), text.size(), &width, &height) == 0) {
        // A cell of no size counts as off target too, so a text without advance ends here and does
        // not fall through to the substitute.
        if (offTarget(target, x, y, width, height)) return;
        cell_.width = width;
        cell_.height = height;
        cell_.ink.resize(static_cast<std::size_t>(width) * height);
        // The rows are packed, stride equal to width; on failure the substitute lays the text out
        // in the same cell_.
        if (drawer_->draw(text.data(), text.size(), cell_.ink.data(), width, width, height) == 0) {
            paintTextCell(target, x, y, cell_);
            return;
        }
    }
    substitute_.layout(text, cell_, true);
    paintTextCell(target, x, y, cell_);
}

}  // namespace gridtint
