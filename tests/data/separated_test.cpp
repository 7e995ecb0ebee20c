// Separated files read through the survey and the ordered load: every case
// is the three-by-two grid of grid_files.h (z = 5 .. 10, holes where a
// marker stands) written in another layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "data/data_stream.h"
#include "data/fast_number.h"
#include "data/field_splitter.h"
#include "data/grid_loader.h"
#include "data/layout_detect.h"
#include "data/reader.h"
#include "platform/headless_ui.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

using testing::TempDir;

// Stands for a hole in the expected values. It equals nothing, itself included, so the comparisons
// ask isnan first.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// One file and the settings that read it. Column numbers count from 1. The cases use separator 1
// for commas, 2 for semicolons, 3 for tabs, 4 for blanks with a record to a line, and 0 for plain
// white space, where a record may run over a line end.
struct LayoutCase {
    const char* name;
    std::string bytes;
    int separator, decimalComma, columns, xc, yc, zc, header;
    bool useNoData;
    double noData;
    std::vector<double> grid;  // row 0 then row 1; nan for a hole
};

// Compares the loaded grid with six values, row 0 first: k = 4 is row 1, column 1. The size is
// asserted before any cell is read, since a smaller grid would be indexed out of its range. A
// failed assertion leaves this helper only, not the test that called it.
void expectGrid(const AppState& s, const std::vector<double>& want) {
    ASSERT_EQ(s.gridNx, 3);
    ASSERT_EQ(s.gridNy, 2);
    for (int k = 0; k < 6; ++k) {
        const double got = s.dataGrid[k / 3][k % 3];
        if (std::isnan(want[k]))
            EXPECT_TRUE(std::isnan(got)) << "cell " << k << " holds " << got;
        else
            EXPECT_EQ(got, want[k]) << "cell " << k;
    }
}

// Copies the case into the settings by hand, so that the survey and the load are tested without
// the layout detection.
void setUp(AppState& s, const LayoutCase& c, const std::string& path) {
    s.dataFileName = path;
    s.fieldSeparator = c.separator;
    s.decimalComma = c.decimalComma;
    s.columnCount = c.columns;
    s.xColumn = c.xc;
    s.yColumn = c.yc;
    s.zColumn = c.zc;
    s.headerLines = c.header;
    s.useNoData = c.useNoData;
    s.noDataValue = c.noData;
}

