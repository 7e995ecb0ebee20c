// The file lines of records, as the point box names them: header lines,
// blank lines, records across lines and the separated layouts as the
// tools that write them lay them out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/field_splitter.h"
#include "data/record_lines.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

TEST(RecordLines, EachLayoutNamesTheLineARecordBeginsOn) {
    struct Case {
        const char* name;
        std::string bytes;
        int separator, columns, header;
        std::vector<long long> records, lines;  // asked for, and their lines (-1: none)
    };
    const Case cases[] = {
        {"white space: two header lines, a blank line, a record across two lines",
         "x y z\nsecond header line\n0 0 1\n\n10 0\n11\n5 10 21\n", kSeparatorWhiteSpace, 3, 2, {0, 1, 2}, {3, 5, 7}},
        {"white space: a comment header as numpy savetxt writes it",
         "# x y z\n# written by numpy savetxt\n0 10 0.25\n1 10 1.25\n", kSeparatorWhiteSpace, 3, 2, {1, 0}, {4, 3}},
        {"white space: a header count below 0 skips nothing, not even a character", "1\n2 3\n4 5 6\n",
         kSeparatorWhiteSpace, 3, -1, {0, 1}, {1, 3}},
        // 0 0 5.5 | .0 -1 -2 | 0 7 1e5 | 2 3 4 | 5
        {"white space: tokens the reading takes as two numbers, and CR LF lines",
         "x y z\r\n0 0 5.5.0\r\n-1-2 0\r\n7 1e5 2\r\n\r\n3 4 5\r\n", kSeparatorWhiteSpace, 3, 1, {1, 2, 3, 4, 5},
         {2, 3, 4, 6, -1}},
        {"comma: a header (pandas to_csv) and a blank line",
         "x,y,z\n0.5,0,1\n\n10,0,11\n5,10,21\n", kSeparatorComma, 3, 1, {0, 1, 2}, {2, 4, 5}},
        {"comma: row names, quoted header and CR LF (R write.csv), a blank line of blanks",
         "\"\",\"x\",\"y\",\"z\"\r\n\"1\",0,0,1\r\n \t\r\n\"2\",10,0,11\r\n\"3\",5,10,21\r\n", kSeparatorComma, 4, 1,
         {2, 1, 0}, {5, 4, 2}},
        {"semicolon and decimal comma (R write.csv2), two blank lines before the last record",
         "x;y;z\n0;0;1,5\n1;0;2,5\n\n\n2;0;3,5", kSeparatorSemicolon, 3, 1, {2}, {6}},
        {"tab with an empty z field, and a record past the end",
         "x\ty\tz\n0\t0\t\n1\t0\t7\n", kSeparatorTab, 3, 1, {0, 1, 2}, {2, 3, -1}},
        {"blanks between fields, indented, one record asked twice",
         "  x   y  z\n\n   0  0   1\n  1 0 2\n", kSeparatorSpaces, 3, 1, {1, 1, 0}, {4, 4, 3}},
    };
    testing::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState s;
        s.dataFileName = dir.write("records.txt", c.bytes);
        s.fieldSeparator = c.separator;
        // The comma can be a decimal mark only where it does not separate the fields.
        s.decimalComma = c.separator == kSeparatorSemicolon;
        s.columnCount = c.columns;
        // The last three fields are x, y and z, so with four columns the row names in field 1 are
        // passed over.
        s.xColumn = c.columns - 2;
        s.yColumn = c.columns - 1;
        s.zColumn = c.columns;
        s.headerLines = c.header;
        EXPECT_EQ(recordLines(s, c.records), c.lines);
    }
    // A file that cannot be opened gives -1 for each record asked, so the answer keeps its length.
    AppState gone;
    gone.dataFileName = dir.file("no such file");
    EXPECT_EQ(recordLines(gone, {0, 3}), (std::vector<long long>{-1, -1}));
}

// Far into a file, past the blocks of both streams it reads with, each
// record spanning two lines with CR LF ends.
TEST(RecordLines, ARecordFarIntoTheFileIsNamedByItsLine) {
    testing::TempDir dir;
    std::string bytes = "x y z\r\n";
    const int count = 200000;
    // About three megabytes in all. A line end counted twice or lost anywhere before a record
    // would shift its answer.
    for (int k = 0; k < count; ++k) bytes += std::to_string(k) + " 0\r\n" + std::to_string(k % 7) + ".25\r\n";
    AppState s;
    s.dataFileName = dir.write("far.txt", bytes);
    s.columnCount = 3;
    s.headerLines = 1;
    const std::vector<long long> records = {count - 1, 1, 123457, count};
    EXPECT_EQ(recordLines(s, records), (std::vector<long long>{2 + 2LL * (count - 1), 4, 2 + 2LL * 123457, -1}));
}

}  // namespace
}  // namespace gridtint
