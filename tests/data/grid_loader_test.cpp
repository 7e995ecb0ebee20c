#include "data/grid_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/reader.h"
#include "data/survey_cache.h"
#include "grid_files.h"
#include "platform/format.h"
#include "platform/headless_ui.h"
#include "state/random.h"
#include "support/grid_memory_fault.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

using testing::smallGrid;
using testing::TempDir;

// The grid description the survey gives for the small grid.
void describeSmallGrid(AppState& s) {
    s.xMin = 0;
    s.xMax = 2;
    s.yMin = 0;
    s.yMax = 1;
    s.gridNx = 3;
    s.gridNy = 2;
}

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        s.columnCount = 3;
        describeSmallGrid(s);
        s.xFirst = 1;
        s.dataCount = 6;
        s.repairFn = RepairFn::FillFirstFound;
    }
    void useFile(const std::string& bytes) { s.dataFileName = dir.write("d.dat", bytes); }
    std::vector<double> grid() const {
        std::vector<double> out;
        for (int r = 0; r < s.dataGrid.rows(); ++r)
            for (int c = 0; c < s.dataGrid.cols(); ++c) out.push_back(s.dataGrid[r][c]);
        return out;
    }
    void expectCursorRestored() {
        EXPECT_FALSE(ui.busy());
    }
    TempDir dir;
    AppState s;
    HeadlessUi ui;
};

TEST_F(LoaderTest, OrderedLoadFollowsXFirst) {
    for (bool xFastest : {true, false}) {
        SCOPED_TRACE(xFastest ? "rows" : "columns");
        s.xFirst = xFastest ? 1 : 0;
        stampMapBuilt(s);
        stampImageBuilt(s);
        // Surplus records are ignored.
        useFile(smallGrid(xFastest) + "9 9 99\n");
        ASSERT_EQ(loadGridOrdered(s, ui), StageResult::Done);
        EXPECT_EQ(grid(), (std::vector<double>{5, 6, 7, 8, 9, 10}));
        EXPECT_EQ(dataLoaded(s), 1);
        EXPECT_EQ(mapReady(s), 0);
        EXPECT_EQ(imageReady(s), 0);
        EXPECT_EQ(s.dataCount, 6);
        EXPECT_TRUE(ui.texts().empty());
        EXPECT_GE(ui.busyOnCount(), 1);
        expectCursorRestored();
    }
}

// The outcome of an ordered load: its result, its messages and the grid's bits.
struct LoadOutcome {
    StageResult result = StageResult::Done;
    std::vector<std::string> messages;
    std::vector<std::uint64_t> cells;
    bool operator==(const LoadOutcome&) const = default;
};

LoadOutcome orderedLoad(AppState& s) {
    // Cells a failed load leaves alone hold a mark, not whatever was there.
    if (ensureDataGrid(s)) std::fill(s.dataGrid.data(), s.dataGrid.data() + s.gridNx * s.gridNy, -7.25);
    HeadlessUi ui;
    LoadOutcome out;
    out.result = loadGridOrdered(s, ui);
    out.messages = ui.texts();
    for (int r = 0; r < s.dataGrid.rows(); ++r)
        for (int c = 0; c < s.dataGrid.cols(); ++c) {
            std::uint64_t b;
            std::memcpy(&b, &s.dataGrid[r][c], sizeof b);
            out.cells.push_back(b);
        }
    return out;
}

