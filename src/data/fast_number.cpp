// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/fast_number.h"

#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <locale.h>
#include <system_error>

namespace gridtint {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

using namespace number_bits;

// Takes a run of digits at t into w, eight at a time; returns their count.
// The run ends before `limit`, which is white space.
[[gnu::always_inline]] inline std::ptrdiff_t takeDigits(const char*& t, std::uint64_t& w) {
    const char* start = t;
    for (;;) {
        std::uint64_t x = load8(t);
        int n = leadingDigits(x);
        if (n == 0) return t - start;
        w = w * kPow10Int[n] + digitsValue(x, n);
        t += n;
        if (n < 8) return t - start;
    }
}

// A decimal number at p, with at most a "-" before it, ended by white
// space before e; null when it is anything else. A decimal of at most 19
// digits without exponent whose digits fit 53 bits is one exact integer
// divided by an exact power of ten, which IEEE division rounds correctly,
// as std::from_chars does: the bits are the same, for a fraction of the work.
// Reads up to 8 bytes past a digit run, which the buffer's padding allows.
const char* decimalNumber(const char* p, const char* e, double& v) {
    const char c = p[0];
    if (!(isDecimalDigit(c) || c == '.' ||
          (c == '-' && (isDecimalDigit(p[1]) || p[1] == '.'))))
        return nullptr;
    // The usual shape first.
    if (const char* end = convertShortDecimal(p, e, v)) return end;
    const char* t = p + (c == '-' ? 1 : 0);
    std::uint64_t w = 0;
    std::ptrdiff_t digits = takeDigits(t, w), fraction = 0;
    if (*t == '.') {
        ++t;
        fraction = takeDigits(t, w);
        digits += fraction;
    }
    // w wrapped if more than 19 digits were taken; those go the long way.
    if (digits > 0 && digits <= 19 && w <= (std::uint64_t(1) << 53) && t < e && isNumberSpace(*t)) {
        double m = static_cast<double>(w);
        m = fraction ? m / kExactPow10[fraction] : m;
        v = c == '-' ? -m : m;
        return t;
    }
    auto r = std::from_chars(p, e, v);
    if (r.ec != std::errc() || r.ptr >= e || !isNumberSpace(*r.ptr)) return nullptr;
    return r.ptr;
}

// The words fscanf takes whole, by the value strtod gives each, so that
// the bits (a NaN's sign included) are the C library's own.
struct NamedValues {
    double nan, negativeNan, inf, negativeInf;
    NamedValues() {
        bool ok = false;
        nan = convertInCLocale("nan", ok);
        negativeNan = convertInCLocale("-nan", ok);
        inf = convertInCLocale("inf", ok);
        negativeInf = convertInCLocale("-inf", ok);
    }
};

bool wordAt(const char* t, const char* word, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (lower(t[i]) != word[i]) return false;
    return true;
}

// [+-]nan, [+-]inf or [+-]infinity ended by white space before e. "inf"
// followed by anything but white space or the rest of "infinity" is left
// to the careful scan, which knows what fscanf then does.
const char* namedNumber(const char* p, const char* e, double& v) {
    static const NamedValues named;
    const bool minus = *p == '-';
    const char* t = p + ((*p == '-' || *p == '+') ? 1 : 0);
    const char* end = nullptr;
    bool isNan = false;
    if (t + 3 < e && wordAt(t, "nan", 3)) {
        end = t + 3;
        isNan = true;
    } else if (t + 8 < e && wordAt(t, "infinity", 8)) {
        end = t + 8;
    } else if (t + 3 < e && wordAt(t, "inf", 3)) {
        end = t + 3;
    }
    if (!end || !isNumberSpace(*end)) return nullptr;
    v = isNan ? (minus ? named.negativeNan : named.nan) : (minus ? named.negativeInf : named.inf);
    return end;
}

}  // namespace

const char* convertPlainNumber(const char* p, const char* e, double& v) {
    const char c = p[0];
    if (isDecimalDigit(c) || c == '.' || c == '-') {
        if (const char* end = decimalNumber(p, e, v)) return end;
        return c == '-' ? namedNumber(p, e, v) : nullptr;
    }
    // fscanf converts "+" and what follows as it converts what follows.
    if (c == '+') {
        if (isDecimalDigit(p[1]) || p[1] == '.') return decimalNumber(p + 1, e, v);
        return namedNumber(p, e, v);
    }
    if (lower(c) == 'n' || lower(c) == 'i') return namedNumber(p, e, v);
    return nullptr;
}

// What fscanf itself calls, so the values agree to the bit.
double convertInCLocale(const std::string& token, bool& ok) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char* endp = nullptr;
    double v = strtod_l(token.c_str(), &endp, cLocale);
    ok = endp != token.c_str();
    return v;
}

bool convertWholeNumber(std::string_view field, double& v) {
    if (field.empty() || isNumberSpace(field[0])) return false;
    // The fast path needs white space after the field and 8 readable
    // bytes past that; a copy gives both.
    constexpr std::size_t kShort = 48;
    if (field.size() < kShort) {
        char text[kShort + 16] = {};
        std::memcpy(text, field.data(), field.size());
        text[field.size()] = ' ';
        double fast = 0;
        if (convertPlainNumber(text, text + field.size() + 1, fast) == text + field.size()) {
            v = fast;
            return true;
        }
    }
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string token(field);
    char* endp = nullptr;
    v = strtod_l(token.c_str(), &endp, cLocale);
    return endp == token.c_str() + token.size();
}

}  // namespace gridtint
