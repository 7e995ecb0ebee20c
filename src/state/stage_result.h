// SPDX-License-Identifier: GPL-3.0-or-later
// How a stage ends. Every stage of the command chains returns one: the
// survey, the grid loads and their repair passes, the map and image builds,
// the palette and configuration files.
//
// A result carries no message. A stage that fails has shown its own message
// through the Ui (where it has one) before it returns; its callers only read
// the result. The type is [[nodiscard]], so a result cannot be dropped
// unnoticed: a caller that goes on whatever the stage did assigns it to
// std::ignore and says why.
#pragma once

#include <iosfwd>

namespace gridtint {

enum class [[nodiscard]] StageResult { Failed, Done };

// "Done" or "Failed", for test failure output.
std::ostream& operator<<(std::ostream& out, StageResult r);

}  // namespace gridtint
