// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/number_scanner.h"

#include "data/fast_number.h"

namespace gridtint {

namespace {

char lower(int c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); }
bool isHexDigit(int c) { return (c >= '0' && c <= '9') || (lower(c) >= 'a' && lower(c) <= 'f'); }

}  // namespace

// Follows glibc's scanning of a "%lf" field one character at a time: a
// character that cannot continue the number is left in the stream, except
// inside "nan" and "inf"/"infinity", where the mismatching character is
// taken as well before the read fails.
int scanNumber(BlockReader& in, std::string& tok, double& value) {
    int c;
    do {
        c = in.peek();
        if (c < 0) return -1;
        if (!isNumberSpace(static_cast<char>(c))) break;
        in.advance();
    } while (true);

    tok.clear();
    auto take = [&](int ch) {
        tok.push_back(static_cast<char>(ch));
        in.advance();
    };
    // Takes the next character when it is `want` (any case); a mismatch is
    // consumed too, and then the read fails.
    auto expect = [&](char want) {
        int ch = in.peek();
        if (ch < 0) return false;
        in.advance();
        if (lower(ch) != want) return false;
        tok.push_back(static_cast<char>(ch));
        return true;
    };

    bool gotSign = false;
    if (c == '-' || c == '+') {
        take(c);
        gotSign = true;
        c = in.peek();
        if (c < 0) return 0;
    }
    if (lower(c) == 'n') {
        take(c);
        if (!expect('a') || !expect('n')) return 0;
    } else if (lower(c) == 'i') {
        take(c);
        if (!expect('n') || !expect('f')) return 0;
        c = in.peek();
        if (c >= 0 && lower(c) == 'i') {
            take(c);
            for (char want : {'n', 'i', 't', 'y'})
                if (!expect(want)) return 0;
        }
    } else {
        bool hex = false;
        bool gotDigit = false, gotDot = false, gotE = false;
        char expChar = 'e';
        if (c == '0') {
            take(c);
            c = in.peek();
            if (c >= 0 && lower(c) == 'x') {
                take(c);
                hex = true;
                expChar = 'p';
                c = in.peek();
            } else {
                gotDigit = true;
            }
        }
        while (c >= 0) {
            if (isDecimalDigit(static_cast<char>(c))) {
                gotDigit = true;
            } else if (!gotE && hex && isHexDigit(c)) {
                gotDigit = true;
            } else if (gotE && lower(tok.back()) == expChar && (c == '-' || c == '+')) {
            } else if (gotDigit && !gotE && lower(c) == expChar) {
                gotE = gotDot = true;
            } else if (!gotDot && c == '.') {
                gotDot = true;
            } else {
                break;
            }
            take(c);
            c = in.peek();
        }
        std::size_t prefix = (gotSign ? 1u : 0u) + (hex ? 2u : 0u);
        if (tok.size() == (gotSign ? 1u : 0u) || (hex && tok.size() == prefix)) return 0;
    }
    // What was taken converts by the one number rule; a run that holds no
    // number ("-.", ".e5") converts no character and fails.
    bool ok = false;
    double v = convertInCLocale(tok, ok);
    if (!ok) return 0;
    value = v;
    return 1;
}

}  // namespace gridtint