TEST(SeparatedFiles, EachLayoutGivesTheGrid) {
    const std::vector<double> full{5, 6, 7, 8, 9, 10};
    // z is 5 + x + 3y, so a value in the wrong cell shows at once: x = 2, y = 1 must hold 10. The
    // cases spell the same numbers in several ways, such as 1,0e1 for 10 with a decimal comma. In
    // the plain white-space case the second record starts at the end of one line and has its z,
    // -32768, on the next.
    const LayoutCase cases[] = {
        {"comma, quoted header (pandas, R write.csv without row names)",
         "\"x\",\"y\",\"z\"\n0,0,5\n1,0,6\n2,0,7\n0,1,8\n1,1,9\n2,1,10\n", 1, 0, 3, 1, 2, 3, 1, false, 0, full},
        {"comma with row names (R write.csv)",
         "\"\",\"x\",\"y\",\"z\"\n\"1\",0,0,5\n\"2\",1,0,6\n\"3\",2,0,7\n\"4\",0,1,8\n\"5\",1,1,9\n\"6\",2,1,10\n", 1, 0, 4,
         2, 3, 4, 1, false, 0, full},
        {"semicolon and decimal comma (R write.csv2)",
         "x;y;z\n0;0;5,0\n1;0;6\n2;0;7\n0;1;8\n1;1;9\n2;1;1,0e1\n", 2, 1, 3, 1, 2, 3, 1, false, 0, full},
        {"tab with an empty field", "x\ty\tz\n0\t0\t5\n1\t0\t\n2\t0\t7\n0\t1\t8\n1\t1\t9\n2\t1\t10\n", 3, 0, 3, 1, 2,
         3, 1, false, 0, {5, kNan, 7, 8, 9, 10}},
        {"CR LF and quoted numbers", "x,y,z\r\n\"0\",\"0\",\"5\"\r\n1,0,6\r\n2,0,7\r\n0,1,8\r\n1,1,9\r\n2,1,10\r\n", 1, 0,
         3, 1, 2, 3, 1, false, 0, full},
        {"markers NA, ---, * and a blank line", "x y z\n0 0 NA\n1 0 ---\n\n2 0 *\n0 1 8\n1 1 9\n2 1 10\n", 4, 0, 3, 1, 2,
         3, 1, false, 0, {kNan, kNan, kNan, 8, 9, 10}},
        {"a label column", "name,x,y,z\nBerlin Mitte,0,0,5\nb,1,0,6\nc,2,0,7\nd,0,1,8\ne,1,1,9\nf,2,1,10\n", 1, 0, 4,
         2, 3, 4, 1, false, 0, full},
        {"declared no-data in separated fields", "x;y;z\n0;0;5\n1;0;-9999\n2;0;7\n0;1;8\n1;1;-9999,0\n2;1;10\n", 2, 1,
         3, 1, 2, 3, 1, true, -9999, {5, kNan, 7, 8, kNan, 10}},
        {"declared no-data, plain white space (records across lines)",
         "x y z\n0 0 5 1 0\n-32768\n2 0 7\n0 1 8\n1 1 9\n2 1 10\n", 0, 0, 3, 1, 2, 3, 1, true, -32768,
         {5, kNan, 7, 8, 9, 10}},
        {"no header, last line without a line feed", "0,0,5\n1,0,6\n2,0,7\n0,1,8\n1,1,9\n2,1,10", 1, 0, 3, 1, 2, 3, 0,
         false, 0, {5, 6, 7, 8, 9, 10}},
    };
    // A new directory, state and user interface for each case keep one layout's settings and
    // messages from reaching the next.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        AppState s;
        setUp(s, c, dir.write("d.txt", c.bytes));
        HeadlessUi ui;
        // The survey comes first and the load works on the state it leaves. On failure the last
        // message shown to the user is printed, as it tells more than the stage result.
        ASSERT_EQ(surveyDataFile(s, ui), StageResult::Done) << (ui.texts().empty() ? "" : ui.texts().back());
        ASSERT_EQ(loadGridOrdered(s, ui), StageResult::Done) << (ui.texts().empty() ? "" : ui.texts().back());
        expectGrid(s, c.grid);
        // Holes and blank lines are ordinary input: a good file must be read without any message.
        EXPECT_TRUE(ui.texts().empty());
    }
}

// A file that the survey must refuse, with the complete text that the user is to see.
struct BadCase {
    const char* name;
    std::string bytes;
    int separator, columns;
    std::string message;
};

