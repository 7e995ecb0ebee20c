// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_contours.h"

#include "state/app_state.h"

namespace gridtint {

namespace {

// Edits the contour count and line color on a copy, turning the stored color into a button
// position at the start and back into a color on OK. These entries must keep the order of the
// radio buttons in DoDataExchange.
constexpr Color kLineColors[] = {0x000000, 0xFFFFFF};

int buttonOf(Color c) {
    for (int k = 0; k < 2; ++k)
        if (kLineColors[k] == c) return k;
    return -1;
}

}  // namespace

DlgContours::DlgContours(AppState& s, Ui& ui)
    : Dialog(ui), contourCount(s.contourCount), lineColor(buttonOf(s.contourColor)), s_(s) {}

void DlgContours::DoDataExchange(ExchangeTable& t) {
    t.integerBox(kCountBox, "contourCount", contourCount, kDigitsOnly, "Number of contours =");
    // Limits the count box just above: 50 is accepted, 51 makes the read in OnOK fail.
    t.integerRange(0, kMaxCount);
    t.radioGroup("contourColor", lineColor, {{kBlackRadio, "Black"}, {kWhiteRadio, "White"}});
}

const DialogTemplate* DlgContours::dialogTemplate() const {
    static const DialogTemplate t{
        "Contours",
        186,
        92,
        {
            {ItemKind::Label, 0, "Number of contours =", 7, 9, 80, 8, Align::Right},
            {ItemKind::Control, kCountBox, "", 90, 7, 30, 12, Align::Left},
            {ItemKind::Label, 0, "(0 to 50)", 124, 9, 55, 8, Align::Left},

            {ItemKind::GroupBox, 0, "Line color", 7, 26, 172, 28, Align::Left},
            {ItemKind::Control, kBlackRadio, "", 14, 38, 70, 10, Align::Left},
            {ItemKind::Control, kWhiteRadio, "", 94, 38, 70, 10, Align::Left},

            {ItemKind::DefaultButton, kIdOk, "OK", 35, 68, 50, 14, Align::Centre},
            {ItemKind::Button, kIdCancel, "Cancel", 101, 68, 50, 14, Align::Centre},
        },
    };
    return &t;
}

void DlgContours::OnOK() {
    if (!updateData(Exchange::Read)) return;
    s_.contourCount = contourCount;
    // A state color of 0xFF0000 gives position -1, which skips this store, so the color survives
    // OK unless a button is checked. The test also keeps -1 from indexing the array.
    if (lineColor >= 0 && lineColor < 2) s_.contourColor = kLineColors[lineColor];
    endDialog(DialogResult::Ok);
}

}  // namespace gridtint
