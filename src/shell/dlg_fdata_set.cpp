/*
 * Takes the column layout of a data file and drives the steps from that layout to a loaded grid.
 * OnOK reads the controls, stores the layout, then calls surveyAndLoadGrid, which surveys the
 * file, runs the nested data dialog and loads the grid. The steps hand their results on through
 * the shared application state, so their order matters. A step that does not succeed returns
 * false, and this dialog then stays open for another try.
 */
#include "shell/dlg_fdata_set.h"

#include "data/grid_loader.h"
#include "data/reader.h"
#include "mapping/color_range.h"
#include "shell/dlg_data.h"
#include "shell/file_chooser.h"
#include "shell/sample_preview.h"

namespace gridtint {

DlgFdataSet::DlgFdataSet(AppState& s, Ui& ui)
    : Dialog(ui),
      columnCount(s.columnCount),
      dataFileName(s.dataFileName),
      xColumn(s.xColumn),
      yColumn(s.yColumn),
      zColumn(s.zColumn),
      headerLines(s.headerLines),
      autoProcess(s.autoProcess),
      s_(s) {}

void DlgFdataSet::DoDataExchange(ExchangeTable& t) {
    // Combined once for the boxes that only display something: they cannot be edited and the Tab
    // key skips them.
    const unsigned preview = kReadOnly | kNoTabStop;
    t.integerBox(kColumnCountBox, "columnCount", columnCount, kDigitsOnly,
                 "Number of Columns in data file :");
    // Each range limits the box on the line before it. The lower bound of 3 leaves room for
    // separate x, y and z columns.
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
}

const DialogTemplate* DlgFdataSet::dialogTemplate() const {
    // The column boxes come first in the tab order: the file and its preview
    // are only shown, and the column count is what a user sets first.
    static const DialogTemplate t{
        "Data file settings",
        298,
        156,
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
            {ItemKind::Control, kAutoProcessCheck, "", 7, 142, 60, 10, Align::Left},
            {ItemKind::DefaultButton, kIdOk, "OK", 185, 135, 50, 14, Align::Centre},
            {ItemKind::Button, kIdCancel, "Cancel", 241, 135, 50, 14, Align::Centre},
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

// Each step starts only if the one before it succeeded. The preview object is local to the
// function, so it lasts through the nested dialog and the load and is destroyed on whichever
// return is taken.
bool surveyAndLoadGrid(AppState& s, Ui& ui, const std::function<void(DlgData&)>& beforeDataOk) {
    // A large file shows a picture of samples while it is read, until the
    // grid is loaded or the attempt ends.
    const SamplePreview preview(s, ui);
    if (surveyDataFile(s, ui) == StageResult::Failed) return false;
    // Constructed only after the survey, because its constructor copies the survey results out of
    // the state.
    DlgData data(s, ui);
    data.beforeOk = beforeDataOk;
    if (ui.runModal(data) != DialogResult::Ok) {
        s.surveyValues.reset();  // no load follows to take them
        return false;
    }
    // Accepts Done alone, so any other result of the load, not just Failed, counts as no grid.
    if (loadGrid(s, ui) != StageResult::Done) return false;
    // Second derivation of the automatic range. The one in DlgData::OnOK passes false because the
    // grid is not loaded yet; with the new grid in place this one passes true. A range typed by
    // the user is left untouched.
    if (s.autoColorRange) deriveColorRange(s, true);
    return true;
}

void DlgFdataSet::OnOK() {
    if (!updateData(Exchange::Read)) return;
    // Has to precede the survey, which sees the layout only through the state.
    storeSettings();
    if (surveyAndLoadGrid(s_, *ui(), beforeDataOk)) endDialog(DialogResult::Ok);
}

// Leaves out dataFileName, which this dialog displays but does not let the user change.
void DlgFdataSet::storeSettings() {
    s_.columnCount = columnCount;
    s_.xColumn = xColumn;
    s_.yColumn = yColumn;
    s_.zColumn = zColumn;
    s_.headerLines = headerLines;
    s_.autoProcess = autoProcess;
}

void DlgFdataSet::OnButton(int id) {
    if (id == kEditButton) {
        // Opens the file named in the state, the same state that refresh hands to
        // readPreviewLines.
        openInEditor(*ui(), s_.dataFileName);
    } else if (id == kRefreshButton) {
        // Fills the two preview strings of the copy; they become visible only with the Show that
        // follows.
        readPreviewLines(s_, *ui(), firstLine, secondLine);
        updateData(Exchange::Show);
    }
}

}  // namespace gridtint
