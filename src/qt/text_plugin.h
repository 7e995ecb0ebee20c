// The entry of the Qt text module that the batch renderer loads only when
// a text needs Qt (see platform/bitmap_text.h), so that an ordinary run
// neither links nor starts Qt.
#pragma once

#include <cstddef>

#include "platform/bitmap_text.h"

// The module's file name, in the renderer's folder in the build tree and in
// <libdir>/gridtint when installed.
#define GRIDTINT_QT_TEXT_MODULE "gridtint-qt-text.so"
#define GRIDTINT_QT_TEXT_ENTRY "gridtint_qt_text_cell"

extern "C" {
// Draws text (UTF-8, size bytes) into cell as qt::drawTextCell does,
// starting Qt's offscreen platform first if nothing has started Qt. false
// when Qt cannot be started.
using GridtintQtTextCell = bool (*)(const char* text, std::size_t size, gridtint::TextCell* cell);
}
