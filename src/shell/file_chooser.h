// SPDX-License-Identifier: GPL-3.0-or-later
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

// The editors openInEditor tries, in order: graphical text editors of the
// common desktops, which stay open until the user closes them, and last the
// desktop's opener, which hands the file on and returns at once. Terminal
// editors are left out: without a terminal they would wait for input that
// never comes while the window does not respond.
const std::vector<std::string>& editorPrograms();

// "Data files" (every kind below), "dat files", "Text files", "XYZ files",
// comma- and tab-separated, compressed ones, "All Files". A pattern may
// hold several globs, separated by spaces.
const std::vector<FileFilter>& dataFilter();
const std::vector<FileFilter>& configFilter();   // "gcnf files", ...
const std::vector<FileFilter>& paletteFilter();  // "pal files", ...

// mode 0 opens, 1 saves. The proposed path (cut to kMaxPathLength
// characters) is offered under title with filter. Returns 1 with path set
// to the confirmed choice; 0 with path unchanged on cancel, on failure, or
// when the choice is longer than kMaxPathLength characters (after a message
// saying so).
int chooseFile(Ui& ui, int mode, const std::string& title, const std::vector<FileFilter>& filter,
               std::string& path);

// Where a chooser starts, given the path proposed and lastFolder, the
// folder a chooser of the same kind was last confirmed in (empty: none):
// the proposal itself when it names a folder of its own or a file in
// currentFolder; otherwise its name in lastFolder, while that folder
// exists (an empty name gives the folder, with a closing '/').
std::string chooserStart(const std::string& proposal, const std::string& lastFolder,
                         const std::string& currentFolder);

// The chooser's length rule for a path that comes from elsewhere (the
// command line, a drop): true when it fits, else false after the message.
bool acceptChosenPath(Ui& ui, const std::string& path);

// Starts the first of editorPrograms() that can be started on path (one
// argument, no shell, made absolute so that it never reads as an option)
// and waits for it; its result is ignored. When none
// can be started a message says so. Meanwhile the status bar says
// kWaitingForEditor; afterwards it shows its idle text again.
void openInEditor(Ui& ui, const std::string& path);
inline constexpr const char* kWaitingForEditor = "Waiting for the editor to close";

}  // namespace gridtint
