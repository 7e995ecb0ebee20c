// SPDX-License-Identifier: GPL-3.0-or-later
// The program's version as the build sets it (the project version of the
// build files), for --version and the About box.
#pragma once

#include <string>

namespace gridtint {

const char* programVersion();

// "NAME VERSION", the first line --version prints.
std::string versionLine(const char* program);

}  // namespace gridtint
