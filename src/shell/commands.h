// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's commands: their numbers, status-bar prompts and the chain each
// one runs over AppState. The window builds its menu and toolbar actions from
// this table, and tests run every chain by its number without a window.
//
// It does not draw and holds no state of its own. The three commands the
// window frame answers itself (Exit and the two bar toggles) are in the table
// with a prompt but no handler.
#pragma once

#include <string>
#include <vector>

#include "platform/ui.h"

namespace gridtint {

struct AppState;

namespace cmd {
inline constexpr int kOpen = 57601;
inline constexpr int kLoadDataFile = 32781;  // toolbar: same chain as kOpen
inline constexpr int kLoadConfig = 32776;
inline constexpr int kSaveConfig = 32777;
inline constexpr int kExit = 57665;
inline constexpr int kRefresh = 32780;
inline constexpr int kStatusBar = 59393;
inline constexpr int kToolbar = 59392;
inline constexpr int kDataFile = 32791;
inline constexpr int kCreateMap = 32772;
inline constexpr int kCreateImage = 32773;
inline constexpr int kDataSettings = 32778;
inline constexpr int kDataSettingsButton = 32790;  // toolbar: same chain as kDataSettings
inline constexpr int kMapSettings = 32774;
inline constexpr int kColorSettings = 32775;
inline constexpr int kAxesSettings = 32779;
inline constexpr int kAbout = 57664;
inline constexpr int kManual = 57670;
inline constexpr int kMapAndImage = 32783;
inline constexpr int kSmoothing = 32784;
inline constexpr int kInvert = 32785;
inline constexpr int kColorSetup = 32786;
inline constexpr int kNextRgbOrder = 32787;
inline constexpr int kNextRgbSlope = 32788;
inline constexpr int kGrayscale = 32789;
inline constexpr int kExportImage = 32800;
inline constexpr int kColorScale = 32801;
inline constexpr int kWholeMap = 32802;
inline constexpr int kZoomIn = 32803;
inline constexpr int kZoomOut = 32804;
inline constexpr int kFitToWindow = 32805;  // the frame's: it sizes the map to the view
inline constexpr int kNoDataColor = 32810;
inline constexpr int kContours = 32811;
inline constexpr int kFollowFile = 32812;  // the frame's: it watches the loaded file
inline constexpr int kShading = 32820;
inline constexpr int kShadeToggle = 32821;  // toolbar: shading on and off
inline constexpr int kShadeBy = 32822;
inline constexpr int kShadeByShownData = 32823;
inline constexpr int kCopy = 57634;
// The frame's: it keeps the histories of settings and views.
inline constexpr int kUndo = 57643;
inline constexpr int kRedo = 57644;
inline constexpr int kViewBack = 32830;
inline constexpr int kViewForward = 32831;
inline constexpr int kProfilePane = 32832;   // the frame's: it owns the pane
inline constexpr int kKeyboardPick = 32833;  // the frame's: the view's cross-hair
}  // namespace cmd

inline constexpr const char* kConfigLoadFailure = "Error\n\nConfiguration loading failure";
inline constexpr const char* kConfigSaved = "Configuration was saved";
inline constexpr const char* kMapIsReady = "Map is ready for creating image";
inline constexpr const char* kDataNotLoaded = "Data have not been loaded";

using CommandHandler = void (*)(AppState&, Ui&);

struct Command {
    int id;
    const char* prompt;      // the whole prompt string; empty when there is none
    CommandHandler handler;  // null: the window frame handles the command
};

// Every command, menu items first in menu order, then the toolbar's own.
const std::vector<Command>& commands();
const Command* findCommand(int id);

// What the status bar shows while the command is highlighted: the prompt up
// to its first line feed (empty for a command without a prompt).
std::string statusPrompt(const Command& c);

// Runs the command's chain to its end. False when the id is unknown or the
// command belongs to the frame (no handler); nothing is done then.
bool runCommand(int id, AppState& s, Ui& ui);

// Menu 128. An item with id 0 is a separator.
struct MenuItem {
    int id;
    const char* text;  // "&" marks the mnemonic
};
struct Menu {
    const char* title;
    std::vector<MenuItem> items;
};
const std::vector<Menu>& mainMenu();

// Toolbar 128, slot by slot; 0 is a separator. Button images come in the
// same order (toolbar_images.h).
const std::vector<int>& toolbarSlots();

// The chains, one per frame command.
void onOpenDataFile(AppState& s, Ui& ui);
void onLoadConfig(AppState& s, Ui& ui);
void onSaveConfig(AppState& s, Ui& ui);
void onRefresh(AppState& s, Ui& ui);
void onViewDataFile(AppState& s, Ui& ui);
void onCreateMap(AppState& s, Ui& ui);
void onCreateImage(AppState& s, Ui& ui);
void onDataSettings(AppState& s, Ui& ui);
void onMapSettings(AppState& s, Ui& ui);
void onColorSettings(AppState& s, Ui& ui);
void onColorSetup(AppState& s, Ui& ui);
// Map > "Color scale": the scale dialog; after OK the image is rebuilt when
// autoProcess is set, as after the image settings, and the view repainted.
void onColorScale(AppState& s, Ui& ui);
// Map > "Shading...": the shading dialog; after OK the map and the image
// are built again (the shade is computed only if the grid or a setting of
// it changed) and the view is repainted.
void onShading(AppState& s, Ui& ui);
// Toolbar: shading on or off, then the map and the image, as Smoothing does.
void onShadeToggle(AppState& s, Ui& ui);
// Map > "Contours...": the contours dialog; after OK the view is repainted
// with the lines (the image stays as it is).
void onContours(AppState& s, Ui& ui);
void onAxesSettings(AppState& s, Ui& ui);
void onAbout(AppState& s, Ui& ui);
// Opens the HTML manual in the desktop's browser, or says why it cannot.
void onManual(AppState& s, Ui& ui);
void onMapAndImage(AppState& s, Ui& ui);
void onSmoothing(AppState& s, Ui& ui);
void onInvert(AppState& s, Ui& ui);
void onNextRgbOrder(AppState& s, Ui& ui);
void onNextRgbSlope(AppState& s, Ui& ui);
void onGrayscale(AppState& s, Ui& ui);
void onWholeMap(AppState& s, Ui& ui);
void onZoomIn(AppState& s, Ui& ui);
void onZoomOut(AppState& s, Ui& ui);

// File > "Export image...": the view as painted, to a picture file chosen in
// a save chooser that asks before replacing a file; its name's extension
// chooses PNG, SVG or PDF (pictureFormatOf). A failed write is
// reported and leaves the old file; a written one is noted in the status
// bar as "Saved PATH".
void onExportImage(AppState& s, Ui& ui);

// Edit > "Copy": the view as painted on the clipboard, as a picture, and
// the point box's lines as text when a box is shown. Noted in the status
// bar as kViewCopied; a clipboard that refuses it gets a message.
inline constexpr const char* kViewCopied = "Copied the view to the clipboard";
void onCopy(AppState& s, Ui& ui);

// The main window's title: "NAME - gridtint" with the name (no folders) of
// the file whose data are loaded, or "gridtint" before any load.
std::string windowTitle(const AppState& s);
// Export image's choices: "PNG images" "*.png", "SVG drawings" "*.svg",
// "PDF documents" "*.pdf", "All Files".
const std::vector<FileFilter>& pictureFilter();

// View > "No-data color...": the desktop's color chooser on noDataColor,
// the color of missing map values; a new color recolors a built map at
// once and repaints.
void onNoDataColor(AppState& s, Ui& ui);

// Files dropped on the window: one file runs the Open chain on it; several
// files, a folder or something that is not a local file get a message.
// Empty strings stand for dropped items that are not local files.
void openDroppedFiles(AppState& s, Ui& ui, const std::vector<std::string>& paths);

}  // namespace gridtint
