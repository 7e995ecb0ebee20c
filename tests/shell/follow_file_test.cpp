// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/follow_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/point_inspection.h"
#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "mapping/pick.h"
#include "mapping/view_window.h"
#include "platform/headless_ui.h"
#include "shell/dlg_data.h"
#include "shell/open_data_file.h"
#include "shell/shade_by.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// Typed into the Data dialog before its OK: box id and text.
using Edits = std::vector<std::pair<int, std::string>>;

std::unique_ptr<AppState> freshState() {
    auto s = std::make_unique<AppState>();
    s->columnCount = 3;
    s->mapWidth = 48;
    s->mapHeight = 40;
    return s;
}

// Opens path as File > Open does with the dialogs accepted (after edits),
// remembering the answers to the questions in `answers` when given.
bool openAccepted(AppState& s, HeadlessUi& ui, const std::string& path, const Edits& edits = {},
                  AnswerMemory* answers = nullptr) {
    if (answers) ui.onMessage = [answers](const RecordedMessage& m) {
        if (m.buttons == Buttons::YesNo) answers->remember(m.text, m.answer);
    };
    OpenOptions o;
    o.path = path;
    o.beforeDataOk = [edits](DlgData& d) {
        DialogUser user(d);
        for (const auto& [id, text] : edits) user.type(id, text);
    };
    return openDataFile(s, ui, o);
}

void append(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

// Writes bytes over the file's start, as a program that rewrites its
// output in place does (same size: no truncation, same inode).
void writeInPlace(const std::string& path, const std::string& bytes) {
    std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
    io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool sameBits(const double* a, const double* b, std::size_t n) { return std::memcmp(a, b, n * sizeof(double)) == 0; }

// The followed state holds what a fresh load of the file now gives: the
// survey as accepted, the grid, the map and the image, bit for bit.
void expectSameAsFreshLoad(const AppState& followed, const std::string& path, const Edits& edits = {}) {
    auto fresh = freshState();
    for (int AppState::*f : std::initializer_list<int AppState::*>{&AppState::useRepair, &AppState::repairMode, &AppState::gridMethod, &AppState::takeLog, &AppState::smoothing,
                   &AppState::scaleMode, &AppState::autoRangePercent, &AppState::autoColorRange, &AppState::shading})
        (*fresh).*f = followed.*f;
    HeadlessUi ui;
    ASSERT_TRUE(openAccepted(*fresh, ui, path, edits));
    EXPECT_EQ(followed.gridNx, fresh->gridNx);
    EXPECT_EQ(followed.gridNy, fresh->gridNy);
    EXPECT_EQ(followed.xFirst, fresh->xFirst);
    EXPECT_EQ(followed.dataCount, fresh->dataCount);
    for (double AppState::*f : std::initializer_list<double AppState::*>{&AppState::xMin, &AppState::xMax, &AppState::yMin, &AppState::yMax, &AppState::zMin,
                   &AppState::zMax, &AppState::dx, &AppState::dy, &AppState::colorZmin, &AppState::colorZmax})
        EXPECT_EQ(followed.*f, (*fresh).*f);
    ASSERT_EQ(followed.dataGrid.rows(), fresh->dataGrid.rows());
    ASSERT_EQ(followed.dataGrid.cols(), fresh->dataGrid.cols());
    const std::size_t cells = std::size_t(fresh->gridNx) * std::size_t(fresh->gridNy);
    EXPECT_TRUE(sameBits(followed.dataGrid.data(), fresh->dataGrid.data(), cells));
    ASSERT_EQ(followed.gridOrigin == nullptr, fresh->gridOrigin == nullptr);
    if (fresh->gridOrigin) {
        EXPECT_EQ(followed.gridOrigin->origin, fresh->gridOrigin->origin);
    }
    ASSERT_EQ(imageReady(followed), 1);
    const std::size_t pixels = std::size_t(fresh->mapWidth) * std::size_t(fresh->mapHeight);
    EXPECT_TRUE(sameBits(followed.mapGrid.data(), fresh->mapGrid.data(), pixels));
    EXPECT_EQ(std::memcmp(followed.imageGrid.data(), fresh->imageGrid.data(), pixels * sizeof(Color)), 0);
    // The scale, the point box and the readout take the equalized levels
    // from the edges the image was colored by.
    EXPECT_EQ(followed.equalEdges, fresh->equalEdges);
}

// A grid file with a header: rows y = 0.., x = 0..nx-1 fastest, z = x + 10 y.
std::string rows(int nx, int fromRow, int toRow) {
    std::string out;
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < nx; ++x)
            out += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x * 1.5 + 10 * y) + "\n";
    return out;
}

