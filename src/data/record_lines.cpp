// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/record_lines.h"

#include <algorithm>

#include "data/data_stream.h"
#include "data/field_splitter.h"
#include "data/reader.h"

namespace gridtint {

namespace {

// Sets lines[i] for every records[i] equal to record.
void note(const std::vector<long long>& records, long long record, long long line, std::vector<long long>& lines) {
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i] == record) lines[i] = line;
}

}  // namespace

std::vector<long long> recordLines(const AppState& s, const std::vector<long long>& records) {
    std::vector<long long> lines(records.size(), -1);
    if (records.empty() || s.columnCount < 1) return lines;
    // The raw text: the splitter of a separated file would drop its blank
    // lines, and with them the count.
    DataStream in;
    if (!in.open(s.dataFileName)) return lines;
    long long line = 1;
    // As the loads: only a positive count skips anything.
    if (s.headerLines > 0) {
        skipHeader(s, in);
        line += s.headerLines;
    }
    const long long last = *std::max_element(records.begin(), records.end());
    if (readsSeparated(s)) {
        // A line a record, unless it is blank; its record begins on it.
        long long record = 0;
        bool lineCounted = false;
        for (;;) {
            const int c = in.readChar();
            if (c < 0) break;
            if (c == '\n') {
                ++line;
                lineCounted = false;
                continue;
            }
            if (lineCounted || isLineBlank(static_cast<char>(c))) continue;
            lineCounted = true;
            note(records, record, line, lines);
            if (record++ >= last) break;
        }
        return lines;
    }
    // The white-space reading: the records are the loads' own, numbers read
    // by the same stream, so that a token the reading takes as two numbers
    // ("5.5.0") counts as two. A second stream over the same text counts the
    // line feeds up to where each number ends; a number holds no line feed,
    // so its line is the one it begins on.
    DataStream text(std::size_t(1) << 16);
    if (!text.open(s.dataFileName)) return lines;
    if (s.headerLines > 0) skipHeader(s, text);
    // A declared no-data value changes what a z is, not how many numbers
    // a record has: the text is read as it stands.
    long long numbers = 0;
    long long feeds = 0;
    for (;;) {
        double v = 0;
        if (in.readDouble(v) != 1) break;
        const long long end = in.textOffset();
        while (text.textOffset() < end) {
            const int c = text.readChar();
            if (c < 0) break;
            if (c == '\n') ++feeds;
        }
        if (numbers % s.columnCount == 0) {
            const long long record = numbers / s.columnCount;
            note(records, record, line + feeds, lines);
            if (record >= last) break;
        }
        ++numbers;
    }
    return lines;
}

}  // namespace gridtint