TEST_F(LoaderTest, OrderedLoadAfterASurveyMatchesAFreshRead) {
    // The load right after a survey takes the values the survey kept; it must
    // give what reading the file again gives, whatever the dialog changed in
    // between (grid size, order, logarithm) and however the file ends.
    struct Case {
        const char* name;
        std::string bytes;
        int nx, ny, xFirst, takeLog;
    };
    const Case cases[] = {
        {"rows", smallGrid(true), 3, 2, 1, 0},
        {"columns", smallGrid(false), 3, 2, 0, 0},
        {"rows read as columns", smallGrid(true), 2, 3, 0, 0},
        {"last record ends the file", smallGrid(true, "\n", false), 3, 2, 1, 0},
        {"CR LF and surplus", smallGrid(true, "\r\n") + "9 9 -0.5\r\n", 3, 2, 1, 0},
        {"log turned on after the survey", smallGrid(false), 3, 2, 0, 1},
        {"log turned on, rows", smallGrid(true, "\r\n"), 3, 2, 1, 1},
        {"fewer cells than records", smallGrid(true) + "3 3 1\n4 4 2\n", 2, 2, 1, 0},
        {"fewer records than cells", smallGrid(true), 3, 3, 1, 0},
        {"fewer records by columns", smallGrid(false), 4, 2, 0, 0},
        {"record cut short at the end", smallGrid(true) + "7 7", 3, 3, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        useFile(k.bytes);
        s.takeLog = 0;
        HeadlessUi surveyUi;
        ASSERT_EQ(surveyDataFile(s, surveyUi), StageResult::Done);
        ASSERT_NE(s.surveyValues, nullptr);
        s.gridNx = k.nx;
        s.gridNy = k.ny;
        s.xFirst = k.xFirst;
        s.takeLog = k.takeLog;
        LoadOutcome kept = orderedLoad(s);
        EXPECT_EQ(s.surveyValues, nullptr);  // handed over to the grid
        LoadOutcome read = orderedLoad(s);
        EXPECT_EQ(kept, read);
    }
}

TEST_F(LoaderTest, KeptValuesYieldToTheMemoryTheProcessHas) {
    // Keeping is a shortcut: when the room for the values is short, when
    // the grid cannot be had beside them, or when the survey fails, nothing
    // stays kept and the load reads the file, to the same grid.
    std::string bytes = "x y z\n";
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 50; ++i) bytes += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(i * j % 17) + "\n";
    useFile(bytes);
    s.headerLines = 1;
    HeadlessUi surveyUi;
    ASSERT_EQ(surveyDataFile(s, surveyUi), StageResult::Done);
    ASSERT_NE(s.surveyValues, nullptr);
    const LoadOutcome expected = orderedLoad(s);  // taken over
    ASSERT_EQ(expected.result, StageResult::Done);

    struct Case {
        const char* name;
        std::uint64_t room;
        int xFirst;
        bool failGrid;  // the grid allocation fails once, as under a tight limit
        bool kept;
    };
    const Case cases[] = {
        {"no room", 0, 1, false, false},
        {"room for fewer than the records", 8 * 1000, 1, false, false},
        {"room enough", std::uint64_t(1) << 30, 1, false, true},
        {"by columns, grid refused beside the values", std::uint64_t(1) << 30, 0, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        s.xFirst = 1;
        ASSERT_EQ(surveyDataFile(s, surveyUi, k.room), StageResult::Done);
        EXPECT_EQ(s.surveyValues != nullptr, k.kept);
        s.xFirst = k.xFirst;
        LoadOutcome read;
        if (k.failGrid) {
            // A fresh grid size, so that the allocation is attempted.
            s.dataGrid.release();
            failNextGridAllocation();
            HeadlessUi loadUi;
            read.result = loadGridOrdered(s, loadUi);
            read.messages = loadUi.texts();
            EXPECT_EQ(read.result, StageResult::Done);
            EXPECT_TRUE(read.messages.empty());
            s.surveyValues.reset();
            const LoadOutcome fresh = orderedLoad(s);
            EXPECT_EQ(orderedLoad(s), fresh);
        } else {
            EXPECT_EQ(orderedLoad(s), expected);
        }
        EXPECT_EQ(s.surveyValues, nullptr);
    }

    // A refused file keeps nothing.
    useFile("x y z\n0 0 1\n0 0 2\n");
    EXPECT_EQ(surveyDataFile(s, surveyUi), StageResult::Failed);
    EXPECT_EQ(s.surveyValues, nullptr);
}

TEST_F(LoaderTest, ValuesKeptWhilePagesAreBackedAheadMatchAFreshRead) {
    // A survey of a few hundred thousand records keeps its values in many
    // steps, with the pages ahead of them backed by a helper meanwhile; the
    // grid taken over must be the file's, in either order, and a survey
    // that fails far into the file keeps nothing.
    struct Case {
        const char* name;
        bool xFirst;
        bool badTokenLate;
    };
    const Case cases[] = {
        {"rows", true, false},
        {"columns", false, false},
        {"a bad token far into the file", true, true},
    };
    const int nx = 700, ny = 500;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string bytes = "x y z\n";
        bytes.reserve(6 << 20);
        for (int outer = 0; outer < (k.xFirst ? ny : nx); ++outer)
            for (int inner = 0; inner < (k.xFirst ? nx : ny); ++inner) {
                const int i = k.xFirst ? inner : outer, j = k.xFirst ? outer : inner;
                const bool bad = k.badTokenLate && outer == ny - 3 && inner == 5;
                bytes += std::to_string(i) + ".5 " + std::to_string(j) + ".25 " +
                         (bad ? std::string("1,5") : std::to_string((i * 31 + j * 17) % 1000) + "." + std::to_string(i % 7)) + "\n";
            }
        useFile(bytes);
        s.headerLines = 1;
        HeadlessUi surveyUi;
        if (k.badTokenLate) {
            EXPECT_EQ(surveyDataFile(s, surveyUi), StageResult::Failed);
            EXPECT_EQ(s.surveyValues, nullptr);
            continue;
        }
        ASSERT_EQ(surveyDataFile(s, surveyUi), StageResult::Done);
        ASSERT_NE(s.surveyValues, nullptr);
        EXPECT_EQ(s.gridNx, nx);
        EXPECT_EQ(s.gridNy, ny);
        const LoadOutcome kept = orderedLoad(s);
        EXPECT_EQ(s.surveyValues, nullptr);
        const LoadOutcome read = orderedLoad(s);
        ASSERT_EQ(kept.result, StageResult::Done);
        EXPECT_TRUE(kept == read);
    }
}