// Clicks the map cell that data point (x, y) falls on.
void pickAt(AppState& s, Ui& ui, double x, double y) {
    int j = 0, i = 0;
    ASSERT_TRUE(dataCell(s, x, y, 0, 0, j, i));
    onLButtonDown(s, ui, s.mapLeft + j, s.mapTop + s.mapHeight - i);
    ASSERT_EQ(s.pickValid, 1);
}

// The data point of the picked cell lies within a pixel of (x, y): the
// nearest cell, or the last one for a point on the map's far edge.
void expectPickOn(const AppState& s, double x, double y) {
    ASSERT_EQ(s.pickValid, 1);
    double px = 0, py = 0;
    mapToData(s, s.pickMapX, s.pickMapY, px, py);
    EXPECT_NEAR(px, x, (s.xMax - s.xMin) / s.mapWidth + 1e-9);
    EXPECT_NEAR(py, y, (s.yMax - s.yMin) / s.mapHeight + 1e-9);
    EXPECT_EQ(s.pickScreenX, s.mapLeft + s.pickMapX);
    EXPECT_EQ(s.pickScreenY, s.mapTop + s.mapHeight - s.pickMapY);
}

struct Followed {
    testing::TempDir dir;
    std::unique_ptr<AppState> s = freshState();
    HeadlessUi ui;
    AnswerMemory answers;
    FollowSession session;
    std::string path;

    void open(const std::string& contents, const Edits& edits = {}) {
        path = dir.write("live.dat", contents);
        ASSERT_TRUE(openAccepted(*s, ui, path, edits, &answers));
        session.start(*s);
        ASSERT_TRUE(session.follower().marked()) << session.follower().problem();
    }
    FollowOutcome::Kind update() { return session.update(*s, ui, answers).kind; }
};

TEST(FollowFile, RowsGrowAsTheirRecordsArriveAndEndAsAFreshLoad) {
    Followed f;
    f.open("x y z\n" + rows(4, 0, 3));
    ASSERT_EQ(f.s->gridNy, 3);
    pickAt(*f.s, f.ui, 1, 1);
    ASSERT_EQ(f.s->pickMapY, 20);
    const long long marked = f.session.follower().bytesRead().marked;

    // Half a row: the grid gains the row, its cells without records missing.
    const std::string third = rows(4, 3, 4);
    const std::size_t half = third.find('\n', third.find('\n') + 1) + 1;
    append(f.path, third.substr(0, half));
    EXPECT_EQ(f.update(), FollowOutcome::Appended);
    EXPECT_EQ(f.s->gridNy, 4);
    EXPECT_EQ(f.s->dataCount, 14);
    EXPECT_EQ(f.s->dataGrid[3][1], 1.5 + 30);
    EXPECT_TRUE(isMissing(f.s->dataGrid[3][2]) && isMissing(f.s->dataGrid[3][3]));
    EXPECT_EQ(f.s->yMax, 3);
    EXPECT_EQ(f.s->viewY2, 3);  // the whole survey stays in view
    EXPECT_EQ(imageReady(*f.s), 1);
    // The pick stays on its data point, one row lower in the taller survey.
    expectPickOn(*f.s, 1, 1);
    EXPECT_EQ(f.s->pickMapY, 13);

    // A line written in part waits for its line feed.
    const std::string rest = third.substr(half);
    const std::string line3 = rest.substr(0, rest.find('\n') + 1), line4 = rest.substr(line3.size());
    append(f.path, line3.substr(0, 3));
    EXPECT_EQ(f.update(), FollowOutcome::Nothing);
    EXPECT_TRUE(isMissing(f.s->dataGrid[3][2]));
    append(f.path, line3.substr(3) + line4.substr(0, 5));
    EXPECT_EQ(f.update(), FollowOutcome::Appended);
    EXPECT_EQ(f.s->dataGrid[3][2], 3.0 + 30);
    EXPECT_TRUE(isMissing(f.s->dataGrid[3][3]));
    append(f.path, line4.substr(5));
    EXPECT_EQ(f.update(), FollowOutcome::Appended);
    EXPECT_EQ(f.s->dataGrid[3][3], 4.5 + 30);

    // Only the appended bytes were read, each once; the rewrite check reads
    // no more than its few KB a time.
    const auto& bytes = f.session.follower().bytesRead();
    EXPECT_EQ(bytes.appended, static_cast<long long>(third.size()));
    EXPECT_EQ(bytes.marked, marked);
    EXPECT_LE(bytes.checked, 3 * FileFollower::kCheckBytes);
    EXPECT_TRUE(f.ui.messages().empty());
    expectSameAsFreshLoad(*f.s, f.path);
}

