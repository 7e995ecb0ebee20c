// SPDX-License-Identifier: GPL-3.0-or-later
// The "Data file settings" dialog: shows the data file's first two lines and
// takes the layout of its columns. Its OK stores the layout and runs
// surveyAndLoadGrid; it closes only when the grid was loaded.
//
// It does not choose the file (open_data_file.h does, before it opens) and
// builds no map or image.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/dialog.h"
#include "platform/ui.h"

namespace gridtint {

struct AppState;

class DlgData;

class DlgFdataSet : public Dialog {
public:
    static constexpr int kColumnCountBox = 1004;
    static constexpr int kFirstLineBox = 1001;
    static constexpr int kSecondLineBox = 1002;
    static constexpr int kFileNameBox = 1000;
    static constexpr int kXColumnBox = 1005;
    static constexpr int kYColumnBox = 1006;
    static constexpr int kZColumnBox = 1007;
    static constexpr int kHeaderLinesBox = 1010;
    static constexpr int kAutoProcessCheck = 1049;
    static constexpr int kEditButton = 1003;
    static constexpr int kRefreshButton = 1009;
    static constexpr int kWhiteSpaceRadio = 1060;  // then comma, semicolon, tab, blanks
    static constexpr int kDecimalCommaCheck = 1065;
    static constexpr int kNoDataCheck = 1066;
    static constexpr int kNoDataBox = 1067;
    static constexpr int kDetectAlwaysCheck = 1068;
    static constexpr int kDetectButton = 1069;
    static constexpr int kDisagreementLine = 1070;

    // Prepares the copy from s; both preview lines start empty.
    DlgFdataSet(AppState& s, Ui& ui);

    void DoDataExchange(ExchangeTable& t) override;
    const DialogTemplate* dialogTemplate() const override;
    // Read; store the layout and autoProcess; surveyAndLoadGrid, and close
    // with OK when it loaded the grid. Otherwise the dialog stays open with
    // the layout (and whatever the survey found) stored.
    void OnOK() override;
    // "Edit" opens dataFileName in the editor; "refresh" reads the preview
    // lines again and shows the copy without reading the controls first;
    // "Detect" fills every layout box from the file (what the boxes held
    // before is dropped) and shows it.
    void OnButton(int id) override;

    // Looks at the file's first bytes and returns the line that says where
    // the file differs from the copy (empty when it does not); disagreement
    // then shows it, or that the file is compressed when that is all. Open
    // calls it before the dialog is shown.
    std::string checkLayout();

    // The dialog copy.
    int columnCount;
    std::string firstLine;
    std::string secondLine;
    std::string dataFileName;
    int xColumn;
    int yColumn;
    int zColumn;
    int headerLines;
    int autoProcess;
    int fieldSeparator;
    int decimalComma;
    int useNoData;
    double noDataValue;
    int detectLayout;
    std::string disagreement;

    // Handed to the "Data" dialog its OK runs (DlgData::beforeOk).
    std::function<void(DlgData&)> beforeDataOk;

private:
    void storeSettings();
    void detect();

    // What Detect found of the grid (useRepair, proposeGrid, fillLastRow),
    // for the settings with OK.
    std::optional<std::array<int, 3>> detectedGrid_;


    AppState& s_;
};

// The work of the dialog's OK once the layout is stored, in this order:
// surveyDataFile, the "Data" dialog, loadGrid. True when the grid was
// loaded. False when the survey or the load failed (after its message) or
// "Data" was cancelled; the survey's results then stay in s, its kept values
// do not. beforeDataOk goes to the "Data" dialog (DlgData::beforeOk).
bool surveyAndLoadGrid(AppState& s, Ui& ui, const std::function<void(DlgData&)>& beforeDataOk = {});

}  // namespace gridtint