TEST(MemoryRoomTest, TheLimitLessWhatIsMappedCappedByWhatIsAvailable) {
    const std::uint64_t none = ~std::uint64_t{0};
    struct Case {
        std::uint64_t limit, mapped, available, room;
    };
    const Case cases[] = {
        {none, 5000, none, none},  // nothing known: no bound
        {none, 5000, 700, 700},
        {1000, 300, none, 700},
        {1000, 300, 500, 500},
        {1000, 1200, 500, 0},  // already past the limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(memoryRoomOf(c.limit, c.mapped, c.available), c.room) << c.limit << " " << c.mapped << " " << c.available;
    EXPECT_GT(memoryRoom(), 0u);
}

TEST_F(LoaderTest, OrderedLoadReadsAgainWhenTheFileOrASettingChanged) {
    const std::string other = "x y z\n0 0 50\n1 0 60\n2 0 70\n0 1 80\n1 1 90\n2 1 100\n";
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"rewritten, other size", [&] { dir.write("d.dat", other); }, {50, 60, 70, 80, 90, 100}},
        {"replaced by a file of the same size",
         [&] {
             std::string same = smallGrid();
             same.replace(same.find("10"), 2, "11");
             dir.write("new.dat", same);
             std::filesystem::rename(dir.file("new.dat"), dir.file("d.dat"));
         },
         {5, 6, 7, 8, 9, 11}},
        {"another field as z", [&] { s.zColumn = 1; }, {0, 1, 2, 0, 1, 2}},
        {"another file name", [&] { s.dataFileName = dir.write("e.dat", other); }, {50, 60, 70, 80, 90, 100}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        useFile(smallGrid());
        s.zColumn = 3;
        HeadlessUi surveyUi;
        ASSERT_EQ(surveyDataFile(s, surveyUi), StageResult::Done);
        k.change();
        ASSERT_EQ(loadGridOrdered(s, ui), StageResult::Done);
        EXPECT_EQ(grid(), k.expected);
    }
}

TEST_F(LoaderTest, OrderedLoadUsesALastRecordThatEndsTheFile) {
    useFile(smallGrid(true, "\n", false));
    ASSERT_EQ(loadGridOrdered(s, ui), StageResult::Done);
    EXPECT_EQ(s.dataGrid[1][2], 10);
}

TEST_F(LoaderTest, OrderedLoadFailsOnMissingRecords) {
    bool busyAtMessage = false;
    ui.onMessage = [&](const RecordedMessage&) { busyAtMessage = ui.busy(); };
    stampDataLoaded(s);
    stampMapBuilt(s);
    stampImageBuilt(s);
    useFile("x y z\n0 0 5\n1 0 6\n2 0 7\n0 1 8\n1 1 9\n");
    EXPECT_EQ(loadGridOrdered(s, ui), StageResult::Failed);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Data reading error"});
    EXPECT_EQ(s.dataCount, 0);
    EXPECT_EQ(dataLoaded(s), 0);
    EXPECT_EQ(mapReady(s), 1);  // an ordered load leaves the later stages alone
    EXPECT_EQ(imageReady(s), 1);
    EXPECT_TRUE(busyAtMessage);
    expectCursorRestored();
}

// A header count below 1 means no header for the loads as for the survey;
// skipping one character instead would shift every field of the file.
TEST_F(LoaderTest, HeaderLinesBelowOneSkipNothing) {
    std::string body = smallGrid().substr(std::string("x y z\n").size());
    using Load = StageResult (*)(AppState&, Ui&);
    for (Load load : {Load(loadGridOrdered), Load(loadGridBinned)}) {
        // The same records behind one header line give the expected grid.
        s.headerLines = 1;
        useFile(smallGrid());
        ASSERT_EQ(load(s, ui), StageResult::Done);
        const std::vector<double> expected = grid();
        for (int headerLines : {0, -1, INT_MIN}) {
            SCOPED_TRACE(std::to_string(headerLines) + (load == Load(loadGridOrdered) ? ", ordered" : ", binned"));
            s.headerLines = headerLines;
            useFile(body);
            ASSERT_EQ(load(s, ui), StageResult::Done);
            EXPECT_EQ(grid(), expected);
        }
    }
}

struct LoadFailure {
    const char* name;
    std::string bytes;  // empty: no file
    int headerLines, gridNx, gridNy, columnCount;
    std::string message;
};