// The survey values, the color range and the map follow the settings in
// force as a fresh load under them does.
TEST(FollowFile, GrownGridsEqualFreshLoadsUnderOtherSettings) {
    struct Case {
        const char* name;
        void (*set)(AppState&);
    };
    const Case cases[] = {
        {"log of z", [](AppState& s) { s.takeLog = 1; }},
        {"percentile range, smoothed", [](AppState& s) {
             s.autoRangePercent = 5;
             s.smoothing = 1;
         }},
        {"equalized scale", [](AppState& s) { s.scaleMode = 2; }},
        {"fixed color range", [](AppState& s) { s.autoColorRange = 0; }},
    };
    // Without autoProcess the open builds no picture; following builds it.
    {
        Followed f;
        f.s->autoProcess = 0;
        f.open("x y z\n" + rows(6, 0, 3));
        append(f.path, rows(6, 3, 4));
        EXPECT_EQ(f.update(), FollowOutcome::Appended);
        EXPECT_EQ(imageReady(*f.s), 1);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Followed f;
        c.set(*f.s);
        f.open("x y z\n" + rows(6, 0, 3));
        append(f.path, rows(6, 3, 5));
        EXPECT_EQ(f.update(), FollowOutcome::Appended);
        append(f.path, rows(6, 5, 6) + "0 6 nan\n");
        EXPECT_EQ(f.update(), FollowOutcome::Appended);
        append(f.path, rows(6, 6, 7).substr(rows(6, 6, 7).find('\n') + 1));
        EXPECT_EQ(f.update(), FollowOutcome::Appended);
        expectSameAsFreshLoad(*f.s, f.path);
    }
}

TEST(FollowFile, ColumnOrderGainsColumns) {
    Followed f;
    auto columns = [](int from, int to) {
        std::string out;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 3; ++y) out += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x * y + 1) + "\n";
        return out;
    };
    f.open("x y z\n" + columns(0, 4));
    ASSERT_EQ(f.s->xFirst, 0);
    append(f.path, columns(4, 6));
    EXPECT_EQ(f.update(), FollowOutcome::Appended);
    EXPECT_EQ(f.s->gridNx, 6);
    expectSameAsFreshLoad(*f.s, f.path);
}

TEST(FollowFile, AZoomedViewAndTypedSettingsStay) {
    Followed f;
    f.open("x y z\n" + rows(5, 0, 4), {{DlgData::kZMaxBox, "99"}});
    const DataWindow zoomed{1, 3, 1, 2};
    ASSERT_TRUE(setViewWindow(*f.s, zoomed));
    append(f.path, rows(5, 4, 6));
    EXPECT_EQ(f.update(), FollowOutcome::Appended);
    EXPECT_EQ(viewWindow(*f.s), zoomed);
    EXPECT_EQ(f.s->zMax, 99);  // typed, so it does not follow the survey
    EXPECT_EQ(f.s->yMax, 5);
    EXPECT_EQ(f.s->gridNy, 6);
}

// Scattered points binned into a grid of a typed size: new points land in
// their cells and the repair runs again from the placed values.
TEST(FollowFile, BinnedPointsArePlacedAndRepairedAgain) {
    const std::string corners = "x y z\n0 0 1\n10 0 2\n0 10 3\n10 10 4\n5 5 9\n";
    const Edits size{{DlgData::kGridNxBox, "6"}, {DlgData::kGridNyBox, "5"}};
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Followed f;
        f.s->useRepair = 1;
        f.s->repairMode = mode;
        f.open(corners, size);
        ASSERT_EQ(f.s->gridNx, 6);
        append(f.path, "2 8 20\n7.5 2.5 -3\n9 9 4.5\n");
        EXPECT_EQ(f.update(), FollowOutcome::Appended);
        append(f.path, "1 1 7\n");
        EXPECT_EQ(f.update(), FollowOutcome::Appended);
        EXPECT_TRUE(f.ui.messages().size() == 2u) << ::testing::PrintToString(f.ui.texts());  // the open's own
        expectSameAsFreshLoad(*f.s, f.path, size);
    }
}

