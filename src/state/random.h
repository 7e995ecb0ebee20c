// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own pseudo-random generator: one 32-bit state advanced by a
// linear congruential step. The platform's rand() must not stand in for it,
// because the sequence decides which neighbour the random repair copies and
// has to be the same everywhere.
//
// Each document holds its own generator (AppState::random), so that what a
// random repair of one file gives does not depend on the repairs of any
// other state in the process; within a document the sequence goes on from
// load to load, as one generator for the whole run did.
#pragma once

#include <cstdint>

namespace gridtint {

struct RandomGenerator {
    std::uint32_t state = 0;
    bool operator==(const RandomGenerator&) const = default;
};

// state := seed.
void seedRandom(RandomGenerator& g, std::uint32_t seed);

// state := state * 214013 + 2531011 (mod 2^32); returns bits 16..30 of the
// new state, 0 to 32767. After seedRandom(g, 12345) it yields 7584, 19164, ...
int nextRandom(RandomGenerator& g);

}  // namespace gridtint
