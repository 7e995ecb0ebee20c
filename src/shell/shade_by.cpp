// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/shade_by.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>
#include <utility>

#include "data/grid_loader.h"
#include "data/reader.h"
#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "mapping/shading.h"
#include "shell/commands.h"
#include "shell/file_chooser.h"
#include "state/state_fields.h"

namespace gridtint {

namespace {

// The window's services for the reading of the relief, with every message
// saying which file it is about: the reading's own texts ("File does not
// exist", "Data reading error") speak of "the" data file.
class ReliefUi : public Ui {
public:
    ReliefUi(Ui& ui, std::string path) : ui_(ui), path_(std::move(path)) {}
    Answer messageBox(const std::string& text, Buttons buttons) override {
        return ui_.messageBox("Shade by " + path_ + ":\n" + text, buttons);
    }
    void invalidate() override {}
    bool chooseFile(int mode, const std::string& title, const std::vector<FileFilter>& filter,
                    std::string& path) override {
        return ui_.chooseFile(mode, title, filter, path);
    }
    bool runProgram(const std::string& program, const std::string& argument) override {
        return ui_.runProgram(program, argument);
    }
    DialogResult runModal(Dialog& dialog) override { return ui_.runModal(dialog); }
    bool saveViewImage(const std::string&) override { return false; }
    void progress(int percent) override { ui_.progress(percent); }
    bool cancelRequested() override { return ui_.cancelRequested(); }

protected:
    // The caller holds the wait cursor on the window's own Ui.
    void setBusyCursor(bool) override {}

private:
    Ui& ui_;
    std::string path_;
};

// Close enough to be the same coordinate: within a millionth of a node
// step (text files written by different tools round the same bounds in
// their last digits).
bool sameBound(double a, double b, double step) { return std::fabs(a - b) <= 1e-6 * step; }

double nodeStep(double lo, double hi, int nodes) {
    const double step = nodes > 1 ? (hi - lo) / (nodes - 1) : 0;
    return step > 0 ? step : std::max(1.0, std::fabs(lo));
}

std::string gridText(const AppState& g) {
    char text[200];
    std::snprintf(text, sizeof text, "%d x %d nodes, x %.10g to %.10g, y %.10g to %.10g", g.gridNx, g.gridNy, g.xMin,
                  g.xMax, g.yMin, g.yMax);
    return text;
}

}  // namespace

std::string reliefGridDiffersText(const std::string& path, const AppState& relief, const AppState& shown) {
    return "The relief of\n" + path + "\nhas " + gridText(relief) + ";\nthe shown data have " + gridText(shown) +
           ".\nA file shades the map only on the same grid; the shade stays as it was.";
}

StageResult loadRelief(AppState& s, Ui& ui, const std::string& path) {
    if (!dataLoaded(s) || !s.dataGrid.present() || s.dataGrid.rows() != s.gridNy || s.dataGrid.cols() != s.gridNx) {
        showMessage(ui, kDataNotLoaded);
        return StageResult::Failed;
    }
    BusyCursor busy(ui);
    ReliefUi relief(ui, path);
    // The shown data's settings, the record layout and the load's choices
    // among them; the survey then finds the other file's own grid.
    auto r = std::make_unique<AppState>();
    copyNamedFields(s, *r, false);
    r->dataFileName = path;
    if (surveyDataFile(*r, relief) == StageResult::Failed) return StageResult::Failed;
    const double sx = nodeStep(s.xMin, s.xMax, s.gridNx), sy = nodeStep(s.yMin, s.yMax, s.gridNy);
    // A grid in file order takes its size from the file; a binned or
    // gridded one is laid on the nodes the shown data were laid on.
    const bool inFileOrder = s.gridMethod == 0 && s.useRepair == 0;
    const bool sameSize = !inFileOrder || (r->gridNx == s.gridNx && r->gridNy == s.gridNy);
    if (!sameSize || !sameBound(r->xMin, s.xMin, sx) || !sameBound(r->xMax, s.xMax, sx) ||
        !sameBound(r->yMin, s.yMin, sy) || !sameBound(r->yMax, s.yMax, sy)) {
        showMessage(ui, reliefGridDiffersText(path, *r, s));
        return StageResult::Failed;
    }
    r->gridNx = s.gridNx, r->gridNy = s.gridNy;
    r->xMin = s.xMin, r->xMax = s.xMax, r->yMin = s.yMin, r->yMax = s.yMax;
    if (!inFileOrder) r->dx = s.dx, r->dy = s.dy;
    // The relief is read for this document: a random repair draws from
    // its generator.
    r->random = s.random;
    const StageResult loaded = loadGrid(*r, relief);
    s.random = r->random;
    if (loaded != StageResult::Done) return StageResult::Failed;
    if (!r->dataGrid.present() || r->dataGrid.rows() != s.gridNy || r->dataGrid.cols() != s.gridNx) {
        showMessage(ui, reliefGridDiffersText(path, *r, s));
        return StageResult::Failed;
    }
    s.reliefGrid = std::move(r->dataGrid);
    s.reliefFileName = path;
    s.reliefNx = s.gridNx, s.reliefNy = s.gridNy;
    s.reliefBounds[0] = s.xMin, s.reliefBounds[1] = s.xMax, s.reliefBounds[2] = s.yMin, s.reliefBounds[3] = s.yMax;
    ++s.reliefVersion;
    return StageResult::Done;
}

namespace {

void rebuild(AppState& s, Ui& ui) {
    if (buildMap(s, ui) == StageResult::Done) std::ignore = buildImage(s, ui);
    ui.invalidate();
}

}  // namespace

void onShadeBy(AppState& s, Ui& ui) {
    if (!dataLoaded(s)) {
        showMessage(ui, kDataNotLoaded);
        return;
    }
    std::string path = s.reliefFileName.empty() ? s.dataFileName : s.reliefFileName;
    if (!chooseFile(ui, 0, "Shade by the relief of", dataFilter(), path)) return;
    if (loadRelief(s, ui, path) != StageResult::Done) return;
    s.shading = 1;
    rebuild(s, ui);
}

void onShadeByShownData(AppState& s, Ui& ui) {
    if (!s.reliefGrid.present()) return;
    dropRelief(s);
    if (dataLoaded(s) && s.shading) rebuild(s, ui);
}

}  // namespace gridtint