// When the appended points move the bounds, every point goes elsewhere: the
// whole chain runs again, without anyone asked, and the grid size typed
// into the Data dialog is typed again.
TEST(FollowFile, BinnedPointsBeyondTheBoundsLoadTheFileAgainAtTheTypedSize) {
    Followed f;
    f.s->useRepair = 1;
    const Edits size{{DlgData::kGridNxBox, "4"}, {DlgData::kGridNyBox, "3"}};
    f.open("x y z\n0 0 1\n4 0 2\n0 4 3\n4 4 4\n2 1 5\n", size);
    ASSERT_EQ(f.s->gridNx, 4);
    append(f.path, "8 8 5\n");
    EXPECT_EQ(f.update(), FollowOutcome::Reloaded);
    EXPECT_EQ(f.s->xMax, 8);
    EXPECT_EQ(f.s->gridNx, 4);
    EXPECT_EQ(f.s->gridNy, 3);
    EXPECT_EQ(imageReady(*f.s), 1);
    expectSameAsFreshLoad(*f.s, f.path, size);
    // And again from the reloaded grid.
    append(f.path, "-2 9 7\n");
    EXPECT_EQ(f.update(), FollowOutcome::Reloaded);
    EXPECT_EQ(f.s->gridNx, 4);
    expectSameAsFreshLoad(*f.s, f.path, size);
}

// A file cut in the middle of a row, then written again as it was (as a
// writer that starts over does): the cut file's reload is repaired on the
// Yes given for the user, for that load only; the file as it was then
// shows as a fresh open of it shows.
TEST(FollowFile, AnAnswerGivenForTheUserServesOneReloadOnly) {
    Followed f;
    const std::string whole = "x y z\n" + rows(4, 0, 4);
    f.open(whole);
    ASSERT_EQ(f.s->useRepair, 0);
    std::filesystem::resize_file(f.path, whole.size() - 7);
    const FollowOutcome cut = f.session.update(*f.s, f.ui, f.answers);
    EXPECT_EQ(cut.kind, FollowOutcome::Reloaded);
    EXPECT_NE(cut.note, "");
    EXPECT_EQ(f.s->useRepair, 0);
    f.dir.write("live.dat", whole);
    EXPECT_EQ(f.update(), FollowOutcome::Reloaded);
    EXPECT_EQ(f.s->useRepair, 0);
    expectSameAsFreshLoad(*f.s, f.path);
    // Followed piecemeal again from there.
    append(f.path, rows(4, 4, 5));
    EXPECT_EQ(f.update(), FollowOutcome::Appended);
    expectSameAsFreshLoad(*f.s, f.path);
}

// A typed value that the Data dialog does not take again stops following,
// and says so, rather than load the file under other settings.
TEST(FollowFile, AReloadThatCannotKeepTheTypedValuesStopsFollowing) {
    Followed f;
    f.open("x y z\n" + rows(4, 0, 3), {{DlgData::kDataCountBox, "12"}});
    f.s->typedSurvey |= kTypedDataCount;
    f.s->dataCount = -1;  // no digits-only box takes it
    f.dir.write("live.dat", "new x y z\n" + rows(4, 0, 5));
    const FollowOutcome out = f.session.update(*f.s, f.ui, f.answers);
    EXPECT_EQ(out.kind, FollowOutcome::Stopped);
    EXPECT_NE(out.note.find("Follow file stopped"), std::string::npos) << out.note;
    EXPECT_NE(out.note.find("dataCount"), std::string::npos) << out.note;
    EXPECT_FALSE(f.session.active());
    EXPECT_EQ(f.s->gridNy, 3);
    EXPECT_EQ(imageReady(*f.s), 1);
}

