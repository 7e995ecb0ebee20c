// SPDX-License-Identifier: GPL-3.0-or-later
// The "Contours" dialog: how many contour lines the map shows (0 for none)
// and whether they are drawn black or white.
//
// It traces and paints nothing; the command that ran it repaints the view,
// whose paint draws the lines. The image is unchanged by it.
#pragma once

#include "platform/dialog.h"
#include "platform/ui.h"

namespace gridtint {

struct AppState;

class DlgContours : public Dialog {
public:
    static constexpr int kCountBox = 1090;
    static constexpr int kBlackRadio = 1091;
    static constexpr int kWhiteRadio = 1092;

    // The count the dialog takes at most.
    static constexpr int kMaxCount = 50;

    // Prepares the copy from s: the count, and the line color as the
    // position of its button (0 black, 1 white; -1, no button, for another
    // color, which a configuration file or the renderer can set).
    DlgContours(AppState& s, Ui& ui);

    void DoDataExchange(ExchangeTable& t) override;
    const DialogTemplate* dialogTemplate() const override;
    // Read (the count 0 to kMaxCount); store the count, and the color of the
    // checked button (none checked keeps the color); close with OK.
    void OnOK() override;

    // The dialog copy.
    int contourCount;
    int lineColor;

private:
    AppState& s_;
};

}  // namespace gridtint
