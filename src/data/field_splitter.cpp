// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/field_splitter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "data/fast_number.h"
#include "data/reader.h"
#include "platform/format.h"

namespace gridtint {

namespace {

// The word must be given in lower case, because only the field's own characters are lowered before
// the compare: "NA" matches "na", while nothing would match a word written "NA".
bool equalsNoCase(const char* p, std::size_t n, const char* word) {
    const std::size_t w = std::strlen(word);
    if (n != w) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(p[i])) != word[i]) return false;
    return true;
}

// A field's text shown in a message: its first 40 characters.
std::string shown(const char* p, std::size_t n) {
    // Bytes outside printable ASCII become "?", so control characters, or a multi-byte character
    // cut at the 40th byte, cannot garble the message.
    std::string text(p, std::min<std::size_t>(n, 40));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return "\"" + text + (n > 40 ? "...\"" : "\"");
}

const char* roleName(char role) { return role == 'x' ? "x" : role == 'y' ? "y" : "z"; }

}  // namespace

const char* separatorName(int separator) {
    switch (separator) {
        case kSeparatorWhiteSpace: return "white space";
        case kSeparatorComma: return "comma";
        case kSeparatorSemicolon: return "semicolon";
        case kSeparatorTab: return "tab";
        case kSeparatorSpaces: return "spaces";
        default: return "unknown";
    }
}

// Both white-space layouts and unknown values give a blank here. For kSeparatorSpaces
// splitSeparatedLine tests isLineBlank instead of this character, so that tabs separate fields
// too.
char separatorChar(int separator) {
    switch (separator) {
        case kSeparatorComma: return ',';
        case kSeparatorSemicolon: return ';';
        case kSeparatorTab: return '\t';
        default: return ' ';
    }
}

// Only a negative header count is corrected here, to 0. Columns count from 1, and separatedLine
// indexes its fields with column - 1, so x, y and z have to lie in 1..fields by the time lines are
// split.
FieldLayout fieldLayoutOf(const AppState& s) {
    FieldLayout l;
    l.separator = s.fieldSeparator;
    l.decimalComma = s.decimalComma != 0;
    l.fields = s.columnCount;
    l.x = s.xColumn;
    l.y = s.yColumn;
    l.z = s.zColumn;
    l.headerLines = s.headerLines > 0 ? s.headerLines : 0;
    l.useNoData = s.useNoData != 0;
    l.noData = s.noDataValue;
    return l;
}

// Expects a field already trimmed of blanks. At least two dashes are needed: "--" is missing,
// while a lone "-" goes on to the number conversion and fails there. The test for an empty field
// comes first, so p[0] is read only when there is one.
bool isMissingMarker(const char* p, std::size_t n) {
    if (n == 0) return true;
    if (n == 1 && p[0] == '*') return true;
    if (n >= 2 && std::all_of(p, p + n, [](char c) { return c == '-'; })) return true;
    return equalsNoCase(p, n, "na") || equalsNoCase(p, n, "n/a") || equalsNoCase(p, n, "null");
}

// plain_ lets convert try plainLine before separatedLine. That path keeps the fields in file order
// and never looks at their values, hence exactly three fields in the columns 1, 2, 3 and no
// no-data value to compare with. It also wants one separator character between fields, which runs
// of blanks do not give.
FieldSplitter::FieldSplitter(const FieldLayout& layout)
    : layout_(layout),
      headerLeft_(layout.headerLines),
      plain_(layout.fields == 3 && layout.x == 1 && layout.y == 2 && layout.z == 3 &&
             layout.separator != kSeparatorSpaces && layout.separator != kSeparatorWhiteSpace && !layout.useNoData) {}

