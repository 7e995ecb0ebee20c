// SPDX-License-Identifier: GPL-3.0-or-later
// The "%lf" conversion of fscanf, one character at a time, for every token
// the bulk conversion leaves alone: partial exponents, hex floats, nan and
// inf followed by something, signs without digits, numbers that end the
// file or cross a block. Slow, and always right.
//
// Threads: the reader's thread only, like the BlockReader it reads.
#pragma once

#include <string>

#include "data/block_reader.h"

namespace gridtint {

// Skips white space, then takes the longest run of characters that can
// still continue a number, as glibc does (inside "nan" and "inf"/"infinity"
// the mismatching character is taken too). Returns 1 with value set, 0 when
// the characters taken do not form a number, -1 when the file ended (or
// could not be read) before any character of one. token is scratch space.
int scanNumber(BlockReader& in, std::string& token, double& value);

}  // namespace gridtint