// Several records on a line, the file opened while its last line was
// still being written: the survey counted the records on it that white
// space ends, and so does the follower, binned or in file order.
TEST(FollowFile, AFileOpenedInTheMiddleOfALineFollowsAsAFreshOpen) {
    struct Case {
        const char* name;
        int useRepair;
        Edits edits;
        std::string opened, appended;
    };
    const Edits size{{DlgData::kGridNxBox, "3"}, {DlgData::kGridNyBox, "3"}};
    const Case cases[] = {
        {"binned", 1, size, "x y z\n0 0 1 4 0 2\n0 4 3 4 4 4 2 2", " 7 3 1 8 1 1 5\n1 3 2 3 3 1 2 1 "},
        {"in file order", 0, {}, "x y z\n0 0 1 1 0 2 2 0 3\n0 1 4 1 1 5 2 1 6 0 2", " 7 1 2 8 2 2 9 0 3 1\n1 3 2 2 3 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Followed f;
        f.s->useRepair = c.useRepair;
        f.open(c.opened, c.edits);
        append(f.path, c.appended);
        EXPECT_EQ(f.update(), FollowOutcome::Appended);
        expectSameAsFreshLoad(*f.s, f.path, c.edits);
    }
}

// Points written after the load and before following began are placed by
// the mark; the first update shows them.
TEST(FollowFile, BinnedPointsWrittenBeforeFollowingBeganComeWithTheFirstUpdate) {
    const Edits size{{DlgData::kGridNxBox, "3"}, {DlgData::kGridNyBox, "3"}};
    Followed f;
    f.s->useRepair = 1;
    f.path = f.dir.write("live.dat", "x y z\n0 0 1\n4 0 2\n0 4 3\n4 4 4\n");
    ASSERT_TRUE(openAccepted(*f.s, f.ui, f.path, size, &f.answers));
    append(f.path, "2 2 9\n1 3 5\n");
    f.session.start(*f.s);
    EXPECT_EQ(f.update(), FollowOutcome::Appended);
    expectSameAsFreshLoad(*f.s, f.path, size);
}

// Points gridded on their triangulation are gridded from all of them: each
// growth loads the file again.
TEST(FollowFile, TriangulatedPointsAreGriddedAgainFromAllOfThem) {
    // At a typed size, and at the size proposed for the points, which a
    // fresh open proposes anew for the grown file.
    const Edits typed{{DlgData::kGridNxBox, "5"}, {DlgData::kGridNyBox, "5"}};
    std::string more;
    for (int i = 0; i < 30; ++i)
        more += std::to_string(0.3 + (i * 37 % 97) / 25.0) + " " + std::to_string(0.2 + (i * 53 % 89) / 23.0) + " " +
                std::to_string(i % 7) + "\n";
    for (const Edits& size : {typed, Edits{}}) {
        SCOPED_TRACE(size.empty() ? "proposed" : "typed");
        Followed f;
        f.s->gridMethod = 1;
        f.path = f.dir.write("live.dat", "x y z\n0 0 1\n4 0 2\n0 4 3\n4 4 4\n1.3 2.2 5\n2.7 0.9 6\n3.1 3.3 2\n");
        ASSERT_TRUE(openAccepted(*f.s, f.ui, f.path, size, &f.answers));
        f.session.start(*f.s);
        EXPECT_FALSE(f.session.follower().marked());
        append(f.path, more);
        EXPECT_EQ(f.update(), FollowOutcome::Reloaded);
        if (!size.empty()) {
            EXPECT_EQ(f.s->gridNx, 5);
        }
        expectSameAsFreshLoad(*f.s, f.path, size);
    }
}

TEST(FollowFile, TruncatedReplacedOrRewrittenFilesAreLoadedAgain) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> change;
    };
    const std::string grid = "x y z\n" + rows(4, 0, 4);
    const Case cases[] = {
        {"truncated",
         [](const std::string& p) { std::filesystem::resize_file(p, ("x y z\n" + rows(4, 0, 3)).size()); }},
        {"written again shorter", [](const std::string& p) { std::ofstream(p, std::ios::binary) << "x y z\n" + rows(4, 0, 2); }},
        {"replaced by rename",
         [](const std::string& p) {
             const std::string other = p + ".new";
             { std::ofstream(other, std::ios::binary) << "x y z\n" + rows(3, 0, 5); }
             std::filesystem::rename(other, p);
         }},
        {"rewritten in place",
         [&](const std::string& p) {
             std::string changed = grid;
             changed[changed.size() - 3] = '9';
             std::fstream io(p, std::ios::binary | std::ios::in | std::ios::out);
             io.write(changed.data(), static_cast<std::streamsize>(changed.size()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Followed f;
        f.open(grid);
        // A pick inside every one of the files stays on its data point.
        pickAt(*f.s, f.ui, 1, 1);
        c.change(f.path);
        EXPECT_EQ(f.update(), FollowOutcome::Reloaded);
        expectPickOn(*f.s, 1, 1);
        expectSameAsFreshLoad(*f.s, f.path);
        // One beyond the data the file holds now is dropped.
        Followed g;
        g.open(grid);
        pickAt(*g.s, g.ui, 3, 3);
        c.change(g.path);
        EXPECT_EQ(g.update(), FollowOutcome::Reloaded);
        EXPECT_EQ(g.s->pickValid, std::string(c.name) == "rewritten in place" ? 1 : 0);
        // Followed on from the reloaded file.
        append(f.path, rows(f.s->gridNx, f.s->gridNy, f.s->gridNy + 1));
        EXPECT_EQ(f.update(), FollowOutcome::Appended);
        expectSameAsFreshLoad(*f.s, f.path);
    }
}

// A file written again in place with other values keeps its bounds and
// the whole view: the reloaded picture comes with what was made from its
// own map (the equalized edges, the shade sampled with it), not with what
// was made for the picture it replaced, and so does an image built again
// from it afterwards (as after a color setting).
TEST(FollowFile, AReloadInPlaceComesWithWhatItsOwnMapGives) {
    struct Case {
        const char* name;
        void (*set)(AppState&);
    };
    const Case cases[] = {
        {"equalized scale", [](AppState& s) { s.scaleMode = 2; }},
        {"shaded", [](AppState& s) { s.shading = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Followed f;
        c.set(*f.s);
        const std::string grid = "x y z\n" + rows(4, 0, 4);
        f.open(grid);
        const std::vector<double> edgesBefore = f.s->equalEdges;
        std::string changed = grid;
        // The z of the node at (1, 1), inside the grid, becomes 91.5.
        const std::size_t at = changed.find("\n1 1 11.5") + 5;
        ASSERT_EQ(changed.substr(at, 9), "11.500000");
        changed[at] = '9';
        writeInPlace(f.path, changed);
        EXPECT_EQ(f.update(), FollowOutcome::Reloaded);
        if (!edgesBefore.empty()) {
            EXPECT_NE(f.s->equalEdges, edgesBefore);
        }
        expectSameAsFreshLoad(*f.s, f.path);
        ASSERT_EQ(buildImage(*f.s, f.ui), StageResult::Done);
        expectSameAsFreshLoad(*f.s, f.path);
    }
}

// A map shaded by another file's relief is shaded by it after a reload
// too: the picture shown is the one the shown state builds for itself.
TEST(FollowFile, AReloadKeepsTheShadeOfAnotherFilesRelief) {
    Followed f;
    const std::string grid = "x y z\n" + rows(4, 0, 4);
    f.open(grid);
    std::string hill = "x y z\n";
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) hill += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x * x * y) + "\n";
    ASSERT_EQ(loadRelief(*f.s, f.ui, f.dir.write("hill.dat", hill)), StageResult::Done);
    f.s->shading = 1;
    ASSERT_EQ(buildMap(*f.s, f.ui), StageResult::Done);
    ASSERT_EQ(buildImage(*f.s, f.ui), StageResult::Done);
    std::string changed = grid;
    changed[changed.find("\n1 1 11.5") + 5] = '9';
    writeInPlace(f.path, changed);
    EXPECT_EQ(f.update(), FollowOutcome::Reloaded);
    ASSERT_TRUE(f.s->reliefGrid.present());
    const std::size_t pixels = std::size_t(f.s->mapWidth) * std::size_t(f.s->mapHeight);
    const std::vector<Color> shown(f.s->imageGrid.data(), f.s->imageGrid.data() + pixels);
    ASSERT_EQ(buildMap(*f.s, f.ui), StageResult::Done);
    ASSERT_EQ(buildImage(*f.s, f.ui), StageResult::Done);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), f.s->imageGrid.data()));
}

