// SPDX-License-Identifier: GPL-3.0-or-later
// The application object of the window program: builds the Qt application
// and the main window, shows it, runs the start-up sequence and, when a data
// file was named on the command line, the Open chain on it; then runs the
// event loop until the main window closes.
#pragma once

namespace gridtint::qt {

// The whole window program. Returns the process exit status.
int runApplication(int argc, char** argv);

}  // namespace gridtint::qt
