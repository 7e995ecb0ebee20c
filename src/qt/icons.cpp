#include "qt/icons.h"

#include <QImage>

#include "shell/toolbar_images.h"

namespace gridtint::qt {

QIcon toolbarIcon(int image) {
    QImage img(kToolbarImageWidth, kToolbarImageHeight, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < kToolbarImageHeight; ++y)
        for (int x = 0; x < kToolbarImageWidth; ++x) {
            Color c;
            if (toolbarPixel(image, x, y, c)) img.setPixel(x, y, qRgb(redOf(c), greenOf(c), blueOf(c)));
        }
    return QIcon(QPixmap::fromImage(img));
}

QPixmap programPixmap(int size) {
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    return p;
}

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128}) icon.addPixmap(programPixmap(size));
    return icon;
}

}  // namespace gridtint::qt
