// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/version.h"

// Only this unit is compiled with the version, so that a new version
// rebuilds one file.
#ifndef GRIDTINT_VERSION
#error "GRIDTINT_VERSION is set by the build"
#endif

namespace gridtint {

const char* programVersion() { return GRIDTINT_VERSION; }

std::string versionLine(const char* program) { return std::string(program) + " " + GRIDTINT_VERSION; }

}  // namespace gridtint
