#include "data/follow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/grid_loader.h"
#include "data/reader.h"
#include "platform/headless_ui.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

struct Rec {
    double x, y, z;
};

// Seventeen significant digits bring every finite double back to the same bits, so the survey
// reads from the file exactly the values the tracker is given.
std::string formatDouble(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string text(const std::vector<Rec>& recs) {
    std::string out = "x y z\n";
    for (const Rec& r : recs) out += formatDouble(r.x) + " " + formatDouble(r.y) + " " + formatDouble(r.z) + "\n";
    return out;
}

// The tracker, fed record by record, ends where a survey of the file ends.
TEST(SurveyTracker, EndsWhereTheSurveyOfTheSameRecordsEnds) {
    const double nan = kMissing, inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<Rec> recs;
        int takeLog;
    };
    // No expected results are listed, because the survey is the reference. "seven records" leaves
    // a third row with one record of three.
    const Case cases[] = {
        {"rows", {{0, 0, 5}, {1, 0, 6}, {2, 0, 7}, {0, 1, 8}, {1, 1, 9}, {2, 1, 10}}, 0},
        {"columns", {{0, 0, 5}, {0, 1, 8}, {1, 0, 6}, {1, 1, 9}, {2, 0, 7}, {2, 1, 10}}, 0},
        {"seven records", {{0, 0, 5}, {1, 0, 6}, {2, 0, 7}, {0, 1, 8}, {1, 1, 9}, {2, 1, 10}, {0, 2, 1}}, 0},
        {"x decreasing", {{3, 0, 1}, {2, 0, 2}, {1, 0, 3}, {3, 1, 4}, {2, 1, 5}, {1, 1, 6}}, 0},
        {"missing z", {{0, 0, nan}, {1, 0, 6}, {0, 1, inf}, {1, 1, -2}}, 0},
        {"log of zero", {{0, 0, 0}, {1, 0, 100}, {0, 1, 10}, {1, 1, 1e-3}}, 1},
        {"tiny steps", {{0, 0, 1}, {1e-11, 0, 1}, {0.5, 0, 2}, {0, 0.25, 3}, {0.5, 0.25, 4}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        auto s = std::make_unique<AppState>();
        s->columnCount = 3;
        s->takeLog = c.takeLog;
        s->dataFileName = dir.write("t.dat", text(c.recs));
        HeadlessUi ui;
        ASSERT_EQ(surveyDataFile(*s, ui), StageResult::Done) << ::testing::PrintToString(ui.texts());
        SurveyTracker t(0);
        // The tracker gets z as it stands in the file, with the logarithm as a flag, just as the
        // survey reads raw values and takes takeLog from the state.
        for (const Rec& r : c.recs) t.add(r.x, r.y, r.z, c.takeLog != 0);
        const SurveyTracker::Result r = t.result();
        // These comparisons are exact, without a tolerance, so the tracker may not accumulate
        // rounding that the survey does not have.
        EXPECT_EQ(r.xMin, s->xMin);
        EXPECT_EQ(r.xMax, s->xMax);
        EXPECT_EQ(r.yMin, s->yMin);
        EXPECT_EQ(r.yMax, s->yMax);
        EXPECT_EQ(r.zMin, s->zMin);
        EXPECT_EQ(r.zMax, s->zMax);
        EXPECT_EQ(r.dx, s->dx);
        EXPECT_EQ(r.dy, s->dy);
        EXPECT_EQ(r.gridNx, s->gridNx);
        EXPECT_EQ(r.gridNy, s->gridNy);
        EXPECT_EQ(r.xFirst, s->xFirst);
        EXPECT_EQ(r.dataCount, s->dataCount);
    }
}

// A loaded ordered grid of nx x ny records, marked for following.
struct Loaded {
    testing::TempDir dir;
    std::unique_ptr<AppState> s = std::make_unique<AppState>();
    HeadlessUi ui;
    FileFollower follower;
    std::string path;

    // followable: whether the mark is to succeed.
    Loaded(int nx, int ny, const std::string& extra = "", bool followable = true) {
        s->columnCount = 3;
        path = dir.write("live.dat", "x y z\n" + rows(nx, 0, ny) + extra);
        s->dataFileName = path;
        EXPECT_EQ(surveyDataFile(*s, ui), StageResult::Done);
        EXPECT_EQ(loadGridOrdered(*s, ui), StageResult::Done);
        EXPECT_EQ(follower.mark(*s), followable) << follower.problem();
    }
    static std::string rows(int nx, int from, int to) {
        std::string out;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < nx; ++x) out += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + y) + "\n";
        return out;
    }
    void append(const std::string& bytes) const { std::ofstream(path, std::ios::binary | std::ios::app) << bytes; }
};

