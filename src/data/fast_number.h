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

#include <string>

namespace gridtint {

// The white space that separates numbers in the C locale.
inline bool isNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The number at p when it is a plain one: an optional sign, decimal digits
// with an optional fraction and exponent, or the words nan, inf and
// infinity in any case, ended by white space before e. Returns the end of
// the number with v set, or null (v unchanged or not) when the token is
// anything else, does not end before e, or is out of range; the caller then
// scans it the careful way. The value is the one fscanf gives, to the bit.
// Reads up to 8 bytes past a run of digits: the buffer must hold 8 bytes
// beyond e.
const char* convertPlainNumber(const char* p, const char* e, double& v);

// The C library's own conversion of token in the "C" locale, whatever the
// process locale: ok is false when no character converts.
double convertInCLocale(const std::string& token, bool& ok);

}  // namespace gridtint
