// SPDX-License-Identifier: GPL-3.0-or-later
// printf-style formatting into a std::string, for the program's fixed
// message and label formats. The result is never cut short, however long the
// printed numbers get ("%f" of 1e300 prints over 300 digits).
#pragma once

#include <string>

namespace gridtint {

std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace gridtint
