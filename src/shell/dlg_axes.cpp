// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_axes.h"

#include "state/app_state.h"

namespace gridtint {

// Edits the tick, label, frame, color scale and title settings of the map view on a private copy,
// so that the shared state stays as it was until OK. The constructor fills the copy from the
// AppState and keeps a reference to that state, which therefore has to outlive the dialog.
// DoDataExchange ties the copied fields to control ids, and dialogTemplate places those same ids
// on the dialog. OnOK pulls the controls into the copy and then writes the copy to the state; no
// other method here changes the state.
DlgAxes::DlgAxes(AppState& s, Ui& ui)
    : Dialog(ui),
      showFrame(s.showFrame),
      showLabels(s.showLabels),
      showTicks(s.showTicks),
      hLabelDecimals(s.hLabelDecimals),
      hTickCount(s.hTickCount),
      vLabelDecimals(s.vLabelDecimals),
      vTickCount(s.vTickCount),
      hTickSize(s.hTickSize),
      vTickSize(s.vTickSize),
      hLabelShiftX(s.hLabelShiftX),
      hLabelShiftY(s.hLabelShiftY),
      vLabelShiftX(s.vLabelShiftX),
      vLabelShiftY(s.vLabelShiftY),
      showCapturePoints(s.showCapturePoints),
      showScale(s.showScale),
      scaleDecimals(s.scaleDecimals),
      scaleLength(s.scaleLength),
      scaleLevels(s.scaleLevels),
      scaleWidth(s.scaleWidth),
      roundTicks(s.roundTicks),
      plotTitle(s.plotTitle),
      xTitle(s.xTitle),
      yTitle(s.yTitle),
      scaleTitle(s.scaleTitle),
      titlesFromHeader(s.titlesFromHeader),
      s_(s) {}

// Describes the fields once for both directions of updateData: Show fills the controls from them,
// Read fills them from the controls. A new setting needs an entry here as well as in the
// constructor, the template and OnOK; without this one, OK would store the value copied when the
// dialog was built, whatever its control showed.
void DlgAxes::DoDataExchange(ExchangeTable& t) {
    // The check boxes get their captions from these calls, since the template entries with the
    // same ids have an empty text.
    t.checkBox(kShowFrameCheck, "showFrame", showFrame, kNoFlags, "Show frame");
    t.checkBox(kShowLabelsCheck, "showLabels", showLabels, kNoFlags, "Show Labels");
    t.checkBox(kShowTicksCheck, "showTicks", showTicks, kNoFlags, "Show Ticks");
    // The horizontal and vertical boxes of a pair pass the same caption, here and for tick count,
    // tick size and both shifts. The id and the name are what tells the two axes apart, so those
    // must not be mixed up when a line is copied.
    t.integerBox(kHLabelDecimalsBox, "hLabelDecimals", hLabelDecimals, kDigitsOnly, "Decimals digits of labels=");
    t.integerBox(kHTickCountBox, "hTickCount", hTickCount, kDigitsOnly, "Number of ticks =");
    t.integerBox(kVLabelDecimalsBox, "vLabelDecimals", vLabelDecimals, kDigitsOnly, "Decimals digits of labels=");
    t.integerBox(kVTickCountBox, "vTickCount", vTickCount, kDigitsOnly, "Number of ticks =");
    t.integerBox(kHTickSizeBox, "hTickSize", hTickSize, kDigitsOnly, "tick size (pixels) =");
    t.integerBox(kVTickSizeBox, "vTickSize", vTickSize, kDigitsOnly, "tick size (pixels) =");
    t.integerBox(kHLabelShiftXBox, "hLabelShiftX", hLabelShiftX, kDigitsOnly, "Horizontal shift of labels =");
    t.integerBox(kHLabelShiftYBox, "hLabelShiftY", hLabelShiftY, kDigitsOnly, "Vertical shift of labels =");
    t.integerBox(kVLabelShiftXBox, "vLabelShiftX", vLabelShiftX, kDigitsOnly, "Horizontal shift of labels =");
    t.integerBox(kVLabelShiftYBox, "vLabelShiftY", vLabelShiftY, kDigitsOnly, "Vertical shift of labels =");
    t.checkBox(kShowCapturePointsCheck, "showCapturePoints", showCapturePoints, kNoFlags, "Show Capture points");
    t.checkBox(kShowScaleCheck, "showScale", showScale, kNoFlags, "Show Scale");
    t.integerBox(kScaleDecimalsBox, "scaleDecimals", scaleDecimals, kDigitsOnly, "Label Decimals =");
    t.integerBox(kScaleLengthBox, "scaleLength", scaleLength, kDigitsOnly, "Length =");
    t.integerBox(kScaleLevelsBox, "scaleLevels", scaleLevels, kDigitsOnly, "Levels =");
    t.integerBox(kScaleWidthBox, "scaleWidth", scaleWidth, kDigitsOnly, "Width =");
    t.checkBox(kRoundTicksCheck, "roundTicks", roundTicks, kNoFlags, "Ticks at round values");
    // The titles go through as typed. An empty one is a valid entry, meaning no title, so neither
    // this call nor OnOK refuses it.
    t.textBox(kPlotTitleBox, "plotTitle", plotTitle, kNoFlags, "Plot title");
    t.textBox(kXTitleBox, "xTitle", xTitle, kNoFlags, "Horizontal axis title");
    t.textBox(kYTitleBox, "yTitle", yTitle, kNoFlags, "Vertical axis title");
    t.textBox(kScaleTitleBox, "scaleTitle", scaleTitle, kNoFlags, "Color scale title");
    // This flag is exchanged and stored on its own: setting it neither clears nor fills the four
    // title boxes, so typed titles are kept beside it.
    t.checkBox(kHeaderTitlesCheck, "titlesFromHeader", titlesFromHeader, kNoFlags,
               "Axis and scale titles from the file's header names");
}

// The rows line up only through matching numbers. The axis label starts at 36 and is 72 high for
// nine lines, so 8 units a line; its five captions, with blank lines between, fall at 36, 52, 68,
// 84 and 100, and the boxes sit 2 units higher at 34, 50, 66, 82 and 98. The color scale label
// works the same way from 136, with boxes from 134. Moving or adding a row means changing the
// label text, its height and the box positions together.
const DialogTemplate* DlgAxes::dialogTemplate() const {
    // One five-line label at the left serves both axis columns, row by row.
    static const DialogTemplate t{
        "Axes Settings",
        235,
        322,
        {
            {ItemKind::Label, 0, "*units in pixels", 7, 7, 70, 8, Align::Left},
            {ItemKind::Label, 0,
             "Number of ticks =\n\ntick size (pixels) =\n\nDecimals digits of labels=\n\nHorizontal shift of "
             "labels =\n\nVertical shift of labels =",
             7, 36, 100, 72, Align::Right},

            {ItemKind::GroupBox, 0, "Horizontal Axis", 112, 20, 56, 96, Align::Left},
            {ItemKind::Control, kHTickCountBox, "", 120, 34, 40, 12, Align::Left},
            {ItemKind::Control, kHTickSizeBox, "", 120, 50, 40, 12, Align::Left},
            {ItemKind::Control, kHLabelDecimalsBox, "", 120, 66, 40, 12, Align::Left},
            {ItemKind::Control, kHLabelShiftXBox, "", 120, 82, 40, 12, Align::Left},
            {ItemKind::Control, kHLabelShiftYBox, "", 120, 98, 40, 12, Align::Left},

            {ItemKind::GroupBox, 0, "Vertical Axis", 172, 20, 56, 96, Align::Left},
            {ItemKind::Control, kVTickCountBox, "", 180, 34, 40, 12, Align::Left},
            {ItemKind::Control, kVTickSizeBox, "", 180, 50, 40, 12, Align::Left},
            {ItemKind::Control, kVLabelDecimalsBox, "", 180, 66, 40, 12, Align::Left},
            {ItemKind::Control, kVLabelShiftXBox, "", 180, 82, 40, 12, Align::Left},
            {ItemKind::Control, kVLabelShiftYBox, "", 180, 98, 40, 12, Align::Left},

            {ItemKind::Control, kShowFrameCheck, "", 7, 126, 90, 10, Align::Left},
            {ItemKind::Control, kShowLabelsCheck, "", 7, 140, 90, 10, Align::Left},
            {ItemKind::Control, kShowTicksCheck, "", 7, 154, 90, 10, Align::Left},
            {ItemKind::Control, kShowCapturePointsCheck, "", 7, 168, 90, 10, Align::Left},
            {ItemKind::Control, kShowScaleCheck, "", 7, 182, 90, 10, Align::Left},
            {ItemKind::Control, kRoundTicksCheck, "", 7, 196, 100, 10, Align::Left},

            {ItemKind::GroupBox, 0, "Color Scale", 112, 122, 116, 78, Align::Left},
            {ItemKind::Label, 0, "Length =\n\nWidth =\n\nLevels =\n\nLabel Decimals =", 118, 136, 58, 56,
             Align::Right},
            {ItemKind::Control, kScaleLengthBox, "", 180, 134, 40, 12, Align::Left},
            {ItemKind::Control, kScaleWidthBox, "", 180, 150, 40, 12, Align::Left},
            {ItemKind::Control, kScaleLevelsBox, "", 180, 166, 40, 12, Align::Left},
            {ItemKind::Control, kScaleDecimalsBox, "", 180, 182, 40, 12, Align::Left},

            {ItemKind::GroupBox, 0, "Titles (empty: none)", 7, 210, 221, 86, Align::Left},
            {ItemKind::Label, 0, "Plot =", 12, 224, 62, 8, Align::Right},
            {ItemKind::Label, 0, "Horizontal axis =", 12, 238, 62, 8, Align::Right},
            {ItemKind::Label, 0, "Vertical axis =", 12, 252, 62, 8, Align::Right},
            {ItemKind::Label, 0, "Color scale =", 12, 266, 62, 8, Align::Right},
            {ItemKind::Control, kPlotTitleBox, "", 78, 222, 144, 12, Align::Left},
            {ItemKind::Control, kXTitleBox, "", 78, 236, 144, 12, Align::Left},
            {ItemKind::Control, kYTitleBox, "", 78, 250, 144, 12, Align::Left},
            {ItemKind::Control, kScaleTitleBox, "", 78, 264, 144, 12, Align::Left},
            {ItemKind::Control, kHeaderTitlesCheck, "", 14, 280, 208, 10, Align::Left},

            {ItemKind::DefaultButton, kIdOk, "OK", 120, 302, 50, 14, Align::Centre},
            {ItemKind::Button, kIdCancel, "Cancel", 178, 302, 50, 14, Align::Centre},
        },
    };
    // The template is a function static, built on the first call and kept until the program ends,
    // so the pointer stays valid and the caller must not delete it.
    return &t;
}

void DlgAxes::OnOK() {
    // The read has to come first, as the fields still hold older values until then. When it fails,
    // the return comes before the first assignment, so the state is not left half updated, and the
    // dialog is not ended.
    if (!updateData(Exchange::Read)) return;
    // Fields are copied one by one without comparing, so pressing OK with nothing changed writes
    // the same values again. Unlike DlgColor::OnOK, no noteSettingsStored call follows.
    s_.showFrame = showFrame;
    s_.showLabels = showLabels;
    s_.showTicks = showTicks;
    s_.hLabelDecimals = hLabelDecimals;
    s_.hTickCount = hTickCount;
    s_.vLabelDecimals = vLabelDecimals;
    s_.vTickCount = vTickCount;
    s_.hTickSize = hTickSize;
    s_.vTickSize = vTickSize;
    s_.hLabelShiftX = hLabelShiftX;
    s_.hLabelShiftY = hLabelShiftY;
    s_.vLabelShiftX = vLabelShiftX;
    s_.vLabelShiftY = vLabelShiftY;
    s_.showCapturePoints = showCapturePoints;
    s_.showScale = showScale;
    s_.scaleDecimals = scaleDecimals;
    s_.scaleLength = scaleLength;
    s_.scaleLevels = scaleLevels;
    s_.scaleWidth = scaleWidth;
    s_.roundTicks = roundTicks;
    s_.plotTitle = plotTitle;
    s_.xTitle = xTitle;
    s_.yTitle = yTitle;
    s_.scaleTitle = scaleTitle;
    s_.titlesFromHeader = titlesFromHeader;
    // Ended last, so that whoever ran the dialog finds the new settings already in the state when
    // it sees the Ok result.
    endDialog(DialogResult::Ok);
}

}  // namespace gridtint
