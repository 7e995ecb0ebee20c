// SPDX-License-Identifier: GPL-3.0-or-later
// Converting the numbers of a data file that need no character-by-character
// scanning: a token ended by white space that fscanf's "%lf" would take
// whole and convert to exactly the value given here. It is pure: it reads
// the bytes it is given and nothing else, so any thread may call it on
// bytes no other thread writes meanwhile.
//
// It does not scan tokens that fscanf takes only in part or fails on
// ("1e", "infin", "0x1p3" and the like), nor read a file; see
// number_scanner.h for those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gridtint {

// The white space of a data file: what separates numbers in the C locale
// (" \t\n\v\f\r"). Every reader of data files asks this one.
inline bool isNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// The same white space but the line feed: what stands inside a line
// between its fields (a line of it alone is blank).
inline bool isLineBlank(char c) { return c != '\n' && isNumberSpace(c); }
inline bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Bit i set when p[i] (i < 64) is white space as isNumberSpace says, for
// the loops that look for token ends 64 bytes at a time.
inline std::uint64_t numberSpaceBits(const char* p) {
#ifdef __SSE2__
    const __m128i blank = _mm_set1_epi8(' '), belowTab = _mm_set1_epi8('\t' - 1), aboveCr = _mm_set1_epi8('\r' + 1);
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        // Signed compares: bytes from 0x80 on are negative, never white space.
        const __m128i control = _mm_and_si128(_mm_cmpgt_epi8(x, belowTab), _mm_cmplt_epi8(x, aboveCr));
        const __m128i space = _mm_or_si128(_mm_cmpeq_epi8(x, blank), control);
        bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(space))) << (16 * k);
    }
    return bits;
#else
    std::uint64_t bits = 0;
    for (int i = 0; i < 64; ++i) bits |= static_cast<std::uint64_t>(isNumberSpace(p[i])) << i;
    return bits;
#endif
}

// The number at p when it is a plain one: an optional sign, decimal digits
// with an optional fraction and exponent, or the words nan, inf and
// infinity in any case, ended by white space before e. Returns the end of
// the number with v set, or null (v unchanged or not) when the token is
// anything else, does not end before e, or is out of range; the caller then
// scans it the careful way. The value is the one fscanf gives, to the bit.
// Reads up to 8 bytes past a run of digits: the buffer must hold 8 bytes
// beyond e.
const char* convertPlainNumber(const char* p, const char* e, double& v);

namespace number_bits {

inline std::uint64_t load8(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

// How many of the eight bytes in x (the first in the lowest byte) lead as
// decimal digits. A byte's high nibble must be 3, and stay 3 after adding 6;
// a carry out of a byte only disturbs the bytes after it.
inline int leadingDigits(std::uint64_t x) {
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kThrees = 0x3030303030303030ull;
    std::uint64_t bad = ((x & kHigh) ^ kThrees) | (((x + 0x0606060606060606ull) & kHigh) ^ kThrees);
    return bad ? __builtin_ctzll(bad) / 8 : 8;
}

// The value of the first n (1..8) digits in x: shifted up so that zeros
// lead, then paired, quadrupled and joined by multiplication.
inline std::uint64_t digitsValueOf(std::uint64_t x, int n) {
    std::uint64_t d = (x & 0x0F0F0F0F0F0F0F0Full) << (8 * (8 - n));
    d = d * 10 + (d >> 8);
    return (((d & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((d >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
           32;
}

// The same for n 0..8.
inline std::uint64_t digitsValue(std::uint64_t x, int n) { return n == 0 ? 0 : digitsValueOf(x, n); }

inline constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr std::uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

}  // namespace number_bits

// The shape nearly every number of a data file has, for the loops that
// convert millions of them: an optional "-", at most seven digits, a point
// and at most seven digits (at least one digit in all), or one to seven
// digits alone, ended before e by a character `ends` accepts. Returns the
// end with v set, or null for any other shape, which convertPlainNumber
// then takes; where it gives a value it is convertPlainNumber's (an integer
// below 2^53 over an exact power of ten: one correctly rounded division).
// Mark is the decimal mark (a comma in separated fields that use one).
// Reads 8 bytes past the point, which the buffer's padding allows.
template <char Mark, class Ends>
[[gnu::always_inline]] inline const char* convertShortDecimalEndedBy(const char* p, const char* e, double& v,
                                                                     Ends ends) {
    using namespace number_bits;
    const bool minus = p[0] == '-';
    const char* t = p + (minus ? 1 : 0);
    const std::uint64_t a = load8(t);
    const int whole = leadingDigits(a);
    if (whole == 8) return nullptr;
    const char* dot = t + whole;
    if (*dot == Mark) {
        const std::uint64_t b = load8(dot + 1);
        const int fraction = leadingDigits(b);
        const char* end = dot + 1 + fraction;
        if (fraction == 8 || (whole | fraction) == 0 || end >= e || !ends(*end)) return nullptr;
        // Fourteen digits at most: far below 2^53.
        const std::uint64_t w = digitsValue(a, whole) * kPow10Int[fraction] + digitsValue(b, fraction);
        const double m = static_cast<double>(w) / kExactPow10[fraction];
        v = minus ? -m : m;
        return end;
    }
    if (whole == 0 || dot >= e || !ends(*dot)) return nullptr;
    const double m = static_cast<double>(digitsValueOf(a, whole));
    v = minus ? -m : m;
    return dot;
}

// The same for a number ended by white space, with a decimal point.
[[gnu::always_inline]] inline const char* convertShortDecimal(const char* p, const char* e, double& v) {
    return convertShortDecimalEndedBy<'.'>(p, e, v, isNumberSpace);
}

// The number rule of every reader of data files: the C library's own
// conversion (strtod) of token in the "C" locale, whatever the process
// locale; ok is false when no character converts. convertPlainNumber and
// convertShortDecimalEndedBy are its fast paths, equal to it to the bit for
// every token they take (the differential tests hold them to that).
double convertInCLocale(const std::string& token, bool& ok);
// A field that must be a number to its last character, by that rule: false
// (v unchanged or not) when it is empty, starts with white space or has
// anything after its number. Plain fields take the fast path.
bool convertWholeNumber(std::string_view field, double& v);

}  // namespace gridtint
