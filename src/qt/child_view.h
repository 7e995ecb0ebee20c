// SPDX-License-Identifier: GPL-3.0-or-later
// The map view: the client pane of the main window. A paint shows the
// view's picture (display/map_view.h: white paper, whatever the desktop's
// colors; only the border follows the theme) drawn from AppState at the
// pane's size; a left click goes to the click logic.
//
// While a stage runs it may have half built what a paint would read (a
// read lets the window repaint meanwhile, a dialog or a question opens
// halfway through a chain). Under a hold the view shows the last picture it
// showed before; when it has shown none, white paper, with "Reading..."
// on it while a read runs. That
// picture is all it keeps; it handles no commands (the frame does) and owns
// no data.
//
// The wheel over the map, a drag and the arrow keys move the view window
// through the shell's steps (shell/view_nav.h): a press and release that
// moves less than kDragThreshold pixels stays the click, a left drag pans,
// a drag with Ctrl zooms to its rectangle. The view asks to be at least as
// large as its picture, so that a scroll area around it reaches all of it.
//
// A drag with Shift that starts on the map draws a straight line, the
// profile line, over the picture. The line is the view's own, between the
// data points of the map pixels nearest to the drag's ends, so it follows
// zoom, pan, fit and reloads as the data do (drawn only over the map); it
// stays after the release until another one is drawn, it is cleared, or a
// load leaves its ends outside the data, and each paint tells it to
// onProfileLine, so that whoever plots it follows the pointer and the state.
#pragma once

#include <functional>

#include <QFrame>
#include <QImage>

class QPainter;
class QRubberBand;

#include "display/picture_export.h"
#include "display/picture_file.h"
#include "mapping/view_window.h"
#include "platform/raster_surface.h"
#include "platform/ui.h"
#include "qt/raster_text.h"

namespace gridtint {
struct AppState;
}  // namespace gridtint

namespace gridtint::qt {

class CChildView : public QFrame {
public:
    CChildView(AppState& s, Ui& ui, QWidget* parent);

    // The client area painted anew from the state, as Export image saves
    // it; holds do not apply.
    RasterSurface paintToSurface();
    // The same view as an SVG or PDF document; false when it cannot be made.
    bool paintToDocument(PictureFormat format, std::string& bytes);
    // The picture Export image saves: the client area or a figure, at the
    // choice's resolution, with the profile line when one is drawn (an
    // invalid surface when its pixels cannot be had); and as a document.
    RasterSurface exportPicture(const PictureChoice& choice);
    bool exportDocument(PictureFormat format, const PictureChoice& choice, std::string& bytes);

    // Holds nest; the view paints from the state again once the last one
    // has ended.
    class Hold {
    public:
        explicit Hold(CChildView* view) : view_(view) {
            if (view_) view_->beginHold();
        }
        ~Hold() {
            if (view_) view_->endHold();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CChildView* view_;
    };

    // The state paints another picture (Ui::invalidate): the part of the
    // client area that may change is painted again, the paper beyond both
    // the old and the new picture stays as it is.
    void pictureChanged();

    // How far a read has come (Ui::progress): the view is held from its
    // first report to its end (-1).
    void readProgress(int percent);

    bool held() const { return holds_ > 0; }

    // A picture shown under the hold instead of the last one (Ui::
    // showPreview); an empty paint withdraws it, and so does the end of
    // the last hold. Ignored while the view is not held.
    void showPreview(Ui::PreviewPaint paint);
    bool showsPreview() const { return held() && static_cast<bool>(preview_); }

    // Told the readout for the pointer's place whenever it may change: on
    // moves, on leaving, and after each paint (the state may have changed
    // under a still pointer). Empty off the map or without an image.
    std::function<void(const QString&)> onReadout;

    // Told after a wheel notch, a drag, a zoom rectangle or an arrow key
    // moved the view, with the window it showed before; carriesOn for the
    // next notch of a wheel turn with the pointer where it was.
    std::function<void(const DataWindow& before, bool carriesOn)> onViewMoved;
    // A command came between: the next notch starts a turn of its own.
    void endWheelTurn() { wheelTurning_ = false; }

    // Told after each paint of the state, once the picture is drawn.
    std::function<void()> onPainted;

