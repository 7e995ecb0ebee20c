// SPDX-License-Identifier: GPL-3.0-or-later
// Whole numbers from a C stream, read as the standard "%d" conversion reads
// them, for the configuration and palette readers.
//
// "%d" leaves a number outside the int range undefined (glibc stores the
// low 32 bits of a saturated long: 99999999999 reads as 1215752191). This
// reader saturates instead: beyond the range is INT_MAX or INT_MIN. In
// everything else it consumes and leaves exactly what fscanf does. It reads
// no other kind of number.
#pragma once

#include <cstdio>

namespace gridtint {

// Skips white space, then reads an optional sign and decimal digits into
// value. Returns 1 when digits were read; 0 when a character that cannot
// continue the number came first (it is left unread, a sign before it is
// consumed) or the stream ended after a sign; EOF when the stream ended or
// failed before any of it. The
// character after the digits is left unread.
int scanInt(std::FILE* f, int& value);

}  // namespace gridtint
