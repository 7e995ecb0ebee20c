// SPDX-License-Identifier: GPL-3.0-or-later
// Qt images of the program's own pictures: the toolbar buttons and the
// program icon.
#pragma once

#include <QIcon>
#include <QPalette>
#include <QPixmap>

namespace gridtint::qt {

// Button image number (0 to 9, toolbar order), transparent where the
// picture has no pixel; on the dark buttons of a dark palette its black
// strokes are drawn in the palette's button text color.
QIcon toolbarIcon(int image, const QPalette& palette);

// The program icon at size x size pixels, and as a window icon in the usual
// sizes.
QPixmap programPixmap(int size);
QIcon programIcon();

}  // namespace gridtint::qt
