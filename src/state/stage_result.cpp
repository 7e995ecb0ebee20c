// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/stage_result.h"

#include <ostream>

namespace gridtint {

// Writes a stage result as one word; any value but Done prints Failed.
std::ostream& operator<<(std::ostream& out, StageResult r) {
    return out << (r == StageResult::Done ? "Done" : "Failed");
}

}  // namespace gridtint
