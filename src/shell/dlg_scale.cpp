// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_scale.h"

#include <cmath>

#include "mapping/color_range.h"
#include "platform/exchange.h"
#include "state/app_state.h"
#include "state/state_fields.h"

namespace gridtint {

namespace {

// What the centre box offers: the centre in use, or, while none is, the
// middle of the color range, where a diverging scale splits it evenly.
double offeredCentre(const AppState& s) {
    if (s.useCentre) return s.colorCentre;
    const double middle = s.colorZmin / 2 + s.colorZmax / 2;
    if (!std::isfinite(middle)) return s.colorCentre;
    // As the box shows it, so that reading the box back gives the offer.
    // A middle next to the largest double shows rounded up beyond it, and
    // would read back as inf, which the box refuses.
    double shown = middle;
    if (!scanReal(showReal(middle), shown)) return middle;
    return std::isfinite(shown) ? shown : s.colorCentre;
}

}  // namespace

DlgScale::DlgScale(AppState& s, Ui& ui)
    : Dialog(ui),
      scaleMode(s.scaleMode),
      useCentre(s.useCentre),
      colorCentre(offeredCentre(s)),
      autoRangePercent(s.autoRangePercent),
      // A percentile set alone is in force under the narrowed choice: it
      // shows as the percentile choice.
      autoRangeKind(s.autoRangeKind == 0 && s.autoRangePercent > 0 ? 2 : s.autoRangeKind),
      markClipping(s.markClipping),
      s_(s),
      offered_(colorCentre) {}

void DlgScale::DoDataExchange(ExchangeTable& t) {
    t.radioGroup("scaleMode", scaleMode,
                 {{kLinearRadio, "Linear"}, {kLogRadio, "Logarithmic"}, {kEqualizedRadio, "Equalized"}});
    t.checkBox(kUseCentreCheck, "useCentre", useCentre, kNoFlags, "Diverging around the centre");
    // The centre's finiteness and the percentile's range are the settings'
    // own, as --set and the configuration file hold them to.
    const StateField& centre = *findStateField("colorCentre");
    t.realBox(kCentreBox, "colorCentre", colorCentre, centre.finite ? kFiniteOnly : kNoFlags, "Centre =");
    t.integerBox(kPercentBox, "autoRangePercent", autoRangePercent, kDigitsOnly, "Percentile range =");
    const StateField& percent = *findStateField("autoRangePercent");
    t.integerRange(static_cast<int>(percent.min), static_cast<int>(percent.max));
    t.radioGroup("autoRangeKind", autoRangeKind,
                 {{kNarrowedRadio, "Narrowed by a tenth at each end"},
                  {kFullRangeRadio, "Full z range"},
                  {kPercentileRadio, "Percentile range ="}});
    t.checkBox(kMarkClippingCheck, "markClipping", markClipping, kNoFlags, "Mark values beyond the color range");
}

const DialogTemplate* DlgScale::dialogTemplate() const {
    static const DialogTemplate t{
        "Color scale",
        236,
        178,
        {
            {ItemKind::GroupBox, 0, "Scale", 7, 7, 100, 54, Align::Left},
            {ItemKind::Control, kLinearRadio, "", 14, 19, 86, 10, Align::Left},
            {ItemKind::Control, kLogRadio, "", 14, 32, 86, 10, Align::Left},
            {ItemKind::Control, kEqualizedRadio, "", 14, 45, 86, 10, Align::Left},

            {ItemKind::GroupBox, 0, "Centre (linear and logarithmic)", 114, 7, 115, 54, Align::Left},
            {ItemKind::Control, kUseCentreCheck, "", 121, 20, 104, 10, Align::Left},
            {ItemKind::Label, 0, "Centre =", 121, 40, 34, 8, Align::Right},
            {ItemKind::Control, kCentreBox, "", 158, 38, 64, 12, Align::Left},

            {ItemKind::GroupBox, 0, "Automatic color range", 7, 66, 222, 58, Align::Left},
            {ItemKind::Control, kNarrowedRadio, "", 14, 78, 200, 10, Align::Left},
            {ItemKind::Control, kFullRangeRadio, "", 14, 91, 200, 10, Align::Left},
            {ItemKind::Control, kPercentileRadio, "", 14, 106, 76, 10, Align::Left},
            {ItemKind::Control, kPercentBox, "", 92, 104, 27, 12, Align::Left},
            {ItemKind::Label, 0, "% (0 to 49)", 123, 106, 100, 8, Align::Left},

            {ItemKind::Control, kMarkClippingCheck, "", 7, 132, 222, 10, Align::Left},

            {ItemKind::DefaultButton, kIdOk, "OK", 62, 154, 50, 14, Align::Centre},
            {ItemKind::Button, kIdCancel, "Cancel", 124, 154, 50, 14, Align::Centre},
        },
    };
    return &t;
}

void DlgScale::OnOK() {
    if (!updateData(Exchange::Read)) return;
    if (scaleMode == 1 && useCentre && !(colorCentre > 0)) {
        showMessage(*ui(), kLogCentreNotPositive);
        return;
    }
    if (scaleMode == 1 && !s_.autoColorRange && !(s_.colorZmin > 0 && s_.colorZmax > 0)) {
        showMessage(*ui(), kLogRangeNotPositive);
        return;
    }
    const bool rangeChanges = scaleMode != s_.scaleMode || autoRangePercent != s_.autoRangePercent ||
                              autoRangeKind != s_.autoRangeKind;
    s_.scaleMode = scaleMode;
    s_.useCentre = useCentre;
    // An offer left untouched and unused is not a setting of the user's.
    if (useCentre || colorCentre != offered_) s_.colorCentre = colorCentre;
    s_.autoRangePercent = autoRangePercent;
    // The percentile shown under the percentile choice is in force as the
    // narrowed choice with it; the start value stays for that case, so that
    // a configuration file keeps only what differs.
    s_.autoRangeKind = autoRangeKind == 2 && autoRangePercent > 0 ? 0 : autoRangeKind;
    s_.markClipping = markClipping;
    if (s_.autoColorRange && rangeChanges) deriveColorRange(s_, dataLoaded(s_) != 0);
    noteSettingsStored(s_, SettingsGroup::Image);
    endDialog(DialogResult::Ok);
}

}  // namespace gridtint
