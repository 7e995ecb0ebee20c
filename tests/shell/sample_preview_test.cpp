// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/sample_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "display/map_view.h"
#include "platform/headless_ui.h"
#include "shell/open_data_file.h"
#include "state/app_state.h"
#include "state/state_fields.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// A regular grid as text, one header line: nx x ny records in row order
// (xFirst) or column order, x = x0 + c * dx, y = r * 0.5, z from f.
struct GridFile {
    int nx = 60, ny = 40;
    bool rowOrder = true;
    double x0 = 0, dx = 0.25;
    // A plain function pointer, so a case can put in its own lambda only if that captures nothing.
    double (*z)(int r, int c) = [](int r, int c) { return std::sin(c * 0.2) * 40 + r * 1.5; };
    int recordsPerLine = 1;

    std::string text() const {
        std::string out = "x y z\n";
        char line[96];
        int k = 0;
        for (int outer = 0; outer < (rowOrder ? ny : nx); ++outer)
            for (int inner = 0; inner < (rowOrder ? nx : ny); ++inner) {
                const int r = rowOrder ? outer : inner, c = rowOrder ? inner : outer;
                // Counts records over the whole file, not per row. With recordsPerLine = 2 the
                // first record ends in a blank and the second in a newline; with 1 each record
                // ends its line.
                const bool end = ++k % recordsPerLine == 0;
                std::snprintf(line, sizeof line, "%.6g %.6g %.9g%c", x0 + c * dx, r * 0.5, z(r, c), end ? '\n' : ' ');
                out += line;
            }
        return out;
    }
};

// A state and the Ui it was opened with, kept together so that two openings of one file share
// nothing and can be compared afterwards.
struct Session {
    std::unique_ptr<AppState> s = std::make_unique<AppState>();
    HeadlessUi ui;
};

// Opens the file as File > Open with every dialog accepted; previewFrom as
// the Ui's threshold (-1: no previews).
void open(Session& run, const std::string& path, long long previewFrom, void (*settings)(AppState&)) {
    run.s->columnCount = 3;
    run.s->mapWidth = 150;
    run.s->mapHeight = 110;
    // The case's settings come after the common ones and before the file is opened, so they can
    // override them and are in force for the whole load.
    if (settings) settings(*run.s);
    run.ui.previewFrom = previewFrom;
    OpenOptions o;
    o.path = path;
    // A failing ASSERT leaves only this helper, not the test that called it; the caller goes on
    // with whatever state there is.
    ASSERT_TRUE(openDataFile(*run.s, run.ui, o)) << ::testing::PrintToString(run.ui.texts());
}

std::vector<Color> picture(const AppState& s) {
    // The surface is local, so its pixels are copied out before it goes.
    const RasterSurface p = paintPicture(s, 700, 420, nullptr);
    return std::vector<Color>(p.pixels(), p.pixels() + 700 * 420);
}

