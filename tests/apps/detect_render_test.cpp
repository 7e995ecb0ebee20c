// SPDX-License-Identifier: GPL-3.0-or-later
// Files as other tools write them (tests/data/layouts, see its README for
// the tool and call behind each), rendered by the built gridtint-render
// with --detect and no other setting: each gives the grid its data has in
// memory, cell for cell. A row of the table is a file and the grid it holds;
// add a row for each new layout.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace gridtint {
namespace {

struct RenderRun {
    int status = -1;
    std::string err;
};

RenderRun renderIn(const testing::TempDir& dir, const std::vector<std::string>& args) {
    std::string cmd = "cd '" + dir.path().string() + "' && '" GRIDTINT_RENDER_PROGRAM "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " > run.out 2> run.err";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing::TempDir::read(dir.file("run.err"))};
}

std::string layoutFile(const std::string& name) {
    const char* root = std::getenv("GRIDTINT_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/data/layouts/" + name;
}

// The --grid dump: rows from row 0, "nan" for a hole.
std::vector<std::vector<double>> readGrid(const std::string& text) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<double> row;
        std::istringstream cells(line);
        for (std::string c; cells >> c;) row.push_back(c == "nan" ? NAN : std::strtod(c.c_str(), nullptr));
        rows.push_back(row);
    }
    return rows;
}

constexpr double kHole = NAN;

// The 4 x 3 grid of the fixtures: z = 100 * row + column + 0.25, with
// holes at the cells given (row * 4 + column).
std::vector<std::vector<double>> fourByThree(std::vector<int> holes = {}) {
    std::vector<std::vector<double>> g(3, std::vector<double>(4));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) g[r][c] = 100.0 * r + c + 0.25;
    for (int h : holes) g[h / 4][h % 4] = kHole;
    return g;
}

struct LayoutRow {
    const char* file;
    std::vector<std::vector<double>> grid;
};

