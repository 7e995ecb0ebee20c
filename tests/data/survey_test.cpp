/*
 * Checks the survey that reads a data file once and works out its ranges, steps, grid size, record
 * order and record count. The fixture's survey() writes the bytes to a file and runs
 * surveyDataFile on it; the tests then compare the fields of the state and the texts shown. The
 * state lives for a whole test, so loops over cases reset what an earlier case could have left
 * behind. Failures matter as much as results: dataCount must drop to 0, while other fields keep
 * their old values or what was surveyed up to the error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/reader.h"
#include "data/survey_cache.h"
#include "grid_files.h"
#include "platform/headless_ui.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

using testing::smallGrid;
using testing::TempDir;

// The expected state after a survey; the cases fill it by position, so the order of the members
// matters. An xFirst of 1 stands for files that run along x first, 0 for files that run along y
// first.
struct Survey {
    double xMin, xMax, yMin, yMax, zMin, zMax, dx, dy;
    int gridNx, gridNy, xFirst, dataCount;
};

struct SurveyCase {
    const char* name;
    std::string bytes;
    Survey want;
};

class SurveyTest : public ::testing::Test {
protected:
    // Overwrites the same file at each call but keeps the state, so settings made before the call
    // apply and old results stay visible.
    StageResult survey(const std::string& bytes) {
        s.dataFileName = dir.write("d.dat", bytes);
        return surveyDataFile(s, ui);
    }
    void expectSurvey(const Survey& w) {
        EXPECT_EQ(s.xMin, w.xMin);
        EXPECT_EQ(s.xMax, w.xMax);
        EXPECT_EQ(s.yMin, w.yMin);
        EXPECT_EQ(s.yMax, w.yMax);
        EXPECT_EQ(s.zMin, w.zMin);
        EXPECT_EQ(s.zMax, w.zMax);
        EXPECT_EQ(s.dx, w.dx);
        EXPECT_EQ(s.dy, w.dy);
        EXPECT_EQ(s.gridNx, w.gridNx);
        EXPECT_EQ(s.gridNy, w.gridNy);
        EXPECT_EQ(s.xFirst, w.xFirst);
        EXPECT_EQ(s.dataCount, w.dataCount);
    }
    TempDir dir;
    AppState s;
    HeadlessUi ui;
    void SetUp() override {
        s.columnCount = 3;
        s.xFirst = 7;  // shows whether the survey set it
    }
};

TEST_F(SurveyTest, DescribesTheGrid) {
    // The grid width follows from the first record, after record 2, that differs from record 1 in
    // both x and y. In "diagonal start" that is record 5, so gridNx is 5 - 2 = 3 and gridNy 5 / 3
    // = 1. "surplus number" reads as (0, 0, 5), (9, 1, 0), (6, 2, 0) and a lone 7 that is dropped:
    // record 3 gives gridNx 1 and gridNy 3. Records that do not fill a row still count in
    // dataCount and the ranges, as with seven records, where 7 / 3 gives 2 rows but yMax is 2.
    const SurveyCase cases[] = {
        {"rows", smallGrid(), {0, 2, 0, 1, 5, 10, 1, 1, 3, 2, 1, 6}},
        {"rows crlf", smallGrid(true, "\r\n"), {0, 2, 0, 1, 5, 10, 1, 1, 3, 2, 1, 6}},
        // The last record ends the file: it is neither surveyed nor counted.
        {"no last line feed", smallGrid(true, "\n", false), {0, 2, 0, 1, 5, 9, 1, 1, 3, 1, 1, 5}},
        {"columns", smallGrid(false), {0, 2, 0, 1, 5, 10, 1, 1, 3, 2, 0, 6}},
        {"seven records truncate", smallGrid() + "0 2 11\n", {0, 2, 0, 2, 5, 11, 1, 1, 3, 2, 1, 7}},
        // Decreasing x keeps setting dx: the last record off x1 gives 1 - 3.
        {"x decreasing", "h\n3 0 1\n2 0 2\n1 0 3\n3 1 4\n2 1 5\n1 1 6\n", {1, 3, 0, 1, 1, 6, -1 + -1, 1, 3, 2, 1, 6}},
        // Record 2 differs in both: the search goes on to the next such record.
        {"diagonal start", "h\n0 0 1\n1 1 2\n2 0 3\n0 1 4\n2 2 5\n", {0, 2, 0, 2, 1, 5, 1, 1, 3, 1, 1, 5}},
        {"tabs and blank lines", "h\n0\t0\t5\n\n1 0\n6\n0 1 7\n1 1 8\n", {0, 1, 0, 1, 5, 8, 1, 1, 2, 2, 1, 4}},
        // A line of four numbers shifts every following record by one.
        {"surplus number", "h\n0 0 5 9\n1 0 6\n2 0 7\n", {0, 9, 0, 2, 0, 5, 9, 1, 1, 3, 1, 3}},
    };
    for (const SurveyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has set it, so the odd value must be put back for each case.
        s.xFirst = 7;
        ui.clear();
        EXPECT_EQ(survey(c.bytes), StageResult::Done);
        EXPECT_TRUE(ui.texts().empty());
        expectSurvey(c.want);
    }
}

TEST_F(SurveyTest, TakeLogAppliesToZ) {
    s.takeLog = 1;
    ASSERT_EQ(survey("h\n0 0 0\n1 0 100\n0 1 1000\n1 1 10\n"), StageResult::Done);
    // The logarithm is taken of |z| + 1e-16, so a z of 0 gives -16 and 1000 gives 3. Both ends of
    // the range are those of the logarithms, not of the numbers in the file.
    EXPECT_EQ(s.zMin, -16);
    EXPECT_EQ(s.zMax, 3);
}

TEST_F(SurveyTest, HeaderLinesBelowOneSkipNothing) {
    s.headerLines = -2;
    std::string bytes = smallGrid();
    // The header is cut off here, so the file starts with data. skipHeader itself takes one
    // character even for counts below 1; the full count of 6 shows that the survey loses nothing:
    // of 18 numbers, one lost would leave only 5 records.
    ASSERT_EQ(survey(bytes.substr(bytes.find('\n') + 1)), StageResult::Done);
    EXPECT_EQ(s.dataCount, 6);
    s.headerLines = 0;
    ASSERT_EQ(survey(bytes.substr(bytes.find('\n') + 1)), StageResult::Done);
    EXPECT_EQ(s.dataCount, 6);
}

TEST_F(SurveyTest, LongHeaderLinesAreSkippedWhole) {
    // A header line of any length surveys as a short one does, numbers in
    // it included.
    const std::string data = smallGrid().substr(smallGrid().find('\n') + 1);
    // The run with a short header gives the values that the long ones must match.
    ASSERT_EQ(survey("x y z\n" + data), StageResult::Done);
    const double shortZMax = s.zMax;
    const int shortNx = s.gridNx, shortNy = s.gridNy;
    // The second header hides two whole records behind its 1024th character. If the skip stopped
    // there, they would be read as data and the count would be 8 instead of 6.
    for (const std::string& header : {std::string(1500, 'h'), std::string(1024, 'h') + " 0 0 5 1 0 6",
                                      std::string(70000, 'q')}) {
        SCOPED_TRACE(header.size());
        ui.clear();
        ASSERT_EQ(survey(header + "\n" + data), StageResult::Done);
        EXPECT_TRUE(ui.texts().empty());
        EXPECT_EQ(s.dataCount, 6);
        EXPECT_EQ(s.gridNx, shortNx);
        EXPECT_EQ(s.gridNy, shortNy);
        EXPECT_EQ(s.zMax, shortZMax);
    }
}

TEST_F(SurveyTest, MissingZValuesAreCountedButStayOutOfTheZRange) {
    struct Case {
        const char* name;
        std::string bytes;
        int takeLog;
        double zMin, zMax;
    };
    // Infinities count as missing just like NaN. Two cases have the missing value in record 1, so
    // the range cannot simply start from the first z: comparisons with a NaN are false, and it
    // would never be replaced. Under takeLog the finite values 1 to 100 give the range 0 to 2.
    const Case cases[] = {
        {"nan in record 1", "h\n0 0 nan\n1 0 6\n2 0 7\n0 1 8\n1 1 9\n2 1 10\n", 0, 6, 10},
        {"NaN and inf inside", "h\n0 0 5\n1 0 NaN\n2 0 7\n0 1 inf\n1 1 9\n2 1 10\n", 0, 5, 10},
        {"-inf in the last record", "h\n0 0 5\n1 0 6\n2 0 7\n0 1 8\n1 1 9\n2 1 -inf\n", 0, 5, 9},
        {"inf in record 1 under takeLog", "h\n0 0 inf\n1 0 1\n2 0 10\n0 1 100\n1 1 10\n2 1 1\n", 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        s.takeLog = c.takeLog;
        ASSERT_EQ(survey(c.bytes), StageResult::Done);
        EXPECT_TRUE(ui.texts().empty());
        EXPECT_EQ(s.dataCount, 6);
        EXPECT_EQ(s.gridNx, 3);
        EXPECT_EQ(s.gridNy, 2);
        EXPECT_DOUBLE_EQ(s.zMin, c.zMin);
        EXPECT_DOUBLE_EQ(s.zMax, c.zMax);
    }
    // Without a finite z there is no range to show: the survey fails and
    // leaves the z range as it was.
    ui.clear();
    s.takeLog = 0;
    // Differs from anything these records could give, so the checks below show that the range was
    // not touched.
    s.zMin = -1;
    s.zMax = 1;
    EXPECT_EQ(survey("h\n0 0 nan\n1 0 inf\n0 1 -inf\n1 1 NaN\n"), StageResult::Failed);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"No finite z value in the data file"});
    EXPECT_EQ(s.dataCount, 0);
    EXPECT_EQ(s.zMin, -1);
    EXPECT_EQ(s.zMax, 1);
}

// A file of many records: past its first row the survey takes them a block
// at a time. x falls along each row (so every record off x1 sets dx again),
// missing values and the extremes of every range stand deep in the file,
// and the kept z values are the file's, missing ones as missing.
TEST_F(SurveyTest, ALongFileSurveysAsItsRecordsSay) {
    // 120000 records, far more than the first row that is read before the blocks begin.
    const int nx = 400, ny = 300;
    std::string bytes = "x y z\n";
    std::vector<double> zs;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // The record's index in the file, counted from 0; the special records below are picked
            // by it.
            const int k = j * nx + i;
            double z = std::sin(k * 0.001) * 50 + j * 0.25;
            std::string zText = std::to_string(z);
            if (k % 9973 == 500) zText = "nan";
            if (k % 7919 == 1000) zText = "-inf";
            // The largest z by far, as the others stay within 50 + 75; it is the maximum with and
            // without the logarithm.
            if (k == 101234) zText = "1e6", z = 1e6;
            if (k == 110001) zText = "-0.004", z = -0.004;
            // Takes the value back from the text, because to_string rounds to six decimals and the
            // survey sees only what is in the file.
            zs.push_back(zText == "nan" || zText == "-inf" ? kMissing : std::stod(zText));
            // Record 119000 lies in the middle of row 297. It sets xMin, as x otherwise falls no
            // lower than 202, but it must not decide dx, which later records set again: 202 - 1000
            // = -798.
            const std::string x = k == 119000 ? "-7.5" : std::to_string(1000 - i * 2);
            bytes += x + " " + std::to_string(j * 3) + " " + zText + "\n";
        }
    for (int takeLog : {0, 1}) {
        SCOPED_TRACE(takeLog);
        s.takeLog = takeLog;
        ui.clear();
        ASSERT_EQ(survey(bytes), StageResult::Done);
        EXPECT_TRUE(ui.texts().empty());
        double zMin = 1e300, zMax = -1e300;
        for (double z : zs) {
            if (isMissing(z)) continue;
            const double v = takeLog ? logZ(z) : z;
            zMin = std::min(zMin, v);
            zMax = std::max(zMax, v);
        }
        // The last record off x1 is the row's last: its x is 1000 - 2 (nx - 1).
        expectSurvey({-7.5, 1000, 0, 3.0 * (ny - 1), zMin, zMax, -2.0 * (nx - 1), 3, nx, ny, 1, nx * ny});
        ASSERT_NE(s.surveyValues, nullptr);
        // Must hold before the loop below uses positions in the kept values as indices into zs.
        ASSERT_EQ(s.surveyValues->size(), zs.size());
        std::size_t differing = 0;
        // The values arrive in blocks, with first as the index of a block's first record. zs holds
        // plain z in both runs, so even under takeLog the kept values are those of the file,
        // without the logarithm. Missing values need their own test because NaN never equals NaN.
        s.surveyValues->drain([&](const double* v, std::size_t n, std::size_t first) {
            for (std::size_t k = 0; k < n; ++k)
                if (!(v[k] == zs[first + k] || (isMissing(v[k]) && isMissing(zs[first + k])))) ++differing;
        });
        EXPECT_EQ(differing, 0u);
        // Dropped so that the second run cannot pass on the values kept by the first.
        s.surveyValues.reset();
    }
}

struct FailureCase {
    const char* name;
    std::string bytes;
    int headerLines;
    std::string message;
};

TEST_F(SurveyTest, FailuresShowTheirMessage) {
    const FailureCase cases[] = {
        {"fewer line feeds than header lines", "a\nb\n", 3, "File Error while skipping header"},
        {"empty file", "", 1, "File Error while skipping header"},
        {"comma in record 1", "h\n0,0 5\n1 0 6\n", 1, "File Error reading data after header"},
        {"header only", "h\n", 1, "File Error reading data after header"},
        {"comma in record 4", "h\n0 0 5\n1 0 6\n0 1 7\n1,1 8\n", 1, "File error at data line 4 \n"},
        {"letter in record 2", "h\n0 0 5\n1 0 x\n", 1, "File error at data line 2 \n"},
        {"one record", "h\n0 0 5\n", 1, "No grid found in the data file:\nno record differs from the first one in both x and y"},
        {"single column", "h\n0 0 5\n0 1 6\n0 2 7\n", 1, "No grid found in the data file:\nno record differs from the first one in both x and y"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        s.headerLines = c.headerLines;
        // Set anew for each case, since the failure before has already made it 0.
        s.dataCount = 99;
        EXPECT_EQ(survey(c.bytes), StageResult::Failed);
        EXPECT_EQ(ui.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(s.dataCount, 0);
    }
}

TEST_F(SurveyTest, FailureBeforeTheFirstRecordChangesOnlyTheCount) {
    s.xMin = 11;
    s.gridNx = 12;
    s.dx = 13;
    // Calls surveyDataFile directly, because the fixture's survey() would create a file.
    s.dataFileName = dir.file("absent.dat");
    EXPECT_EQ(surveyDataFile(s, ui), StageResult::Failed);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"File does not exist"});
    EXPECT_EQ(s.xMin, 11);
    EXPECT_EQ(s.gridNx, 12);
    EXPECT_EQ(s.dx, 13);
    EXPECT_EQ(s.xFirst, 7);
}

TEST_F(SurveyTest, FailureInTheBodyKeepsWhatWasSurveyed) {
    // Record 5 is the first to differ from record 1 in both x and y, so the grid width is known
    // before the ';' breaks record 6. Ranges and width stay in the state; only dataCount tells
    // that they do not describe a whole file.
    EXPECT_EQ(survey("h\n0 0 5\n1 0 6\n2 0 7\n0 1 8\n1 1 9\n;\n"), StageResult::Failed);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"File error at data line 6 \n"});
    EXPECT_EQ(s.xMax, 2);
    EXPECT_EQ(s.zMax, 9);
    EXPECT_EQ(s.gridNx, 3);
    EXPECT_EQ(s.xFirst, 1);
    EXPECT_EQ(s.dataCount, 0);
}

TEST_F(SurveyTest, RefusesLayoutsItCannotRead) {
    struct Case {
        int columns, x, y, z;
        std::string message;
    };
    // The number of columns is judged before the field numbers: with 0 columns, fields 1, 2 and 3
    // are out of range too, but the text speaks of the columns. The upper limit in the second text
    // is the current column count, so field 4 is refused with 3 columns.
    const Case cases[] = {
        {0, 1, 2, 3, "Number of fields per line must be 1 to 255 (now 0)"},
        {256, 1, 2, 3, "Number of fields per line must be 1 to 255 (now 256)"},
        {3, 0, 2, 3, "Field numbers of x, y and z must be 1 to 3 (now 0, 2, 3)"},
        {3, 1, 2, 4, "Field numbers of x, y and z must be 1 to 3 (now 1, 2, 4)"},
        {255, 1, 256, 3, "Field numbers of x, y and z must be 1 to 255 (now 1, 256, 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ui.clear();
        s.columnCount = c.columns;
        s.xColumn = c.x;
        s.yColumn = c.y;
        s.zColumn = c.z;
        s.dataCount = 5;
        // The file itself can be surveyed, so the refusal comes from the layout alone.
        EXPECT_EQ(survey(smallGrid()), StageResult::Failed);
        EXPECT_EQ(ui.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(s.dataCount, 0);
    }
}

}  // namespace
}  // namespace gridtint
