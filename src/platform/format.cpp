// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/format.h"

#include <cstdarg>
#include <cstdio>

namespace gridtint {

// Formats into a stack buffer first and prints a second time only when the length returned shows
// that the text did not fit.
std::string formatText(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first print uses up args, so the second needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else {
        // One extra byte for the terminating null, dropped again below.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

}  // namespace gridtint
