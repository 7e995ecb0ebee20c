// SPDX-License-Identifier: GPL-3.0-or-later
// The "Color scale" dialog: the scale mode (linear, logarithmic,
// equalized), the diverging centre with its check box, and the percentile
// of the automatic color range with the choice of what it makes of the z
// range (narrowed, whole, a percentile), and the marking of values beyond
// the range.
//
// It builds no image (the command that ran it does). Its OK derives the
// automatic color range again when "Auto adjust color range" is set and the
// mode or the percentile changed, as the Data dialog would for the new
// settings.
#pragma once

#include "platform/dialog.h"
#include "platform/ui.h"

namespace gridtint {

struct AppState;

inline constexpr const char* kLogCentreNotPositive = "The centre of a logarithmic scale must be above zero.";
inline constexpr const char* kLogRangeNotPositive =
    "A logarithmic scale needs a color range above zero.\n\n"
    "Set zmin above zero in the Data dialog, or let it adjust the color range automatically.";

class DlgScale : public Dialog {
public:
    static constexpr int kLinearRadio = 1080;
    static constexpr int kLogRadio = 1081;
    static constexpr int kEqualizedRadio = 1082;
    static constexpr int kUseCentreCheck = 1083;
    static constexpr int kCentreBox = 1084;
    static constexpr int kPercentBox = 1085;
    static constexpr int kNarrowedRadio = 1086;
    static constexpr int kFullRangeRadio = 1087;
    static constexpr int kPercentileRadio = 1088;
    static constexpr int kMarkClippingCheck = 1089;

    // Prepares the copy from s. While no centre is in use the centre box
    // offers the middle of the color range; an offer left as it is and
    // unused is not stored.
    DlgScale(AppState& s, Ui& ui);

    void DoDataExchange(ExchangeTable& t) override;
    const DialogTemplate* dialogTemplate() const override;
    // Read; in the logarithmic mode refuse a centre at or below zero (when
    // used) and a fixed color range not above zero; else store the four
    // settings, derive the automatic range again when it applies (the
    // image is then stale) and close with OK.
    void OnOK() override;

    // The dialog copy.
    int scaleMode;
    int useCentre;
    double colorCentre;
    int autoRangePercent;
    int autoRangeKind;
    int markClipping;

private:
    AppState& s_;
    double offered_;
};

}  // namespace gridtint
