// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/open_data_file.h"

#include "data/layout_detect.h"
#include "data/reader.h"
#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "shell/dlg_fdata_set.h"
#include "shell/file_chooser.h"
#include "state/stage_result.h"

namespace gridtint {

namespace {

bool takeDataFile(AppState& s, Ui& ui, const OpenOptions& o) {
    std::string path = s.dataFileName;
    if (o.path) {
        if (!acceptChosenPath(ui, *o.path)) return false;
        path = *o.path;
    } else if (!chooseFile(ui, 0, "Open data file", dataFilter(), path)) {
        return false;
    }
    s.dataFileName = path;
    return true;
}

// The map, the hook, the image and the repaint, as autoProcess (read after
// the dialogs closed) asks. False when a stage or the hook failed.
bool buildPicture(AppState& s, Ui& ui, const OpenOptions& o) {
    if (o.beforeMap && !o.beforeMap(s, ui)) return false;
    if (s.autoProcess && buildMap(s, ui) == StageResult::Failed) return false;
    if (o.beforeImage && !o.beforeImage(s, ui)) return false;
    if (!s.autoProcess) return true;
    if (buildImage(s, ui) == StageResult::Failed) return false;
    ui.invalidate();
    return true;
}

// The header's names of the x, y and z fields into the titles a user has
// not typed over (titlesFromHeader).
void takeTitlesFromHeader(AppState& s) {
    if (!s.titlesFromHeader) return;
    const DetectedLayout d = detectFileLayout(s.dataFileName);
    const int columns[3] = {s.xColumn, s.yColumn, s.zColumn};
    std::string* titles[3] = {&s.xTitle, &s.yTitle, &s.scaleTitle};
    for (int k = 0; k < 3; ++k) {
        const int c = columns[k];
        const std::string name =
            d.found && c >= 1 && static_cast<std::size_t>(c) <= d.fieldNames.size() ? d.fieldNames[c - 1] : "";
        if (!titles[k]->empty() && *titles[k] != s.headerTitles[k]) continue;
        *titles[k] = name;
        s.headerTitles[k] = name;
    }
}

}  // namespace

bool runDataFileSettings(AppState& s, Ui& ui, const std::string& firstLine, const std::string& secondLine,
                         const std::function<void(DlgData&)>& beforeDataOk,
                         const std::function<void(const std::string&)>& disagreement) {
    DlgFdataSet dialog(s, ui);
    dialog.beforeDataOk = beforeDataOk;
    dialog.firstLine = firstLine;
    dialog.secondLine = secondLine;
    // No file is read against settings it disagrees with without a word.
    const std::string differs = dialog.checkLayout();
    if (disagreement && !differs.empty()) disagreement(differs);
    return ui.runModal(dialog) == DialogResult::Ok;
}

bool openDataFile(AppState& s, Ui& ui, const OpenOptions& o) {
    if (!takeDataFile(s, ui, o)) return false;
    if (o.detect || s.detectLayout) applyDetectedLayout(detectFileLayout(s.dataFileName), s);
    // A preview that cannot be read has shown its message; the chain goes on
    // with what was read of it.
    std::string first, second;
    if (!readPreviewLines(s, ui, first, second) && o.endWhenUnopened) return false;
    // The survey, the "Data" dialog and loadGrid run inside the settings
    // dialog's OK (surveyAndLoadGrid), which closes only once the grid is
    // loaded: a failed survey or load keeps it open for another try.
    if (!runDataFileSettings(s, ui, first, second, o.beforeDataOk, o.disagreement)) return false;
    takeTitlesFromHeader(s);
    return buildPicture(s, ui, o);
}

}  // namespace gridtint
