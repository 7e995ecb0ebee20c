// The ordered load of files whose coordinates fall along the file (north
// first, east last) and of files as other tools write them: every cell of
// the grid holds the record whose x and y are that cell's, column 0 at xMin
// and row 0 at yMin, with positive steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/grid_loader.h"
#include "data/reader.h"
#include "platform/format.h"
#include "platform/headless_ui.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

using testing::TempDir;

struct Record {
    double x, y, z;
};

std::vector<Record> recordsOf(const std::string& text, int headerLines) {
    std::istringstream in(text);
    std::string line;
    for (int i = 0; i < headerLines; ++i) std::getline(in, line);
    std::vector<Record> out;
    Record r;
    while (in >> r.x >> r.y >> r.z) out.push_back(r);
    return out;
}

// Every cell of the loaded grid against the records: the one record at the
// cell's coordinates, found by them, holds the cell's z (bit for bit).
void expectTrueToAxes(const AppState& s, const std::vector<Record>& records) {
    ASSERT_EQ(static_cast<std::size_t>(s.gridNx) * s.gridNy, records.size());
    EXPECT_GT(s.dx, 0);
    EXPECT_GT(s.dy, 0);
    for (const Record& rec : records) {
        const double c = (rec.x - s.xMin) / s.dx, r = (rec.y - s.yMin) / s.dy;
        const int col = static_cast<int>(std::lround(c)), row = static_cast<int>(std::lround(r));
        ASSERT_LT(std::fabs(c - col), 1e-6) << rec.x;
        ASSERT_LT(std::fabs(r - row), 1e-6) << rec.y;
        ASSERT_TRUE(col >= 0 && col < s.gridNx && row >= 0 && row < s.gridNy) << rec.x << " " << rec.y;
        EXPECT_EQ(s.dataGrid[row][col], rec.z) << "x " << rec.x << " y " << rec.y;
    }
}

std::unique_ptr<AppState> surveyed(const std::string& path, int headerLines) {
    auto s = std::make_unique<AppState>();
    s->columnCount = 3;
    s->headerLines = headerLines;
    s->dataFileName = path;
    return s;
}

// A grid of nx by ny records, x = 3 + 0.5 c and y = -2 + 0.25 r, z unique
// per node, written with x or y varying fastest and each of them rising or
// falling along the file.
std::string layoutText(int nx, int ny, bool xFastest, bool xFalls, bool yFalls) {
    std::string text = "x y z\n";
    const int outer = xFastest ? ny : nx, inner = xFastest ? nx : ny;
    for (int o = 0; o < outer; ++o)
        for (int i = 0; i < inner; ++i) {
            int c = xFastest ? i : o, r = xFastest ? o : i;
            if (xFalls) c = nx - 1 - c;
            if (yFalls) r = ny - 1 - r;
            text += formatText("%g %g %g\n", 3 + 0.5 * c, -2 + 0.25 * r, 100.0 * r + c + 0.125);
        }
    return text;
}

TEST(NorthUp, EveryLayoutLoadsTheGridItsDataHas) {
    const struct {
        const char* name;
        bool xFastest, xFalls, yFalls;
    } cases[] = {
        {"x fastest, rising", true, false, false},
        {"x fastest, north first (descending y)", true, false, true},
        {"x fastest, descending x", true, true, false},
        {"x fastest, both falling", true, true, true},
        {"y fastest, rising", false, false, false},
        {"y fastest, north first", false, false, true},
        {"y fastest, descending x", false, true, false},
        {"y fastest, both falling", false, true, true},
    };
    TempDir dir;
    for (const auto& c : cases)
        for (bool keep : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (keep ? ", values kept by the survey" : ", read by the load"));
            const int nx = 4, ny = 3;
            const std::string text = layoutText(nx, ny, c.xFastest, c.xFalls, c.yFalls);
            auto s = surveyed(dir.write("d.dat", text), 1);
            HeadlessUi ui;
            ASSERT_EQ(surveyDataFile(*s, ui), StageResult::Done);
            EXPECT_EQ(s->xDescending, c.xFalls ? 1 : 0);
            EXPECT_EQ(s->yDescending, c.yFalls ? 1 : 0);
            // The survey keeps its own steps: a falling coordinate's is
            // the last differing record's distance from the first, negative.
            EXPECT_EQ(s->dx < 0, c.xFalls);
            EXPECT_EQ(s->dy < 0, c.yFalls);
            if (!keep) s->surveyValues.reset();
            ASSERT_EQ(loadGrid(*s, ui), StageResult::Done);
            expectTrueToAxes(*s, recordsOf(text, 1));
            EXPECT_EQ(s->dx, 0.5);
            EXPECT_EQ(s->dy, 0.25);
            EXPECT_EQ(s->xMin, 3);
            EXPECT_EQ(s->yMin, -2);
            // Loaded again without a survey (the Data command), the grid
            // turns the same way, not back.
            ASSERT_EQ(loadGrid(*s, ui), StageResult::Done);
            expectTrueToAxes(*s, recordsOf(text, 1));
            EXPECT_EQ(ui.texts(), std::vector<std::string>{});
        }
}

