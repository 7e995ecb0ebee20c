// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/icons.h"

#include <QImage>

#include "shell/program_icon.h"
#include "shell/toolbar_images.h"

namespace gridtint::qt {

// The palette's button colors are fixed into the pixels here, so after a palette change the icon
// must be made again, as CMainFrame::paintToolbarIcons does.
QIcon toolbarIcon(int image, const QPalette& palette) {
    auto colorOf = [](const QColor& q) { return rgbColor(q.red(), q.green(), q.blue()); };
    const Color face = colorOf(palette.color(QPalette::Button));
    const Color ink = colorOf(palette.color(QPalette::ButtonText));
    QImage img(kToolbarImageWidth, kToolbarImageHeight, QImage::Format_ARGB32);
    // A new QImage starts with undefined pixels, and the loop below writes only those the picture
    // has.
    img.fill(Qt::transparent);
    for (int y = 0; y < kToolbarImageHeight; ++y)
        for (int x = 0; x < kToolbarImageWidth; ++x) {
            Color c;
            if (toolbarPixelOn(image, x, y, face, ink, c)) img.setPixel(x, y, qRgb(redOf(c), greenOf(c), blueOf(c)));
        }
    return QIcon(QPixmap::fromImage(img));
}

QPixmap programPixmap(int size) {
    const std::vector<Color> pixels = gridtint::programIcon(size);
    QImage img(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The pixels lie row after row without padding: at size 16, x = 3 and y = 2 read index
            // 2 * 16 + 3 = 35.
            const Color c = pixels[static_cast<std::size_t>(y) * size + x];
            img.setPixel(x, y, qRgb(redOf(c), greenOf(c), blueOf(c)));
        }
    return QPixmap::fromImage(img);
}

QIcon programIcon() {
    QIcon icon;
    // QIcon may shrink one of these to a size asked for but does not enlarge it, so 128 is the
    // upper limit.
    for (int size : {16, 32, 48, 64, 128}) icon.addPixmap(programPixmap(size));
    return icon;
}

}  // namespace gridtint::qt
