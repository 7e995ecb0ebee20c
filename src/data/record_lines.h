// SPDX-License-Identifier: GPL-3.0-or-later
// The file line on which a record of the data file begins, for naming the
// points behind a value to the user.
//
// It reads the file through the same stream and header rule as the loads.
// In the plain white-space reading it reads the numbers as the loads read
// them (a record may span lines); in a separated layout every line that is
// not blank is a record.
#pragma once

#include <vector>


namespace gridtint {

struct AppState;

// For each record (0-based, in file order, as the loads count them) the
// 1-based line of the file on which its first number stands; -1 for a
// record the file does not reach or when it cannot be opened. Reads no
// further than the last record asked for.
std::vector<long long> recordLines(const AppState& s, const std::vector<long long>& records);

}  // namespace gridtint