TEST(SeparatedFiles, ABadLineEndsTheSurveyNamingIt) {
    const BadCase cases[] = {
        {"x not a number", "x,y,z\n0,0,5\nabc,0,6\n", 1, 3,
         "File error at data line 2 \nline 3 of the file: x is not a number (\"abc\")"},
        {"y missing", "x,y,z\n0,0,5\n1,NA,6\n", 1, 3, "File error at data line 2 \nline 3 of the file: y is missing (\"NA\")"},
        {"z text", "x,y,z\n0,0,5\n1,0,high\n", 1, 3,
         "File error at data line 2 \nline 3 of the file: z is neither a number nor a missing-value marker (\"high\")"},
        {"a number with text after it", "x,y,z\n0,0,5\n1,0,6m\n", 1, 3,
         "File error at data line 2 \nline 3 of the file: z is neither a number nor a missing-value marker (\"6m\")"},
        {"a quote that never closes", "x,y,z\n0,0,5\n\"1,0,6\n2,0,7\n", 1, 3,
         "File error at data line 2 \nline 3 of the file: a quoted field does not end on its line"},
        {"the separator changes mid-file", "x,y,z\n0,0,5\n1;0;6\n", 1, 3,
         "File error at data line 2 \nline 3 of the file: 1 fields where the settings have 3"},
        {"fields beyond 256", "x,y,z\n0,0,5\n" + std::string(300, ',') + "\n", 1, 3,
         "File error at data line 2 \nline 3 of the file: 256 fields where the settings have 3"},
        {"the first record", "x,y,z\n0,0\n", 1, 3,
         "File Error reading data after header\nline 2 of the file: 2 fields where the settings have 3"},
        {"a line of 2 MiB", "x,y,z\n0,0,5\n" + std::string(2 << 20, '1') + "\n1,0,6\n", 1, 3,
         "File error at data line 2 \nline 3 of the file: the line is longer than 1048576 characters"},
        {"a decimal comma with commas between fields", "0,0,5\n", 1, 3,
         "A decimal comma cannot be read in fields separated by commas"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        AppState s;
        s.dataFileName = dir.write("d.txt", c.bytes);
        s.fieldSeparator = c.separator;
        s.columnCount = c.columns;
        // Turns the decimal comma on just for the case whose message starts with these words;
        // rfind with position 0 is a test for a prefix. The header count and the x, y and z
        // columns keep the defaults of AppState.
        s.decimalComma = c.message.rfind("A decimal comma", 0) == 0;
        HeadlessUi ui;
        EXPECT_EQ(surveyDataFile(s, ui), StageResult::Failed);
        // Comparing the whole list also catches a second message after the first.
        EXPECT_EQ(ui.texts(), std::vector<std::string>{c.message});
        // A refused file must not leave a count of records behind, even where good lines came
        // before the bad one.
        EXPECT_EQ(s.dataCount, 0);
    }
}

// The splitter's lines meet block ends anywhere: the numbers read are the
// same whatever the block size.
TEST(SeparatedFiles, BlockEndsAnywhereGiveTheSameNumbers) {
    // The header holds quotes and separators on purpose: it has to be skipped as a line, not split
    // into fields.
    std::string bytes = "# a header line of some length, with \"quotes\" and ; , in it\n";
    std::vector<double> want;
    for (int k = 0; k < 200; ++k) {
        // For k = 1 the line is "r1";1,5;1;3,25 and gives 1.5, 1 and 3.25. The label in the first
        // field moves x, y and z to columns 2, 3 and 4, and every fifth record has NA for z. The
        // fractions .5 and .25 are exact in binary, so the values can be compared with ==.
        bytes += "\"r" + std::to_string(k) + "\";" + std::to_string(k) + ",5;" + std::to_string(k % 7) + ";" +
                 (k % 5 == 0 ? "NA" : std::to_string(k * 3) + ",25") + "\r\n";
        want.push_back(k + 0.5);
        want.push_back(k % 7);
        want.push_back(k % 5 == 0 ? kNan : k * 3 + 0.25);
    }
    TempDir dir;
    const std::string path = dir.write("d.txt", bytes);
    AppState s;
    s.fieldSeparator = kSeparatorSemicolon;
    s.decimalComma = 1;
    s.columnCount = 4;
    s.xColumn = 2;
    s.yColumn = 3;
    s.zColumn = 4;
    s.headerLines = 1;
    // With a block of one byte, each quote, decimal comma and CR LF pair is cut by a block end;
    // 4096 bytes hold many whole lines.
    for (std::size_t block : {1u, 2u, 7u, 64u, 4096u}) {
        SCOPED_TRACE(block);
        DataStream in(block);
        ASSERT_TRUE(in.open(path));
        // The stream was built from a block size alone, so the separator, the columns and the
        // header count reach it through these two calls, which come after open and before the
        // first number.
        prepareDataStream(s, in);
        skipHeader(s, in);
        for (std::size_t k = 0; k < want.size(); ++k) {
            double v = 0;
            ASSERT_EQ(in.readDouble(v), 1) << k;
            if (std::isnan(want[k]))
                EXPECT_TRUE(std::isnan(v)) << k;
            else
                EXPECT_EQ(v, want[k]) << k;
        }
        double v = 0;
        // -1 is the end of the data, unlike 1 for a number read and 0 for a failure.
        EXPECT_EQ(in.readDouble(v), -1);
        EXPECT_TRUE(in.eof());
    }
}

// What the C library makes of one field of a separated line, trimmed and
// unquoted, a decimal comma read as a point: the numbers every way of
// reading such a line must give, to the bit.
double fieldValue(std::string f, bool decimalComma) {
    while (!f.empty() && (f.front() == ' ' || f.front() == '\t')) f.erase(f.begin());
    while (!f.empty() && (f.back() == ' ' || f.back() == '\t')) f.pop_back();
    // The blanks outside the quotes must be gone by now, or the quotes would not be the first and
    // last characters. Blanks inside them stay.
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = f.substr(1, f.size() - 2);
    bool ok = true;
    // A marker gives the NaN of the reading's own conversion, because the results are compared bit
    // by bit and NaNs can differ in their bits. The test stands before strtod, which could make no
    // number of NA or an empty field.
    if (isMissingMarker(f.data(), f.size())) return convertInCLocale("nan", ok);
    if (decimalComma)
        for (char& c : f)
            if (c == ',') c = '.';
    char* end = nullptr;
    const double v = std::strtod(f.c_str(), &end);  // the test's process keeps the C locale
    // Checks the expectation itself: strtod stops quietly at a character it cannot use, and a
    // half-read field would become a wrong wanted value.
    EXPECT_TRUE(!f.empty() && end == f.c_str() + f.size()) << f;
    return v;
}

// Splits at every separator, quoted or not, which suffices because no quoted field in these lines
// holds one. It starts with one empty field, so "1|2|" gives three, the last empty, and that one
// counts as a missing value.
std::vector<std::string> fieldsOf(const std::string& line, char sep) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == sep)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// Lines of three plain numbers are read where they stand in the block, and
// every other line by the splitter from there on: however the two kinds
// mix, whatever the block size, the helper threads and where their parts
// end, the numbers are the C library's for each field.
TEST(SeparatedFiles, PlainAndOtherLinesMixedGiveEachFieldsNumber) {
    // A separator, a decimal mark and a line end to write the same lines with.
    struct Kind {
        const char* name;
        int separator, decimalComma;
        const char* lineEnd;
    };
    const Kind kinds[] = {{"comma", kSeparatorComma, 0, "\n"},
                          {"comma, CR LF", kSeparatorComma, 0, "\r\n"},
                          {"semicolon, decimal comma", kSeparatorSemicolon, 1, "\n"},
                          {"tab", kSeparatorTab, 0, "\n"},
                          {"tab, decimal comma", kSeparatorTab, 1, "\n"}};
    // Written with '.' for the decimal mark and '|' for the separator.
    const char* const others[] = {"12345678.123456789|-0.000001|+7", "1e5|2.5E-3|-1e-310", "1|2|NA", "1|2|",
                                  "3|4|--", "", "\"5\"|\"6\"|\"7.5\"", " 8 | 9 |10 ", "1|2|1e999", "0x1p3|2|3",
                                  "nan|1|2", "1.|.5|-.5", "00000000000000000001.5|2|3"};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const char sep = separatorChar(kind.separator);
        const char mark = kind.decimalComma ? ',' : '.';
        // Both replacements are made in one pass over the original characters. Done one after the
        // other, they could take a new decimal comma for a separator or the reverse. With
        // semicolons and a decimal comma, "1.5|2" becomes "1,5;2".
        const auto spell = [&](std::string t) {
            for (char& c : t) c = c == '.' ? mark : c == '|' ? sep : c;
            return t;
        };
        std::string bytes = spell("x|y|z") + kind.lineEnd;
        std::vector<double> want;
        std::size_t other = 0;
        for (int k = 0; k < 3000; ++k) {
            // One line in 97 is an odd one, at k = 13, 110 and so on: 31 lines, which take each of
            // the 13 spellings at least twice. Long runs of plain lines lie between them. The
            // plain line for k = 1 is 1.5|1|-7919.0625 before spelling.
            std::string line = k % 97 == 13 ? spell(others[other++ % std::size(others)])
                                            : spell(std::to_string(k) + ".5|" + std::to_string(k % 17) + "|-" +
                                                    std::to_string(k * 7919) + ".0625");
            bytes += line + kind.lineEnd;
            // The reading passes over a blank line, so it adds no wanted values; split as a record
            // it would add an empty field and shift everything after it.
            if (line.find_first_not_of(" \t") == std::string::npos) continue;  // a blank line
            for (const std::string& f : fieldsOf(line, sep)) want.push_back(fieldValue(f, kind.decimalComma != 0));
        }
        TempDir dir;
        AppState s;
        s.dataFileName = dir.write("d.txt", bytes);
        s.fieldSeparator = kind.separator;
        s.decimalComma = kind.decimalComma;
        s.columnCount = 3;
        s.headerLines = 1;
        // A block size and the options for the bulk reading. The small figures make blocks and
        // parts end inside lines and fields; the last entry reads with the defaults.
        struct Reading {
            std::size_t block;
            BulkOptions bulk;
        };
        const Reading readings[] = {{7, {1, 16, 64}}, {64, {3, 16, 64}}, {4096, {3, 64, 512}}, {4096, {4, 1, 2}},
                                    {DataStream::kDefaultBlock, {}}};
        for (const Reading& r : readings) {
            SCOPED_TRACE(r.block);
            DataStream in(r.block, r.bulk);
            ASSERT_TRUE(in.open(s.dataFileName));
            prepareDataStream(s, in);
            skipHeader(s, in);
            for (std::size_t k = 0; k < want.size(); ++k) {
                double v = 0;
                ASSERT_EQ(in.readDouble(v), 1) << k;
                // Compares bits rather than values: == would fail for the NaN of a missing z and
                // would let -0 pass for 0. This also holds the fast reading to strtod's rounding
                // in the last digit.
                ASSERT_EQ(std::memcmp(&v, &want[k], sizeof v), 0) << k << ": " << v << " for " << want[k];
            }
            double v = 0;
            EXPECT_EQ(in.readDouble(v), -1);
            EXPECT_TRUE(in.eof());
            // An empty text shows that the reading stopped at the end of the file and not at a
            // line it could not split.
            EXPECT_EQ(in.splitProblem(), "");
        }
    }
}

