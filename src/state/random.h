// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own pseudo-random generator: one 32-bit state for the whole
// run, advanced by a linear congruential step. The platform's rand() must not
// stand in for it, because the sequence decides which neighbour the random
// repair copies and has to be the same everywhere.
#pragma once

#include <cstdint>

namespace gridtint {

// state := seed.
void seedRandom(std::uint32_t seed);

// state := state * 214013 + 2531011 (mod 2^32); returns bits 16..30 of the
// new state, 0 to 32767. After seedRandom(12345) it yields 7584, 19164, ...
int nextRandom();

}  // namespace gridtint