// Marks handed out as the window hands them to its thread: each is run
// when the test says, taken back, and followed by a look at the file.
struct HeldMarks {
    std::shared_ptr<PendingMark> held;
    explicit HeldMarks(FollowSession& session) {
        session.runMark = [this](std::shared_ptr<PendingMark> mark) { held = std::move(mark); };
    }
    // Runs the held mark, and those the looks after it hand out, until a
    // look hands out none (at most a few: a file that does not change needs
    // one load at most). The outcomes of the looks.
    std::vector<FollowOutcome::Kind> settle(Followed& f) {
        std::vector<FollowOutcome::Kind> looks;
        for (int marks = 0; held && marks < 4; ++marks) {
            std::shared_ptr<PendingMark> mark = std::move(held);
            mark->run();
            EXPECT_TRUE(f.session.finishMark(mark));
            looks.push_back(f.update());
        }
        EXPECT_FALSE(held) << "the looks went on loading a file that did not change";
        return looks;
    }
};

// The same grid with every z 100 larger: longer, so that the survey's
// values cannot serve a load of it.
std::string rowsAbove(int nx, int fromRow, int toRow) {
    std::string out;
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < nx; ++x)
            out += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x * 1.5 + 10 * y + 100) + "\n";
    return out;
}

// The same bytes with one value in the middle of the file changed, written
// over the file in place and dated a second after its last change.
void writeOverInPlace(const std::string& path) {
    const auto before = std::filesystem::last_write_time(path);
    const auto size = std::filesystem::file_size(path);
    {
        std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
        io.seekg(static_cast<std::streamoff>(size / 2));
        std::string rest;
        std::getline(io, rest);  // to the start of a line
        io.seekp(io.tellg());
        io.put('7');  // its x, 7 instead of another digit
    }
    std::filesystem::last_write_time(path, before + std::chrono::seconds(1));
}