TEST_F(LoaderTest, BothLoadsReportTheirFailures) {
    const LoadFailure cases[] = {
        {"missing file", "", 1, 3, 2, 3, "File does not exist"},
        {"header longer than the file", "a\nb\n", 4, 3, 2, 3, "File Error while skipping header"},
        {"letters in the body", "h\n0 0 5\nx\n", 1, 3, 2, 3, "Data reading error"},
        {"no columns", smallGrid(), 1, 0, 2, 3, "Grid size must be at least 1 x 1 (now 0 x 2)"},
        {"no rows", smallGrid(), 1, 3, -4, 3, "Grid size must be at least 1 x 1 (now 3 x -4)"},
        {"too many fields", smallGrid(), 1, 3, 2, 256, "Number of fields per line must be 1 to 255 (now 256)"},
        {"grid beyond 4 GB", smallGrid(), 1, 70000, 70000, 3, "Memory allocation failure"},
    };
    using Load = StageResult (*)(AppState&, Ui&);
    for (Load load : {Load(loadGridOrdered), Load(loadGridBinned)}) {
        for (const LoadFailure& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (load == Load(loadGridOrdered) ? ", ordered" : ", binned"));
            ui.clear();
            if (c.bytes.empty())
                s.dataFileName = dir.file("absent.dat");
            else
                useFile(c.bytes);
            s.headerLines = c.headerLines;
            s.gridNx = c.gridNx;
            s.gridNy = c.gridNy;
            s.columnCount = c.columnCount;
            s.dataCount = 6;
            stampDataLoaded(s);
            EXPECT_EQ(load(s, ui), StageResult::Failed);
            EXPECT_EQ(ui.texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(s.dataCount, 0);
            EXPECT_EQ(dataLoaded(s), 0);
            expectCursorRestored();
        }
    }
}

TEST_F(LoaderTest, BinnedLoadAsksThenRepairsInOnePass) {
    struct Case {
        RepairFn fn;
        double filled01, filled11;
    };
    // Column 1 is empty; each strategy fills it as its own rule says, the
    // random one with the first two draws after seeding (7584 mod 4, 19164 mod 5).
    const Case cases[] = {
        {RepairFn::FillFirstFound, 5, 5},
        {RepairFn::FillAverage, 7.5, 7.5},
        {RepairFn::FillRandom, 5, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fn));
        seedRandom(s.random, 12345);
        HeadlessUi fresh;
        s.repairFn = c.fn;
        stampMapBuilt(s);
        stampImageBuilt(s);
        s.dataCount = 5;
        // Column 1 has no record; the first point of each row is written twice.
        useFile("x y z\n0 0 50\n0 0 5\n2 0 7\n0 1 80\n0 1 8\n2 1 10\n");
        ASSERT_EQ(loadGridBinned(s, fresh), StageResult::Done);
        ASSERT_EQ(fresh.messages().size(), 2u);
        EXPECT_EQ(fresh.messages()[0].text, "GridPoints(Empty,Overwitten,Total)=(2,2,6), Continue");
        EXPECT_EQ(fresh.messages()[0].buttons, Buttons::YesNo);
        EXPECT_EQ(fresh.messages()[1].text, "0 empty points after 1 repair loops");
        EXPECT_EQ(fresh.messages()[1].buttons, Buttons::Ok);
        EXPECT_EQ(grid(), (std::vector<double>{5, c.filled01, 7, 8, c.filled11, 10}));
        EXPECT_EQ(dataLoaded(s), 1);
        EXPECT_EQ(mapReady(s), 0);
        EXPECT_EQ(imageReady(s), 0);
        EXPECT_EQ(s.dataCount, 6);
        EXPECT_EQ(fresh.busyOnCount(), 2);  // placing, then repairing
        EXPECT_FALSE(fresh.busy());
    }
    EXPECT_EQ(nextRandom(s.random), 25795);  // the random repair drew exactly twice
}