// A rising file keeps the surveyed steps exactly: its first step.
TEST(NorthUp, ARisingFileKeepsTheSurveyedSteps) {
    TempDir dir;
    auto s = surveyed(dir.write("d.dat", "x y z\n0 0 1\n0.3 0 2\n0.6 0 3\n0 0.7 4\n0.3 0.7 5\n0.6 0.7 6\n"), 1);
    HeadlessUi ui;
    ASSERT_EQ(surveyDataFile(*s, ui), StageResult::Done);
    const double dx = s->dx, dy = s->dy;
    ASSERT_EQ(loadGrid(*s, ui), StageResult::Done);
    EXPECT_EQ(s->dx, dx);
    EXPECT_EQ(s->dy, dy);
    EXPECT_EQ(s->dataGrid[0][0], 1);
    EXPECT_EQ(s->dataGrid[1][2], 6);
}

std::string fixture(const std::string& name) {
    const char* root = std::getenv("GRIDTINT_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/data/layouts/" + name;
}

// Files as GMT, GDAL and numpy write a grid (north first), and the GDAL file
// as the compression tools write it, each against its own records.
TEST(NorthUp, FilesOfOtherToolsLoadTrueToTheirAxes) {
    const struct {
        const char* file;
        const char* text;  // the uncompressed text
        int nx, ny;
    } cases[] = {
        {"gmt_grd2xyz.xyz", "gmt_grd2xyz.xyz", 5, 4},  {"gdal_xyz.xyz", "gdal_xyz.xyz", 5, 4},
        {"numpy_image.txt", "numpy_image.txt", 6, 4},  {"gdal_xyz.xyz.gz", "gdal_xyz.xyz", 5, 4},
        {"gdal_xyz.xyz.bz2", "gdal_xyz.xyz", 5, 4},    {"gdal_xyz.xyz.xz", "gdal_xyz.xyz", 5, 4},
        {"gdal_xyz.xyz.zst", "gdal_xyz.xyz", 5, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto s = surveyed(fixture(c.file), 0);
        HeadlessUi ui;
        ASSERT_EQ(surveyDataFile(*s, ui), StageResult::Done) << ::testing::PrintToString(ui.texts());
        EXPECT_EQ(s->gridNx, c.nx);
        EXPECT_EQ(s->gridNy, c.ny);
        EXPECT_EQ(s->xDescending, 0);
        EXPECT_EQ(s->yDescending, 1);
        ASSERT_EQ(loadGrid(*s, ui), StageResult::Done);
        expectTrueToAxes(*s, recordsOf(TempDir::read(fixture(c.text)), 0));
    }
    // The image's top right pixel is the last column of the top row.
    auto s = surveyed(fixture("numpy_image.txt"), 0);
    HeadlessUi ui;
    ASSERT_EQ(surveyDataFile(*s, ui), StageResult::Done);
    ASSERT_EQ(loadGrid(*s, ui), StageResult::Done);
    EXPECT_EQ(s->dataGrid[3][5], 99.0);
}

}  // namespace
}  // namespace gridtint
