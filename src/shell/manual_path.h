// SPDX-License-Identifier: GPL-3.0-or-later
// Where the HTML manual is: installed beside the program (share/doc of its
// prefix, wherever the prefix was unpacked) or, for a program run from the
// build tree, the one the build made.
#pragma once

#include <string>

namespace gridtint {

// The folder of the running program, from /proc/self/exe; empty if unknown.
std::string programFolder();

// The manual for a program in programFolder: the installed one if it is
// there, else the build tree's; empty if neither exists.
std::string findManual(const std::string& programFolder);

// findManual(programFolder()), looked up once.
const std::string& manualPath();

}  // namespace gridtint