TEST(FileFollower, TellsAppendsFromReplacements) {
    struct Case {
        const char* name;
        std::function<void(Loaded&)> change;
        FollowChange expected;
    };
    const Case cases[] = {
        {"untouched", [](Loaded&) {}, FollowChange::None},
        {"a complete line", [](Loaded& l) { l.append("0 9 1\n"); }, FollowChange::Appended},
        {"crlf lines", [](Loaded& l) { l.append("0 9 1\r\n1 9 2\r\n"); }, FollowChange::Appended},
        {"a line without its line feed", [](Loaded& l) { l.append("0 9 1"); }, FollowChange::None},
        {"a record across two lines", [](Loaded& l) { l.append("0 9\n"); }, FollowChange::None},
        {"truncated", [](Loaded& l) { std::filesystem::resize_file(l.path, 20); }, FollowChange::Reload},
        {"rewritten at its end, same size",
         [](Loaded& l) {
             std::fstream io(l.path, std::ios::binary | std::ios::in | std::ios::out);
             io.seekp(-2, std::ios::end);
             io << "7\n";
         },
         FollowChange::Reload},
        {"replaced by rename",
         [](Loaded& l) {
             l.dir.write("new.dat", "x y z\n" + Loaded::rows(5, 0, 5));
             std::filesystem::rename(l.dir.file("new.dat"), l.path);
         },
         FollowChange::Reload},
        {"a number for the careful reader", [](Loaded& l) { l.append("0 9 0x1p3\n"); }, FollowChange::Reload},
        {"an unfinished token the careful reader splits", [](Loaded& l) { l.append("0 9 5.5.0"); }, FollowChange::Reload},
        {"an unfinished exponent", [](Loaded& l) { l.append("0 9 5.5e-"); }, FollowChange::None},
        {"an unfinished word", [](Loaded& l) { l.append("0 9 -Inf"); }, FollowChange::None},
        {"removed", [](Loaded& l) { std::filesystem::remove(l.path); }, FollowChange::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l(5, 5);
        c.change(l);
        EXPECT_EQ(l.follower.check(), c.expected);
    }
}

// A file a spreadsheet wrote starts with a byte-order mark, which the
// survey and the loads drop; the follower reads the same records, so that
// it follows such a file without a header too, and its grid is a fresh
// load's.
TEST(FileFollower, FollowsAFileThatStartsWithAByteOrderMark) {
    testing::TempDir dir;
    auto s = std::make_unique<AppState>();
    s->columnCount = 3;
    s->headerLines = 0;
    const std::string path = dir.write("marked.dat", "\xEF\xBB\xBF" + Loaded::rows(4, 0, 3));
    s->dataFileName = path;
    HeadlessUi ui;
    ASSERT_EQ(surveyDataFile(*s, ui), StageResult::Done);
    ASSERT_EQ(loadGridOrdered(*s, ui), StageResult::Done);
    FileFollower follower;
    ASSERT_TRUE(follower.mark(*s)) << follower.problem();
    std::ofstream(path, std::ios::binary | std::ios::app) << Loaded::rows(4, 3, 5);
    ASSERT_EQ(follower.check(), FollowChange::Appended);
    std::string note;
    ASSERT_EQ(follower.apply(*s, note), FollowApplied::Updated);

    auto fresh = std::make_unique<AppState>();
    fresh->columnCount = 3;
    fresh->headerLines = 0;
    fresh->dataFileName = path;
    ASSERT_EQ(surveyDataFile(*fresh, ui), StageResult::Done);
    ASSERT_EQ(loadGridOrdered(*fresh, ui), StageResult::Done);
    ASSERT_EQ(s->gridNx, fresh->gridNx);
    ASSERT_EQ(s->gridNy, fresh->gridNy);
    for (int row = 0; row < fresh->gridNy; ++row)
        for (int col = 0; col < fresh->gridNx; ++col) EXPECT_EQ(s->dataGrid[row][col], fresh->dataGrid[row][col]);
}

// Records the load did not take yet (a row still short when it ran) are
// the first an update takes.
TEST(FileFollower, RecordsBeyondTheLoadedGridComeWithTheFirstUpdate) {
    // Fourteen records at four to a row make three whole rows, with two records left over for row
    // 3.
    Loaded l(4, 3, "0 3 9\n1 3 9\n");
    ASSERT_EQ(l.s->gridNy, 3);
    EXPECT_EQ(l.follower.check(), FollowChange::Appended);
    std::string note;
    EXPECT_EQ(l.follower.apply(*l.s, note), FollowApplied::Updated);
    EXPECT_EQ(l.s->gridNy, 4);
    EXPECT_EQ(l.s->dataGrid[3][1], 9);
    EXPECT_TRUE(isMissing(l.s->dataGrid[3][2]));
    // The two records were already in the file when it was marked, so taking them counts no
    // appended bytes.
    EXPECT_EQ(l.follower.bytesRead().appended, 0);
}

// Only the appended bytes are read, however large the file is; the check
// for a rewrite reads its few KB before them.
TEST(FileFollower, ReadsOnlyTheAppendedBytes) {
    Loaded l(300, 200);
    const long long size = static_cast<long long>(std::filesystem::file_size(l.path));
    EXPECT_EQ(l.follower.bytesRead().marked, size);
    const std::string more = Loaded::rows(300, 200, 204);
    l.append(more);
    ASSERT_EQ(l.follower.check(), FollowChange::Appended);
    EXPECT_EQ(l.follower.bytesRead().appended, static_cast<long long>(more.size()));
    EXPECT_EQ(l.follower.bytesRead().checked, FileFollower::kCheckBytes);
    std::string note;
    ASSERT_EQ(l.follower.apply(*l.s, note), FollowApplied::Updated);
    EXPECT_EQ(l.s->gridNy, 204);
    EXPECT_EQ(l.s->dataGrid[203][299], 299 + 203);
    EXPECT_EQ(l.follower.offset(), size + static_cast<long long>(more.size()));
}

// A growth too large to take piecemeal (here a sparse one of 40 GB, which
// costs neither disk nor memory) is left to a load, which reads with its
// progress and its Cancel: the follower reads none of it.
TEST(FileFollower, AHugeGrowthIsLeftToAReloadUnread) {
    for (long long growth : {FileFollower::kMostAppended + 1, 40LL << 30}) {
        SCOPED_TRACE(growth);
        Loaded l(5, 5);
        const auto size = std::filesystem::file_size(l.path);
        std::error_code ec;
        std::filesystem::resize_file(l.path, size + static_cast<std::uintmax_t>(growth), ec);
        if (ec) {
            GTEST_SKIP() << "no sparse file of that size here: " << ec.message();
        }
        EXPECT_EQ(l.follower.check(), FollowChange::Reload);
        EXPECT_EQ(l.follower.bytesRead().appended, 0);
        EXPECT_FALSE(l.follower.marked());
    }
}

// A line that never ends (records written without line feeds) is taken a
// number at a time as white space ends each, every byte read once; a token
// without any white space in it grows only so far before a load takes it.
TEST(FileFollower, ALineWithoutItsLineFeedIsTakenAsItGrows) {
    Loaded l(5, 5);
    std::string line;
    for (int i = 0; i < 200; ++i) line += std::to_string(i % 5) + " 5 " + std::to_string(i) + " ";
    long long appended = 0;
    std::string note;
    for (std::size_t at = 0; at < line.size(); at += 997) {
        const std::string piece = line.substr(at, 997);
        l.append(piece);
        appended += static_cast<long long>(piece.size());
        const FollowChange change = l.follower.check();
        ASSERT_NE(change, FollowChange::Reload) << l.follower.problem();
        if (change == FollowChange::Appended) {
            ASSERT_EQ(l.follower.apply(*l.s, note), FollowApplied::Updated);
        }
    }
    EXPECT_EQ(l.follower.bytesRead().appended, appended);
    EXPECT_EQ(l.follower.offset(), static_cast<long long>(std::filesystem::file_size(l.path)));
    EXPECT_EQ(l.s->gridNy, 5 + 40);
    EXPECT_EQ(l.s->dataGrid[44][4], 199);

    // The same token, longer at every look.
    l.append("1");
    for (int look = 0; look < 100 && l.follower.check() != FollowChange::Reload; ++look) l.append(std::string(100, '7'));
    EXPECT_EQ(l.follower.check(), FollowChange::Reload);
    EXPECT_LE(l.follower.bytesRead().appended, appended + 10000);
}

// Writes c at offset at of the file, in place, and dates the change a
// second after the file's last one, as a later write is dated.
void writeOver(const std::string& path, long long at, char c) {
    const auto before = std::filesystem::last_write_time(path);
    {
        std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(at);
        io.put(c);
    }
    std::filesystem::last_write_time(path, before + std::chrono::seconds(1));
}

// The mark compares what it reads with what the survey and the load read:
// a file written again in between is not what the grid shows. A file that
// cannot be followed piecemeal for its own sake (or its settings') asks for
// a load only once it changes; and a write over bytes already taken that
// keeps the size (far from the few KB checked) asks for one too.
TEST(FileFollower, TellsWhetherTheFileStillHoldsWhatWasRead) {
    {
        SCOPED_TRACE("written again between the load and the mark");
        Loaded l(300, 10);
        writeOver(l.path, 12, '7');
        EXPECT_FALSE(l.follower.mark(*l.s));
        EXPECT_TRUE(l.follower.stale()) << l.follower.problem();
        EXPECT_EQ(l.follower.check(), FollowChange::Reload);
        EXPECT_EQ(l.follower.check(), FollowChange::Reload);
    }
    {
        SCOPED_TRACE("grown, not written again, between the load and the mark");
        Loaded l(300, 10);
        l.append(Loaded::rows(300, 10, 11));
        EXPECT_TRUE(l.follower.mark(*l.s)) << l.follower.problem();
        EXPECT_EQ(l.follower.check(), FollowChange::Appended);
    }
    {
        SCOPED_TRACE("written over in its middle, same size");
        Loaded l(300, 10);
        ASSERT_GT(std::filesystem::file_size(l.path), 4 * FileFollower::kCheckBytes);
        writeOver(l.path, 12, '7');
        EXPECT_EQ(l.follower.check(), FollowChange::Reload);
    }
    {
        SCOPED_TRACE("a number for the careful reader");
        Loaded l(5, 5, "0 5 0x1p3\n", false);
        EXPECT_FALSE(l.follower.stale());
        EXPECT_EQ(l.follower.check(), FollowChange::None);
        EXPECT_EQ(l.follower.check(), FollowChange::None);
        l.append("1 5 2\n");
        EXPECT_EQ(l.follower.check(), FollowChange::Reload);
        // Grown since the load: what is shown lacks the new records.
        EXPECT_FALSE(l.follower.mark(*l.s));
        EXPECT_EQ(l.follower.check(), FollowChange::Reload);
    }
}

}  // namespace
}  // namespace gridtint