// A line that cannot be a record, far into a file of plain lines read
// where they stand, is named by its own line number: the lines of every
// block before it count.
TEST(SeparatedFiles, ABadLineAfterManyPlainOnesIsNamedByItsLine) {
    std::string bytes = "x;y;z\n";
    for (int k = 0; k < 5000; ++k) bytes += std::to_string(k) + ";0,5;1,25\n";
    bytes += "1;0,5;-\n2;0,5;3\n";
    TempDir dir;
    AppState s;
    s.dataFileName = dir.write("d.txt", bytes);
    s.fieldSeparator = kSeparatorSemicolon;
    s.decimalComma = 1;
    s.columnCount = 3;
    s.headerLines = 1;
    // The smallest block holds only a few lines, so the line count has to be carried over many
    // blocks; the largest, 2 MiB, takes the whole file at once.
    for (std::size_t block : {64u, 4096u, 1u << 21}) {
        SCOPED_TRACE(block);
        DataStream in(block, BulkOptions{3, 256, 4096});
        ASSERT_TRUE(in.open(s.dataFileName));
        prepareDataStream(s, in);
        skipHeader(s, in);
        std::size_t read = 0;
        double v = 0;
        while (in.readDouble(v) == 1) ++read;
        // The bad line's x and y are valid numbers but are not handed out: a record is given whole
        // or not at all, so the count stops at 15000.
        EXPECT_EQ(read, 5000u * 3);
        EXPECT_EQ(in.splitProblem(), "line 5002 of the file: z is neither a number nor a missing-value marker (\"-\")");
    }
}

