// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/child_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <utility>

#include <QBackingStore>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QRubberBand>
#include <QTimer>
#include <QWheelEvent>

#include "display/map_view.h"
#include "display/canvas_size.h"
#include "display/point_inspection.h"
#include "display/profile.h"
#include "mapping/pick.h"
#include "shell/view_nav.h"
#include "state/app_state.h"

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

bool CChildView::paintToDocument(PictureFormat format, std::string& bytes) {
    // Text cells and glyph places as the window's font sets them.
    static const BitmapTextRenderer metrics(builtInFont());
    const QRect client = contentsRect();
    return encodeVectorPicture(s_, client.width(), client.height(), format, &metrics, bytes);
}

DataLine CChildView::exportedLine() const {
    DataLine line;
    if (hasLine_) line = {true, line_.x0, line_.y0, line_.x1, line_.y1};
    return line;
}

RasterSurface CChildView::exportPicture(const PictureChoice& choice) {
    static const BitmapTextRenderer metrics(builtInFont());
    static GlyphTextRenderer scaledText(metrics);
    const QRect client = contentsRect();
    int w = client.width(), h = client.height();
    const FigureState figure(s_, choice.figure, &text_, w, h);
    const double scale = choice.pixelsWide > 0 && w > 0 ? choice.pixelsWide / w : choice.scale;
    return paintScaledPicture(s_, w, h, scale, exportedLine(), &text_, &scaledText);
}

bool CChildView::exportDocument(PictureFormat format, const PictureChoice& choice, std::string& bytes) {
    static const BitmapTextRenderer metrics(builtInFont());
    const QRect client = contentsRect();
    int w = client.width(), h = client.height();
    const FigureState figure(s_, choice.figure, &text_, w, h);
    return encodeVectorView(s_, w, h, format, choice.pointsWide, exportedLine(), &metrics, bytes);
}

// The client area's top-left part that holds everything the paint can draw
// (canvasSizeFor); the rest is white paper. Painting that part alone spares
// a maximised window most of its white pixels and their conversion.
void CChildView::paintDrawnPart(RasterSurface& picture, const QRect& drawn) {
    const QRect client = contentsRect();
    // Room for the whole client area, so that the first map after the
    // empty view needs no fresh memory either.
    const std::size_t room = static_cast<std::size_t>(client.width()) * static_cast<std::size_t>(client.height());
    picture.reset(0, 0, kWhite, RasterSurface::Order::Screen, room);
    paintPictureInto(s_, picture, drawn.width(), drawn.height(), &text_, RasterSurface::Order::Screen);
}

// That part in client pixels, at the client area's top left.
QRect CChildView::drawnPart() {
    int w = 0, h = 0;
    canvasSizeFor(s_, w, h);
    const QRect client = contentsRect();
    return QRect(0, 0, std::clamp(w, 0, client.width()), std::clamp(h, 0, client.height()));
}

void CChildView::pictureChanged() {
    // A held view paints no state, and the hold's end comes back here.
    if (held()) return;
    dropLineOutsideData();
    updateInked(drawnPart());
}

// A paint of region inked what it drew; what it did not repaint keeps its ink.
void CChildView::keepInked(const QRect& drawn, const QRegion& region) {
    const bool over = QRegion(inked_.translated(contentsRect().topLeft())).subtracted(region).isEmpty();
    inked_ = over ? drawn : (inked_ | drawn);
}

// Repaints what was inked and what will be; the paper beyond both stays.
void CChildView::updateInked(const QRect& next) {
    if (inked_.isNull()) return update();
    update((inked_ | next).translated(contentsRect().topLeft()));
}

void CChildView::readProgress(int percent) {
    if (percent >= 0 && !readHold_) {
        readHold_ = true;
        beginHold();
    } else if (percent < 0 && readHold_) {
        readHold_ = false;
        endHold();
    } else {
        return;
    }
    // A page with no picture before it says whether a read runs.
    if (held() && shown_.width() == 0 && !showsPreview()) updateInked(QRect(QPoint(0, 0), contentsRect().size()));
}

