// The "Data file settings" dialog: shows the data file's first two lines and
// takes the layout of its columns. Its OK stores the layout and runs
// surveyAndLoadGrid; it closes only when the grid was loaded.
//
// It does not choose the file (open_data_file.h does, before it opens) and
// builds no map or image.
#pragma once

#include <functional>
#include <string>

#include "platform/dialog.h"
#include "platform/ui.h"
#include "state/app_state.h"

namespace gridtint {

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

    // Prepares the copy from s; both preview lines start empty.
    DlgFdataSet(AppState& s, Ui& ui);

    void DoDataExchange(ExchangeTable& t) override;
    const DialogTemplate* dialogTemplate() const override;
    // Read; store the layout and autoProcess; surveyAndLoadGrid, and close
    // with OK when it loaded the grid. Otherwise the dialog stays open with
    // the layout (and whatever the survey found) stored.
    void OnOK() override;
    // "Edit" opens dataFileName in the editor; "refresh" reads the preview
    // lines again and shows the copy without reading the controls first.
    void OnButton(int id) override;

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

    // Handed to the "Data" dialog its OK runs (DlgData::beforeOk).
    std::function<void(DlgData&)> beforeDataOk;

private:
    void storeSettings();

    AppState& s_;
};

// The work of the dialog's OK once the layout is stored, in this order:
// surveyDataFile, the "Data" dialog, loadGrid. True when the grid was
// loaded. False when the survey or the load failed (after its message) or
// "Data" was cancelled; the survey's results then stay in s, its kept values
// do not. beforeDataOk goes to the "Data" dialog (DlgData::beforeOk).
bool surveyAndLoadGrid(AppState& s, Ui& ui, const std::function<void(DlgData&)>& beforeDataOk = {});

}  // namespace gridtint
