#include "qt/raster_text.h"

#include <algorithm>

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
    // A cell wholly off the target leaves nothing; positions near the int
    // limits must not be added to.
    const long long right = static_cast<long long>(x) + w;
    const long long bottom = static_cast<long long>(y) + h;
    if (right <= 0 || bottom <= 0 || x >= target.width() || y >= target.height()) return;
    target.fillRect(x, y, right, bottom, kWhite);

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
    // Only the part on the target: x and y are below its size here, so the
    // sums stay in range.
    const int rows = static_cast<int>(std::min<long long>(h, target.height() - static_cast<long long>(y)));
    const int cols = static_cast<int>(std::min<long long>(w, target.width() - static_cast<long long>(x)));
    for (int row = 0; row < rows; ++row) {
        const uchar* line = cell.constScanLine(row);
        for (int col = 0; col < cols; ++col)
            if (line[col] < 128) target.SetPixel(x + col, y + row, kBlack);
    }
}

}  // namespace gridtint::qt