// A UTF-8 byte-order mark before the text, as spreadsheets write one, is
// no part of it, wherever the first block ends and whatever the reading;
// the same bytes anywhere else are text.
TEST(SeparatedFiles, AByteOrderMarkBeforeTheTextIsDropped) {
    // Three bytes, so blocks of one and two bytes end inside the mark and a block of three ends
    // right behind it.
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        int separator;
        std::string bytes;
        // The numbers in the files run 1, 2, 3 and on, so the k-th one read must equal k.
        int numbers;  // read before the end or a failure
        int last;     // what the read after them gives
    };
    const Case cases[] = {
        {"white space", kSeparatorWhiteSpace, mark + "1 2 3\n4 5 6\n", 6, -1},
        {"comma", kSeparatorComma, mark + "1,2,3\r\n4,5,6\r\n", 6, -1},
        {"tab, quoted", kSeparatorTab, mark + "\"1\"\t2\t3\n4\t5\t6\n", 6, -1},
        {"the mark after the first line", kSeparatorWhiteSpace, "1 2 3\n" + mark + "4 5 6\n", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        AppState s;
        s.dataFileName = dir.write("d.txt", c.bytes);
        s.fieldSeparator = c.separator;
        s.columnCount = 3;
        // Without a header, the first number stands directly behind the mark. A mark left in the
        // text would make that number unreadable instead of vanishing with a skipped line.
        s.headerLines = 0;
        for (std::size_t block : {1u, 2u, 3u, 4096u}) {
            SCOPED_TRACE(block);
            DataStream in(block);
            ASSERT_TRUE(in.open(s.dataFileName));
            prepareDataStream(s, in);
            double v = 0;
            for (int k = 1; k <= c.numbers; ++k) {
                ASSERT_EQ(in.readDouble(v), 1) << k;
                EXPECT_EQ(v, k);
            }
            // -1 for the files that end well; 0 where the mark stands before the 4 on the second
            // line and makes it no number.
            EXPECT_EQ(in.readDouble(v), c.last);
        }
    }
    // The preview shows the first line without it.
    TempDir dir;
    AppState s;
    // The preview must drop the carriage return as well as the mark, or the first line would not
    // equal the plain text.
    s.dataFileName = dir.write("d.csv", mark + "x,y,z\r\n0,0,5\r\n");
    HeadlessUi ui;
    std::string first, second;
    ASSERT_TRUE(readPreviewLines(s, ui, first, second));
    EXPECT_EQ(first, "x,y,z");
    EXPECT_EQ(second, "0,0,5");
}

