// The "Data file settings" dialog: shows the data file's first two lines and
// takes the layout of its columns. Its OK stores the layout, surveys the
// file, runs the "Data" dialog and loads the grid; it closes only when the
// grid was loaded.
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
    // Read; store the layout and autoProcess; survey (a failure keeps the
    // dialog open); run "Data"; on its OK load the grid (binned when
    // useRepair is set) and close with OK when the load succeeded.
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
    AppState& s_;
};

}  // namespace gridtint