// Each document draws from a generator of its own, seeded as start-up seeds
// it: a random repair in another document between two loads of this one
// changes neither grid, while this document's sequence goes on from its
// first load to its second.
TEST(RandomRepairTest, AnotherDocumentsRepairChangesNothing) {
    TempDir dir;
    const std::string path = dir.write("d.dat", "x y z\n0 0 5\n2 0 7\n0 1 8\n2 1 10\n0 2 3\n2 2 4\n");
    auto document = [&path] {
        auto s = std::make_unique<AppState>();
        s->dataFileName = path;
        s->columnCount = 3;
        s->xMin = 0, s->xMax = 2, s->yMin = 0, s->yMax = 2;
        s->gridNx = 3, s->gridNy = 3;
        s->xFirst = 1;
        s->dataCount = 6;
        s->repairFn = RepairFn::FillRandom;
        seedRandom(s->random, 12345);
        return s;
    };
    auto cells = [](const AppState& s) {
        std::vector<double> out;
        for (int r = 0; r < s.dataGrid.rows(); ++r) out.insert(out.end(), s.dataGrid[r], s.dataGrid[r] + s.dataGrid.cols());
        return out;
    };
    auto twoLoads = [&](bool otherBetween) {
        auto a = document();
        HeadlessUi ui;
        EXPECT_EQ(loadGridBinned(*a, ui), StageResult::Done);
        const std::vector<double> first = cells(*a);
        if (otherBetween) {
            auto b = document();
            EXPECT_EQ(loadGridBinned(*b, ui), StageResult::Done);
            EXPECT_EQ(loadGridBinned(*b, ui), StageResult::Done);
        }
        EXPECT_EQ(loadGridBinned(*a, ui), StageResult::Done);
        return std::make_pair(first, cells(*a));
    };
    const auto alone = twoLoads(false);
    EXPECT_EQ(twoLoads(true), alone);
    // The middle column is repaired from draws that differ between the loads.
    EXPECT_NE(alone.first, alone.second);
}

// A z that is not finite is missing: NaN in the ordered grid, read from the
// file or from the survey's values, with or without the logarithm; the
// binned load places nothing for it, so its cell is repaired.
TEST_F(LoaderTest, MissingValuesAreNaNInOrderAndEmptyWhenBinned) {
    for (const char* token : {"nan", "NaN", "inf", "-inf", "-nan"}) {
        for (int takeLog = 0; takeLog <= 1; ++takeLog) {
            for (bool surveyed : {false, true}) {
                SCOPED_TRACE(::testing::Message() << token << " takeLog " << takeLog << " surveyed " << surveyed);
                HeadlessUi fresh;
                s.takeLog = takeLog;
                s.useRepair = 0;
                useFile(std::string("x y z\n0 0 5\n1 0 ") + token + "\n2 0 7\n0 1 8\n1 1 9\n2 1 10\n");
                if (surveyed) {
                    ASSERT_EQ(surveyDataFile(s, fresh), StageResult::Done);
                }
                ASSERT_EQ(loadGridOrdered(s, fresh), StageResult::Done);
                const std::vector<double> g = grid();
                for (int k = 0; k < 6; ++k) EXPECT_EQ(std::isnan(g[k]), k == 1) << k;
                EXPECT_DOUBLE_EQ(g[5], takeLog ? 1.0 : 10.0);
            }
        }
        SCOPED_TRACE(token);
        HeadlessUi fresh;
        s.takeLog = 0;
        describeSmallGrid(s);  // every point in a cell of its own
        useFile(std::string("x y z\n0 0 5\n1 0 ") + token + "\n2 0 7\n0 1 8\n1 1 9\n2 1 10\n");
        ASSERT_EQ(loadGridBinned(s, fresh), StageResult::Done);
        EXPECT_EQ(fresh.texts(), (std::vector<std::string>{"GridPoints(Empty,Overwitten,Total)=(1,0,6), Continue",
                                                            "0 empty points after 1 repair loops"}));
        EXPECT_EQ(grid(), (std::vector<double>{5, 5, 7, 8, 9, 10}));
    }
}

// The nodes of a binned grid lie where cellOf places the records: dx and dy
// become the node steps, whatever the survey found, once the load succeeded.
TEST_F(LoaderTest, BinnedLoadSetsTheStepsToTheNodeSteps) {
    s.dx = 157;
    s.dy = -3;
    useFile(smallGrid());
    ASSERT_EQ(loadGridBinned(s, ui), StageResult::Done);
    EXPECT_EQ(s.dx, 1.0);
    EXPECT_EQ(s.dy, 1.0);
    // Not when the load does not finish.
    s.xMax = 4.5;
    ui.scriptAnswers({Answer::No});
    ASSERT_EQ(loadGridBinned(s, ui), StageResult::Failed);
    EXPECT_EQ(s.dx, 1.0);
    // With repair.
    s.xMax = 3;
    s.yMax = 2;
    ASSERT_EQ(loadGridBinned(s, ui), StageResult::Done);
    EXPECT_DOUBLE_EQ(s.dx, 1.5);
    EXPECT_DOUBLE_EQ(s.dy, 2.0);
    // A single node keeps the whole range as its step.
    s.gridNx = 1;
    ASSERT_EQ(loadGridBinned(s, ui), StageResult::Done);
    EXPECT_DOUBLE_EQ(s.dx, 3.0);
    // The ordered load keeps the steps.
    s.dx = 157;
    ASSERT_EQ(loadGridOrdered(s, ui), StageResult::Done);
    EXPECT_EQ(s.dx, 157);
}

