// The map view: the client pane of the main window. Every paint draws the
// whole view from AppState through the display layer into a raster the size
// of the pane, on the window color, and shows it; a left click goes to the
// click logic. It keeps nothing between paints.
//
// It handles no commands (the frame does) and owns no data.
#pragma once

#include <QFrame>

#include "platform/raster_surface.h"
#include "platform/ui.h"
#include "qt/raster_text.h"
#include "state/app_state.h"

namespace gridtint::qt {

class CChildView : public QFrame {
public:
    CChildView(AppState& s, Ui& ui, QWidget* parent);

    // The client area as the last paint drew it (for tests and export).
    RasterSurface paintToSurface();

protected:
    void paintEvent(QPaintEvent* event) override;       // OnPaint
    void mousePressEvent(QMouseEvent* event) override;  // OnLButtonDown

private:
    AppState& s_;
    Ui& ui_;
    RasterTextRenderer text_;
};

}  // namespace gridtint::qt
