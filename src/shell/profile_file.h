// SPDX-License-Identifier: GPL-3.0-or-later
// A profile as a CSV file, for the renderer's --profile and the window's
// "Save profile..." button: the text, its whole-or-nothing write, and the
// save step with its chooser, question and messages.
//
// It takes profiles as they are; sampling them is display/profile.h's.
#pragma once

#include <string>

#include "display/profile.h"
#include "platform/replace_file.h"
#include "platform/ui.h"

namespace gridtint {

struct AppState;

// The header line "distance,x,y,z", then one line per sample; numbers as
// printf's "%.17g" writes them (they read back to the same double), a
// missing z as "nan". Lines end with a line feed.
bool writeProfileCsv(const Profile& p, const ByteSink& sink);
std::string profileCsv(const Profile& p);

// The window's save: a file chooser ("Save profile", CSV files) proposing
// `path`, the check of mayWriteTo (save_target.h) against s, the write through
// replaceFileContents, "Saved PATH" in the status bar after it, and a message
// when it failed (the old file is then unchanged). True when written; path
// becomes the file chosen, so the next save proposes it again.
bool saveProfile(const AppState& s, Ui& ui, const Profile& p, std::string& path);

}  // namespace gridtint
