// SPDX-License-Identifier: GPL-3.0-or-later
// View text in the window: the built-in bitmap font, and Qt (text_plugin.h,
// linked in) for what it cannot draw; or Qt alone. Both paint through the
// same code as the batch renderer's text (platform/text_drawer.h), so the
// window and the renderer give the same pixels.
//
// They need a Qt GUI application object alive while they draw. They do not
// decide where texts go.
#pragma once

#include "platform/text_drawer.h"

namespace gridtint::qt {

// Every text drawn by Qt: as wide as its advance, as high as the font's
// line, clipped to the target.
class RasterTextRenderer : public DrawerTextRenderer {
public:
    RasterTextRenderer();
};

// The renderer for view text in the window.
class ViewTextRenderer : public gridtint::ViewTextRenderer {
public:
    ViewTextRenderer();
};

}  // namespace gridtint::qt
