// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_export.h"

#include "platform/exchange.h"
#include "platform/format.h"

namespace gridtint {

// The members start as a copy of the stored choices and the boxes edit that copy. Within this
// class only OnOK writes it back, so closing the dialog another way stores nothing. The state is
// held by reference and must outlive the dialog.
DlgExport::DlgExport(AppState& s, Ui& ui)
    : Dialog(ui),
      figure(s.exportChoices.figure),
      resolution(s.exportChoices.resolution),
      widthCm(s.exportChoices.widthCm),
      dpi(s.exportChoices.dpi),
      points(s.exportChoices.points),
      s_(s) {}

void DlgExport::DoDataExchange(ExchangeTable& t) {
    t.radioGroup("exportFigure", figure,
                 {{kViewRadio, "The window's view"}, {kFigureRadio, "A figure: the map with its axes, scale and titles"}});
    // With no Ui attached the caption falls back to 1x, so the table can still be built; the value
    // appears only in the caption.
    const double screen = ui() ? ui()->devicePixelScale() : 1.0;
    // The order of these entries is the meaning of the stored number: choiceOf takes 0 as the
    // screen, 1 to 3 as fixed scales and 4 as the width at a DPI. Reordering them would change
    // what stored choices mean.
    t.radioGroup("exportResolution", resolution,
                 {{kScreenRadio, "The screen's pixels (" + showReal(screen) + "x)"},
                  {kScale1Radio, "1x"},
                  {kScale2Radio, "2x"},
                  {kScale4Radio, "4x"},
                  {kWidthRadio, "A width of"}});
    t.realBox(kWidthBox, "exportWidthCm", widthCm, kFiniteOnly, "A width of");
    t.realBox(kDpiBox, "exportDpi", dpi, kFiniteOnly, "cm at");
    t.realBox(kPointsBox, "exportPoints", points, kFiniteOnly, "SVG and PDF page width =");
}

const DialogTemplate* DlgExport::dialogTemplate() const {
    static const DialogTemplate t{
        "Export image",
        240,
        174,
        {
            {ItemKind::GroupBox, 0, "Picture", 7, 7, 226, 40, Align::Left},
            {ItemKind::Control, kViewRadio, "", 14, 19, 210, 10, Align::Left},
            {ItemKind::Control, kFigureRadio, "", 14, 31, 210, 10, Align::Left},

            {ItemKind::GroupBox, 0, "PNG resolution", 7, 52, 226, 56, Align::Left},
            {ItemKind::Control, kScreenRadio, "", 14, 64, 120, 10, Align::Left},
            {ItemKind::Control, kScale1Radio, "", 14, 77, 34, 10, Align::Left},
            {ItemKind::Control, kScale2Radio, "", 52, 77, 34, 10, Align::Left},
            {ItemKind::Control, kScale4Radio, "", 90, 77, 34, 10, Align::Left},
            {ItemKind::Control, kWidthRadio, "", 14, 91, 52, 10, Align::Left},
            {ItemKind::Control, kWidthBox, "", 68, 90, 30, 12, Align::Left},
            {ItemKind::Label, 0, "cm at", 102, 92, 24, 8, Align::Left},
            {ItemKind::Control, kDpiBox, "", 128, 90, 30, 12, Align::Left},
            {ItemKind::Label, 0, "dpi", 162, 92, 20, 8, Align::Left},

            {ItemKind::Label, 0, "SVG and PDF page width =", 7, 118, 96, 8, Align::Right},
            {ItemKind::Control, kPointsBox, "", 106, 116, 40, 12, Align::Left},
            {ItemKind::Label, 0, "points (0: 0.75 a pixel)", 150, 118, 86, 8, Align::Left},

            {ItemKind::DefaultButton, kIdOk, "OK", 120, 152, 50, 14, Align::Centre},
            {ItemKind::Button, kIdCancel, "Cancel", 180, 152, 50, 14, Align::Centre},
        },
    };
    return &t;
}

void DlgExport::OnOK() {
    if (!updateData(Exchange::Read)) return;
    // Tested in this negated form so that a NaN is refused too. The three numbers are checked
    // whichever resolution is selected, so what gets stored is in range if the width is picked
    // later.
    if (!(widthCm >= 0.1 && widthCm <= 500)) {
        showMessage(*ui(), "The width must be 0.1 to 500 cm.");
        return moveFocus(kWidthBox);
    }
    // The width has already passed, so the pixel limit can be blamed on the DPI. For example, 50
    // cm at 4800 DPI is 50 / 2.54 * 4800, about 94488 pixels, and is refused, while 10 cm gives
    // about 18898 and passes.
    if (!(dpi >= 10 && dpi <= 4800) || widthCm / 2.54 * dpi > kMaxPixelsWide) {
        showMessage(*ui(), formatText("The DPI must be 10 to 4800, and at most %.0f pixels wide for a width of %s cm.",
                                      kMaxPixelsWide, showReal(widthCm).c_str()));
        return moveFocus(kDpiBox);
    }
    if (!(points == 0 || (points >= 10 && points <= 14400))) {
        showMessage(*ui(), "The page width must be 0, or 10 to 14400 points.");
        return moveFocus(kPointsBox);
    }
    // The values go in by position, so their order must follow the fields of ExportChoices.
    s_.exportChoices = {figure, resolution, widthCm, dpi, points};
    endDialog(DialogResult::Ok);
}

PictureChoice DlgExport::choiceOf(const ExportChoices& c, const Ui& ui) {
    PictureChoice p;
    p.figure = c.figure == 1;
    static constexpr double kScales[] = {0, 1, 2, 4};
    // One of scale and pixelsWide is set and the other keeps its PictureChoice default. The 0 that
    // opens kScales is never read, because this branch takes that index. A width of 25.4 cm at 300
    // DPI asks for 3000 pixels.
    if (c.resolution == 0)
        p.scale = ui.devicePixelScale();
    else if (c.resolution >= 1 && c.resolution <= 3)
        p.scale = kScales[c.resolution];
    else
        p.pixelsWide = c.widthCm / 2.54 * c.dpi;
    p.pointsWide = c.points;
    return p;
}

}  // namespace gridtint
