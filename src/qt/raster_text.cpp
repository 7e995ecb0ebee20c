#include "qt/raster_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

namespace gridtint::qt {

struct RasterTextRenderer::Impl {
    QFont font;
    Impl() : font(QStringLiteral("DejaVu Sans")) {
        font.setPixelSize(13);
        font.setStyleStrategy(QFont::NoAntialias);
        font.setHintingPreference(QFont::PreferFullHinting);
    }
};

RasterTextRenderer::RasterTextRenderer() : impl_(std::make_unique<Impl>()) {}
RasterTextRenderer::~RasterTextRenderer() = default;

void RasterTextRenderer::drawText(RasterSurface& target, int x, int y, const std::string& text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QFontMetrics metrics(impl_->font);
    int w = metrics.horizontalAdvance(s);
    int h = metrics.height();
    if (w <= 0 || h <= 0) return;
    target.fillRect(x, y, static_cast<long long>(x) + w, static_cast<long long>(y) + h, kWhite);

    // Draw into a cell of our own and copy its dark pixels: the surface's
    // color word and Qt's pixel formats do not share a byte order.
    QImage cell(w, h, QImage::Format_Grayscale8);
    cell.fill(Qt::white);
    {
        QPainter p(&cell);
        p.setFont(impl_->font);
        p.setPen(Qt::black);
        p.drawText(0, metrics.ascent(), s);
    }
    for (int row = 0; row < h; ++row) {
        const uchar* line = cell.constScanLine(row);
        for (int col = 0; col < w; ++col)
            if (line[col] < 128) target.SetPixel(x + col, y + row, kBlack);
    }
}

}  // namespace gridtint::qt
