#include "qt/png_file.h"

#include <QImage>
#include <QSaveFile>
#include <QString>

namespace gridtint::qt {

bool writePng(const RasterSurface& surface, const std::string& path) {
    int w = surface.width(), h = surface.height();
    if (w <= 0 || h <= 0) return false;
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull()) return false;
    const Color* src = surface.pixels();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            Color c = src[static_cast<std::size_t>(y) * w + x];
            line[x] = qRgb(redOf(c), greenOf(c), blueOf(c));
        }
    }
    // Written beside the target and renamed over it, so a failed write keeps
    // whatever file was there.
    QSaveFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool readPng(const std::string& path, int& width, int& height, std::vector<Color>& pixels) {
    QImage image;
    if (!image.load(QString::fromLocal8Bit(path.c_str()))) return false;
    image = image.convertToFormat(QImage::Format_RGB32);
    width = image.width();
    height = image.height();
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = rgbColor(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
    }
    return true;
}

}  // namespace gridtint::qt