// The line as it stands, its separators made blanks and decimal commas
// points, when it is three plain numbers (sign, digits with one decimal
// mark, exponent) between single separators and nothing else: what
// separatedLine would make of it, without its steps. 0 for any other line.
std::size_t FieldSplitter::plainLine(const char* p, std::size_t n, char* out) const {
    // Output is written while the line is still being checked, so after a 0 the bytes at out mean
    // nothing and separatedLine writes over them. With semicolons and decimal commas, "1,5;2;-3e4"
    // (10 characters) becomes "1.5 2 -3e4" and a line feed, and 11 is returned.
    const char sep = separatorChar(layout_.separator);
    const char mark = layout_.decimalComma ? ',' : '.';
    std::size_t i = 0;
    for (int field = 1; field <= 3; ++field) {
        if (i < n && (p[i] == '-' || p[i] == '+')) out[i] = p[i], ++i;
        std::size_t digits = 0;
        while (i < n && isDecimalDigit(p[i])) out[i] = p[i], ++i, ++digits;
        if (i < n && p[i] == mark) {
            out[i] = '.', ++i;
            while (i < n && isDecimalDigit(p[i])) out[i] = p[i], ++i, ++digits;
        }
        // Digits on both sides of the mark count together, so "5." and ".5" pass, while a mark
        // alone is left to separatedLine.
        if (digits == 0) return 0;
        if (i < n && (p[i] == 'e' || p[i] == 'E')) {
            out[i] = p[i], ++i;
            if (i < n && (p[i] == '-' || p[i] == '+')) out[i] = p[i], ++i;
            std::size_t exponent = 0;
            while (i < n && isDecimalDigit(p[i])) out[i] = p[i], ++i, ++exponent;
            if (exponent == 0) return 0;
        }
        if (field < 3) {
            if (i >= n || p[i] != sep) return 0;
            out[i] = ' ', ++i;
        }
    }
    // Anything after the third number, such as a fourth field or trailing blanks, sends the line
    // to separatedLine, which trims it or words the problem.
    if (i != n) return 0;
    out[n] = '\n';
    return n + 1;
}

