// The map view: the client pane of the main window. Every paint draws the
// whole view from AppState through the display layer into a raster the size
// of the pane, on the window color, and shows it; a left click goes to the
// click logic. It keeps nothing between paints.
//
// It handles no commands (the frame does) and owns no data.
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

    // The client area painted anew, as the window shows it (export, tests).
    RasterSurface paintToSurface();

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

    ViewTextRenderer text_;
    bool pointerInside_ = false;
    QPoint pointer_;  // client pixel
};

}  // namespace gridtint::qt
