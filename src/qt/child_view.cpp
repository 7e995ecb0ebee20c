#include "qt/child_view.h"

#include <algorithm>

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
    return paintPicture(s_, client.width(), client.height(), &text_);
}

void CChildView::readProgress(int percent) {
    if (percent >= 0 && !readHold_) {
        readHold_ = true;
        ++holds_;
    } else if (percent < 0 && readHold_) {
        readHold_ = false;
        endHold();
    }
}

void CChildView::endHold() {
    if (holds_ > 0 && --holds_ == 0) update();
}

// The last picture, on white paper where the pane has grown since.
RasterSurface CChildView::heldPicture() {
    const QRect client = contentsRect();
    RasterSurface page(client.width(), client.height(), kWhite);
    if (shown_.width() == 0 || shown_.height() == 0) {
        page.setTextRenderer(&text_);
        page.TextOut(10, 10, "Reading...");
        return page;
    }
    const int w = std::min(page.width(), shown_.width());
    for (int y = 0; y < std::min(page.height(), shown_.height()); ++y)
        std::copy_n(shown_.pixels() + static_cast<std::size_t>(y) * shown_.width(), w,
                    page.pixels() + static_cast<std::size_t>(y) * page.width());
    return page;
}

void CChildView::paintEvent(QPaintEvent* event) {
    RasterSurface picture = held() ? heldPicture() : paintToSurface();
    QPainter painter(this);
    if (picture.width() > 0 && picture.height() > 0) {
        // 0x00BBGGRR words are R, G, B, X bytes in memory on this
        // little-endian layout: RGBX8888 without a copy.
        const QImage image(reinterpret_cast<const uchar*>(picture.pixels()), picture.width(), picture.height(),
                           picture.width() * 4, QImage::Format_RGBX8888);
        painter.drawImage(contentsRect().topLeft(), image);
    }
    painter.end();
    QFrame::paintEvent(event);  // the border
    if (held()) return;  // the readout too would read the state
    shown_ = std::move(picture);
    updateReadout();
}

void CChildView::mouseMoveEvent(QMouseEvent* event) {
    pointerInside_ = true;
    pointer_ = event->position().toPoint() - contentsRect().topLeft();
    if (!held()) updateReadout();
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