    // The profile line: its ends are data points, so that it stays on its
    // data as the view is zoomed, panned, fitted or rebuilt.
    struct ProfileLine {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // Told the profile line after each paint that shows one.
    std::function<void(const ProfileLine& line)> onProfileLine;
    // Told when the line went because its ends left the data.
    std::function<void()> onProfileDropped;
    bool hasProfileLine() const { return hasLine_; }
    void clearProfileLine();

    // View > "Pick with keyboard": a cross-hair over the map that the arrow
    // keys move (a pixel, with Shift ten); Return picks the point under it
    // as a click would, Escape or a click ends it. Starts on the pick, else
    // in the middle of the map; nothing happens without an image. P at one
    // end and P at the other draws the profile line between them.
    void startKeyboardPick();
    bool keyboardPicking() const { return keyPick_; }
    // The cross-hair's client pixel while picking.
    QPoint crossHair() const { return crossAt_; }

protected:
    void paintEvent(QPaintEvent* event) override;       // OnPaint
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;  // OnLButtonDown, unless it was a drag
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    AppState& s_;
    Ui& ui_;
    void updateReadout();
    void followPictureSize();
    void beginHold();
    void endHold();
    void retirePreview();
    void releaseRetired();
    RasterSurface heldPicture(QRect& inked);
    void paintProfileLine(QPainter& painter);
    bool profileLineEnds(QPointF& a, QPointF& b) const;
    QRect mapRect() const;
    void dataOfPixel(QPoint p, double& x, double& y) const;
    void dropLineOutsideData();
    void viewMovedFrom(const DataWindow& before, bool carriesOn = false);
    void endKeyboardPick();
    bool keyboardPickKey(QKeyEvent* event);
    QRect crossHairRect() const;
    void paintCrossHair(QPainter& painter);
    void paintDrawnPart(RasterSurface& picture, const QRect& drawn);
    bool paintsWindow(QPainter& painter) const;
    bool paintOnStore(QPainter& painter, const QRect& drawn);
    QRect drawnPart();
    void updateInked(const QRect& next);
    void keepInked(const QRect& drawn, const QRegion& region);
    static QRect inkedPart(const RasterSurface& picture);
    RasterSurface& previewPicture();
    void drawPicture(QPainter& painter, const RasterSurface& picture);
    void paintPaper(QPainter& painter, int width, int height);

    DataLine exportedLine() const;

    ViewTextRenderer text_;
    bool pointerInside_ = false;
    QPoint pointer_;  // client pixel
    int holds_ = 0;
    bool readHold_ = false;
    RasterSurface shown_{0, 0};  // the last picture painted from the state
    // The last picture went straight into the window's buffer and shown_
    // is older: a hold paints it again from the state before that changes.
    bool shownStale_ = false;
    // Beyond this part of the client area (client pixels) the view shows
    // white paper; null before the first paint.
    QRect inked_;
    QImage windowCopy_;          // the picture on its way to Qt
    Ui::PreviewPaint preview_;
    RasterSurface previewShown_{0, 0};  // preview_ painted for the client size
    QSize previewFor_;                  // that size; empty: not painted yet
    QRect previewInked_;
    // A withdrawn preview and its picture, until the paint after them.
    Ui::PreviewPaint retired_;
    RasterSurface retiredPicture_{0, 0};
    // The left button's press, while it is down (client pixels).
    bool pressed_ = false;
    bool dragging_ = false;
    bool zoomDrag_ = false;  // Ctrl was held at the press
    bool profileDrag_ = false;  // Shift was held at a press on the map
    bool hasLine_ = false;
    ProfileLine line_;  // each end taken at its map pixel when dragged
    QPoint pressAt_, lastAt_;
    DataWindow pressWindow_;  // the view at the press
    // The last wheel notch moved the view with the pointer here and nothing
    // moved it since.
    bool keyPick_ = false;
    QPoint crossAt_;  // client pixel
    // P pressed once: the profile line's first end, waiting for its second.
    bool lineStarted_ = false;
    ProfileLine lineStart_;
    bool wheelTurning_ = false;
    QPoint wheelAt_;
    QRubberBand* band_ = nullptr;
};

}  // namespace gridtint::qt
