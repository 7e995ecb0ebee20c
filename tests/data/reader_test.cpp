/*
 * Checks the reading of data files from the preview of the first two lines to the skipping of the
 * header and the picking of x, y and z from a record. The tests write small files, set the layout
 * in an AppState and compare the values, the messages collected by HeadlessUi and the position
 * left in the stream. Header skipping and record reading share one DataStream, so each starts
 * where the one before stopped. Files that are missing, unreadable or of the wrong kind must give
 * their own message, in the preview and, for most of them, in the survey too.
 */
#include "data/reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/headless_ui.h"
#include "support/restricted_run.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

using testing::TempDir;

struct PreviewCase {
    const char* name;
    std::string bytes;
    std::string first, second;
    std::string message;  // empty: none
};

// A line counts as complete only with its line feed. Without one its text is still handed out, but
// a message follows and dataCount drops to 0. If the first line fails, the second string is not
// written at all, which the "untouched" rows show.
TEST(ReadPreviewLinesTest, LinesAndMessages) {
    const std::string k1024(1024, 'a');
    // Lines of up to 1024 characters come back whole, and longer ones as their first 1024 and "
    // ...", with the next line still found after the real line feed. The last row gives its
    // lengths explicitly, as a string built from the bare literal would end at the NUL.
    const PreviewCase cases[] = {
        {"two lines", "x y z\n1 2 3\n4 5 6\n", "x y z", "1 2 3", ""},
        {"crlf", "x y z\r\n1 2 3\r\n", "x y z", "1 2 3", ""},
        {"first of 1024", k1024 + "\nb\n", k1024, "b", ""},
        {"first of 1025 is cut", k1024 + "a\nb\n", k1024 + " ...", "b", ""},
        {"first of 3000 is cut", std::string(3000, 'a') + "\nb\n", k1024 + " ...", "b", ""},
        {"cut line without line feed", std::string(1500, 'a'), k1024 + " ...", "untouched", "File Error - (1st line)"},
        {"no line feed", "only", "only", "untouched", "File Error - (1st line)"},
        {"empty file", "", "", "untouched", "File Error - (1st line)"},
        {"one line with lf", "only\n", "only", "", ""},
        {"second cut short", "a\nbc", "a", "bc", "File Error - (2nd line)"},
        {"second of 1025 is cut", "a\n" + k1024 + "b\n", "a", k1024 + " ...", ""},
        {"nul and 0x1a kept", std::string("a\0b\x1a\nc\n", 7), std::string("a\0b\x1a", 4), "c", ""},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        AppState s;
        s.dataFileName = dir.write("d.dat", c.bytes);
        // Any nonzero count does: it shows whether the call cleared the count or left it alone.
        s.dataCount = 42;
        HeadlessUi ui;
        std::string first = "old", second = "untouched";
        readPreviewLines(s, ui, first, second);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        if (c.message.empty()) {
            EXPECT_TRUE(ui.texts().empty());
            EXPECT_EQ(s.dataCount, 42);
        } else {
            EXPECT_EQ(ui.texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(s.dataCount, 0);
        }
    }
}

// A file that cannot be read is an error, not an empty file, in the preview
// and in the survey, whose header skipping stops at the error.
TEST(ReadPreviewLinesTest, ReadErrorIsAFileError) {
    AppState s;
    // On Linux this file opens, but reading it from offset 0 fails, since nothing is mapped at
    // address zero.
    s.dataFileName = "/proc/self/mem";
    HeadlessUi ui;
    std::string first, second;
    readPreviewLines(s, ui, first, second);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"File Error - (1st line)"});

    ui.clear();
    // With this many lines to skip, a loop that watched only for line feeds would run two billion
    // times before giving up.
    s.headerLines = INT_MAX;
    EXPECT_EQ(surveyDataFile(s, ui), StageResult::Failed);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"File Error reading data after header"});
}