// A hold begins before its chain changes anything, so the state still
// paints the picture on screen.
void CChildView::beginHold() {
    if (holds_++ == 0 && shownStale_) {
        paintDrawnPart(shown_, drawnPart());
        shownStale_ = false;
    }
}

void CChildView::endHold() {
    if (holds_ > 0 && --holds_ == 0) {
        retirePreview();
        pictureChanged();
    }
}

// A preview's state and picture are let go only once the picture after
// them is on the screen: freeing their memory is no reason to show it later.
void CChildView::retirePreview() {
    if (preview_) retired_ = std::exchange(preview_, {});
    if (previewShown_.width() > 0) retiredPicture_ = std::move(previewShown_);  // leaves it 0 x 0
    previewFor_ = QSize();
}

void CChildView::releaseRetired() {
    if (!retired_ && retiredPicture_.width() == 0) return;
    QTimer::singleShot(0, this, [this] {
        retired_ = {};
        retiredPicture_ = RasterSurface(0, 0);
    });
}

void CChildView::showPreview(Ui::PreviewPaint paint) {
    // Outside a hold the view paints the state, and a preview kept for a
    // later hold would be stale by then.
    if (!held()) return;
    retirePreview();
    preview_ = std::move(paint);
    // Shown at once: the read that follows lets the window repaint only
    // once a block. Withdrawn at the next paint, which the end of the
    // chain brings soon anyway: painting the old picture now would only
    // delay the new one.
    if (preview_)
        repaint();
    else
        updateInked(QRect());
}

RasterSurface& CChildView::previewPicture() {
    const QRect client = contentsRect();
    // The paint may give only the part of it that holds ink.
    if (previewFor_ != client.size()) {
        previewShown_ = preview_(client.width(), client.height(), &text_);
        previewInked_ = inkedPart(previewShown_);
        previewFor_ = client.size();
    }
    return previewShown_;
}

// The top-left part of picture beyond which it is white paper.
QRect CChildView::inkedPart(const RasterSurface& picture) {
    const Color paper = picture.stored(kWhite);
    const auto blank = [&](const Color* from, const Color* to) {
        return std::all_of(from, to, [paper](Color c) { return c == paper; });
    };
    int h = picture.height();
    while (h > 0 && blank(picture.row(h - 1), picture.row(h - 1) + picture.width())) --h;
    int w = 0;
    for (int y = 0; y < h; ++y) {
        const Color* row = picture.row(y);
        int x = picture.width();
        while (x > w && row[x - 1] == paper) --x;
        w = std::max(w, x);
    }
    return w > 0 && h > 0 ? QRect(0, 0, w, h) : QRect();
}

// The last picture, on white paper where the pane has grown since; inked
// becomes the part that is not paper.
RasterSurface CChildView::heldPicture(QRect& inked) {
    const QRect client = contentsRect();
    RasterSurface page(0, 0);
    page.reset(client.width(), client.height(), kWhite, shown_.order());
    if (shown_.width() == 0 || shown_.height() == 0) {
        // Only a read is worth a word: while a dialog or a question waits
        // for the user, nothing is being done.
        if (readHold_) {
            page.setTextRenderer(&text_);
            page.TextOut(10, 10, "Reading...");
            page.setTextRenderer(nullptr);
        }
        inked = inkedPart(page);
        return page;
    }
    const int w = std::min(page.width(), shown_.width()), h = std::min(page.height(), shown_.height());
    for (int y = 0; y < h; ++y) std::copy_n(shown_.row(y), w, page.row(y));
    inked = QRect(0, 0, w, h);
    return page;
}