TEST_F(LoaderTest, BinnedLoadEmptiesTheGridBeforeOpeningTheFile) {
    s.dataFileName = dir.file("absent.dat");
    EXPECT_EQ(loadGridBinned(s, ui), StageResult::Failed);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"File does not exist"});
    EXPECT_EQ(countEmptyCells(s), 6);
}

TEST_F(LoaderTest, BinnedLoadAnsweredNoKeepsThePlacedValues) {
    useFile(smallGrid());
    ui.scriptAnswers({Answer::No});
    s.dataCount = 6;
    s.xMax = 3;  // nodes at 0, 1.5 and 3: x = 1 and x = 2 share the middle one
    EXPECT_EQ(loadGridBinned(s, ui), StageResult::Failed);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"GridPoints(Empty,Overwitten,Total)=(2,2,6), Continue"});
    EXPECT_EQ(s.dataGrid[0][1], 7);
    EXPECT_EQ(s.dataGrid[1][1], 10);
    EXPECT_TRUE(isEmptyCell(s.dataGrid[0][2]));
    EXPECT_EQ(dataLoaded(s), 0);
    EXPECT_EQ(s.dataCount, 6);
}

TEST_F(LoaderTest, BinnedLoadWithoutEmptyCellsNeedsNoRepair) {
    // At its own size and bounds every point has a cell of its own.
    s.dataCount = 17;
    useFile(smallGrid());
    ASSERT_EQ(loadGridBinned(s, ui), StageResult::Done);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"GridPoints(Empty,Overwitten,Total)=(0,0,6), Continue"});
    EXPECT_EQ(grid(), (std::vector<double>{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(s.dataCount, 17);
    EXPECT_EQ(dataLoaded(s), 1);
}

TEST_F(LoaderTest, BinnedLoadSkipsOutsidePointsAndTheRecordThatEndsTheFile) {
    s.xMax = 1.5;  // x = 2 lies outside
    s.yMax = 2;
    s.gridNx = 2;
    useFile("x y z\n0 0 5\n1 0 6\n2 0 7\n0 1 8\n0 1 80\n1 1 9");
    ui.scriptAnswers({Answer::No});
    EXPECT_EQ(loadGridBinned(s, ui), StageResult::Failed);
    // (1, 1, 9) ends the file and is dropped; (0, 1, 80) overwrites 8.
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"GridPoints(Empty,Overwitten,Total)=(1,1,4), Continue"});
    EXPECT_EQ(s.dataGrid[1][0], 80);
    EXPECT_TRUE(isEmptyCell(s.dataGrid[1][1]));
}

TEST_F(LoaderTest, BinnedLoadFailsWhenNoPointFallsInside) {
    s.repairLoops = 0;
    s.xMin = 10;
    s.xMax = 12;
    useFile(smallGrid());
    EXPECT_EQ(loadGridBinned(s, ui), StageResult::Failed);
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{"GridPoints(Empty,Overwitten,Total)=(6,0,6), Continue",
                                                    "6 empty points after 2 repair loops"}));
    EXPECT_EQ(dataLoaded(s), 0);
    EXPECT_EQ(s.dataCount, 6);
    expectCursorRestored();
}

TEST_F(LoaderTest, RepairPassesAreBoundedByRepairLoopsPlusTwo) {
    // Only the last row holds data; each pass fills one more row towards
    // row 0, so 34 passes complete 35 rows but not 36.
    for (int rows : {35, 36}) {
        SCOPED_TRACE(rows);
        ui.clear();
        s.repairLoops = 32;
        s.gridNx = 2;
        s.gridNy = rows;
        s.xMin = 0;
        s.xMax = 1;
        s.yMin = 0;
        s.yMax = rows - 1;
        std::string bytes = "h\n";
        for (int c = 0; c < 2; ++c) bytes += std::to_string(c) + " " + std::to_string(rows - 1) + " 4\n";
        useFile(bytes);
        const StageResult result = loadGridBinned(s, ui);
        ASSERT_EQ(ui.texts().size(), 2u);
        if (rows == 35) {
            EXPECT_EQ(result, StageResult::Done);
            EXPECT_EQ(ui.texts()[1], "0 empty points after 34 repair loops");
            EXPECT_EQ(s.dataCount, 70);
            EXPECT_EQ(dataLoaded(s), 1);
        } else {
            EXPECT_EQ(result, StageResult::Failed);
            EXPECT_EQ(ui.texts()[1], "2 empty points after 34 repair loops");
            EXPECT_TRUE(isEmptyCell(s.dataGrid[0][0]));
            EXPECT_EQ(s.dataGrid[1][0], 4);
            EXPECT_EQ(dataLoaded(s), 0);
        }
    }
}