// A folder, a named pipe or a character device is no more a data file than
// a missing name is, and each message says which it is.
TEST(ReadPreviewLinesTest, MissingFileOrFolder) {
    TempDir dir;
    // A named pipe without a writer would block the opening for ever.
    const std::string pipe = dir.file("pipe.dat");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::pair<std::string, const char*> cases[] = {
        {dir.file("absent.dat"), "File does not exist"},
        {dir.file("absent/x.dat"), "File does not exist"},
        {dir.path().string(), "File is a folder, not a data file"},
        {pipe, "File is not a regular file"},
        // It never ends: a survey of it would read for ever.
        {"/dev/zero", "File is not a regular file"},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        AppState s;
        s.dataFileName = path;
        s.dataCount = 9;
        HeadlessUi ui;
        std::string first = "f", second = "s";
        // Here the preview returns false and leaves both strings as they were, unlike an empty
        // file, which sets the first to an empty string.
        EXPECT_FALSE(readPreviewLines(s, ui, first, second));
        EXPECT_EQ(ui.texts(), std::vector<std::string>{message});
        EXPECT_EQ(s.dataCount, 0);
        EXPECT_EQ(first, "f");
        EXPECT_EQ(second, "s");
        // The texts pile up in the ui, so the preview's message has to go before the survey's is
        // compared.
        ui.clear();
        EXPECT_EQ(surveyDataFile(s, ui), StageResult::Failed);
        EXPECT_EQ(ui.texts(), std::vector<std::string>{message});
    }
}

// A file, or a folder on the way, that the user may not read says so.
// Root reads everything, so the reading is done as another user there.
TEST(ReadPreviewLinesTest, UnreadableFileSaysSo) {
    TempDir dir;
    const std::string file = dir.write("private.dat", "0 0 1\n1 0 2\n");
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    ASSERT_EQ(::mkdir(dir.file("closed").c_str(), 0700), 0);
    // Written before the folder is closed, because a folder of mode 0 takes no new files from an
    // ordinary user.
    const std::string inside = dir.write("closed/x.dat", "0 0 1\n");
    ASSERT_EQ(::chmod(dir.file("closed").c_str(), 0), 0);
    // The first function gives up root's rights and the second does the reading. The result is 0
    // for success, 1 or 2 for the check that failed, or the code for a restriction that could not
    // be set up.
    int r = testing::runInChild(
        [] {
            if (::geteuid() != 0) return 0;
            // The group goes first: once the user id is no longer root's, the process may not
            // change its group.
            return ::setgid(65534) == 0 && ::setuid(65534) == 0 ? 0 : testing::kRestrictionUnavailable;
        },
        [&] {
            for (const std::string& path : {file, inside}) {
                AppState s;
                s.dataFileName = path;
                HeadlessUi ui;
                std::string first, second;
                if (readPreviewLines(s, ui, first, second)) return 1;
                if (ui.texts() != std::vector<std::string>{"File cannot be read: permission denied"}) return 2;
            }
            return 0;
        });
    ::chmod(dir.file("closed").c_str(), 0700);
    if (r == testing::kRestrictionUnavailable) GTEST_SKIP() << "cannot read as another user";
    EXPECT_EQ(r, 0);
}

