// The "Open data file" command, from the file chooser to the repaint, in
// steps that the batch renderer runs one by one.
//
// It does not draw; it asks the Ui for a repaint.
#pragma once

#include <string>

#include "platform/ui.h"
#include "state/app_state.h"

namespace gridtint {

// Offers dataFileName in the chooser titled "Open data file" with the data
// filter; a confirmed choice becomes dataFileName. False on cancel, with
// nothing changed.
bool chooseDataFile(AppState& s, Ui& ui);

// Prepares the "Data file settings" dialog from s with the two preview lines
// and runs it. True when it closed with OK, that is, when the grid was
// loaded; on Cancel whatever its OK attempts stored stays.
bool runDataFileSettings(AppState& s, Ui& ui, const std::string& firstLine,
                         const std::string& secondLine);

// The whole command: choose the file, read its preview lines, run the
// dialogs and, when autoProcess is set after them, build the map and the
// image and request a repaint. True when the chain ran to its end; false
// when it was cancelled or a stage failed (after the stage's message).
bool openDataFile(AppState& s, Ui& ui);

}  // namespace gridtint
