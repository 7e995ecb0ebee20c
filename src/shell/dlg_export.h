// SPDX-License-Identifier: GPL-3.0-or-later
// The "Export image" dialog: what the picture shows (the window's view or
// a figure of the map with its axes, scale and titles), the PNG's
// resolution (the screen's pixels, 1x, 2x, 4x, or a width in centimetres
// at a DPI) and the width of an SVG or PDF page in points.
//
// It paints and writes nothing; Export image runs it after the file is
// chosen and saves the picture it describes (choice()).
#pragma once

#include "platform/dialog.h"
#include "platform/ui.h"
#include "state/app_state.h"

namespace gridtint {

class DlgExport : public Dialog {
public:
    static constexpr int kViewRadio = 1120;
    static constexpr int kFigureRadio = 1121;
    static constexpr int kScreenRadio = 1122;
    static constexpr int kScale1Radio = 1123;
    static constexpr int kScale2Radio = 1124;
    static constexpr int kScale4Radio = 1125;
    static constexpr int kWidthRadio = 1126;
    static constexpr int kWidthBox = 1127;
    static constexpr int kDpiBox = 1128;
    static constexpr int kPointsBox = 1129;

    // The largest PNG side a width and DPI may ask for, in pixels.
    static constexpr double kMaxPixelsWide = 65536;

    // Prepares the copy from s.exportChoices.
    DlgExport(AppState& s, Ui& ui);

    void DoDataExchange(ExchangeTable& t) override;
    const DialogTemplate* dialogTemplate() const override;
    // Read; a width of 0.1 to 500 cm, a DPI of 10 to 4800 whose pixels
    // stay within kMaxPixelsWide, and a page width of 0 or 10 to 14400
    // points are taken, anything else is refused with a message, the focus
    // in its box; then store the choices in s and close with OK.
    void OnOK() override;

    // The picture the stored choices ask for, the screen's pixels from the
    // dialog's Ui (devicePixelScale).
    static PictureChoice choiceOf(const ExportChoices& c, const Ui& ui);

    // The dialog copy.
    int figure;
    int resolution;
    double widthCm;
    double dpi;
    double points;

private:
    AppState& s_;
};

}  // namespace gridtint
