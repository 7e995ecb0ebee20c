// SPDX-License-Identifier: GPL-3.0-or-later
// The "Open data file" command, from the file chooser to the repaint. The
// menu, the toolbar, a file named when the window program starts, a dropped
// file and the batch renderer all run this one chain; what differs between
// them is an OpenOptions value, not a copy of the steps.
//
// It does not draw; it asks the Ui for a repaint.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui.h"

namespace gridtint {

struct AppState;

class DlgData;

struct OpenOptions {
    // Stands for the chooser's answer: the chooser is not shown. A path
    // longer than the chooser takes is refused as the chooser refuses it.
    std::optional<std::string> path;
    // Runs after the map step (or where it would run when autoProcess is
    // clear), before the image is built; false ends the chain as a failed
    // stage. The batch renderer loads its --palette here.
    std::function<bool(AppState&, Ui&)> beforeImage;
    // Runs once the grid is loaded, before the map step (whether or not
    // autoProcess builds it); false ends the chain as a failed stage. The
    // batch renderer reads its --shade-by file here.
    std::function<bool(AppState&, Ui&)> beforeMap;
    // Runs in the "Data" dialog's OK before it reads its boxes, each time
    // it is pressed. The batch renderer types its --edit values here.
    std::function<void(DlgData&)> beforeDataOk;
    // Ends the chain (as a failed stage) when the preview could not open the
    // file at all, instead of going on to a survey that would only say so
    // again. The window goes on: its user may fix the file and press OK.
    bool endWhenUnopened = false;
    // The file's layout fills the data file settings before the dialog, as
    // when detectLayout is set: a file named on the command line, dropped
    // or opened from the file manager, and the renderer's --detect.
    bool detect = false;
    // Where the line saying how the file disagrees with the settings goes
    // when nothing shows the dialog (the renderer); the dialog shows it
    // itself.
    std::function<void(const std::string&)> disagreement;
};

// Prepares the "Data file settings" dialog from s with the two preview lines
// and the line that says where the file disagrees with s (also handed to
// disagreement when it is not empty), and runs it. True when it closed with OK, that is, when the grid was
// loaded; on Cancel whatever its OK attempts stored stays. beforeDataOk
// goes to the "Data" dialog (OpenOptions::beforeDataOk).
bool runDataFileSettings(AppState& s, Ui& ui, const std::string& firstLine, const std::string& secondLine,
                         const std::function<void(DlgData&)>& beforeDataOk = {},
                         const std::function<void(const std::string&)>& disagreement = {});

// The whole command: choose the file (or take options.path), read its
// preview lines (a failed preview has shown its message and the chain goes
// on with empty lines), run the dialogs and, when autoProcess is set after
// them, build the map and the image and request a repaint. True when the
// chain ran to its end; false when it was cancelled or a stage failed (after
// the stage's message).
bool openDataFile(AppState& s, Ui& ui, const OpenOptions& options = {});

}  // namespace gridtint
