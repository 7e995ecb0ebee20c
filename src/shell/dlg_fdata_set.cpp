#include "shell/dlg_fdata_set.h"

#include "data/grid_loader.h"
#include "data/reader.h"
#include "shell/dlg_data.h"
#include "shell/file_chooser.h"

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
    const unsigned preview = kReadOnly | kNoTabStop;
    t.integerBox(kColumnCountBox, "columnCount", columnCount, kDigitsOnly,
                 "Number of Columns in data file :");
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

void DlgFdataSet::OnOK() {
    if (!updateData(Exchange::Read)) return;
    s_.columnCount = columnCount;
    s_.xColumn = xColumn;
    s_.yColumn = yColumn;
    s_.zColumn = zColumn;
    s_.headerLines = headerLines;
    s_.autoProcess = autoProcess;

    Ui& ui = *this->ui();
    if (surveyDataFile(s_, ui) != 0) return;
    DlgData data(s_, ui);
    if (ui.runModal(data) != DialogResult::Ok) return;
    int loaded = s_.useRepair ? loadGridBinned(s_, ui) : loadGridOrdered(s_, ui);
    if (loaded == 0) endDialog(DialogResult::Ok);
}

void DlgFdataSet::OnButton(int id) {
    if (id == kEditButton) {
        openInEditor(*ui(), s_.dataFileName);
    } else if (id == kRefreshButton) {
        readPreviewLines(s_, *ui(), firstLine, secondLine);
        updateData(Exchange::Show);
    }
}

}  // namespace gridtint
