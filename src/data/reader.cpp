// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/format.h"

namespace gridtint {

namespace {

constexpr std::size_t kPreviewLineMax = 1024;

// Reads one line into `line` (without its line feed), keeping its first
// 1024 characters and " ..." in place of the rest. false when the file ends
// before the line feed.
bool readPreviewLine(DataStream& in, std::string& line, bool& endedAtStart) {
    line.clear();
    endedAtStart = false;
    bool cut = false;
    for (;;) {
        int c = in.readChar();
        if (c < 0) {
            endedAtStart = line.empty() && in.eof();  // not after a read error
            return false;
        }
        if (c == '\n') return true;
        if (cut) continue;
        if (line.size() == kPreviewLineMax) {
            line += " ...";
            cut = true;
            continue;
        }
        line.push_back(static_cast<char>(c));
    }
}

}  // namespace

std::string recordLayoutProblem(const AppState& s) {
    if (s.columnCount < 1 || s.columnCount > kMaxRecordFields)
        return formatText("Number of fields per line must be 1 to %d (now %d)", kMaxRecordFields,
                          s.columnCount);
    if (s.fieldSeparator < kSeparatorWhiteSpace || s.fieldSeparator > kSeparatorLast)
        return formatText("Field separator must be 0 to %d (now %d)", kSeparatorLast, s.fieldSeparator);
    if (s.decimalComma != 0 && s.fieldSeparator == kSeparatorComma)
        return "A decimal comma cannot be read in fields separated by commas";
    if (s.decimalComma != 0 && s.fieldSeparator == kSeparatorWhiteSpace)
        return "A decimal comma is read only in separated fields (field separator 1 to 4)";
    auto bad = [&](int field) { return field < 1 || field > s.columnCount; };
    if (bad(s.xColumn) || bad(s.yColumn) || bad(s.zColumn))
        return formatText("Field numbers of x, y and z must be 1 to %d (now %d, %d, %d)",
                          s.columnCount, s.xColumn, s.yColumn, s.zColumn);
    return {};
}

int readDataRecord(const AppState& s, DataStream& in, double& x, double& y, double& z) {
    double rz;
    if (readDataFields(s, in, x, y, rz) != 0) return -1;
    z = recordZ(s, rz);
    return 0;
}

void skipHeader(const AppState& s, DataStream& in) {
    if (s.headerLines <= 0) {
        in.readChar();
        return;
    }
    long long lineFeeds = 0;
    for (;;) {
        int c = in.readChar();
        if (c < 0) return;  // the end, or a read error that the first record will meet
        if (c == '\n' && ++lineFeeds == s.headerLines) return;
    }
}

void reportDataInputFailure(AppState& s, Ui& ui, const std::string& text) {
    showMessage(ui, text);
    s.dataCount = 0;
}

StageResult failDataInput(AppState& s, Ui& ui, const std::string& text) {
    reportDataInputFailure(s, ui, text);
    return StageResult::Failed;
}

StageResult failDataRead(AppState& s, Ui& ui, const DataStream& in, const std::string& text) {
    if (in.cancelled()) return failDataInput(s, ui, kReadingCancelled);
    if (!in.problem().empty()) return failDataInput(s, ui, in.problem() + "\n" + text);
    const std::string problem = in.splitProblem();
    if (problem.empty()) return failDataInput(s, ui, text);
    // The line error's own texts end with a line feed already.
    const bool ended = !text.empty() && text.back() == '\n';
    return failDataInput(s, ui, text + (ended ? "" : "\n") + problem);
}

void prepareDataStream(const AppState& s, DataStream& in) {
    if (needsSplitter(s)) in.splitFields(fieldLayoutOf(s));
    in.setRecordWidth(recordWidth(s));
}

std::string dataOpenFailureText(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno == EACCES ? "File cannot be read: permission denied" : "File does not exist";
    if (S_ISDIR(st.st_mode)) return "File is a folder, not a data file";
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode)) return "File is not a regular file";
    // It is there and of a kind that is read, so the open itself failed.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return "File cannot be read";
    }
    return errno == EACCES ? "File cannot be read: permission denied"
                           : std::string("File cannot be read: ") + std::strerror(errno);
}

void reportDataOpenFailure(AppState& s, Ui& ui) { reportDataInputFailure(s, ui, dataOpenFailureText(s.dataFileName)); }

StageResult failDataOpen(AppState& s, Ui& ui) {
    reportDataOpenFailure(s, ui);
    return StageResult::Failed;
}

bool readPreviewLines(AppState& s, Ui& ui, std::string& first, std::string& second) {
    // Two lines seldom need more than a small block; a long line costs more
    // reads, never another result.
    DataStream in(std::size_t(1) << 16);
    if (!in.open(s.dataFileName)) {
        reportDataOpenFailure(s, ui);
        return false;
    }
    // A compressed stream that stops early says so before the line.
    const auto fail = [&](const char* text) {
        reportDataInputFailure(s, ui, in.problem().empty() ? std::string(text) : in.problem() + "\n" + text);
    };
    bool endedAtStart = false;
    if (!readPreviewLine(in, first, endedAtStart)) {
        fail("File Error - (1st line)");
        return true;
    }
    if (!readPreviewLine(in, second, endedAtStart) && !endedAtStart) fail("File Error - (2nd line)");
    return true;
}

}  // namespace gridtint