// A picture in the screen's order goes to Qt as it is; any other through a
// copy in that order that the view keeps from paint to paint, so that
// neither the picture nor fresh memory is touched on the way.
void CChildView::drawPicture(QPainter& painter, const RasterSurface& picture) {
    const QRect client = contentsRect();
    const int w = std::min(picture.width(), client.width()), h = std::min(picture.height(), client.height());
    if (w > 0 && h > 0) {
        if (picture.order() == RasterSurface::Order::Screen) {
            const QImage image(reinterpret_cast<const uchar*>(picture.pixels()), w, h,
                               static_cast<qsizetype>(picture.stride()) * 4, QImage::Format_RGB32);
            painter.drawImage(client.topLeft(), image);
        } else {
            if (windowCopy_.width() != w || windowCopy_.height() != h)
                windowCopy_ = QImage(w, h, QImage::Format_RGB32);
            if (!windowCopy_.isNull()) {
                for (int y = 0; y < h; ++y)
                    RasterSurface::copyInScreenOrder(picture.row(y), reinterpret_cast<Color*>(windowCopy_.scanLine(y)),
                                                     static_cast<std::size_t>(w));
                painter.drawImage(client.topLeft(), windowCopy_);
            }
        }
    }
    paintPaper(painter, std::max(w, 0), std::max(h, 0));
}

// White beyond a width x height picture at the client area's top left.
void CChildView::paintPaper(QPainter& painter, int width, int height) {
    const QRect client = contentsRect();
    painter.fillRect(client.left() + width, client.top(), client.width() - width, client.height(), Qt::white);
    painter.fillRect(client.left(), client.top() + height, width, client.height() - height, Qt::white);
}

// A paint into the window's own buffer, not a grab or a render elsewhere:
// only that buffer keeps what the view inked.
bool CChildView::paintsWindow(QPainter& painter) const {
    QBackingStore* store = backingStore();
    QPaintEngine* engine = painter.paintEngine();
    return store && engine && engine->paintDevice() == store->paintDevice();
}

// The picture painted from the state straight into the window's own
// buffer, where Qt keeps it (a raster backing store), instead of into the
// view's and then copied there: the copy costs half as much as the paint.
// Only when that buffer holds the screen's words one to one and the paint
// may cover the whole drawn part (client pixels); false leaves every pixel
// as it was.
bool CChildView::paintOnStore(QPainter& painter, const QRect& drawn) {
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || drawn.isEmpty()) return false;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return false;
    auto* store = static_cast<QImage*>(device);
    const QImage::Format format = store->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    // Shared memory would be painted for its other owners too.
    if (store->devicePixelRatio() != 1.0 || !store->isDetached()) return false;
    // A painter that clips, blends or scales (a render() onto someone's
    // image) gets the picture the ordinary way.
    const QTransform toStore = painter.deviceTransform();
    if (toStore.type() > QTransform::TxTranslate || painter.hasClipping() || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QRect onStore = toStore.mapRect(drawn.translated(contentsRect().topLeft()));
    if (!store->rect().contains(onStore)) return false;
    const QRegion allowed = engine->systemClip();  // empty: all of it
    if (!allowed.isEmpty() && !QRegion(onStore).subtracted(allowed).isEmpty()) return false;

    const auto lineBytes = static_cast<std::size_t>(store->bytesPerLine());
    Color* first = reinterpret_cast<Color*>(store->bits() + static_cast<std::size_t>(onStore.y()) * lineBytes) +
                   onStore.x();
    RasterSurface view = RasterSurface::over(first, onStore.width(), onStore.height(), lineBytes / sizeof(Color),
                                             RasterSurface::Order::Screen);
    paintPictureInto(s_, view, drawn.width(), drawn.height(), &text_, RasterSurface::Order::Screen);
    return true;
}

void CChildView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect client = contentsRect();
    // The border lies outside the client area; a paint of the picture
    // alone leaves it be. At a fractional scale the device pixels of the
    // border and the client area's edge overlap, so it is drawn again.
    const bool border = devicePixelRatioF() != 1.0 || !event->region().subtracted(client).isEmpty();
    const bool onWindow = paintsWindow(painter);
    if (showsPreview() || held()) {
        QRect inked;
        if (showsPreview()) {
            drawPicture(painter, previewPicture());
            inked = previewInked_;
        } else {
            drawPicture(painter, heldPicture(inked));
        }
        if (border) drawFrame(&painter);
        if (onWindow) keepInked(inked, event->region());
        return;  // the readout too would read the state
    }
    // Straight into the window's buffer when it can be had, otherwise on
    // the last picture's buffer and from there to the window.
    const QRect drawn = drawnPart();
    if (onWindow && paintOnStore(painter, drawn)) {
        shownStale_ = true;
        paintPaper(painter, drawn.width(), drawn.height());
    } else {
        paintDrawnPart(shown_, drawn);
        shownStale_ = false;
        drawPicture(painter, shown_);
    }
    if (border) drawFrame(&painter);
    paintProfileLine(painter);
    paintCrossHair(painter);
    QRect inked = drawn;
    if (keyPick_) inked |= crossHairRect().translated(-contentsRect().topLeft());
    QPointF a, b;
    if (profileLineEnds(a, b))
        inked |= QRectF(a, b).normalized().toAlignedRect().adjusted(-2, -2, 2, 2) & mapRect().adjusted(-2, -2, 2, 2);
    if (onWindow) keepInked(inked, event->region());
    releaseRetired();
    updateReadout();
    followPictureSize();
    if (hasLine_ && onProfileLine) onProfileLine(line_);
    if (onPainted) onPainted();
}