TEST(SamplePreview, TheLoadedPictureIsTheSameWithAndWithoutIt) {
    struct Case {
        const char* name;
        GridFile file;
        void (*settings)(AppState&);
    };
    GridFile columns;
    columns.rowOrder = false;
    GridFile falling;
    falling.x0 = 30;
    // With x0 = 30 the 60 columns run from x = 30 down to 30 - 59 * 0.5 = 0.5, so the first record
    // of a row has the largest x.
    falling.dx = -0.5;
    GridFile holes;
    // The holes are scattered so that their columns shift from row to row: row 0 lacks columns 0,
    // 23 and 46, row 1 lacks 16 and 39.
    holes.z = [](int r, int c) { return (r * 7 + c) % 23 == 0 ? NAN : r * 2.0 + c; };
    const Case cases[] = {
        {"rows", GridFile{}, nullptr},
        {"columns", columns, nullptr},
        {"falling x", falling, nullptr},
        {"missing values", holes, nullptr},
        {"smoothing, grayscale, log", GridFile{}, [](AppState& s) {
             s.smoothing = 1;
             s.displayMode = 2;
             s.takeLog = 1;
         }},
        {"fixed color range, percentile", GridFile{}, [](AppState& s) {
             s.autoRangePercent = 5;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string path = dir.write("grid.dat", c.file.text());
        // Both sessions open the same path, so the states can be compared as whole texts, file
        // name included.
        Session plain, previewed;
        open(plain, path, -1, c.settings);
        open(previewed, path, 0, c.settings);
        EXPECT_TRUE(plain.ui.previews().empty());
        // One preview shown and one withdrawn, with the status line set and then emptied: nothing
        // of the preview may outlast the load. The ASSERT also guards the use of previews()[0]
        // below.
        ASSERT_EQ(previewed.ui.previews().size(), 1u);
        EXPECT_EQ(previewed.ui.previewsWithdrawn(), 1);
        EXPECT_EQ(previewed.ui.statusTexts(), (std::vector<std::string>{kPreviewStatus, ""}));

        EXPECT_EQ(stateJson(*plain.s), stateJson(*previewed.s));
        const AppState& a = *plain.s;
        const AppState& b = *previewed.s;
        // The sizes must agree before the memory is compared, since the cell count is taken from
        // one state and used to read both.
        ASSERT_EQ(a.dataGrid.rows(), b.dataGrid.rows());
        ASSERT_EQ(a.dataGrid.cols(), b.dataGrid.cols());
        const std::size_t cells = static_cast<std::size_t>(a.dataGrid.rows()) * a.dataGrid.cols();
        // Compared as bytes because NaN is not equal to itself; value by value, the case with
        // missing values would fail even on identical grids.
        EXPECT_EQ(0, std::memcmp(a.dataGrid.data(), b.dataGrid.data(), cells * sizeof(double)));
        const std::size_t pixels = static_cast<std::size_t>(a.mapWidth) * a.mapHeight;
        EXPECT_EQ(0, std::memcmp(a.mapGrid.data(), b.mapGrid.data(), pixels * sizeof(double)));
        EXPECT_EQ(0, std::memcmp(a.imageGrid.data(), b.imageGrid.data(), pixels * sizeof(Color)));
        EXPECT_EQ(picture(a), picture(b));

        // The preview itself shows a map where the loaded picture has one.
        const RasterSurface shown = previewed.ui.previews()[0](700, 420, nullptr);
        // Counts the map's pixels that are not white. More than half of 150 x 110 = 16500 must be
        // colored, which tells a drawn map from an empty frame and still leaves room for gaps.
        int colored = 0;
        for (int y = b.mapTop; y < b.mapTop + b.mapHeight; ++y)
            for (int x = b.mapLeft; x < b.mapLeft + b.mapWidth; ++x) colored += shown.pixel(x, y) != kWhite;
        EXPECT_GT(colored, b.mapWidth * b.mapHeight / 2);
    }
}

TEST(SamplePreview, NoneWhereTheSamplesCannotBePlacedOrTheFileIsSmall) {
    struct Case {
        const char* name;
        GridFile file;
        long long previewFrom;
        void (*settings)(AppState&);
    };
    GridFile paired;
    // Two records share a line here, so a line no longer stands for one node of the grid.
    paired.recordsPerLine = 2;
    GridFile single;
    single.ny = 1;
    const Case cases[] = {
        {"grid repair on", GridFile{}, 0, [](AppState& s) { s.useRepair = 1; }},
        {"file below the threshold", GridFile{}, 1LL << 40, nullptr},
        {"a Ui without previews", GridFile{}, -1, nullptr},
        {"two records a line", paired, 0, nullptr},
        {"one row only", single, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        Session run;
        run.s->columnCount = 3;
        if (c.settings) c.settings(*run.s);
        // The file is only named in the state, not opened: the preview is built directly, so the
        // Ui records nothing but what the preview itself does.
        run.s->dataFileName = dir.write("grid.dat", c.file.text());
        run.ui.previewFrom = c.previewFrom;
        {
            // The inner block ends the preview's life before the counts below are read, so a
            // withdrawal made by its destructor would be noticed as well.
            const SamplePreview preview(*run.s, run.ui);
            EXPECT_FALSE(preview.shown());
        }
        EXPECT_TRUE(run.ui.previews().empty());
        EXPECT_EQ(run.ui.previewsWithdrawn(), 0);
        EXPECT_TRUE(run.ui.statusTexts().empty());
    }
}

TEST(FileSamples, NodesHoldRecordsNearTheirPlaceAndTheLayoutOfTheWholeFile) {
    GridFile f;
    f.nx = 500;
    f.ny = 300;
    // Lines of several lengths: the offsets the samples are read at are
    // only estimates.
    f.z = [](int r, int c) { return r * 1000.0 + c + (c % 3 == 0 ? 0.123456 : 0); };
    testing::TempDir dir;
    AppState s;
    s.columnCount = 3;
    s.dataFileName = dir.write("grid.dat", f.text());
    FileSamples g;
    FileSampleLimits limits;
    // The limit holds for each direction: a file of 500 x 300 nodes comes out as 40 x 40. The
    // generous time limit beside it keeps a slow machine from ending the sampling early.
    limits.maxNodes = 40;
    limits.seconds = 60;
    ASSERT_TRUE(sampleDataFile(s, g, limits));
    EXPECT_EQ(g.gridNx, 500);
    EXPECT_EQ(g.gridNy, 300);
    EXPECT_EQ(g.xFirst, 1);
    EXPECT_EQ(g.cols, 40);
    EXPECT_EQ(g.rows, 40);
    // The extent is that of the whole file, 499 steps of 0.25 and 299 of 0.5, although only a
    // small part of the records is read.
    EXPECT_DOUBLE_EQ(g.xMax, 499 * 0.25);
    EXPECT_DOUBLE_EQ(g.yMax, 299 * 0.5);
    // At least 95 in 100 of the 1600 nodes, that is more than 1520, must have been reached by a
    // sample of their own.
    EXPECT_GT(g.sampled, 40 * 40 * 95 / 100);
    // Every node holds a record of its own place, or of a neighbour's
    // where no sample reached it.
    int atPlace = 0;
    for (int ci = 0; ci < g.rows; ++ci)
        for (int cj = 0; cj < g.cols; ++cj) {
            const double z = g.z[static_cast<std::size_t>(ci) * g.cols + cj];
            // Each z tells where its record stood: 12345.1235 is row 12, column 345, and floor
            // drops the added fraction. This works because columns stay below 1000. Scaled to the
            // 40 nodes, row 12 gives round(1.57) = 2 and column 345 gives round(26.96) = 27.
            const double row = std::floor(z / 1000), col = std::floor(z - row * 1000);
            const double nodeRow = std::round(row * 39 / 299), nodeCol = std::round(col * 39 / 499);
            // The two distances are added, so a node may borrow from the one beside, above or
            // below it, but not from a diagonal one.
            EXPECT_LE(std::fabs(nodeRow - ci) + std::fabs(nodeCol - cj), 1) << ci << "," << cj;
            atPlace += nodeRow == ci && nodeCol == cj;
        }
    // The count in sampled covers just the nodes holding a record of their own place; those filled
    // from a neighbour are left out.
    EXPECT_EQ(atPlace, g.sampled);

    // A first row longer than the head read to find it cannot be placed.
    limits.headBytes = 4000;
    EXPECT_FALSE(sampleDataFile(s, g, limits));
}

}  // namespace
}  // namespace gridtint