// The detection splits lines by the reading's own rule: what it proposes
// for a file reads that file's grid, however its fields are quoted or
// padded.
TEST(SeparatedFiles, DetectionSplitsLinesAsTheReadingDoes) {
    // The quoted label holds a semicolon and doubled quotes. Cut at every semicolon, its line
    // would have five fields where the header has four, and detection and reading could disagree
    // about the columns.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"quoted numbers padded inside their quotes",
         "\"x\",\"y\",\"z\"\n\" 0\",\" 0 \",\"5 \"\n\" 1\",\" 0 \",\"6 \"\n\" 2\",\" 0 \",\"7 \"\n\" 0\",\" 1 \",\"8 \"\n"
         "\" 1\",\" 1 \",\"9 \"\n\" 2\",\" 1 \",\"10\"\n"},
        {"a quoted label holding the separator and a quote",
         "name;x;y;z\n\"a;\"\"b\"\"\";0;0;5\n\"c\";1;0;6\n\"d\";2;0;7\n\"e\";0;1;8\n\"f\";1;1;9\n\"g\";2;1;10\n"},
        {"tabs with blanks around the fields", "x\ty\tz\n0 \t 0\t5\n1 \t 0\t6\n2 \t 0\t7\n0 \t 1\t8\n1 \t 1\t9\n2 \t 1\t10\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        AppState s;
        s.dataFileName = dir.write("d.txt", c.bytes);
        const DetectedLayout d = detectLayout(c.bytes, true);
        ASSERT_TRUE(d.found) << d.problem;
        // Apart from the file name, no setting is made by hand, so the grid below depends on what
        // was detected.
        applyDetectedLayout(d, s);
        // Detecting from the file itself must agree with the settings taken from the bytes in
        // memory; an empty text means no difference.
        EXPECT_EQ(layoutDisagreement(detectFileLayout(s.dataFileName), s), "");
        HeadlessUi ui;
        ASSERT_EQ(surveyDataFile(s, ui), StageResult::Done) << (ui.texts().empty() ? "" : ui.texts().back());
        ASSERT_EQ(loadGridOrdered(s, ui), StageResult::Done) << (ui.texts().empty() ? "" : ui.texts().back());
        expectGrid(s, {5, 6, 7, 8, 9, 10});
    }
}

// The whole field has to match, and spelling counts: "NA" is a marker and "NAN" is not. The empty
// field is one too, which makes a hole of a z left out. "-1" and "0" must stay numbers, and "none"
// must stay an error, not a silent hole.
TEST(SeparatedFiles, MarkersAreTheListedOnes) {
    for (const char* m : {"", "NA", "na", "N/A", "NULL", "---", "--", "*"}) EXPECT_TRUE(isMissingMarker(m, std::strlen(m))) << m;
    for (const char* m : {"-", "0", "NAN", "**", "none", "-1"}) EXPECT_FALSE(isMissingMarker(m, std::strlen(m))) << m;
}

}  // namespace
}  // namespace gridtint
