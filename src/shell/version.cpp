// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/version.h"

#include "shell/build_info.h"

namespace gridtint {

// Serves the build's version text, alone or after a program name, which must not be null.
const char* programVersion() { return GRIDTINT_VERSION; }

std::string versionLine(const char* program) { return std::string(program) + " " + GRIDTINT_VERSION; }

}  // namespace gridtint
