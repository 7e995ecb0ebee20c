// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/random.h"

namespace gridtint {

// Advances a caller-owned 32-bit state; unsigned wraparound gives the modulus, and equal seeds
// repeat the sequence.
void seedRandom(RandomGenerator& g, std::uint32_t seed) { g.state = seed; }

int nextRandom(RandomGenerator& g) {
    g.state = g.state * 214013u + 2531011u;
    return static_cast<int>((g.state >> 16) & 0x7FFFu);
}

}  // namespace gridtint