// The skip is judged by the next character left in the stream, mostly an X set right after the
// header. A count of 0 or below still consumes one character, so "12" goes on at '2'. Too few line
// feeds end at the end of the file.
TEST(SkipHeaderTest, StopsAtLineFeedsOrEnd) {
    struct Case {
        const char* name;
        std::string bytes;
        int headerLines;
        int next;  // the character read after the skip; -1 the end
        bool eof;
    };
    const std::string long1500 = std::string(1500, 'h') + "\nX";
    const Case cases[] = {
        {"one line", "head\nX", 1, 'X', false},
        {"two lines crlf", "a\r\nb\r\nX", 2, 'X', false},
        {"a line of 1500 is skipped whole", long1500, 1, 'X', false},
        {"a long line after a short one", "a\n" + long1500, 2, 'X', false},
        {"two long lines", std::string(1500, 'a') + "\n" + std::string(1000, 'b') + "\nX", 2, 'X', false},
        {"a line of 100000", std::string(100000, 'c') + "\nX", 1, 'X', false},
        {"zero reads one character", "12", 0, '2', false},
        {"negative reads one character", "\n2", -3, '2', false},
        {"fewer line feeds than lines", "a\nb", 3, -1, true},
        {"empty file", "", 1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        AppState s;
        s.headerLines = c.headerLines;
        DataStream in;
        ASSERT_TRUE(in.open(dir.write("d", c.bytes)));
        skipHeader(s, in);
        EXPECT_EQ(in.eof(), c.eof);
        if (!c.eof) {
            EXPECT_EQ(in.readChar(), c.next);
        }
    }
    // Numbers beyond the 1024th character of a header line are header too.
    TempDir dir;
    AppState s;
    s.headerLines = 1;
    DataStream in;
    ASSERT_TRUE(in.open(dir.write("d", std::string(1024, ' ') + "1 2 3 4\n5 6 7 8\n")));
    skipHeader(s, in);
    double x = 0, y = 0, z = 0;
    // A skip that stopped after 1024 characters would read x 1 and z 3 from the rest of the header
    // line.
    EXPECT_EQ(readDataRecord(s, in, x, y, z), 0);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(z, 7);
}

TEST(ReadDataRecordTest, PicksFieldsAndTakesLog) {
    TempDir dir;
    AppState s;
    // Records are counted in numbers, not lines: four make one record, so the second line gives 5
    // 0 7 8 and leaves the 9 over.
    s.columnCount = 4;
    s.xColumn = 4;
    s.yColumn = 4;  // two indices may name one field
    s.zColumn = 2;
    DataStream in;
    ASSERT_TRUE(in.open(dir.write("d", "1 100 3 4\n5 0 7 8 9")));
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(readDataRecord(s, in, x, y, z), 0);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(z, 100);
    // The logarithm is applied to z alone; x still comes back as the plain 8.
    s.takeLog = 1;
    ASSERT_EQ(readDataRecord(s, in, x, y, z), 0);
    EXPECT_EQ(z, -16);  // log10(|0| + 1e-16)
    EXPECT_EQ(x, 8);
    // The surplus 9 starts a record that the end of the file cuts short; the
    // outputs stay as they were.
    EXPECT_EQ(readDataRecord(s, in, x, y, z), -1);
    EXPECT_EQ(x, 8);
    EXPECT_TRUE(in.eof());
}

// A layout is accepted with 1 to 255 columns and each of x, y and z between 1 and the column
// count. recordLayoutProblem answers with an empty text then, and readDataRecord must agree with
// it in every row.
TEST(ReadDataRecordTest, RefusesLayoutsOutsideTheRecord) {
    struct Case {
        int columns, x, y, z;
        bool ok;
    };
    const Case cases[] = {
        {3, 1, 2, 3, true},  {255, 1, 2, 255, true}, {0, 1, 1, 1, false}, {-1, 1, 1, 1, false},
        {256, 1, 2, 3, false}, {3, 0, 2, 3, false},  {3, 1, 4, 3, false}, {3, 1, 2, -5, false},
        {300, 256, 2, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.columns << " " << c.x << " " << c.y << " " << c.z);
        TempDir dir;
        AppState s;
        s.columnCount = c.columns;
        s.xColumn = c.x;
        s.yColumn = c.y;
        s.zColumn = c.z;
        EXPECT_EQ(recordLayoutProblem(s).empty(), c.ok);
        // The numbers 1 to 255 on one line are enough for the widest accepted layout, so a refusal
        // comes from the layout and not from a short file.
        std::string line;
        for (int i = 1; i <= 255; ++i) line += std::to_string(i) + " ";
        DataStream in;
        ASSERT_TRUE(in.open(dir.write("d", line + "\n")));
        double x = -1, y = -1, z = -1;
        EXPECT_EQ(readDataRecord(s, in, x, y, z), c.ok ? 0 : -1);
        if (!c.ok) {
            EXPECT_EQ(in.readChar(), '1');  // nothing was consumed
        }
    }
}

}  // namespace
}  // namespace gridtint
