// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/png_file.h"

#include <QImage>
#include <QString>

namespace gridtint::testing {

// Decodes an image with Qt and repacks its pixels into a row-by-row vector of Color words, leaving
// the outputs untouched when loading fails.
bool readPng(const std::string& path, int& width, int& height, std::vector<Color>& pixels) {
    QImage image;
    if (!image.load(QString::fromLocal8Bit(path.c_str()))) return false;
    // One 32-bit layout for every source format lets the loop read each scan line as QRgb.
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

}  // namespace gridtint::testing
