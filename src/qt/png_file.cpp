#include "qt/png_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include "platform/replace_file.h"

namespace gridtint::qt {

bool encodePng(const RasterSurface& surface, std::string& bytes) {
    bytes.clear();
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
    // In memory, so that the file is written by the one path that checks
    // every write and the sync: a failed write to a full disk can pass
    // unnoticed through Qt's own file classes.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&buffer, "png");
    // Qt's PNG writer takes the zlib level as a quality: 100 is level 0,
    // every 10 below adds about one level (level = (100 - quality) * 9 / 91).
    writer.setQuality(100 - (kPngZlibLevel * 91 + 8) / 9);
    if (!writer.write(image)) return false;
    bytes.assign(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return true;
}

bool writePng(const RasterSurface& surface, const std::string& path) {
    std::string bytes;
    return encodePng(surface, bytes) && replaceFileContents(path, bytes);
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