TEST(CellOfTest, NearestNodeWithTheEndNodesOnTheBounds) {
    AppState s;
    describeSmallGrid(s);  // nodes x = 0, 1, 2 and y = 0, 1
    struct Case {
        double x, y;
        int found, row, col;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 0},        {1, 0, 1, 0, 1},         {2, 0, 1, 0, 2},          {0, 1, 1, 1, 0},
        {0.3, 0.2, 1, 0, 0},    {1.49, 0.49, 1, 0, 1},   {0.5, 0.5, 1, 1, 1},      {1.5, 1, 1, 1, 2},
        {2.0001, 0, 0, -7, -7}, {-0.1, 0, 0, -7, -7},    {1, 1.5, 0, -7, -7},      {1, -1e-300, 0, -7, -7},
        {NAN, 0, 0, -7, -7},    {0, -NAN, 0, -7, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        int row = -7, col = -7;
        EXPECT_EQ(cellOf(s, c.x, c.y, row, col), c.found);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
    }
    // A zero-wide range and a single node give index 0.
    s.xMax = 0;
    int row = -7, col = -7;
    EXPECT_EQ(cellOf(s, 0, 1, row, col), 1);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 1);
    s.xMax = 2;
    s.gridNx = 1;
    EXPECT_EQ(cellOf(s, 2, 1, row, col), 1);
    EXPECT_EQ(col, 0);
}

// A complete regular grid binned at its own size and bounds comes back cell
// for cell, whatever the step's rounding in the file's decimals.
TEST_F(LoaderTest, ARegularGridBinnedAtItsOwnSizeKeepsEveryCell) {
    struct Case {
        int nx, ny;
        double x0, stepX, y0, stepY;
    };
    const Case cases[] = {
        {5, 5, 0, 1, 0, 1}, {72, 12, 1950, 1, 1, 1}, {7, 4, -1.3, 0.1, 1e6, 0.01}, {1, 3, 4, 1, -2, 0.7}, {3, 1, 0, 0.3, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nx << " x " << c.ny);
        HeadlessUi fresh;
        // The coordinates as the file writes them, and the bounds the survey
        // reads back from it.
        auto written = [](double v) {
            char text[32];
            std::snprintf(text, sizeof text, "%.10g", v);
            return std::string(text);
        };
        std::string bytes = "x y z\n";
        for (int r = 0; r < c.ny; ++r)
            for (int k = 0; k < c.nx; ++k)
                bytes += written(c.x0 + k * c.stepX) + " " + written(c.y0 + r * c.stepY) + " " +
                         std::to_string(r * 1000 + k) + "\n";
        useFile(bytes);
        s.gridNx = c.nx;
        s.gridNy = c.ny;
        s.xMin = std::stod(written(c.x0));
        s.xMax = std::stod(written(c.x0 + (c.nx - 1) * c.stepX));
        s.yMin = std::stod(written(c.y0));
        s.yMax = std::stod(written(c.y0 + (c.ny - 1) * c.stepY));
        ASSERT_EQ(loadGridBinned(s, fresh), StageResult::Done);
        EXPECT_EQ(fresh.texts()[0], formatText("GridPoints(Empty,Overwitten,Total)=(0,0,%d), Continue", c.nx * c.ny));
        for (int r = 0; r < c.ny; ++r) {
            for (int k = 0; k < c.nx; ++k) {
                ASSERT_EQ(s.dataGrid[r][k], r * 1000 + k) << r << ", " << k;
            }
        }
        if (c.nx > 1) {
            EXPECT_NEAR(s.dx, c.stepX, 1e-9 * std::fabs(c.stepX));
        }
        if (c.ny > 1) {
            EXPECT_NEAR(s.dy, c.stepY, 1e-9 * std::fabs(c.stepY));
        }
    }
}

TEST(CountEmptyCellsTest, CountsWithinTheTolerance) {
    AppState s;
    s.gridNx = 2;
    s.gridNy = 2;
    ASSERT_TRUE(ensureDataGrid(s));
    s.dataGrid[0][0] = EMPTY_CELL;
    s.dataGrid[0][1] = -9999.0 + 1e-11;
    s.dataGrid[1][0] = -9999.0 + 1e-9;
    s.dataGrid[1][1] = 0;
    EXPECT_EQ(countEmptyCells(s), 2);
}


