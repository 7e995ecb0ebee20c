#include "data/record_lines.h"

#include <algorithm>

#include "data/data_stream.h"
#include "data/reader.h"

namespace gridtint {

std::vector<long long> recordLines(const AppState& s, const std::vector<long long>& records) {
    std::vector<long long> lines(records.size(), -1);
    if (records.empty() || s.columnCount < 1) return lines;
    DataStream in;
    if (!in.open(s.dataFileName)) return lines;
    long long line = 1;
    if (s.headerLines != 0) {
        skipHeader(s, in);
        if (s.headerLines > 0) line += s.headerLines;
    }
    const long long last = *std::max_element(records.begin(), records.end());
    long long numbers = 0;
    bool inNumber = false;
    for (;;) {
        const int c = in.readChar();
        if (c < 0) break;
        if (DataStream::isSpace(static_cast<char>(c))) {
            inNumber = false;
            if (c == '\n') ++line;
            continue;
        }
        if (inNumber) continue;
        inNumber = true;
        if (numbers % s.columnCount == 0) {
            const long long record = numbers / s.columnCount;
            for (std::size_t i = 0; i < records.size(); ++i)
                if (records[i] == record) lines[i] = line;
            if (record >= last) break;
        }
        ++numbers;
    }
    return lines;
}

}  // namespace gridtint
