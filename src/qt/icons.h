// Qt images of the program's own pictures: the toolbar buttons and the
// program icon.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace gridtint::qt {

// Button image number (0 to 8, toolbar order), transparent where the
// picture has no pixel.
QIcon toolbarIcon(int image);

// The program icon at size x size pixels, and as a window icon in the usual
// sizes.
QPixmap programPixmap(int size);
QIcon programIcon();

}  // namespace gridtint::qt
