// SPDX-License-Identifier: GPL-3.0-or-later
// The "Map Display - Image settings" dialog: display mode, RGB channel order,
// slope and set, level count, threshold, color balance, and the palette file
// with its Browse, Load and Edit buttons.
//
// The palette count and file name are shown from the dialog copy and never
// go back through OK: the file name reaches the state only through "Load",
// which also loads the palette at once. It builds no image.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/ui.h"

namespace gridtint {

struct AppState;

class DlgColor : public Dialog {
public:
    static constexpr int kColorLevelsBox = 1041;
    static constexpr int kBwThresholdBox = 1042;
    static constexpr int kColorBalanceBox = 1043;
    static constexpr int kPaletteCountBox = 1044;
    static constexpr int kPaletteFileNameBox = 1045;
    static constexpr int kPaletteRadio = 1030;
    static constexpr int kBwRadio = 1031;
    static constexpr int kGrayscaleRadio = 1032;
    static constexpr int kRgbRadio = 1033;
    static constexpr int kOrderRgbRadio = 1034;
    static constexpr int kOrderRbgRadio = 1035;
    static constexpr int kOrderGrbRadio = 1036;
    static constexpr int kOrderGbrRadio = 1037;
    static constexpr int kOrderBgrRadio = 1038;
    static constexpr int kOrderBrgRadio = 1039;
    static constexpr int kAutoProcessCheck = 1049;
    static constexpr int kSlope0Radio = 1067;
    static constexpr int kSlope1Radio = 1068;
    static constexpr int kSlope2Radio = 1069;
    static constexpr int kRgbSetBox = 1072;
    static constexpr int kBrowseButton = 1046;
    static constexpr int kLoadButton = 1047;
    static constexpr int kEditButton = 1048;

    // Prepares the copy from s.
    DlgColor(AppState& s, Ui& ui);

    void DoDataExchange(ExchangeTable& t) override;
    const DialogTemplate* dialogTemplate() const override;
    // Read; refuse Palette mode while the copy's palette count is 0; else
    // store the eight settings (the image is then stale) and close with OK.
    void OnOK() override;
    // Browse, Load and Edit; each reads the controls first and does nothing
    // more when the read fails.
    void OnButton(int id) override;

    // The dialog copy.
    int bwThreshold;
    double colorBalance;
    int colorLevels;
    int paletteCount;
    std::string paletteFileName;
    int displayMode;
    int rgbOrder;
    int autoProcess;
    int rgbSlope;
    int rgbSet;

private:
    void browse();
    void load();

    AppState& s_;
};

}  // namespace gridtint