// Black on a white edge, so that it shows on every color of the map; only
// over the map, which a zoomed view may show a part of the line on.
void CChildView::paintProfileLine(QPainter& painter) {
    QPointF a, b;
    if (!profileLineEnds(a, b)) return;
    const QPointF origin = contentsRect().topLeft();
    painter.save();
    painter.setClipRect(mapRect().adjusted(-1, -1, 1, 1).translated(contentsRect().topLeft()));
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(a + origin, b + origin);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(a + origin, b + origin);
    painter.restore();
}

// The map's pixels, client pixels: columns L..L+W-1, rows T+1..T+H.
QRect CChildView::mapRect() const {
    return QRect(s_.mapLeft, s_.mapTop + 1, std::max(s_.mapWidth, 0), std::max(s_.mapHeight, 0));
}

// The line's ends where its data points lie on the map now (client pixels,
// fractional; outside the map when the view shows only part of the line).
bool CChildView::profileLineEnds(QPointF& a, QPointF& b) const {
    if (!hasLine_ || !imageReady(s_)) return false;
    double mx0, my0, mx1, my1;
    if (!dataToMap(s_, line_.x0, line_.y0, mx0, my0) || !dataToMap(s_, line_.x1, line_.y1, mx1, my1)) return false;
    const double base = static_cast<double>(s_.mapTop) + s_.mapHeight;
    a = QPointF(s_.mapLeft + mx0, base - my0);
    b = QPointF(s_.mapLeft + mx1, base - my1);
    return std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) && std::isfinite(b.y());
}

// The data point of client pixel p moved onto the nearest map pixel, as a
// drag's ends are taken.
void CChildView::dataOfPixel(QPoint p, double& x, double& y) const {
    clampToMap(s_, p.rx(), p.ry());
    int j = 0, i = 0;
    screenToMap(s_, p.x(), p.y(), j, i);
    mapToData(s_, j, i, x, y);
}

void CChildView::clearProfileLine() {
    if (!hasLine_) return;
    hasLine_ = false;
    pictureChanged();
}

// A line whose ends are no longer in the data (another file was opened)
// describes nothing there: it goes, and whoever plots it is told.
void CChildView::dropLineOutsideData() {
    if (!hasLine_ || !dataLoaded(s_)) return;
    if (insideData(s_, line_.x0, line_.y0) && insideData(s_, line_.x1, line_.y1)) return;
    hasLine_ = false;
    if (onProfileDropped) onProfileDropped();
}

