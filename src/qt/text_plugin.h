// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's drawing of the label font behind the plain C interface of
// platform/text_drawer.h. The window links it in; the batch renderer loads
// the same code as a module (GRIDTINT_QT_TEXT_MODULE) only when a text
// needs it, so that an ordinary run neither links nor starts Qt.
//
// When no Qt application object exists, the first call starts Qt's
// offscreen platform and keeps it until the process ends.
#pragma once

#include "platform/text_drawer.h"

// The module's file name, in the renderer's folder in the build tree and in
// <libdir>/gridtint when installed.
#define GRIDTINT_QT_TEXT_MODULE "gridtint-qt-text.so"

#define GRIDTINT_TEXT_EXPORT __attribute__((visibility("default")))

extern "C" {
GRIDTINT_TEXT_EXPORT int gridtint_text_abi_version(void);
GRIDTINT_TEXT_EXPORT int gridtint_text_size(const char* utf8, size_t len, int* width, int* height);
GRIDTINT_TEXT_EXPORT int gridtint_text_draw(const char* utf8, size_t len, unsigned char* ink, int stride, int width,
                                            int height);
}

namespace gridtint::qt {

// The functions above as a drawer, for the window's own use.
const TextDrawer& qtTextDrawer();

}  // namespace gridtint::qt
