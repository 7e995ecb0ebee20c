// SPDX-License-Identifier: GPL-3.0-or-later
// The "Axes Settings" dialog: ticks, labels, frame, color scale and capture
// points of the map view. Every number box is digits only without a range
// check; a negative value held in the state is still shown with its sign
// and read back as it is.
//
// It paints nothing; the command that ran it repaints after OK.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/ui.h"

namespace gridtint {

struct AppState;

class DlgAxes : public Dialog {
public:
    static constexpr int kHTickCountBox = 1051;
    static constexpr int kHTickSizeBox = 1052;
    static constexpr int kHLabelDecimalsBox = 1053;
    static constexpr int kHLabelShiftXBox = 1054;
    static constexpr int kHLabelShiftYBox = 1055;
    static constexpr int kVTickCountBox = 1056;
    static constexpr int kVTickSizeBox = 1057;
    static constexpr int kVLabelDecimalsBox = 1058;
    static constexpr int kVLabelShiftXBox = 1059;
    static constexpr int kVLabelShiftYBox = 1060;
    static constexpr int kShowTicksCheck = 1061;
    static constexpr int kShowLabelsCheck = 1062;
    static constexpr int kShowFrameCheck = 1063;
    static constexpr int kShowScaleCheck = 1064;
    static constexpr int kShowCapturePointsCheck = 1065;
    static constexpr int kScaleLengthBox = 1066;
    static constexpr int kScaleWidthBox = 1067;
    static constexpr int kScaleLevelsBox = 1068;
    static constexpr int kScaleDecimalsBox = 1069;
    static constexpr int kRoundTicksCheck = 1070;
    static constexpr int kPlotTitleBox = 1071;
    static constexpr int kXTitleBox = 1072;
    static constexpr int kYTitleBox = 1073;
    static constexpr int kScaleTitleBox = 1074;
    static constexpr int kHeaderTitlesCheck = 1075;

    // Prepares the copy from s.
    DlgAxes(AppState& s, Ui& ui);

    void DoDataExchange(ExchangeTable& t) override;
    const DialogTemplate* dialogTemplate() const override;
    // Read; store the twenty-four fields; close with OK.
    void OnOK() override;

    // The dialog copy.
    int showFrame;
    int showLabels;
    int showTicks;
    int hLabelDecimals;
    int hTickCount;
    int vLabelDecimals;
    int vTickCount;
    int hTickSize;
    int vTickSize;
    int hLabelShiftX;
    int hLabelShiftY;
    int vLabelShiftX;
    int vLabelShiftY;
    int showCapturePoints;
    int showScale;
    int scaleDecimals;
    int scaleLength;
    int scaleLevels;
    int scaleWidth;
    int roundTicks;
    std::string plotTitle;
    std::string xTitle;
    std::string yTitle;
    std::string scaleTitle;
    int titlesFromHeader;

private:
    AppState& s_;
};

}  // namespace gridtint
