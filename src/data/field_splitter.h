// SPDX-License-Identifier: GPL-3.0-or-later
// Turning the lines of a separated data file (comma, semicolon, tab or
// spaces between fields, fields optionally in double quotes, numbers with a
// decimal point or a decimal comma, missing-value markers) into the white
// space text the number reader reads: for each record line, its x, y and z
// fields alone, in that order, on a line of their own. A missing z becomes
// "nan"; the first line that cannot be a record becomes a "?" that no
// number read gets past, and everything after it is dropped, so the reader
// fails right there and the line's problem tells why.
//
// It also serves white-space files read the plain white-space way with a declared
// no-data value: every field passes unchanged, records may span lines as
// before, and only a z equal to the declared value becomes "nan".
//
// It does not read files (BlockReader feeds it), convert the numbers it
// passes (DataStream does), or guess a layout (layout_detect.h).
//
// Threads: convert is called by one thread at a time (the block reader's
// filling thread); problem() may be called from any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "state/app_state.h"

namespace gridtint {

// The fieldSeparator values of AppState.
enum FieldSeparator : int {
    kSeparatorWhiteSpace = 0,  // the plain reading: numbers between white space, line ends without meaning
    kSeparatorComma = 1,
    kSeparatorSemicolon = 2,
    kSeparatorTab = 3,
    kSeparatorSpaces = 4,  // one or more blanks or tabs, a line a record
};
inline constexpr int kSeparatorLast = kSeparatorSpaces;
// "white space", "comma", ...: the names the dialog and the notes use.
const char* separatorName(int separator);
// The character that stands between fields (' ' for the two white-space
// kinds).
char separatorChar(int separator);

// What the splitter needs of the settings.
struct FieldLayout {
    int separator = kSeparatorWhiteSpace;
    bool decimalComma = false;
    int fields = 3, x = 1, y = 2, z = 3;
    long long headerLines = 0;  // passed through unchanged, any length
    bool useNoData = false;
    double noData = 0;
    // Lines of three plain numbers may be read where they stand (see
    // readsLinesInPlace); off, every line goes through the splitter, which
    // reads the same numbers.
    bool linesInPlace = true;
};
FieldLayout fieldLayoutOf(const AppState& s);

// Whether the file is read through a FieldSplitter at all: the plain
// white-space reading without a declared no-data value is read as it
// always was.
inline bool needsSplitter(const AppState& s) { return s.fieldSeparator != kSeparatorWhiteSpace || s.useNoData; }
// Whether records are lines of separated fields, which the splitter hands
// on as three numbers each (x, y, z).
inline bool readsSeparated(const AppState& s) { return s.fieldSeparator != kSeparatorWhiteSpace; }

// Whether a field's text (without quotes, trimmed) marks a missing value:
// empty, NA, N/A, NULL (any case), two or more '-', or "*".
bool isMissingMarker(const char* p, std::size_t n);

// One field of a separated line as the reading takes it: its text without
// the quotes around it and the blanks around that, and whether it was
// quoted.
// (No member starts at a value: an array of them for a line's fields is
// not written before the split fills it.)
struct LineField {
    const char* text;
    std::size_t length;
    bool quoted;
};
// What splitting a line met: nothing wrong, a quote that does not close on
// the line, or text between a closing quote and the next separator.
enum class LineSplit { Whole, OpenQuote, TextAfterQuote };
// Splits the line p[0..n) (without its line feed) into the fields of the
// separator (1..4; runs of blanks and tabs for kSeparatorSpaces), double
// quotes holding a field together ("" a quote inside it): the one rule of
// the reading and the layout detection. Stores at most `most` fields in
// out and sets fields to how many the line has, counting no further than
// most (a longer line stops there, unread past it).
LineSplit splitSeparatedLine(const char* p, std::size_t n, int separator, LineField* out, int most, int& fields);

class FieldSplitter {
public:
    explicit FieldSplitter(const FieldLayout& layout);

    // The longest line it takes; a longer one is a problem of its own.
    static constexpr std::size_t kMaxLine = std::size_t(1) << 20;
    // What a line's text may grow by in the output.
    static constexpr std::size_t kLineSlack = 64;

    // Converts the whole lines at the start of in[0..n) (the header lines
    // pass in pieces of any size; for a layout whose lines may be read in
    // place, it returns after the last of them, so that the lines after
    // it may be). last: nothing follows in (a final line
    // may then lack its line feed). Writes at most room bytes to out, with
    // written set to how many; returns how many bytes of in it took. A line
    // is taken only when room holds its length plus kLineSlack, so with
    // room of kMaxLine + kLineSlack at least one line always goes. Once
    // stopped, it takes everything and writes nothing.
    std::size_t convert(const char* in, std::size_t n, bool last, char* out, std::size_t room,
                        std::size_t& written);

    // Whether convert may be skipped for runs of plain lines: x, y and z
    // are the three fields of every line, and the header is passed.
    bool takesPlainRuns() const { return plain_ && headerLeft_ == 0 && !stopped_; }
    // For such a layout: the whole lines in[0..n) (n ends after a line
    // feed) written to out[0..n) as convert would write them, when every
    // one is three plain numbers; false (out written in part) when any is
    // not. Const and pure: several threads may run it on parts of a block.
    bool plainRun(const char* in, std::size_t n, char* out, long long& lines) const;
    // Counts lines that plainRun converted as taken.
    void tookPlainRun(long long lines) { line_ += lines; }

    // Whether the bulk converter may read this layout's lines as the file
    // has them (BulkConverter::setFieldDelimiters): x, y and z are the
    // three fields of every line, between single separators.
    bool readsLinesInPlace() const { return plain_ && layout_.linesInPlace; }
    // The separator and decimal mark of such lines.
    char separator() const { return separatorChar(layout_.separator); }
    char decimalMark() const { return layout_.decimalComma ? ',' : '.'; }
    // For such a layout: whether every byte of in[0..n) is one a line of
    // plain numbers is made of (digits, signs, the decimal mark, 'e', 'E',
    // the separator, line feeds), with the line feeds counted. It tells
    // nothing of the lines' shape, which the converter checks. Const and
    // pure.
    bool plainBytes(const char* in, std::size_t n, long long& lines) const;
    // The line feeds in in[0..n).
    static long long lineFeeds(const char* in, std::size_t n);
    // Lines taken so far, and where a splitter that starts inside the file
    // counts from.
    long long linesTaken() const { return line_; }
    void startAtLine(long long lines) { line_ = lines; }

    // True after the first line that cannot be a record.
    bool stopped() const { return stopped_; }
    // That line's problem ("line 12: ..."), empty before.
    std::string problem() const;

private:
    std::size_t separatedLine(const char* p, std::size_t n, char* out);
    std::size_t plainLine(const char* p, std::size_t n, char* out) const;
    std::size_t spacedTokens(const char* p, std::size_t n, char* out);
    // Writes the field as a number for role 'x', 'y' or 'z' and a space;
    // the problem when it cannot be one (nothing is then written).
    std::string putField(const char* p, std::size_t n, char role, char*& out);
    std::size_t stop(char* out, const std::string& problem);

    FieldLayout layout_;
    long long headerLeft_;
    long long line_ = 0;     // lines taken so far
    long long token_ = 0;    // white-space fields passed so far (no-data kind)
    bool stopped_ = false;
    const bool plain_;  // x, y and z are a line's three fields: plain lines go as they are
    mutable std::mutex problemMutex_;
    std::string problem_;
};

}  // namespace gridtint
