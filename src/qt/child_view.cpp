#include "qt/child_view.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "display/map_view.h"
#include "display/point_inspection.h"

namespace gridtint::qt {

CChildView::CChildView(AppState& s, Ui& ui, QWidget* parent) : QFrame(parent), s_(s), ui_(ui) {
    // A plain one-pixel border; the client area is what lies inside it.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

RasterSurface CChildView::paintToSurface() {
    const QRect client = contentsRect();
    const QColor window = palette().color(QPalette::Base);
    RasterSurface surface(client.width(), client.height(), rgbColor(window.red(), window.green(), window.blue()));
    surface.setTextRenderer(&text_);
    // A paint happens at every expose; the text record would only grow.
    surface.setTextRecording(false);
    paintView(s_, surface);
    return surface;
}

void CChildView::paintEvent(QPaintEvent* event) {
    RasterSurface surface = paintToSurface();
    QPainter painter(this);
    if (surface.width() > 0 && surface.height() > 0) {
        // 0x00BBGGRR words are R, G, B, X bytes in memory on this
        // little-endian layout: RGBX8888 without a copy.
        const QImage image(reinterpret_cast<const uchar*>(surface.pixels()), surface.width(), surface.height(),
                           surface.width() * 4, QImage::Format_RGBX8888);
        painter.drawImage(contentsRect().topLeft(), image);
    }
    painter.end();
    QFrame::paintEvent(event);  // the border
    updateReadout();
}

void CChildView::mouseMoveEvent(QMouseEvent* event) {
    pointerInside_ = true;
    pointer_ = event->position().toPoint() - contentsRect().topLeft();
    updateReadout();
}

void CChildView::leaveEvent(QEvent*) {
    pointerInside_ = false;
    updateReadout();
}

void CChildView::updateReadout() {
    if (!onReadout) return;
    const std::string text = pointerInside_ ? readoutText(s_, pointer_.x(), pointer_.y()) : std::string();
    onReadout(QString::fromStdString(text));
}

void CChildView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    const QPoint p = event->position().toPoint() - contentsRect().topLeft();
    onLButtonDown(s_, ui_, p.x(), p.y());
}

}  // namespace gridtint::qt
