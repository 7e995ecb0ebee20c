// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/random.h"

namespace gridtint {

namespace {
std::uint32_t g_state = 0;
}

void seedRandom(std::uint32_t seed) { g_state = seed; }

int nextRandom() {
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

}  // namespace gridtint