long long FieldSplitter::lineFeeds(const char* in, std::size_t n) {
    long long count = 0;
    std::size_t i = 0;
#ifdef __SSE2__
    // Counted in bytes of their own, summed before any can pass 255.
    const __m128i lf = _mm_set1_epi8('\n');
    while (i + 16 <= n) {
        __m128i feeds = _mm_setzero_si128();
        // Each round adds at most 1 to a byte lane, so 255 rounds are the most a lane can hold
        // before it would wrap to 0.
        for (int round = 0; round < 255 && i + 16 <= n; ++round, i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            feeds = _mm_sub_epi8(feeds, _mm_cmpeq_epi8(x, lf));  // a match is -1
        }
        // Adds up the lanes in two halves of eight bytes. Each sum is at most 8 * 255 = 2040, so
        // taking its low 32 bits loses nothing.
        const __m128i sums = _mm_sad_epu8(feeds, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    for (; i < n; ++i) count += in[i] == '\n';
    return count;
}

// Checks only which bytes occur, not how they are arranged: "--e" followed by a line feed passes.
// A true result therefore does not prove that the lines are numbers. lines is set only when the
// result is true.
bool FieldSplitter::plainBytes(const char* in, std::size_t n, long long& lines) const {
    const char sep = separator(), mark = decimalMark();
    const auto plainByte = [&](char c) {
        return isDecimalDigit(c) || c == mark || c == sep || c == '\n' || c == '-' || c == '+' || c == 'e' || c == 'E';
    };
    long long count = 0;
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i beforeZero = _mm_set1_epi8('0' - 1), afterNine = _mm_set1_epi8('9' + 1);
    const __m128i vMark = _mm_set1_epi8(mark), vSep = _mm_set1_epi8(sep), vLf = _mm_set1_epi8('\n');
    const __m128i vMinus = _mm_set1_epi8('-'), vPlus = _mm_set1_epi8('+'), vE = _mm_set1_epi8('E');
    const __m128i lowerBit = _mm_set1_epi8(0x20);
    // Line feeds are counted in bytes of their own, summed before any can
    // pass 255.
    __m128i feeds = _mm_setzero_si128();
    int rounds = 0;
    // Empties the lanes into count and starts a new set of rounds. It runs after every 255th round
    // and once more after the loop, for the rounds still held in the lanes.
    const auto addFeeds = [&] {
        const __m128i sums = _mm_sad_epu8(feeds, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
        feeds = _mm_setzero_si128();
        rounds = 0;
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // Signed compares: bytes from 0x80 on are negative, never digits.
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(x, beforeZero), _mm_cmplt_epi8(x, afterNine));
        const __m128i lf = _mm_cmpeq_epi8(x, vLf);
        __m128i ok = _mm_or_si128(digit, lf);
        ok = _mm_or_si128(ok, _mm_or_si128(_mm_cmpeq_epi8(x, vMark), _mm_cmpeq_epi8(x, vSep)));
        ok = _mm_or_si128(ok, _mm_or_si128(_mm_cmpeq_epi8(x, vMinus), _mm_cmpeq_epi8(x, vPlus)));
        // 'e' and 'E' alike: 'E' with the lower-case bit cleared.
        ok = _mm_or_si128(ok, _mm_cmpeq_epi8(_mm_andnot_si128(lowerBit, x), vE));
        if (_mm_movemask_epi8(ok) != 0xFFFF) return false;
        feeds = _mm_sub_epi8(feeds, lf);  // a match is -1
        if (++rounds == 255) addFeeds();
    }
    addFeeds();
#endif
    for (; i < n; ++i) {
        if (!plainByte(in[i])) return false;
        count += in[i] == '\n';
    }
    lines = count;
    return true;
}

// Returns a copy made under the mutex that stop writes under, so a caller on another thread gets
// either the whole message or none.
std::string FieldSplitter::problem() const {
    std::lock_guard<std::mutex> lock(problemMutex_);
    return problem_;
}

// Ends the conversion for good: stopped_ is not cleared here, and convert then takes no further
// line. The "?" put in place of the line cannot begin a number, so the read that reaches it fails
// there. Callers pass the start of the line's output, which overwrites fields already put, and
// must have counted the line in line_ first, since the message names it.
std::size_t FieldSplitter::stop(char* out, const std::string& problem) {
    {
        std::lock_guard<std::mutex> lock(problemMutex_);
        problem_ = formatText("line %lld of the file: ", line_) + problem;
    }
    stopped_ = true;
    out[0] = '?';
    out[1] = '\n';
    return 2;
}

// Returns how many input bytes were used, and sets written to the bytes put at out. Input left
// over, because its line is unfinished or room ran out, has to be passed again with what follows
// it. Data lines are taken whole or not at all; header lines may pass in pieces.
std::size_t FieldSplitter::convert(const char* in, std::size_t n, bool last, char* out, std::size_t room,
                                   std::size_t& written) {
    written = 0;
    std::size_t p = 0;
    while (p < n && !stopped_) {
        const char* at = in + p;
        const std::size_t left = n - p;
        const char* nl = static_cast<const char*>(std::memchr(at, '\n', left));
        if (headerLeft_ > 0) {
            // Header lines go on whole, for skipHeader to skip.
            const std::size_t len = std::min(nl ? static_cast<std::size_t>(nl - at) + 1 : left, room - written);
            if (len == 0) break;
            std::memcpy(out + written, at, len);
            written += len;
            p += len;
            // A header line counts only once its line feed has been copied. If room cut it short,
            // the next call goes on inside the same line.
            if (nl && at + len == nl + 1) {
                --headerLeft_;
                ++line_;
                if (headerLeft_ == 0 && readsLinesInPlace()) break;  // the lines after it may be read in place
            }
            continue;
        }
        std::size_t len = nl ? static_cast<std::size_t>(nl - at) : left;
        // Without a line feed in sight and with more input to come, kMaxLine bytes are already too
        // many. A line whose end is known may have exactly kMaxLine.
        if (len > kMaxLine || (!nl && !last && len == kMaxLine)) {
            if (room - written < kLineSlack) break;
            ++line_;
            written += stop(out + written, formatText("the line is longer than %zu characters", kMaxLine));
            break;
        }
        if (!nl && !last) break;  // the rest of the line comes with more input
        // A converted line can be longer than its source: "1;2;" (4 bytes) becomes "1 2 nan" and a
        // line feed (8 bytes), hence the slack on top of len. Leaving before line_ is raised keeps
        // a line that is passed again from being counted twice.
        if (room - written < len + kLineSlack) break;
        ++line_;
        std::size_t put = 0;
        if (layout_.separator == kSeparatorWhiteSpace)
            put = spacedTokens(at, len, out + written);
        else if (!plain_ || (put = plainLine(at, len, out + written)) == 0)
            put = separatedLine(at, len, out + written);
        written += put;
        p += len + (nl ? 1 : 0);
    }
    // Once stopped, the whole input is reported as used, so the caller does not offer the rest
    // again.
    return stopped_ ? n : p;
}

// Changes no member, line_ included. On false, out and lines hold partial results that must be
// dropped, and the run needs converting another way. It fits only layouts of three fields in file
// order with single separators.
bool FieldSplitter::plainRun(const char* in, std::size_t n, char* out, long long& lines) const {
    // The run copied whole, then checked and its separators and decimal
    // marks patched: the copy is the cheap part, the digits the rest. Every
    // walk stops at the line feed that ends the run.
    // Digits go eight at a time: the bytes past the run are the block's
    // own or the 8 zero bytes after it.
    const auto skipDigits = [](const char* q) {
        int k;
        while ((k = number_bits::leadingDigits(number_bits::load8(q))) == 8) q += 8;
        return q + k;
    };
    lines = 0;
    // The closing line feed is what bounds the walks below, which do not compare p with e inside a
    // line: it is no digit, sign, mark or exponent letter, so no step passes it.
    if (n == 0 || in[n - 1] != '\n') return false;
    std::memcpy(out, in, n);
    const char sep = separatorChar(layout_.separator);
    const char mark = layout_.decimalComma ? ',' : '.';
    const char* p = in;
    const char* const e = in + n;
    while (p < e) {
        for (int field = 1; field <= 3; ++field) {
            if (*p == '-' || *p == '+') ++p;
            const char* d = p;
            p = skipDigits(p);
            std::size_t digits = static_cast<std::size_t>(p - d);
            if (*p == mark) {
                // Every replacement is one byte for one byte, so a position in the input is the
                // same position in the copy.
                out[p - in] = '.';
                d = ++p;
                p = skipDigits(p);
                digits += static_cast<std::size_t>(p - d);
            }
            if (digits == 0) return false;
            if ((*p | 0x20) == 'e') {
                ++p;
                if (*p == '-' || *p == '+') ++p;
                d = p;
                p = skipDigits(p);
                if (p == d) return false;
            }
            if (field < 3) {
                if (*p != sep) return false;
                out[p - in] = ' ';
                ++p;
            }
        }
        // A fourth field, or a carriage return left before the line feed, fails the whole run
        // here.
        if (*p != '\n') return false;
        ++p;
        ++lines;
    }
    return true;
}

// White-space records across lines, fields unchanged but a z equal to the
// declared no-data value.
std::size_t FieldSplitter::spacedTokens(const char* p, std::size_t n, char* out) {
    char* o = out;
    std::size_t i = 0;
    while (i < n) {
        if (isNumberSpace(p[i])) {
            *o++ = p[i++];
            continue;
        }
        std::size_t j = i;
        while (j < n && !isNumberSpace(p[j])) ++j;
        const int field = static_cast<int>(token_ % layout_.fields) + 1;
        // The count carries on over lines and calls, so a record may be broken across lines: with
        // three fields, token 4 (counted from 0) is field 2 of the second record wherever it
        // stands.
        ++token_;
        double v = 0;
        bool noData = false;
        if (field == layout_.z && layout_.fields > 0) {
            // Compares values, not text, so "-999.0" matches a no-data value of -999. A token that
            // is not a number to its last character is passed on unchanged.
            noData = convertWholeNumber(std::string_view(p + i, j - i), v) && v == layout_.noData;
        }
        if (noData) {
            std::memcpy(o, "nan", 3);
            o += 3;
        } else {
            std::memcpy(o, p + i, j - i);
            o += j - i;
        }
        i = j;
    }
    *o++ = '\n';
    return static_cast<std::size_t>(o - out);
}

// On success returns an empty string, with out moved past the field and one blank. On failure
// returns the problem and leaves out where it was, though bytes may have been written there.
std::string FieldSplitter::putField(const char* p, std::size_t n, char role, char*& out) {
    while (n && isLineBlank(*p)) ++p, --n;
    while (n && isLineBlank(p[n - 1])) --n;
    if (isMissingMarker(p, n)) {
        if (role != 'z') return formatText("%s is missing (%s)", roleName(role), shown(p, n).c_str());
        std::memcpy(out, "nan ", 4);
        out += 4;
        return {};
    }
    char* o = out;
    // Points are kept even when the comma is the decimal mark, so "1.234,5" becomes "1.234.5" and
    // is refused as no number rather than read as some other value.
    for (std::size_t i = 0; i < n; ++i) o[i] = layout_.decimalComma && p[i] == ',' ? '.' : p[i];
    o[n] = ' ';
    double v = 0;
    // The text is what goes on; v serves only this check and the no-data compare. Since the number
    // must fill the field, "1 2" is refused, and a record cannot gain an extra number.
    if (!convertWholeNumber(std::string_view(o, n), v)) {
        if (role == 'z') return "z is neither a number nor a missing-value marker (" + shown(p, n) + ")";
        return formatText("%s is not a number (%s)", roleName(role), shown(p, n).c_str());
    }
    if (role == 'z' && layout_.useNoData && v == layout_.noData) {
        std::memcpy(out, "nan ", 4);
        out += 4;
        return {};
    }
    out = o + n + 1;
    return {};
}

// The fields point into p, so they last only as long as the line does. Splitting ends after `most`
// fields without a word about the rest; a caller that must notice surplus fields asks for one more
// than it allows.
LineSplit splitSeparatedLine(const char* p, std::size_t n, int separator, LineField* out, int most, int& fields) {
    const char sep = separatorChar(separator);
    const bool spaces = separator == kSeparatorSpaces;
    const auto trimmed = [](const char* t, std::size_t length, bool quoted) {
        while (length && isLineBlank(*t)) ++t, --length;
        while (length && isLineBlank(t[length - 1])) --length;
        return LineField{t, length, quoted};
    };
    fields = 0;
    std::size_t i = 0;
    while (fields < most) {
        // Leading blanks are skipped to find an opening quote. A tab that is itself the separator
        // must stay, or the empty field between two tabs would vanish.
        if (spaces)
            while (i < n && isLineBlank(p[i])) ++i;
        else
            while (i < n && p[i] != sep && isLineBlank(p[i])) ++i;
        if (i < n && p[i] == '"') {
            // A quoted field: "" stands for a quote inside it.
            std::size_t j = i + 1;
            for (;;) {
                const char* q = static_cast<const char*>(std::memchr(p + j, '"', n - j));
                if (!q) return LineSplit::OpenQuote;
                j = static_cast<std::size_t>(q - p) + 1;
                if (j < n && p[j] == '"') {
                    ++j;
                    continue;
                }
                break;
            }
            // j stands just past the closing quote, so the text between the quotes has j - i - 2
            // characters. Doubled quotes stay doubled: "a""b" with i = 0 ends at j = 6 and gives
            // the four characters a""b.
            out[fields++] = trimmed(p + i + 1, j - i - 2, true);
            i = j;
            while (i < n && isLineBlank(p[i]) && !(spaces || p[i] == sep)) ++i;
            if (i < n && !(spaces ? isLineBlank(p[i]) : p[i] == sep)) return LineSplit::TextAfterQuote;
        } else {
            std::size_t j = i;
            if (spaces) {
                while (j < n && !isLineBlank(p[j])) ++j;
            } else {
                const char* s = static_cast<const char*>(std::memchr(p + i, sep, n - i));
                j = s ? static_cast<std::size_t>(s - p) : n;
            }
            out[fields++] = trimmed(p + i, j - i, false);
            i = j;
        }
        if (spaces) {
            while (i < n && isLineBlank(p[i])) ++i;
            if (i >= n) break;
        } else {
            // A separator at the end of the line still opens one more, empty field: "1;2;" has
            // three. With spaces, trailing blanks open none.
            if (i >= n) break;
            ++i;  // the separator
        }
    }
    return LineSplit::Whole;
}

std::size_t FieldSplitter::separatedLine(const char* p, std::size_t n, char* out) {
    // Tabs are blanks here even when they separate fields, so a line of nothing but tabs is
    // skipped, not read as empty fields.
    std::size_t i = 0;
    while (i < n && isLineBlank(p[i])) ++i;
    if (i == n) return 0;  // a blank line is no record
    LineField fields[kMaxRecordFields + 1];
    int count = 0;
    switch (splitSeparatedLine(p, n, layout_.separator, fields, kMaxRecordFields + 1, count)) {
        case LineSplit::OpenQuote: return stop(out, "a quoted field does not end on its line");
        case LineSplit::TextAfterQuote: return stop(out, "text follows a closing quote");
        case LineSplit::Whole: break;
    }
    if (count != layout_.fields)
        return stop(out, formatText("%d fields where the settings have %d", count, layout_.fields));
    char* o = out;
    const int want[3] = {layout_.x, layout_.y, layout_.z};
    static const char roles[3] = {'x', 'y', 'z'};
    // Output order is x, y, z whatever the columns: with x = 2, y = 1, z = 3, the line "5;6;7"
    // becomes "6 5 7".
    for (int k = 0; k < 3; ++k) {
        const LineField& f = fields[want[k] - 1];
        const std::string problem = putField(f.text, f.length, roles[k], o);
        if (!problem.empty()) return stop(out, problem);
    }
    // Each field put ends in a blank, so the last byte written is one, and it becomes the line
    // feed of the record.
    o[-1] = '\n';
    return static_cast<std::size_t>(o - out);
}

}  // namespace gridtint