// The file written again while a load reads it, or between a load and the
// first read of following: what is shown is what a fresh open of the file
// shows, never data the file no longer holds.
TEST(FollowFile, AFileWrittenAgainWhileItIsReadIsShownAsAFreshOpenShowsIt) {
    const std::vector<FollowOutcome::Kind> reloadedOnce{FollowOutcome::Reloaded, FollowOutcome::Nothing};
    const std::string grid = "x y z\n" + rows(40, 0, 30);
    {
        SCOPED_TRACE("between the survey and the load of the grid");
        Followed f;
        f.path = f.dir.write("live.dat", grid);
        OpenOptions o;
        o.path = f.path;
        o.beforeDataOk = [&f](DlgData&) { std::ofstream(f.path, std::ios::binary) << "x y z\n" + rowsAbove(40, 0, 30); };
        ASSERT_TRUE(openDataFile(*f.s, f.ui, o));
        HeldMarks marks(f.session);
        f.session.start(*f.s);
        EXPECT_EQ(marks.settle(f), reloadedOnce);
        expectSameAsFreshLoad(*f.s, f.path);
    }
    {
        SCOPED_TRACE("between the load and the first read of following");
        Followed f;
        f.path = f.dir.write("live.dat", grid);
        ASSERT_TRUE(openAccepted(*f.s, f.ui, f.path));
        HeldMarks marks(f.session);
        f.session.start(*f.s);
        writeOverInPlace(f.path);
        EXPECT_EQ(marks.settle(f), reloadedOnce);
        expectSameAsFreshLoad(*f.s, f.path);
    }
    {
        SCOPED_TRACE("between a reload and its first read");
        Followed f;
        f.open(grid);
        HeldMarks marks(f.session);
        std::ofstream(f.path, std::ios::binary) << "x y z\n" + rowsAbove(40, 0, 30);
        EXPECT_EQ(f.update(), FollowOutcome::Reloaded);
        ASSERT_TRUE(marks.held);
        writeOverInPlace(f.path);
        EXPECT_EQ(marks.settle(f), reloadedOnce);
        expectSameAsFreshLoad(*f.s, f.path);
        // And followed piecemeal from there.
        append(f.path, rowsAbove(40, 30, 31));
        EXPECT_EQ(f.update(), FollowOutcome::Appended);
        expectSameAsFreshLoad(*f.s, f.path);
    }
    {
        SCOPED_TRACE("written over in place between two looks");
        Followed f;
        f.open(grid);
        writeOverInPlace(f.path);
        EXPECT_EQ(f.update(), FollowOutcome::Reloaded);
        expectSameAsFreshLoad(*f.s, f.path);
    }
}

// A file that cannot be followed piecemeal (its points are triangulated,
// or a number needs the careful reader) is loaded again when it changes,
// and only then.
TEST(FollowFile, AFileNotFollowedPiecemealIsLoadedAgainOnlyWhenItChanges) {
    const std::vector<FollowOutcome::Kind> nothingNew{FollowOutcome::Nothing};
    struct Case {
        const char* name;
        int gridMethod;
        std::string opened, appended;
    };
    const Case cases[] = {
        {"triangulated", 1, "x y z\n0 0 1\n4 0 2\n0 4 3\n4 4 4\n1.3 2.2 5\n", "2.7 0.9 6\n3.1 3.3 2\n"},
        {"a number for the careful reader", 0, "x y z\n" + rows(4, 0, 2) + "0 2 0x1p3\n" + rows(4, 2, 3).substr(8),
         rows(4, 3, 4)},
    };
    const std::vector<FollowOutcome::Kind> reloadedOnce{FollowOutcome::Reloaded, FollowOutcome::Nothing};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Followed f;
        f.s->gridMethod = c.gridMethod;
        f.path = f.dir.write("live.dat", c.opened);
        ASSERT_TRUE(openAccepted(*f.s, f.ui, f.path, {}, &f.answers));
        HeldMarks marks(f.session);
        f.session.start(*f.s);
        EXPECT_EQ(marks.settle(f), nothingNew);
        EXPECT_EQ(f.update(), FollowOutcome::Nothing);
        append(f.path, c.appended);
        EXPECT_EQ(f.update(), FollowOutcome::Reloaded);
        EXPECT_EQ(marks.settle(f), nothingNew);
        expectSameAsFreshLoad(*f.s, f.path);
        // Grown between a load and the start of following: loaded again.
        f.session.stop();
        ASSERT_TRUE(openAccepted(*f.s, f.ui, f.path, {}, &f.answers));
        append(f.path, c.appended);
        f.session.start(*f.s);
        EXPECT_EQ(marks.settle(f), reloadedOnce);
        expectSameAsFreshLoad(*f.s, f.path);
    }
}

