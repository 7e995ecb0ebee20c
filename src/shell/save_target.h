// SPDX-License-Identifier: GPL-3.0-or-later
// The one check every save of the window makes before it writes: a file
// that exists is replaced only when the user says so, and the data file of
// the map shown is never replaced, whatever name or link leads to it.
//
// It does not write, and it does not choose the file.
#pragma once

#include <string>

#include "platform/ui.h"

namespace gridtint {

struct AppState;

// true when a save may write path. A path that names no file yet: true
// without a question. The file the map shown was loaded from: false after
// a message that names it (also while a reload is pending or failed, since
// Follow file keeps reading it). The data file the window names before any
// load: a Yes/No question that names it. A write-protected file
// (writeProtected of file_identity.h): "PATH is write-protected.\nDo you want
// to replace it?". Any other existing file (a folder or a device too, whose
// write then reports its own failure): "PATH already exists.\nDo you want to
// replace it?". true only on Yes.
bool mayWriteTo(const AppState& s, Ui& ui, const std::string& path);

}  // namespace gridtint