// Settings and Fit to window change the picture's size; a scroll area
// around the view shows bars while the picture is larger than it.
void CChildView::followPictureSize() {
    int w = 0, h = 0;
    canvasSizeFor(s_, w, h);
    const QMargins frame = contentsMargins();
    const QSize least(std::min(w, 16384) + frame.left() + frame.right(),
                      std::min(h, 16384) + frame.top() + frame.bottom());
    if (minimumSize() != least) setMinimumSize(least);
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

void CChildView::viewMovedFrom(const DataWindow& before, bool carriesOn) {
    wheelTurning_ = false;
    if (onViewMoved && !(viewWindow(s_) == before)) onViewMoved(before, carriesOn);
}

void CChildView::mousePressEvent(QMouseEvent* event) {
    endKeyboardPick();
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    pressed_ = true;
    pressWindow_ = viewWindow(s_);
    dragging_ = false;
    zoomDrag_ = event->modifiers() & Qt::ControlModifier;
    pressAt_ = lastAt_ = event->position().toPoint() - contentsRect().topLeft();
    int mapX = 0, mapY = 0;
    profileDrag_ = !zoomDrag_ && (event->modifiers() & Qt::ShiftModifier) && imageReady(s_) &&
                   screenToMap(s_, pressAt_.x(), pressAt_.y(), mapX, mapY);
}

void CChildView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return QFrame::mouseReleaseEvent(event);
    pressed_ = false;
    const QPoint p = event->position().toPoint() - contentsRect().topLeft();
    if (!dragging_) {
        onLButtonDown(s_, ui_, pressAt_.x(), pressAt_.y());
        return;
    }
    dragging_ = false;
    if (profileDrag_) {
        dataOfPixel(p, line_.x1, line_.y1);
        pictureChanged();
        return;
    }
    if (zoomDrag_) {
        if (band_) band_->hide();
        const Hold hold(this);
        std::ignore = zoomToScreenRect(s_, ui_, pressAt_.x(), pressAt_.y(), p.x(), p.y());
    }
    // A whole drag is one step back.
    viewMovedFrom(pressWindow_);
}

void CChildView::mouseMoveEvent(QMouseEvent* event) {
    pointerInside_ = true;
    pointer_ = event->position().toPoint() - contentsRect().topLeft();
    if (pressed_ && !held() && (event->buttons() & Qt::LeftButton)) {
        const QPoint moved = pointer_ - pressAt_;
        if (!dragging_ && (std::abs(moved.x()) >= kDragThreshold || std::abs(moved.y()) >= kDragThreshold))
            dragging_ = true;
        if (dragging_ && profileDrag_) {
            dataOfPixel(pressAt_, line_.x0, line_.y0);
            dataOfPixel(pointer_, line_.x1, line_.y1);
            hasLine_ = true;
            pictureChanged();
        } else if (dragging_ && zoomDrag_) {
            if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, this);
            const QPoint origin = contentsRect().topLeft();
            band_->setGeometry(QRect(pressAt_ + origin, pointer_ + origin).normalized());
            band_->show();
        } else if (dragging_) {
            const QPoint step = pointer_ - lastAt_;
            lastAt_ = pointer_;
            std::ignore = panByPixels(s_, ui_, step.x(), step.y());
        }
    }
    if (!held()) updateReadout();
}

void CChildView::wheelEvent(QWheelEvent* event) {
    const QPoint p = event->position().toPoint() - contentsRect().topLeft();
    int mapX = 0, mapY = 0;
    // Off the map the wheel scrolls, as it does in any scroll area.
    if (held() || !imageReady(s_) || !screenToMap(s_, p.x(), p.y(), mapX, mapY)) return event->ignore();
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0) {
        const DataWindow before = viewWindow(s_);
        const bool carriesOn = wheelTurning_ && wheelAt_ == p;
        std::ignore = zoomAtPointer(s_, ui_, p.x(), p.y(), notches);
        viewMovedFrom(before, carriesOn);
        wheelTurning_ = true;
        wheelAt_ = p;
    }
    event->accept();
}

void CChildView::startKeyboardPick() {
    if (!imageReady(s_) || s_.mapWidth <= 0 || s_.mapHeight <= 0) {
        ui_.showStatus("There is no map to pick from");
        return;
    }
    if (s_.pickValid) {
        crossAt_ = QPoint(s_.pickScreenX, s_.pickScreenY);
    } else {
        crossAt_ = QPoint(s_.mapLeft + s_.mapWidth / 2, s_.mapTop + s_.mapHeight / 2);
    }
    clampToMap(s_, crossAt_.rx(), crossAt_.ry());
    keyPick_ = true;
    setFocus();
    ui_.showStatus("Arrows move the cross-hair, Shift+arrows ten pixels; Return shows the point, P P a profile, Escape ends");
    update(crossHairRect());
}

void CChildView::endKeyboardPick() {
    if (!keyPick_) return;
    keyPick_ = false;
    lineStarted_ = false;
    update(crossHairRect());
    ui_.showStatus("");
    updateReadout();
}

