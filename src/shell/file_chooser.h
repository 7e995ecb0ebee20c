// The file chooser and editor launch shared by the commands and dialogs:
// the three filters, the path-length rule of the chooser, and the external
// editor that stands in for a text viewer.
//
// It does not decide what a chosen file is used for.
#pragma once

#include <string>
#include <vector>

#include "platform/ui.h"

namespace gridtint {

// The longest path a chooser hands back; a longer choice counts as cancelled.
inline constexpr std::size_t kMaxPathLength = 254;

// The program started by openInEditor with the file as its one argument.
inline constexpr const char* kEditorProgram = "xdg-open";

const std::vector<FileFilter>& dataFilter();     // "dat files", "Text files", "All Files"
const std::vector<FileFilter>& configFilter();   // "gcnf files", ...
const std::vector<FileFilter>& paletteFilter();  // "pal files", ...

// mode 0 opens, 1 saves. The proposed path (cut to kMaxPathLength
// characters) is offered under title with filter. Returns 1 with path set
// to the confirmed choice; 0 with path unchanged on cancel, on failure, or
// when the choice is longer than kMaxPathLength characters.
int chooseFile(Ui& ui, int mode, const std::string& title, const std::vector<FileFilter>& filter,
               std::string& path);

// Starts kEditorProgram on path (one argument, no shell) and waits for it;
// its result is ignored and nothing is shown when it cannot start.
void openInEditor(Ui& ui, const std::string& path);

}  // namespace gridtint
