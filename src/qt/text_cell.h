// SPDX-License-Identifier: GPL-3.0-or-later
// The label font drawn by Qt: DejaVu Sans, 13 pixels, no antialiasing and
// full hinting, so that every pixel is black or white. Everything that
// draws view text with Qt, and the build-time tool that bakes the font
// into the program, goes through here.
//
// It needs a Qt GUI application object alive while it draws.
#pragma once

#include <string>

#include <QFont>

#include "platform/bitmap_text.h"

namespace gridtint::qt {

QFont labelFont();

// The cell of text (UTF-8) as Qt draws it: as wide as its advance, as high
// as the font's line, with the glyphs on the font's baseline. A text with
// no advance gives a cell of width 0.
void drawTextCell(const std::string& text, TextCell& cell);

// Cell size only, without drawing.
void textCellSize(const std::string& text, int& width, int& height);

}  // namespace gridtint::qt
