// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_color.h"

#include <tuple>

#include "mapping/palette.h"
#include "shell/file_chooser.h"
#include "shell/palette_choice.h"

namespace gridtint {

// Edits the image settings on a copy of the state and manages the palette file beside them.
// Controls and copy are kept in step by updateData, Read before acting and Show after a change
// made by code. The image settings wait in the copy until OnOK, whereas Load works on the state at
// once and nothing here undoes that on Cancel. The copy's palette count links the two paths:
// Browse sets it to 0, Load refreshes it, and OnOK refuses Palette mode while it is 0.
DlgColor::DlgColor(AppState& s, Ui& ui)
    : Dialog(ui),
      bwThreshold(s.bwThreshold),
      colorBalance(s.colorBalance),
      colorLevels(s.colorLevels),
      paletteCount(s.paletteCount),
      paletteFileName(s.paletteFileName),
      displayMode(s.displayMode),
      rgbOrder(s.rgbOrder),
      autoProcess(s.autoProcess),
      rgbSlope(s.rgbSlope),
      rgbSet(s.rgbSet),
      s_(s) {}

void DlgColor::DoDataExchange(ExchangeTable& t) {
    t.integerBox(kBwThresholdBox, "bwThreshold", bwThreshold, kDigitsOnly, "BW-Threshold level =");
    t.realBox(kColorBalanceBox, "colorBalance", colorBalance, kNoFlags, "Color balance control (1:linear) =");
    t.integerBox(kColorLevelsBox, "colorLevels", colorLevels, kDigitsOnly, "Max number of color levels =");
    // Read-only, so that a count cannot be typed in to get past the test for 0 in OnOK.
    t.integerBox(kPaletteCountBox, "paletteCount", paletteCount, kReadOnly);
    t.textBox(kPaletteFileNameBox, "paletteFileName", paletteFileName);
    // The field holds the position in this list, not the id: 0 Palette, 1 BW, 2 Grayscale, 3 RGB.
    // OnOK and load() rely on 0 being Palette, so the order must stay.
    t.radioGroup("displayMode", displayMode,
                 {{kPaletteRadio, "Palette"}, {kBwRadio, "BW"}, {kGrayscaleRadio, "Grayscale"}, {kRgbRadio, "RGB"}});
    // Position again: "bgr" is the fifth entry and gives rgbOrder 4. Reordering the entries would
    // change the meaning of values already stored.
    t.radioGroup("rgbOrder", rgbOrder,
                 {{kOrderRgbRadio, "rgb"},
                  {kOrderRbgRadio, "rbg"},
                  {kOrderGrbRadio, "grb"},
                  {kOrderGbrRadio, "gbr"},
                  {kOrderBgrRadio, "bgr"},
                  {kOrderBrgRadio, "brg"}});
    t.checkBox(kAutoProcessCheck, "autoProcess", autoProcess, kNoFlags, "Auto process");
    t.radioGroup("rgbSlope", rgbSlope, {{kSlope0Radio, "sl0"}, {kSlope1Radio, "sl1"}, {kSlope2Radio, "sl2"}});
    t.integerBox(kRgbSetBox, "rgbSet", rgbSet, kNoFlags, "set No");
    // Limits the box registered just before it, so it must stay directly after rgbSet. It is set
    // whatever the display mode, so a 3 there is out of range even outside RGB mode.
    t.integerRange(1, 2);
}

// The shared label is 40 high for five lines, so its captions fall at 99, 115 and 131, and the
// boxes sit 2 units higher at 97, 113 and 129.
const DialogTemplate* DlgColor::dialogTemplate() const {
    // The three number boxes share one label, a box beside every other line.
    static const DialogTemplate t{
        "Map Display - Image settings",
        318,
        215,
        {
            {ItemKind::GroupBox, 0, "Display mode", 7, 7, 90, 80, Align::Left},
            {ItemKind::Control, kPaletteRadio, "", 14, 19, 60, 10, Align::Left},
            {ItemKind::Control, kBwRadio, "", 14, 31, 60, 10, Align::Left},
            {ItemKind::Control, kGrayscaleRadio, "", 14, 43, 60, 10, Align::Left},
            {ItemKind::Control, kRgbRadio, "", 14, 55, 60, 10, Align::Left},
            {ItemKind::Label, 0, "set No", 24, 70, 26, 8, Align::Right},
            {ItemKind::Control, kRgbSetBox, "", 53, 68, 24, 12, Align::Left},

            {ItemKind::GroupBox, 0, "Palette ", 104, 7, 207, 58, Align::Left},
            {ItemKind::Control, kPaletteCountBox, "", 111, 21, 24, 12, Align::Left},
            {ItemKind::Control, kPaletteFileNameBox, "", 139, 21, 165, 12, Align::Left},
            {ItemKind::Button, kBrowseButton, "Browse", 139, 42, 50, 14, Align::Centre},
            {ItemKind::Button, kLoadButton, "Load", 196, 42, 50, 14, Align::Centre},
            {ItemKind::Button, kEditButton, "Edit", 254, 42, 50, 14, Align::Centre},

            {ItemKind::GroupBox, 0, "RGB combination", 7, 93, 138, 44, Align::Left},
            {ItemKind::Control, kOrderRgbRadio, "", 14, 106, 38, 10, Align::Left},
            {ItemKind::Control, kOrderRbgRadio, "", 14, 120, 38, 10, Align::Left},
            {ItemKind::Control, kOrderGrbRadio, "", 58, 106, 38, 10, Align::Left},
            {ItemKind::Control, kOrderGbrRadio, "", 58, 120, 38, 10, Align::Left},
            {ItemKind::Control, kOrderBgrRadio, "", 102, 106, 38, 10, Align::Left},
            {ItemKind::Control, kOrderBrgRadio, "", 102, 120, 38, 10, Align::Left},

            {ItemKind::Label, 0,
             "Max number of color levels =\n\nBW-Threshold level =\n\nColor balance control (1:linear) =", 151,
             99, 118, 40, Align::Right},
            {ItemKind::Control, kColorLevelsBox, "", 273, 97, 38, 12, Align::Left},
            {ItemKind::Control, kBwThresholdBox, "", 273, 113, 38, 12, Align::Left},
            {ItemKind::Control, kColorBalanceBox, "", 273, 129, 38, 12, Align::Left},

            {ItemKind::GroupBox, 0, "RGB slope", 7, 143, 138, 28, Align::Left},
            {ItemKind::Control, kSlope0Radio, "", 14, 156, 38, 10, Align::Left},
            {ItemKind::Control, kSlope1Radio, "", 58, 156, 38, 10, Align::Left},
            {ItemKind::Control, kSlope2Radio, "", 102, 156, 38, 10, Align::Left},
            {ItemKind::Control, kAutoProcessCheck, "", 7, 178, 60, 10, Align::Left},

            {ItemKind::DefaultButton, kIdOk, "OK", 103, 194, 50, 14, Align::Centre},
            {ItemKind::Button, kIdCancel, "Cancel", 165, 194, 50, 14, Align::Centre},
        },
    };
    return &t;
}

void DlgColor::OnOK() {
    if (!updateData(Exchange::Read)) return;
    // Tests the copy, not the state: after Browse the state may still hold a loaded palette, but
    // the copy's count is 0 until Load. The other modes pass with no palette.
    if (paletteCount == 0 && displayMode == 0) {
        showMessage(*ui(), kLoadPaletteOrChangeMode);
        return;
    }
    s_.bwThreshold = bwThreshold;
    s_.colorBalance = colorBalance;
    s_.colorLevels = colorLevels;
    s_.displayMode = displayMode;
    s_.rgbOrder = rgbOrder;
    s_.rgbSlope = rgbSlope;
    s_.autoProcess = autoProcess;
    s_.rgbSet = rgbSet;
    // Comes after the stores and is not reached by a refused OK. It is called even if no value
    // differs from before.
    noteSettingsStored(s_, SettingsGroup::Image);
    endDialog(DialogResult::Ok);
}

void DlgColor::OnButton(int id) {
    if (id != kBrowseButton && id != kLoadButton && id != kEditButton) return;
    // browse() and load() end by showing the whole copy again, so edits not read first would be
    // overwritten by older values. The read also brings in a path typed by hand.
    if (!updateData(Exchange::Read)) return;
    if (id == kBrowseButton)
        browse();
    else if (id == kLoadButton)
        load();
    else
        openInEditor(*ui(), paletteFileName);
}

// When no file is chosen, it returns before touching the count, so a loaded palette still counts
// for OnOK.
void DlgColor::browse() {
    if (!chooseFile(*ui(), 0, "Open palette file", paletteFilter(), paletteFileName)) return;
    // The chosen file is not read until "Load".
    paletteCount = 0;
    updateData(Exchange::Show);
}

void DlgColor::load() {
    // loadPalette is given no path, so the name has to be in the state before the call.
    s_.paletteFileName = paletteFileName;
    // A failed load has shown its message and left paletteCount at 0, which
    // is what the dialog shows then.
    std::ignore = loadPalette(s_, *ui());
    paletteCount = s_.paletteCount;
    // Palette mode is selected even when the load failed, so that OK refuses
    // until a palette loads or another mode is chosen.
    displayMode = 0;
    // Shows the count and the Palette button together; a user who had RGB selected sees the mode
    // change.
    updateData(Exchange::Show);
}

}  // namespace gridtint