// A question the reload asks is answered as the user last answered its
// kind; a No that ends the chain leaves the state as it was.
TEST(FollowFile, QuestionsAreAnsweredAsLastAnswered) {
    EXPECT_EQ(AnswerMemory::kindOf("GridPoints(Empty,Overwitten,Total)=(3,0,12), Continue"),
              AnswerMemory::kindOf("GridPoints(Empty,Overwitten,Total)=(10,2,400), Continue"));
    for (Answer given : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(given == Answer::Yes ? "yes" : "no");
        Followed f;
        f.open("x y z\n" + rows(4, 0, 3));
        f.answers.remember(kGridSizeQuestion, given);
        // Replaced by a file whose last row is short: the Data dialog asks.
        const std::string replaced = "new x y z\n" + rows(4, 0, 4) + "0 4 1\n";
        std::filesystem::remove(f.path);
        f.dir.write("live.dat", replaced);
        const FollowOutcome out = f.session.update(*f.s, f.ui, f.answers);
        if (given == Answer::Yes) {
            // Repaired for this load; the setting stays the user's.
            EXPECT_EQ(out.kind, FollowOutcome::Reloaded);
            EXPECT_EQ(f.s->gridNy, 4);
            EXPECT_EQ(f.s->useRepair, 0);
        } else {
            EXPECT_EQ(out.kind, FollowOutcome::Failed);
            EXPECT_EQ(f.s->gridNy, 3);
            EXPECT_EQ(f.s->useRepair, 0);
            EXPECT_EQ(imageReady(*f.s), 1);
        }
    }
}

TEST(FollowFile, AFileThatCannotBeReadKeepsThePictureAndSaysSoOnce) {
    Followed f;
    f.open("x y z\n" + rows(4, 0, 3));
    std::filesystem::remove(f.path);
    const FollowOutcome first = f.session.update(*f.s, f.ui, f.answers);
    EXPECT_EQ(first.kind, FollowOutcome::Unreadable);
    EXPECT_NE(first.note.find("Cannot read"), std::string::npos);
    const FollowOutcome second = f.session.update(*f.s, f.ui, f.answers);
    EXPECT_EQ(second.kind, FollowOutcome::Unreadable);
    EXPECT_EQ(second.note, "");
    EXPECT_EQ(imageReady(*f.s), 1);
    EXPECT_EQ(dataLoaded(*f.s), 1);
    // Written again: loaded again.
    f.dir.write("live.dat", "new x y z\n" + rows(4, 0, 5));
    EXPECT_EQ(f.update(), FollowOutcome::Reloaded);
    EXPECT_EQ(f.s->gridNy, 5);
}

// Another load while following (another file, other settings) is what is
// followed from then on.
TEST(FollowFile, FollowsWhatTheLastChainLoaded) {
    Followed f;
    f.open("x y z\n" + rows(4, 0, 3));
    const std::string other = f.dir.write("other.dat", "x y z\n" + rows(3, 0, 2));
    EXPECT_FALSE(f.session.afterChain(*f.s));  // a chain that loaded nothing
    ASSERT_TRUE(openAccepted(*f.s, f.ui, other));
    EXPECT_TRUE(f.session.afterChain(*f.s));
    append(other, rows(3, 2, 3));
    EXPECT_EQ(f.update(), FollowOutcome::Appended);
    expectSameAsFreshLoad(*f.s, other);
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// Only the first bytes of the file count, whatever its name.
TEST(FollowRefusal, ACompressedFileIsRefusedWithItsKindNamed) {
    testing::TempDir dir;
    AppState s;
    const struct {
        std::string bytes;
        const char* kind;  // nullptr: followed
    } cases[] = {
        {std::string("\x1f\x8b\x08\0\0\0\0\0", 8), "gzip"},
        {"BZh91AY&SY", "bzip2"},
        {std::string("\xFD" "7zXZ\0\0", 7), "xz"},
        {std::string("\x28\xb5\x2f\xfd\0", 5), "zstd"},
        {"x y z\n0 0 5\n", nullptr},
    };
    for (const auto& c : cases) {
        s.loadedFileName = dir.write("data.dat.gz", c.bytes);
        const std::string why = followRefusal(s);
        if (!c.kind) {
            EXPECT_EQ(why, "");
            continue;
        }
        EXPECT_EQ(why, std::string("The data file is compressed (") + c.kind +
                           "): a compressed file cannot be followed, and Follow file is off");
    }
}

}  // namespace
}  // namespace gridtint
