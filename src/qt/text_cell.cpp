// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/text_cell.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include "platform/label_font.h"

namespace gridtint::qt {

namespace {

// Measures UTF-8 text with Qt and turns it into a cell of one byte per pixel. Measuring and
// drawing build the same font and take the advance and line height from its metrics, so a size
// asked for beforehand matches the cell drawn later.
QString toQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QFont labelFont() {
    QFont font(QString::fromLatin1(kLabelFontFamily));
    font.setPixelSize(kLabelFontPixels);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void textCellSize(const std::string& text, int& width, int& height) {
    QFontMetrics metrics(labelFont());
    width = metrics.horizontalAdvance(toQString(text));
    height = metrics.height();
    // One non-positive measure zeroes both, as in drawTextCell, so the two agree on empty text.
    if (width <= 0 || height <= 0) width = height = 0;
}

void drawTextCell(const std::string& text, TextCell& cell) {
    // Made for each text, not kept: a font outliving the application object
    // is not safe to destroy.
    const QFont font = labelFont();
    const QString s = toQString(text);
    QFontMetrics metrics(font);
    cell.width = metrics.horizontalAdvance(s);
    cell.height = metrics.height();
    if (cell.width <= 0 || cell.height <= 0) {
        cell.width = cell.height = 0;
        cell.ink.clear();
        return;
    }
    QImage image(cell.width, cell.height, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        // The y given here is the baseline, so the ascent keeps the glyph tops inside the image.
        p.drawText(0, metrics.ascent(), s);
    }
    cell.ink.assign(static_cast<std::size_t>(cell.width) * cell.height, 0);
    for (int row = 0; row < cell.height; ++row) {
        // Image rows are padded to four bytes, cell rows are not: at width 13 they start 16 and 13
        // bytes apart.
        const uchar* line = image.constScanLine(row);
        unsigned char* ink = cell.ink.data() + static_cast<std::size_t>(row) * cell.width;
        for (int col = 0; col < cell.width; ++col) ink[col] = line[col] < 128 ? 1 : 0;
    }
}

}  // namespace gridtint::qt
