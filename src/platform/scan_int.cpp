// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/scan_int.h"

#include <climits>

namespace gridtint {

namespace {

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

int scanInt(std::FILE* f, int& value) {
    int c = std::fgetc(f);
    while (isSpace(c)) c = std::fgetc(f);
    if (c == EOF) return EOF;
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::fgetc(f);
        if (c == EOF) return 0;  // a sign alone: a conversion that failed, not the end
    }
    if (!isDigit(c)) {
        std::ungetc(c, f);
        return 0;
    }
    // The magnitude stops growing past the range; more digits only saturate.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; isDigit(c); c = std::fgetc(f)) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) magnitude = limit;
    }
    if (c != EOF) std::ungetc(c, f);
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return 1;
}

}  // namespace gridtint
