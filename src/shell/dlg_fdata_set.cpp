// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_fdata_set.h"

#include "data/layout_detect.h"
#include "data/reader.h"
#include "shell/dlg_data.h"
#include "shell/file_chooser.h"
#include "shell/sample_preview.h"

namespace gridtint {

// Copies the settings that the boxes edit; storeSettings is the way back. A new setting has to be
// added here, in DoDataExchange and in storeSettings, and in detect too if the layout detection
// can find it.
DlgFdataSet::DlgFdataSet(AppState& s, Ui& ui)
    : Dialog(ui),
      columnCount(s.columnCount),
      dataFileName(s.dataFileName),
      xColumn(s.xColumn),
      yColumn(s.yColumn),
      zColumn(s.zColumn),
      headerLines(s.headerLines),
      autoProcess(s.autoProcess),
      fieldSeparator(s.fieldSeparator),
      decimalComma(s.decimalComma),
      useNoData(s.useNoData),
      noDataValue(s.noDataValue),
      detectLayout(s.detectLayout),
      s_(s) {}

void DlgFdataSet::DoDataExchange(ExchangeTable& t) {
    // Shared by the boxes that only show something: the user can neither type in them nor tab into
    // them.
    const unsigned preview = kReadOnly | kNoTabStop;
    t.integerBox(kColumnCountBox, "columnCount", columnCount, kDigitsOnly,
                 "Number of Columns in data file :");
    // A range carries no control id; it belongs to the box declared just before it, so the two
    // calls must stay together.
    t.integerRange(3, 256);
    t.textBox(kFirstLineBox, "firstLine", firstLine, preview, "First line");
    t.textBox(kSecondLineBox, "secondLine", secondLine, preview, "Second line");
    t.textBox(kFileNameBox, "dataFileName", dataFileName, preview, "Data File");
    t.integerBox(kXColumnBox, "xColumn", xColumn, kDigitsOnly, "X column : ");
    t.integerRange(1, 256);
    t.integerBox(kYColumnBox, "yColumn", yColumn, kDigitsOnly, "Y column : ");
    t.integerRange(1, 256);
    t.integerBox(kZColumnBox, "zColumn", zColumn, kDigitsOnly, "Z column : ");
    t.integerRange(1, 256);
    t.integerBox(kHeaderLinesBox, "headerLines", headerLines, kDigitsOnly, "Header Lines to skip :");
    t.checkBox(kAutoProcessCheck, "autoProcess", autoProcess, kNoFlags, "Auto process");
    // The radio ids run on from kWhiteSpaceRadio without gaps, here and in the template, and the
    // position in this list is the number kept in fieldSeparator.
    t.radioGroup("fieldSeparator", fieldSeparator,
                 {{kWhiteSpaceRadio, "white space"},
                  {kWhiteSpaceRadio + 1, "comma"},
                  {kWhiteSpaceRadio + 2, "semicolon"},
                  {kWhiteSpaceRadio + 3, "tab"},
                  {kWhiteSpaceRadio + 4, "blanks"}});
    t.checkBox(kDecimalCommaCheck, "decimalComma", decimalComma, kNoFlags, "Decimal comma");
    t.checkBox(kNoDataCheck, "useNoData", useNoData, kNoFlags, "No-data value :");
    t.realBox(kNoDataBox, "noDataValue", noDataValue, kNoFlags, "No-data value");
    t.checkBox(kDetectAlwaysCheck, "detectLayout", detectLayout, kNoFlags, "Detect the layout of every file");
    t.textBox(kDisagreementLine, "disagreement", disagreement, preview, "");
}

const DialogTemplate* DlgFdataSet::dialogTemplate() const {
    // The column boxes come first in the tab order: the file and its preview
    // are only shown, and the column count is what a user sets first.
    static const DialogTemplate t{
        "Data file settings",
        298,
        232,
        {
            {ItemKind::Label, 0, "Number of Columns in data file :", 7, 82, 110, 8, Align::Right},
            {ItemKind::Control, kColumnCountBox, "", 120, 80, 30, 12, Align::Left},
            {ItemKind::Label, 0, "X column : ", 7, 97, 110, 8, Align::Right},
            {ItemKind::Control, kXColumnBox, "", 120, 95, 30, 12, Align::Left},
            {ItemKind::Label, 0, "Y column : ", 7, 112, 110, 8, Align::Right},
            {ItemKind::Control, kYColumnBox, "", 120, 110, 30, 12, Align::Left},
            {ItemKind::Label, 0, "Z column : ", 7, 127, 110, 8, Align::Right},
            {ItemKind::Control, kZColumnBox, "", 120, 125, 30, 12, Align::Left},
            {ItemKind::Label, 0, "Header Lines to skip :", 160, 97, 76, 8, Align::Right},
            {ItemKind::Control, kHeaderLinesBox, "", 240, 95, 30, 12, Align::Left},
            {ItemKind::GroupBox, 0, "Fields separated by", 7, 140, 284, 24, Align::Left},
            {ItemKind::Control, kWhiteSpaceRadio, "", 13, 150, 56, 10, Align::Left},
            {ItemKind::Control, kWhiteSpaceRadio + 1, "", 71, 150, 50, 10, Align::Left},
            {ItemKind::Control, kWhiteSpaceRadio + 2, "", 123, 150, 56, 10, Align::Left},
            {ItemKind::Control, kWhiteSpaceRadio + 3, "", 181, 150, 40, 10, Align::Left},
            {ItemKind::Control, kWhiteSpaceRadio + 4, "", 223, 150, 50, 10, Align::Left},
            {ItemKind::Control, kDecimalCommaCheck, "", 7, 170, 70, 10, Align::Left},
            {ItemKind::Control, kNoDataCheck, "", 80, 170, 70, 10, Align::Left},
            {ItemKind::Control, kNoDataBox, "", 152, 169, 60, 12, Align::Left},
            {ItemKind::Button, kDetectButton, "Detect", 241, 168, 50, 14, Align::Centre},
            {ItemKind::Control, kDetectAlwaysCheck, "", 7, 185, 150, 10, Align::Left},
            {ItemKind::Control, kDisagreementLine, "", 7, 199, 284, 12, Align::Left},
            {ItemKind::Control, kAutoProcessCheck, "", 7, 212, 60, 10, Align::Left},
            {ItemKind::DefaultButton, kIdOk, "OK", 185, 212, 50, 14, Align::Centre},
            {ItemKind::Button, kIdCancel, "Cancel", 241, 212, 50, 14, Align::Centre},
            {ItemKind::Button, kRefreshButton, "refresh", 241, 76, 50, 14, Align::Centre},
            {ItemKind::Button, kEditButton, "Edit", 241, 6, 50, 14, Align::Centre},
            {ItemKind::Label, 0, "Data File", 7, 9, 36, 8, Align::Left},
            {ItemKind::Control, kFileNameBox, "", 46, 7, 186, 12, Align::Left},
            {ItemKind::Label, 0, "First line", 7, 25, 60, 8, Align::Left},
            {ItemKind::Control, kFirstLineBox, "", 7, 34, 284, 12, Align::Left},
            {ItemKind::Label, 0, "Second line", 7, 50, 60, 8, Align::Left},
            {ItemKind::Control, kSecondLineBox, "", 7, 59, 284, 12, Align::Left},
        },
    };
    return &t;
}

// Runs survey, dialog and load in that order, and returns true only when the grid has been loaded.
// A failed survey, a cancelled dialog and a failed load all give false, so the caller can't tell
// them apart.
bool surveyAndLoadGrid(AppState& s, Ui& ui, const std::function<void(DlgData&)>& beforeDataOk) {
    // A large file shows a picture of samples while it is read, until the
    // grid is loaded or the attempt ends.
    const SamplePreview preview(s, ui);
    if (surveyDataFile(s, ui) == StageResult::Failed) return false;
    // Constructed only after the survey, because its constructor copies values from the state that
    // the survey fills in.
    DlgData data(s, ui);
    data.beforeOk = beforeDataOk;
    if (ui.runModal(data) != DialogResult::Ok) {
        s.surveyValues.reset();  // no load follows to take them
        return false;
    }
    return loadAcceptedGrid(s, ui) == StageResult::Done;
}

// The settings are stored before the survey, which takes the state and not this dialog's copy.
// They therefore stay stored when the survey or load fails or the data dialog is cancelled; this
// dialog then remains open for another try.
void DlgFdataSet::OnOK() {
    if (!updateData(Exchange::Read)) return;
    storeSettings();
    if (surveyAndLoadGrid(s_, *ui(), beforeDataOk)) endDialog(DialogResult::Ok);
}

void DlgFdataSet::storeSettings() {
    s_.columnCount = columnCount;
    s_.xColumn = xColumn;
    s_.yColumn = yColumn;
    s_.zColumn = zColumn;
    s_.headerLines = headerLines;
    s_.autoProcess = autoProcess;
    s_.fieldSeparator = fieldSeparator;
    s_.decimalComma = decimalComma;
    s_.useNoData = useNoData;
    s_.noDataValue = noDataValue;
    s_.detectLayout = detectLayout;
    // These three settings have no box in this dialog. They are touched only when Detect has found
    // a layout; otherwise the state keeps its own values. The indexes follow the order in which
    // detect fills the array: repair, proposed grid, last row.
    if (detectedGrid_) {
        s_.useRepair = (*detectedGrid_)[0];
        s_.proposeGrid = (*detectedGrid_)[1];
        s_.fillLastRow = (*detectedGrid_)[2];
    }
}

// Compares the file with the copy's values, not with the stored settings, by placing them in a
// temporary state. The column numbers are not handed over, so they take no part in the comparison.
// The result is empty when nothing differs. Only the member text is set; showing it is left to the
// caller.
std::string DlgFdataSet::checkLayout() {
    AppState shown;
    shown.columnCount = columnCount;
    shown.headerLines = headerLines;
    shown.fieldSeparator = fieldSeparator;
    shown.decimalComma = decimalComma;
    shown.useNoData = useNoData;
    shown.noDataValue = noDataValue;
    const DetectedLayout d = detectFileLayout(dataFileName);
    const std::string differs = layoutDisagreement(d, shown);
    disagreement = differs;
    // The compression note appears only when there is no disagreement to report, so it never hides
    // one. It is not part of the return value: for a compressed file that matches, the line has
    // text while the caller still gets an empty string.
    if (differs.empty() && !d.compression.empty())
        disagreement = "The file is " + d.compression + "-compressed: it is read through its decompressor.";
    return differs;
}

// Changes only the members; OnButton puts them in the boxes afterwards.
void DlgFdataSet::detect() {
    const DetectedLayout d = detectFileLayout(dataFileName);
    // A failed detection replaces the message and nothing else: the column values, and the grid
    // settings from an earlier successful Detect, stay as they were.
    if (!d.found) {
        disagreement = "Detect found no layout: " + d.problem + ".";
        return;
    }
    // Through a state of its own: the boxes change, the settings only with OK.
    AppState found;
    // The temporary state starts from the AppState defaults, so a field that the detected layout
    // leaves alone comes back as its default and not as what the box held before.
    applyDetectedLayout(d, found);
    columnCount = found.columnCount;
    xColumn = found.xColumn;
    yColumn = found.yColumn;
    zColumn = found.zColumn;
    headerLines = found.headerLines;
    fieldSeparator = found.fieldSeparator;
    decimalComma = found.decimalComma;
    useNoData = found.useNoData;
    // Without a detected no-data value the number in the copy is kept. If it was -9999, the check
    // box is cleared but -9999 is still there when the user ticks it again.
    if (found.useNoData) noDataValue = found.noDataValue;
    // Held back until storeSettings, so these too reach the state only with OK. A later successful
    // Detect replaces all three.
    detectedGrid_ = {found.useRepair, found.proposeGrid, found.fillLastRow};
    disagreement = "Detected: " + describeLayout(d) + ".";
}

void DlgFdataSet::OnButton(int id) {
    if (id == kEditButton) {
        openInEditor(*ui(), s_.dataFileName);
    } else if (id == kRefreshButton) {
        // The preview is read with the stored settings in s_ and lands in the two line members,
        // which the Show below then brings to the screen.
        readPreviewLines(s_, *ui(), firstLine, secondLine);
        updateData(Exchange::Show);
    } else if (id == kDetectButton) {
        // The Show has to follow on failure as well, since the reason is reported only through the
        // disagreement line.
        detect();
        updateData(Exchange::Show);
    }
}

}  // namespace gridtint
