// The map view: the client pane of the main window. A paint shows the
// view's picture (display/map_view.h: white paper, whatever the desktop's
// colors; only the border follows the theme) drawn from AppState at the
// pane's size; a left click goes to the click logic.
//
// While a stage runs it may have half built what a paint would read (a
// read lets the window repaint meanwhile, a dialog or a question opens
// halfway through a chain). Under a hold the view shows the last picture it
// showed before, and a plain "Reading..." page when it has shown none. That
// picture is all it keeps; it handles no commands (the frame does) and owns
// no data.
#pragma once

#include <functional>

#include <QFrame>

#include "platform/raster_surface.h"
#include "platform/ui.h"
#include "qt/raster_text.h"
#include "state/app_state.h"

namespace gridtint::qt {

class CChildView : public QFrame {
public:
    CChildView(AppState& s, Ui& ui, QWidget* parent);

    // The client area painted anew from the state, as Export image saves
    // it; holds do not apply.
    RasterSurface paintToSurface();

    // Holds nest; the view paints from the state again once the last one
    // has ended.
    class Hold {
    public:
        explicit Hold(CChildView* view) : view_(view) {
            if (view_) ++view_->holds_;
        }
        ~Hold() {
            if (view_) view_->endHold();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CChildView* view_;
    };

    // How far a read has come (Ui::progress): the view is held from its
    // first report to its end (-1).
    void readProgress(int percent);

    bool held() const { return holds_ > 0; }

    // Told the readout for the pointer's place whenever it may change: on
    // moves, on leaving, and after each paint (the state may have changed
    // under a still pointer). Empty off the map or without an image.
    std::function<void(const QString&)> onReadout;

protected:
    void paintEvent(QPaintEvent* event) override;       // OnPaint
    void mousePressEvent(QMouseEvent* event) override;  // OnLButtonDown
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    AppState& s_;
    Ui& ui_;
    void updateReadout();
    void endHold();
    RasterSurface heldPicture();

    ViewTextRenderer text_;
    bool pointerInside_ = false;
    QPoint pointer_;  // client pixel
    int holds_ = 0;
    bool readHold_ = false;
    RasterSurface shown_{0, 0};  // the last picture painted from the state
};

}  // namespace gridtint::qt
