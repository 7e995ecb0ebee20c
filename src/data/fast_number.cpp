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

// Every power of ten that a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

std::uint64_t load8(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

// How many of the eight bytes in x (the first in the lowest byte) lead as
// decimal digits. A byte's high nibble must be 3, and stay 3 after adding 6;
// a carry out of a byte only disturbs the bytes after it.
int leadingDigits(std::uint64_t x) {
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kThrees = 0x3030303030303030ull;
    std::uint64_t bad = ((x & kHigh) ^ kThrees) | (((x + 0x0606060606060606ull) & kHigh) ^ kThrees);
    return bad ? __builtin_ctzll(bad) / 8 : 8;
}

// The value of the first n (0..8) digits in x: shifted up so that zeros lead,
// then paired, quadrupled and joined by multiplication.
std::uint64_t digitsValue(std::uint64_t x, int n) {
    if (n == 0) return 0;
    std::uint64_t d = (x & 0x0F0F0F0F0F0F0F0Full) << (8 * (8 - n));
    d = d * 10 + (d >> 8);
    return (((d & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((d >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
           32;
}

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
    const char* t = p + (c == '-' ? 1 : 0);
    // The usual shape first: at most seven digits on either side of the point.
    const std::uint64_t a = load8(t);
    const int whole = leadingDigits(a);
    if (whole < 8) {
        if (t[whole] == '.') {
            const std::uint64_t b = load8(t + whole + 1);
            const int fraction = leadingDigits(b);
            const char* end = t + whole + 1 + fraction;
            if (fraction < 8 && (whole | fraction) && end < e && isNumberSpace(*end)) {
                std::uint64_t w = digitsValue(a, whole) * kPow10Int[fraction] + digitsValue(b, fraction);
                if (w <= (std::uint64_t(1) << 53)) {
                    double m = static_cast<double>(w) / kExactPow10[fraction];
                    v = c == '-' ? -m : m;
                    return end;
                }
            }
        } else if (whole && t + whole < e && isNumberSpace(t[whole])) {
            double m = static_cast<double>(digitsValue(a, whole));
            v = c == '-' ? -m : m;
            return t + whole;
        }
    }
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

}  // namespace gridtint
