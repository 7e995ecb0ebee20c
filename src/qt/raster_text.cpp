// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/raster_text.h"

#include "qt/text_plugin.h"

namespace gridtint::qt {

namespace {

// Both constructors hand their base class the built-in font and this function, which supplies the
// Qt drawer linked into the program.
const TextDrawer* linkedIn() { return &qtTextDrawer(); }

}  // namespace

RasterTextRenderer::RasterTextRenderer() : DrawerTextRenderer(builtInFont(), linkedIn) {}

ViewTextRenderer::ViewTextRenderer() : gridtint::ViewTextRenderer(builtInFont(), linkedIn) {}

}  // namespace gridtint::qt