// The cross-hair's arms and their white edges, client pixels.
QRect CChildView::crossHairRect() const {
    constexpr int kArm = 12;
    return QRect(crossAt_ - QPoint(kArm + 2, kArm + 2), QSize(2 * kArm + 5, 2 * kArm + 5))
        .translated(contentsRect().topLeft());
}

void CChildView::paintCrossHair(QPainter& painter) {
    if (!keyPick_) return;
    // On the map still, whatever size a fit or a setting gave it since.
    clampToMap(s_, crossAt_.rx(), crossAt_.ry());
    const QRect r = crossHairRect().adjusted(2, 2, -2, -2);
    const QPoint c = r.center();
    painter.save();
    for (const auto& [color, width] : {std::pair{Qt::white, 3}, std::pair{Qt::black, 1}}) {
        painter.setPen(QPen(color, width, Qt::SolidLine, Qt::SquareCap));
        painter.drawLine(QPoint(r.left(), c.y()), QPoint(c.x() - 3, c.y()));
        painter.drawLine(QPoint(c.x() + 3, c.y()), QPoint(r.right(), c.y()));
        painter.drawLine(QPoint(c.x(), r.top()), QPoint(c.x(), c.y() - 3));
        painter.drawLine(QPoint(c.x(), c.y() + 3), QPoint(c.x(), r.bottom()));
    }
    painter.restore();
}

// The keys of a keyboard pick; false for a key it leaves to the view.
bool CChildView::keyboardPickKey(QKeyEvent* event) {
    const int step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    QPoint to = crossAt_;
    switch (event->key()) {
        case Qt::Key_Left: to.rx() -= step; break;
        case Qt::Key_Right: to.rx() += step; break;
        case Qt::Key_Up: to.ry() -= step; break;
        case Qt::Key_Down: to.ry() += step; break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!held()) onLButtonDown(s_, ui_, crossAt_.x(), crossAt_.y());
            return true;
        case Qt::Key_Escape: endKeyboardPick(); return true;
        case Qt::Key_P:
            // The profile line as a Shift drag draws it: P at one end, P
            // again at the other.
            if (!lineStarted_) {
                dataOfPixel(crossAt_, lineStart_.x0, lineStart_.y0);
                lineStarted_ = true;
                ui_.showStatus("Profile from here: move the cross-hair to its end and press P");
            } else {
                line_.x0 = lineStart_.x0;
                line_.y0 = lineStart_.y0;
                dataOfPixel(crossAt_, line_.x1, line_.y1);
                lineStarted_ = false;
                hasLine_ = true;
                ui_.showStatus("");
                pictureChanged();
            }
            return true;
        default: return false;
    }
    clampToMap(s_, to.rx(), to.ry());
    if (to != crossAt_) {
        update(crossHairRect());
        crossAt_ = to;
        update(crossHairRect());
    }
    // The readout follows the cross-hair as it follows the pointer.
    if (onReadout) onReadout(QString::fromStdString(readoutText(s_, crossAt_.x(), crossAt_.y())));
    return true;
}

void CChildView::keyPressEvent(QKeyEvent* event) {
    if (keyPick_ && !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) {
        // The map may have gone or shrunk since the pick started.
        if (!imageReady(s_)) endKeyboardPick();
        else if (keyboardPickKey(event)) return event->accept();
    }
    // With Alt or Ctrl an arrow is another command's key (Back, Forward),
    // which must not pan while that command has nothing to do.
    if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return QFrame::keyPressEvent(event);
    int right = 0, up = 0;
    switch (event->key()) {
        case Qt::Key_Left: right = -1; break;
        case Qt::Key_Right: right = 1; break;
        case Qt::Key_Up: up = 1; break;
        case Qt::Key_Down: up = -1; break;
        default: return QFrame::keyPressEvent(event);
    }
    if (!held()) {
        const DataWindow before = viewWindow(s_);
        std::ignore = panByTenth(s_, ui_, right, up);
        viewMovedFrom(before);
    }
    event->accept();
}

}  // namespace gridtint::qt
