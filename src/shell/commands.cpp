// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands.h"

#include <filesystem>
#include <tuple>

#include "display/map_view.h"
#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "display/point_inspection.h"
#include "shell/about_dlg.h"
#include "shell/dlg_axes.h"
#include "shell/dlg_color.h"
#include "shell/dlg_contours.h"
#include "shell/dlg_data.h"
#include "shell/dlg_export.h"
#include "shell/dlg_map_cnf.h"
#include "shell/dlg_scale.h"
#include "shell/dlg_shading.h"
#include "shell/file_chooser.h"
#include "shell/manual_path.h"
#include "shell/open_data_file.h"
#include "shell/save_target.h"
#include "shell/shade_by.h"
#include "shell/view_nav.h"
#include "state/config.h"

namespace gridtint {

namespace {

// Any nonzero flag counts as on: 1 and 7 both become 0, and 0 becomes 1. A flag that arrived as 7
// is therefore 1 after two toggles, not 7 again.
int notFlag(int x) { return x == 0 ? 1 : 0; }

// Blocks until the dialog closes. Every result other than Ok counts as a refusal, so a caller can
// join this with && and skip the rest of its chain.
bool closedWithOk(Ui& ui, Dialog& d) { return ui.runModal(d) == DialogResult::Ok; }

}  // namespace

// The table is built on the first call and lives until the program ends, so references to it and
// pointers into it stay valid. Two ids may share one handler, as the menu's and the toolbar's load
// commands do, each with its own prompt.
const std::vector<Command>& commands() {
    using namespace cmd;
    // Each row needs an id of its own, because findCommand stops at the first match and a second
    // row with that id would never run. Only the part of a prompt before the line feed reaches
    // statusPrompt's caller. A command without a prompt has "" and not null, since statusPrompt
    // makes a std::string from it.
    static const std::vector<Command> table{
        {kOpen, "Open Ascii Data file (3 columns at least)", onOpenDataFile},
        {kLoadConfig, "", onLoadConfig},
        {kSaveConfig, "", onSaveConfig},
        {kExit, "Quit the application; prompts to save documents\nExit", nullptr},
        {kRefresh, "Refresh screen", onRefresh},
        {kStatusBar, "Show or hide the status bar\nToggle StatusBar", nullptr},
        {kToolbar, "Show or hide the toolbar\nToggle ToolBar", nullptr},
        {kDataFile, "", onViewDataFile},
        {kCreateMap, "", onCreateMap},
        {kCreateImage, "", onCreateImage},
        {kDataSettings, "", onDataSettings},
        {kMapSettings, "", onMapSettings},
        {kColorSettings, "", onColorSettings},
        {kColorScale, "Scale mode, diverging centre and percentile range\nColor scale", onColorScale},
        {kContours, "Contour lines over the map: how many and their color\nContours", onContours},
        {kShading, "Shaded relief: the light, the slopes and the blend with the colors\nShading", onShading},
        {kShadeBy, "Shade the map by the relief of another data file on the same grid\nShade by", onShadeBy},
        {kShadeByShownData, "Shade the map by the relief of the shown data again\nShade by the shown data",
         onShadeByShownData},
        {kAxesSettings, "", onAxesSettings},
        {kAbout, "Display program information, version number and copyright\nAbout", onAbout},
        {kManual, "Open the manual in the browser\nManual", onManual},
        {kExportImage, "Save the view as a PNG, SVG or PDF picture\nExport image", onExportImage},
        {kNoDataColor, "Choose the color of missing values\nNo-data color", onNoDataColor},
        {kLoadDataFile, "Load data file", onOpenDataFile},
        {kMapAndImage, "Create map and display image", onMapAndImage},
        {kSmoothing, "Smoothing  on/off", onSmoothing},
        {kInvert, "Invert mapping", onInvert},
        {kColorSetup, "Color setup dialog", onColorSetup},
        {kDataSettingsButton, "", onDataSettings},
        {kNextRgbOrder, "RGB combinations", onNextRgbOrder},
        {kNextRgbSlope, "RGB slope modes", onNextRgbSlope},
        {kGrayscale, "Grayscale display", onGrayscale},
        {kWholeMap, "Show the whole map\nWhole map", onWholeMap},
        {kZoomIn, "Zoom in about the centre of the map\nZoom in", onZoomIn},
        {kZoomOut, "Zoom out about the centre of the map\nZoom out", onZoomOut},
        {kFitToWindow, "Size the map so that the whole picture fits the window\nFit to window", nullptr},
        {kShadeToggle, "Shading on/off\nShading", onShadeToggle},
        {kFollowFile, "Update the map as the data file grows or changes\nFollow file", nullptr},
        {kUndo, "Undo the last change of the settings\nUndo", nullptr},
        {kRedo, "Redo the change of the settings undone last\nRedo", nullptr},
        {kViewBack, "Back to the view before the last zoom or pan\nBack", nullptr},
        {kViewForward, "Forward to the view left with Back\nForward", nullptr},
        {kProfilePane, "Show or hide the Profile pane\nProfile pane", nullptr},
        {kKeyboardPick, "Pick a point with the arrow keys: Return shows it, Escape ends\nPick with keyboard", nullptr},
        {kCopy, "Copy the view to the clipboard as a picture, and the point box as text\nCopy", onCopy},
    };
    return table;
}

// A linear search that returns a pointer into the static table; the caller does not own it. The
// separator id 0 has no row, so it gives null like an unknown id.
const Command* findCommand(int id) {
    for (const auto& c : commands())
        if (c.id == id) return &c;
    return nullptr;
}

std::string statusPrompt(const Command& c) {
    std::string p = c.prompt;
    // Without a line feed, find gives npos and substr then takes the whole prompt: "Refresh
    // screen" stays as it is, while "Redo the change of the settings undone last\nRedo" loses its
    // last word.
    return p.substr(0, p.find('\n'));
}

// True means only that the handler was called. A chain the user cancelled or a stage that failed
// still gives true, because handlers return nothing and report through ui.
bool runCommand(int id, AppState& s, Ui& ui) {
    const Command* c = findCommand(id);
    if (!c || !c->handler) return false;
    c->handler(s, ui);
    return true;
}

const std::vector<Menu>& mainMenu() {
    using namespace cmd;
    // Each nonzero id here also has a row in commands(), which is where its prompt and handler
    // come from. A mnemonic letter is used once within a menu, which is why "C&reate Image" takes
    // r beside "&Create map"; a new item needs a letter its menu does not use yet.
    static const std::vector<Menu> menu{
        {"&File", {{kOpen, "&Open"}, {0, ""}, {kLoadConfig, "&Load config"}, {kSaveConfig, "&Save config"},
                   {kExportImage, "&Export image..."}, {0, ""}, {kExit, "E&xit"}}},
        {"&Edit", {{kUndo, "&Undo"}, {kRedo, "&Redo"}, {0, ""}, {kCopy, "&Copy"}}},
        {"&View", {{kRefresh, "&Refresh"}, {0, ""}, {kStatusBar, "&Status Bar"}, {kToolbar, "&Toolbar"},
                   {0, ""}, {kDataFile, "&data file"}, {0, ""}, {kWholeMap, "&Whole map"},
                   {kZoomIn, "Zoom &in"}, {kZoomOut, "Zoom &out"}, {kViewBack, "&Back"},
                   {kViewForward, "Forw&ard"}, {kFitToWindow, "&Fit to window"}, {0, ""},
                   {kNoDataColor, "&No-data color..."}, {0, ""}, {kProfilePane, "&Profile pane"},
                   {kKeyboardPick, "Pick with &keyboard"}, {0, ""}, {kFollowFile, "Fo&llow file"}}},
        {"&Map", {{kCreateMap, "&Create map"}, {kCreateImage, "C&reate Image"}, {0, ""},
                  {kDataSettings, "&Data Settings"}, {kMapSettings, "&Map settings"},
                  {kColorSettings, "C&olor Settings"}, {kColorScale, "Co&lor scale"},
                  {kContours, "Con&tours..."}, {kShading, "S&hading..."}, {0, ""},
                  {kAxesSettings, "&Axes settings"}, {0, ""},
                  {kMapAndImage, "Map and imag&e"}, {kSmoothing, "&Smoothing"}, {kInvert, "&Invert"},
                  {kColorSetup, "Color set&up"}, {kNextRgbOrder, "&Next RGB order"},
                  {kNextRgbSlope, "Next RGB slo&pe"}, {kGrayscale, "&Grayscale"}, {0, ""},
                  {kShadeBy, "Shade &by..."}, {kShadeByShownData, "Shade by the sho&wn data"}}},
        {"&Help", {{kManual, "gridtint &manual"}, {0, ""}, {kAbout, "&About gridtint..."}}},
    };
    return menu;
}

const std::vector<int>& toolbarSlots() {
    using namespace cmd;
    // Separators take slots too: the 15 entries hold 10 commands and 5 zeros, so a position here
    // is not a count of buttons.
    static const std::vector<int> slots{kLoadDataFile, 0,          kMapAndImage,  0,
                                        kSmoothing,    kInvert,    0,             kColorSetup,
                                        kDataSettingsButton, 0,    kNextRgbOrder, kNextRgbSlope,
                                        kGrayscale,    0,          kShadeToggle};
    return slots;
}

void onOpenDataFile(AppState& s, Ui& ui) { openDataFile(s, ui); }

void onLoadConfig(AppState& s, Ui& ui) {
    // The chooser works on a copy, so cancelling it leaves the stored name alone.
    std::string path = s.configFileName;
    if (!chooseFile(ui, 0, "Open config file", configFilter(), path)) return;
    // Whatever the file holds, the map and the image are built again.
    noteSettingsStored(s, SettingsGroup::Map);
    // Stored before the read, so the new name is kept even when the read then fails.
    s.configFileName = path;
    ConfigNotes notes;
    if (readConfig(s, &notes) == StageResult::Failed) {
        showMessage(ui, kConfigLoadFailure);
        return;
    }
    showConfigNotes(ui, notes);
    // Without data the settings just read are kept, but no dialog opens and nothing is built or
    // repainted.
    if (dataLoaded(s) == 0) return;
    {
        // The block ends this dialog's life before the color dialog is made. Cancelling here, or
        // having autoProcess off, still goes on to the color dialog; only a failed map build ends
        // the chain.
        DlgMapCnf map(s, ui);
        // autoProcess is read after the dialog closed: its own check box
        // applies to this very chain.
        if (closedWithOk(ui, map) && s.autoProcess && buildMap(s, ui) == StageResult::Failed) return;
    }
    DlgColor color(s, ui);
    // The repaint depends on a finished image here, unlike in the settings chains further down,
    // which repaint in any case.
    if (closedWithOk(ui, color) && s.autoProcess && buildImage(s, ui) == StageResult::Done) ui.invalidate();
}

void onSaveConfig(AppState& s, Ui& ui) {
    std::string path = s.configFileName;
    if (!chooseFile(ui, 1, "Save config file", configFilter(), path)) return;
    // Not replacing is a cancel: the name stays what it was.
    if (!mayWriteTo(s, ui, path)) return;
    // writeConfig is given only the state, so the chosen name has to be in place before the call.
    // It stays there when the write fails.
    s.configFileName = path;
    // A save that did not happen must not be reported as done.
    if (writeConfig(s) == StageResult::Done)
        showMessage(ui, kConfigSaved);
    else
        showMessage(ui, "The configuration could not be saved to\n" + path +
                            "\n\nThe file, if there was one, is unchanged.");
}

void onRefresh(AppState&, Ui& ui) { ui.invalidate(); }

void onViewDataFile(AppState& s, Ui& ui) { openInEditor(ui, s.dataFileName); }

// Builds the map alone: the image is not rebuilt and the view is not repainted, so the message is
// the only sign of success.
void onCreateMap(AppState& s, Ui& ui) {
    if (buildMap(s, ui) == StageResult::Done) showMessage(ui, kMapIsReady);
}

// Calls no map build. The RGB and grayscale commands change their setting first and then end in
// this function.
void onCreateImage(AppState& s, Ui& ui) {
    // Repainted whatever the build gave: a failed one has shown its message,
    // and the view then paints without an image.
    std::ignore = buildImage(s, ui);
    ui.invalidate();
}

void onDataSettings(AppState& s, Ui& ui) {
    if (dataLoaded(s) == 0) {
        showMessage(ui, kDataNotLoaded);
        return;
    }
    {
        // The block closes the dialog's life before the grid is loaded. Cancel leaves the chain
        // here, with no load and no repaint.
        DlgData data(s, ui);
        if (!closedWithOk(ui, data)) return;
    }
    // The dialog's OK stored the grid description: the map and image are
    // stale, and a failed load leaves no data loaded (which buildMap says).
    std::ignore = loadAcceptedGrid(s, ui);
    // The load above runs whatever autoProcess says; the flag only decides whether the map and
    // image follow. When it is off, the chain ends without a repaint.
    if (!s.autoProcess) return;
    if (buildMap(s, ui) == StageResult::Failed) return;
    if (buildImage(s, ui) == StageResult::Failed) return;
    ui.invalidate();
}

// The settings chains below repaint whatever the image build gave: a failed
// build has shown its message, and the view then paints without an image.

void onMapSettings(AppState& s, Ui& ui) {
    DlgMapCnf map(s, ui);
    // The color dialog opens only after OK, with autoProcess on and the map built. autoProcess is
    // read again after that dialog closes, so the image build goes by its value at that moment.
    if (closedWithOk(ui, map) && s.autoProcess && buildMap(s, ui) == StageResult::Done) {
        DlgColor color(s, ui);
        if (closedWithOk(ui, color) && s.autoProcess) std::ignore = buildImage(s, ui);
    }
    ui.invalidate();
}

// The repaint comes after Cancel too; only the image build depends on OK and autoProcess.
void onColorSettings(AppState& s, Ui& ui) {
    DlgColor color(s, ui);
    if (closedWithOk(ui, color) && s.autoProcess) std::ignore = buildImage(s, ui);
    ui.invalidate();
}

void onColorScale(AppState& s, Ui& ui) {
    DlgScale scale(s, ui);
    if (closedWithOk(ui, scale) && s.autoProcess) std::ignore = buildImage(s, ui);
    ui.invalidate();
}

void onContours(AppState& s, Ui& ui) {
    DlgContours contours(s, ui);
    if (closedWithOk(ui, contours)) ui.invalidate();
}

void onShading(AppState& s, Ui& ui) {
    DlgShading shading(s, ui);
    if (!closedWithOk(ui, shading)) return;
    // Rebuilds only when a map or an image already exists, and then without asking autoProcess.
    // With neither, the new settings are just stored and the view repainted, so no build runs that
    // could complain about absent data.
    if (mapReady(s) || imageReady(s)) onMapAndImage(s, ui);
    else ui.invalidate();
}

// Unlike onShading, this does not ask whether a map exists: both builds run on every toggle. The
// flag stays flipped even when they fail.
void onShadeToggle(AppState& s, Ui& ui) {
    s.shading = notFlag(s.shading);
    onMapAndImage(s, ui);
}

// Differs from onColorSettings in two ways: OK rebuilds the image even with autoProcess off, and
// Cancel returns without a repaint.
void onColorSetup(AppState& s, Ui& ui) {
    DlgColor color(s, ui);
    if (!closedWithOk(ui, color)) return;
    std::ignore = buildImage(s, ui);
    ui.invalidate();
}

void onAxesSettings(AppState& s, Ui& ui) {
    DlgAxes axes(s, ui);
    if (closedWithOk(ui, axes)) ui.invalidate();
}

void onAbout(AppState&, Ui& ui) {
    CAboutDlg about(ui);
    ui.runModal(about);
}

void onManual(AppState&, Ui& ui) {
    const std::string& path = manualPath();
    // The empty path is sorted out first, so openDocument is only called with a name, and the two
    // failures get different messages.
    if (path.empty())
        ui.messageBox("The manual (manual.html) is not installed beside the program.", Buttons::Ok);
    else if (!ui.openDocument(path))
        ui.messageBox("Cannot open the manual " + path + " in a browser.", Buttons::Ok);
}

// The common end of the toggles for smoothing, inversion and shading, and of onShading. Callers
// change the state before calling, since the builds read it from s; autoProcess is not consulted.
void onMapAndImage(AppState& s, Ui& ui) {
    // Each stage runs and reports for itself: after a failed map the image
    // build still runs and shows its own failure, and the view is repainted.
    std::ignore = buildMap(s, ui);
    std::ignore = buildImage(s, ui);
    ui.invalidate();
}

void onWholeMap(AppState& s, Ui& ui) { std::ignore = showWholeMap(s, ui); }
// The sign of the last argument is the direction: 1 zooms in, -1 zooms out.
void onZoomIn(AppState& s, Ui& ui) { std::ignore = zoomAboutCentre(s, ui, 1); }
void onZoomOut(AppState& s, Ui& ui) { std::ignore = zoomAboutCentre(s, ui, -1); }

void onSmoothing(AppState& s, Ui& ui) {
    s.smoothing = notFlag(s.smoothing);
    onMapAndImage(s, ui);
}

void onInvert(AppState& s, Ui& ui) {
    s.invertLevels = notFlag(s.invertLevels);
    onMapAndImage(s, ui);
}

// Steps through the six orders 0 to 5: 4 goes to 5, and 5 goes back to 0. A larger stored value
// also restarts at 0.
void onNextRgbOrder(AppState& s, Ui& ui) {
    // x + 1 > 5, written so that INT_MAX from a configuration file cannot wrap.
    s.rgbOrder = s.rgbOrder >= 5 ? 0 : s.rgbOrder + 1;
    onCreateImage(s, ui);
}

void onNextRgbSlope(AppState& s, Ui& ui) {
    // Three modes, 0 to 2: 1 goes to 2, and 2 goes back to 0. As with the order, a stored value
    // above the range, such as 7, restarts at 0.
    s.rgbSlope = s.rgbSlope >= 2 ? 0 : s.rgbSlope + 1;
    onCreateImage(s, ui);
}

// Sets the mode rather than toggling it: a second call leaves 2 in place, and nothing here brings
// the earlier mode back.
void onGrayscale(AppState& s, Ui& ui) {
    s.displayMode = 2;
    onCreateImage(s, ui);
}

void onNoDataColor(AppState& s, Ui& ui) {
    Color color = s.noDataColor;
    // The chooser edits a copy, so cancelling changes nothing. Picking the color already in use
    // also stops here and saves a rebuild.
    if (!ui.chooseColor("No-data color", color) || color == s.noDataColor) return;
    s.noDataColor = color;
    // The map stays; only its colors change.
    if (mapReady(s) && buildImage(s, ui) == StageResult::Done) ui.invalidate();
}

const std::vector<FileFilter>& pictureFilter() {
    static const std::vector<FileFilter> f{
        {"PNG images", "*.png"}, {"SVG drawings", "*.svg"}, {"PDF documents", "*.pdf"}, {"All Files", "*.*"}};
    return f;
}

void onExportImage(AppState& s, Ui& ui) {
    // Proposed beside the file the picture shows, under its name.
    std::filesystem::path proposal(headerFileName(s));
    // Only the last extension is exchanged and the folder is kept: "runs/a.b.dat" proposes
    // "runs/a.b.png".
    proposal.replace_extension(".png");
    std::string path = proposal.string();
    // The file name and the question about replacing come before the export choices, and writing
    // comes last. A cancel at any of these steps therefore leaves the disk untouched.
    if (!chooseFile(ui, 1, "Export image", pictureFilter(), path) || !mayWriteTo(s, ui, path)) return;
    DlgExport choices(s, ui);
    if (ui.runModal(choices) != DialogResult::Ok) return;
    // The choices are taken from the state after the dialog has closed with OK, not from the
    // dialog object.
    if (!ui.exportViewImage(path, DlgExport::choiceOf(s.exportChoices, ui))) {
        showMessage(ui, "The image could not be saved to\n" + path + "\n\nThe file, if there was one, is unchanged.");
        return;
    }
    ui.showStatus("Saved " + path);
}

void onCopy(AppState& s, Ui& ui) {
    std::string text;
    // Without a valid pick the text stays empty and the picture is still copied. With one, every
    // line ends in a line feed, the last included: "a" and "b" become "a\nb\n".
    if (s.pickValid) {
        for (const std::string& line : pointBoxLines(s)) text += line + "\n";
    }
    if (!ui.copyView(text)) {
        showMessage(ui, "The view could not be copied to the clipboard.");
        return;
    }
    ui.showStatus(kViewCopied);
}

std::string windowTitle(const AppState& s) {
    // Goes by the file whose data are loaded, not by dataFileName in the settings, so the title
    // does not change when only that setting does.
    if (s.loadedFileName.empty()) return kAppTitle;
    return std::filesystem::path(s.loadedFileName).filename().string() + " - " + kAppTitle;
}

void openDroppedFiles(AppState& s, Ui& ui, const std::vector<std::string>& paths) {
    // Checked before anything is opened, so a drop of several files never loads just the first. An
    // empty list is refused here too, which makes front() below valid.
    if (paths.size() != 1) {
        showMessage(ui, "Drop one data file at a time: " + std::to_string(paths.size()) + " items were dropped.");
        return;
    }
    const std::string& path = paths.front();
    if (path.empty()) {
        showMessage(ui, "Only a file on this computer can be opened as a data file.");
        return;
    }
    // With an error code the check does not throw. A path that cannot be examined, such as a
    // missing file, counts as no folder and goes on to openDataFile.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        showMessage(ui, "A folder cannot be opened as a data file:\n" + path);
        return;
    }
    OpenOptions open;
    open.path = path;
    open.detect = true;  // a dropped file comes without settings of its own
    openDataFile(s, ui, open);
}

}  // namespace gridtint