TEST(DetectRender, EachToolsFileGivesItsGridCellForCell) {
    // Twelve months a year from 2001, the last year with four.
    std::vector<std::vector<double>> months(3, std::vector<double>(12, kHole));
    for (int k = 0; k < 28; ++k) months[k / 12][k % 12] = (2001 + k / 12) * 100 + k % 12 + 1;
    const LayoutRow rows[] = {
        {"space_header.txt", fourByThree()},
        {"r_write_table.txt", fourByThree()},
        {"tab.tsv", fourByThree()},
        {"crlf.csv", fourByThree()},
        {"comma_quoted_header.csv", fourByThree()},
        {"comma_row_names.csv", fourByThree()},
        {"semicolon_decimal_comma.csv", fourByThree()},
        // A spreadsheet's "CSV UTF-8": a byte-order mark, CR LF.
        {"bom_excel.csv", fourByThree()},
        {"bom_excel_semicolon.csv", fourByThree()},
        {"bom_no_header.csv", fourByThree()},
        {"na.csv", fourByThree({5})},
        {"empty_field.csv", fourByThree({5})},
        {"dashes.txt", fourByThree({5})},
        {"nodata_9999.txt", fourByThree({5})},
        {"comment_header.txt", fourByThree()},
        {"no_header.txt", fourByThree()},
        {"y_fastest.txt", fourByThree()},
        {"short_last_row.csv", months},
        // North first, east first and in an image's row order: row 0 of
        // the grid is still the least y, column 0 the least x.
        {"gdal_descending_y.xyz", fourByThree()},
        {"descending_x.txt", fourByThree()},
        {"image_rows.txt", fourByThree()},
        {"space_header.txt.gz", fourByThree()},
        {"space_header.txt.bz2", fourByThree()},
        {"space_header.txt.xz", fourByThree()},
        {"space_header.txt.zst", fourByThree()},
    };
    for (const LayoutRow& row : rows) {
        SCOPED_TRACE(row.file);
        testing::TempDir dir;
        dir.write("data", testing::TempDir::read(layoutFile(row.file)));
        const RenderRun r = renderIn(dir, {"--detect", "--grid", "g.txt", "--output", "v.png", "data"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("note:"), std::string::npos) << r.err;
        const auto got = readGrid(testing::TempDir::read(dir.file("g.txt")));
        ASSERT_EQ(got.size(), row.grid.size());
        for (std::size_t y = 0; y < got.size(); ++y) {
            ASSERT_EQ(got[y].size(), row.grid[y].size()) << "row " << y;
            for (std::size_t x = 0; x < got[y].size(); ++x) {
                if (std::isnan(row.grid[y][x]))
                    EXPECT_TRUE(std::isnan(got[y][x])) << "cell " << y << "," << x << " holds " << got[y][x];
                else
                    EXPECT_EQ(got[y][x], row.grid[y][x]) << "cell " << y << "," << x;
            }
        }
    }
}

// At the start settings the same files are read as the settings say, and
// one line on standard error says where they disagree.
TEST(DetectRender, WithoutDetectADisagreementIsNotedInOneLine) {
    const struct {
        const char* file;
        const char* note;
    } rows[] = {
        {"space_header.txt", "gridtint: note: The file differs from these settings: 3 fields a line, not 4."},
        {"no_header.txt",
         "gridtint: note: The file differs from these settings: 3 fields a line, not 4, its first line is a record, "
         "not a header line."},
        {"comma_row_names.csv", "gridtint: note: The file differs from these settings: comma-separated fields."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        testing::TempDir dir;
        dir.write("data", testing::TempDir::read(layoutFile(row.file)));
        const RenderRun r = renderIn(dir, {"--grid", "g.txt", "data"});
        EXPECT_NE(r.err.find(std::string(row.note) + " Detect fills them from the file.\n"), std::string::npos)
            << r.err;
    }
}

// Scattered points are gridded, not read as a 1 x N grid of stripes: the
// detected run bins them at the proposed size as the same points do with
// those settings typed in.
TEST(DetectRender, ScatteredPointsGetAProposedGrid) {
    testing::TempDir dir;
    dir.write("data", testing::TempDir::read(layoutFile("scattered.csv")));
    const RenderRun r = renderIn(dir, {"--detect", "--grid", "g.txt", "--state", "s.json", "data"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto got = readGrid(testing::TempDir::read(dir.file("g.txt")));
    ASSERT_GT(got.size(), 4u);
    ASSERT_GT(got[0].size(), 4u);
    // 400 points over 10 by 5 degrees: about twice as many columns as rows.
    EXPECT_NEAR(static_cast<double>(got[0].size()) / got.size(), 2.0, 0.5);
    EXPECT_NEAR(static_cast<double>(got[0].size() * got.size()), 400.0, 80.0);
    const std::string json = testing::TempDir::read(dir.file("s.json"));
    EXPECT_NE(json.find("\"useRepair\": 1"), std::string::npos);
    EXPECT_NE(json.find("\"fieldSeparator\": 1"), std::string::npos);
}

// Files that are no data files, or break off: a clear message, status 1,
// nothing written, whether the layout is detected or not.
TEST(DetectRender, BadFilesEndTheRunWithAMessageAndWriteNothing) {
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
    std::string utf16("\xff\xfe", 2);
    for (char c : std::string("x y z\n0 0 5\n1 0 6\n")) utf16 += std::string(1, c) + '\0';
    const struct {
        const char* name;
        std::string bytes;
        const char* says;  // a piece of standard error
    } rows[] = {
        {"a PNG picture", png, "the file holds binary data, not text"},
        {"UTF-16 text", utf16, "the file is UTF-16 text, not 8-bit text"},
        {"a quote that never closes", "x,y,z\n0,0,5\n1,0,6\n\"2,0,7\n0,1,8\n",
         "line 4 of the file: a quoted field does not end on its line"},
        {"the separator changes", "x,y,z\n0,0,5\n1,0,6\n2,0,7\n0;1;8\n1,1,9\n2,1,10\n",
         "line 5 of the file: 1 fields where the settings have 3"},
    };
    for (const auto& row : rows) {
        for (bool detect : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (detect ? ", detected" : ""));
            testing::TempDir dir;
            dir.write("data", row.bytes);
            std::vector<std::string> args = {"--grid", "g.txt", "--output", "v.png", "data"};
            if (detect) args.insert(args.begin(), "--detect");
            if (!detect && row.bytes.find(',') != std::string::npos)
                args.insert(args.begin(), {"--set", "fieldSeparator=1", "--set", "columnCount=3"});
            const RenderRun r = renderIn(dir, args);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
            EXPECT_FALSE(std::filesystem::exists(dir.file("g.txt")));
            EXPECT_FALSE(std::filesystem::exists(dir.file("v.png")));
        }
    }
}

}  // namespace
}  // namespace gridtint
