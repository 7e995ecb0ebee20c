// SPDX-License-Identifier: GPL-3.0-or-later
// The grid rule of the records (row length, the tolerance within which two
// coordinates are the same) as each of its readers applies it: the survey,
// the follower's running survey, the large-file samples and the layout
// detection.
#include "data/grid_layout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/file_samples.h"
#include "data/follow.h"
#include "data/layout_detect.h"
#include "data/reader.h"
#include "platform/headless_ui.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

struct Rec {
    double x, y, z;
};

// Four columns and three rows, x varying first, with the first record of
// the second row moved off x = 0 by `jitter`.
std::vector<Rec> jitteredGrid(double jitter) {
    std::vector<Rec> recs;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) recs.push_back({col + (row == 1 && col == 0 ? jitter : 0.0), 1.0 * row, 10.0 * row + col});
    return recs;
}

std::string text(const std::vector<Rec>& recs) {
    std::string out = "x y z\n";
    char line[96];
    for (const Rec& r : recs) {
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", r.x, r.y, r.z);
        out += line;
    }
    return out;
}

// A move below the tolerance leaves the record at the start of its row; one
// above it makes the record the first off both the first row and column,
// which ends the first row a record early. The samples place records only
// in a grid whose second row starts where the first did, so they give up
// on that one instead of laying out another grid; the detection, which
// holds every record to the row length, takes those points for scattered.
TEST(GridLayout, EveryReaderTellsTheSameCoordinateWithinOneTolerance) {
    struct Case {
        double jitter;
        int rowLength;      // the survey's and the follower's
        int sampledLength;  // 0: the samples find no layout
    };
    const Case cases[] = {
        {0.0, 4, 4},
        {5e-11, 4, 4},
        {-9e-11, 4, 4},
        {2e-10, 3, 0},
        {-2e-10, 3, 0},
        {1e-9, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jitter);
        testing::TempDir dir;
        const std::vector<Rec> recs = jitteredGrid(c.jitter);
        auto s = std::make_unique<AppState>();
        s->columnCount = 3;
        s->headerLines = 1;
        s->dataFileName = dir.write("grid.dat", text(recs));

        FileSamples g;
        const bool sampled = sampleDataFile(*s, g);
        EXPECT_EQ(sampled, c.sampledLength != 0);
        if (sampled) {
            EXPECT_EQ(g.gridNx, c.sampledLength);
            EXPECT_EQ(g.gridNy, 3);
        }

        HeadlessUi ui;
        ASSERT_EQ(surveyDataFile(*s, ui), StageResult::Done) << ::testing::PrintToString(ui.texts());
        EXPECT_EQ(s->gridNx, c.rowLength);
        EXPECT_EQ(s->gridNy, 12 / c.rowLength);
        EXPECT_EQ(s->xFirst, 1);

        SurveyTracker t(0);
        for (const Rec& r : recs) t.add(r.x, r.y, r.z, false);
        EXPECT_EQ(t.result().gridNx, c.rowLength);
        EXPECT_EQ(t.result().gridNy, 12 / c.rowLength);

        const DetectedLayout d = detectLayout(text(recs), true);
        ASSERT_TRUE(d.found) << d.problem;
        EXPECT_EQ(d.scattered, c.sampledLength == 0);
    }
}

TEST(GridLayout, RowsCountAShortLastRowOnlyWhenAsked) {
    struct Case {
        long long count, length;
        bool shortLastRow;
        long long rows;
    };
    const Case cases[] = {{12, 4, false, 3}, {12, 4, true, 3}, {13, 4, false, 3}, {13, 4, true, 4}, {3, 4, true, 1}, {3, 4, false, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(rowsOf(c.count, c.length, c.shortLastRow), c.rows) << c.count << " " << c.length << " " << c.shortLastRow;
}

}  // namespace
}  // namespace gridtint