// A read the user stops ends its stage as a file that cannot be read ends
// it, with its own message: the survey and both loads, stopped at their
// second block of a file of several blocks. A load keeps the name of the
// file loaded before, and what it had built stays as a failed read leaves it.
TEST(CancelledReadTest, EndsTheStageAsAFailedReadWithItsOwnMessage) {
    TempDir dir;
    std::string bytes = "x y z\n";
    const int nx = 400, ny = 1000;  // 400,000 records, several blocks
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c) bytes += std::to_string(c) + " " + std::to_string(r) + " 1.5\n";
    ASSERT_GT(bytes.size(), 2 * DataStream::kDefaultBlock);
    const std::string big = dir.write("big.dat", bytes);
    const std::string small = dir.write("small.dat", testing::smallGrid());

    struct Case {
        const char* name;
        bool binned;
        bool survey;  // the survey is stopped, else the load
    };
    const Case cases[] = {{"survey", false, true}, {"ordered load", false, false}, {"binned load", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState s;
        s.columnCount = 3;
        s.repairFn = RepairFn::FillFirstFound;
        s.useRepair = c.binned ? 1 : 0;
        HeadlessUi ui;
        s.dataFileName = small;
        ASSERT_EQ(surveyDataFile(s, ui), StageResult::Done);
        ASSERT_EQ(loadGrid(s, ui), StageResult::Done);
        EXPECT_EQ(s.loadedFileName, small);

        s.dataFileName = big;
        if (!c.survey) {
            ASSERT_EQ(surveyDataFile(s, ui), StageResult::Done);
            s.surveyValues.reset();  // the load reads the file itself
        }
        ui.clear();
        const long long asked = ui.cancelQueries();
        ui.cancelWhen = [&] { return ui.cancelQueries() >= asked + 2; };
        const StageResult r = c.survey ? surveyDataFile(s, ui) : loadGrid(s, ui);
        EXPECT_EQ(r, StageResult::Failed);
        EXPECT_EQ(ui.texts(), std::vector<std::string>{kReadingCancelled});
        EXPECT_EQ(s.dataCount, 0);
        EXPECT_FALSE(ui.busy());
        EXPECT_EQ(s.loadedFileName, small);
        if (!c.survey) {
            EXPECT_EQ(dataLoaded(s), 0);
        }
    }
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// The scattered load: records become points wherever they lie, what it
// merged or left out is said once, and files that span no triangle are
// refused with a message.
TEST_F(LoaderTest, TheScatteredLoadGridsThePointsAndSaysWhatItLeftOut) {
    struct Case {
        const char* name;
        int method;
        std::string records;
        StageResult result;
        std::vector<std::string> texts;
    };
    const std::string square = "0 0 1\n2 0 3\n0 1 2\n2 1 4\n";
    const Case cases[] = {
        {"linear", 1, square, StageResult::Done, {}},
        {"natural", 2, square, StageResult::Done, {}},
        {"duplicates and bad coordinates", 1, square + "2 1 6\n2 1 8\nnan 1 5\n1 inf 5\n0 0 3\n1 0.5 nan\n",
         StageResult::Done,
         {"3 duplicate points (same x and y) averaged into 2\n2 records without a finite x and y left out"}},
        {"on a line", 1, "0 0 1\n1 0.5 2\n2 1 3\n", StageResult::Failed,
         {"Linear interpolation needs three points not all on one line: the file has 3 distinct points with a "
          "finite x, y and z"}},
        {"all equal", 1, "1 1 1\n1 1 2\n1 1 3\n1 1 4\n", StageResult::Failed,
         {"Linear interpolation needs three points not all on one line: the file has 1 distinct points with a "
          "finite x, y and z"}},
        {"two points", 2, "0 0 1\n2 1 3\n", StageResult::Failed,
         {"Natural neighbour interpolation needs three points not all on one line: the file has 2 distinct "
          "points with a finite x, y and z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessUi fresh;
        s.gridMethod = c.method;
        s.dx = 17;
        useFile("x y z\n" + c.records);
        ASSERT_EQ(loadGrid(s, fresh), c.result);
        EXPECT_EQ(fresh.texts(), c.texts);
        EXPECT_FALSE(fresh.busy());
        if (c.result == StageResult::Failed) {
            EXPECT_EQ(dataLoaded(s), 0);
            EXPECT_EQ(s.dataCount, 0);
            EXPECT_FALSE(s.gridOrigin);
            s.dataCount = 6;
            continue;
        }
        EXPECT_EQ(dataLoaded(s), 1);
        EXPECT_EQ(s.dx, 1.0);  // the node steps
        EXPECT_EQ(s.dy, 1.0);
        ASSERT_TRUE(s.gridOrigin);
        // z = 1 + x + y on the corners, (0, 0) averaged to 2 with duplicates:
        // the middle of the bottom edge is interpolated.
        EXPECT_DOUBLE_EQ(s.dataGrid[0][1], c.records.size() > square.size() ? 2.5 : 2.0);
        EXPECT_EQ(s.gridOrigin->at(0, 1), NodeOrigin::Interpolated);
        EXPECT_EQ(s.gridOrigin->at(0, 0), NodeOrigin::DataPoint);
        EXPECT_EQ(s.gridOrigin->method, static_cast<GridMethod>(c.method));
    }
}

}  // namespace
}  // namespace gridtint
