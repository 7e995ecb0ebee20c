// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/open_data_file.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <sstream>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mapping/contours.h"
#include "platform/headless_ui.h"
#include "shell/dlg_data.h"
#include "shell/dlg_fdata_set.h"
#include "shell/file_chooser.h"
#include "state/app_state.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// Six records on a 3 by 2 grid, x running fastest, with z counting from 5 to 10 in file order. The
// header takes six characters with its newline, and the substr(6) further down relies on that.
const char* kGrid = "x y z\n0 0 5\n1 0 6\n2 0 7\n0 1 8\n1 1 9\n2 1 10\n";

TEST(ChooseFile, PathsLongerThan254CharactersCountAsCancelled) {
    HeadlessUi ui;
    std::string longest(254, 'a'), tooLong(255, 'b');
    ui.scriptFiles({longest, tooLong});
    std::string path = "start.dat";
    EXPECT_EQ(chooseFile(ui, 0, "Open data file", dataFilter(), path), 1);
    EXPECT_EQ(path, longest);
    EXPECT_EQ(chooseFile(ui, 0, "Open data file", dataFilter(), path), 0);
    EXPECT_EQ(path, longest);
}

// A chooser starts in the folder last used for its kind, unless the
// proposal says where it lies or is there in the current folder.
TEST(ChooseFile, StartsInTheLastFolderForANameWithoutOne) {
    testing::TempDir dir;
    const std::string here = dir.file("here"), last = dir.file("last");
    std::filesystem::create_directories(here);
    std::filesystem::create_directories(last);
    dir.write("here/local.dat", "1 2 3\n");
    const struct {
        std::string proposal, lastFolder, start;
    } cases[] = {
        {"/elsewhere/a.dat", last, "/elsewhere/a.dat"},
        {"sub/a.dat", last, "sub/a.dat"},
        {"local.dat", last, "local.dat"},
        {"away.dat", last, last + "/away.dat"},
        {"away.dat", last + "/", last + "/away.dat"},
        {"away.dat", dir.file("gone"), "away.dat"},
        {"away.dat", "", "away.dat"},
        {"", last, last + "/"},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooserStart(c.proposal, c.lastFolder, here), c.start) << c.proposal << " / " << c.lastFolder;
}

// The data chooser's first type shows every file the reader takes as
// people name them, and so does one type of its own; "All Files" is last.
TEST(ChooseFile, TheDataChooserOffersEveryFormatTheReaderTakes) {
    const auto matches = [](const FileFilter& f, const std::string& name) {
        std::istringstream globs(f.pattern);
        std::string glob;
        while (globs >> glob)
            if (fnmatch(glob.c_str(), name.c_str(), 0) == 0) return true;
        return false;
    };
    const std::vector<FileFilter>& filter = dataFilter();
    ASSERT_GE(filter.size(), 3u);
    EXPECT_EQ(filter.back().description, "All Files");
    EXPECT_EQ(filter.back().pattern, "*.*");
    for (const char* name : {"survey.dat", "notes.txt", "dem.xyz", "write.csv", "pandas.tsv", "grd2xyz.xyz.gz",
                             "table.csv.bz2", "big.dat.xz", "big.tsv.zst"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(matches(filter.front(), name));
        int own = 0;
        for (std::size_t i = 1; i + 1 < filter.size(); ++i) own += matches(filter[i], name);
        EXPECT_GE(own, 1);
    }
    EXPECT_FALSE(matches(filter.front(), "picture.png"));
}

TEST(OpenDataFile, RunsFromTheChooserToTheRepaint) {
    testing::TempDir dir;
    auto s = std::make_unique<AppState>();
    s->columnCount = 3;
    s->mapWidth = s->mapHeight = 40;
    HeadlessUi ui;
    ui.scriptFiles({dir.write("grid.dat", kGrid)});
    EXPECT_TRUE(openDataFile(*s, ui));
    EXPECT_EQ(ui.chooserTitles(), std::vector<std::string>{"Open data file"});
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(s->dataFileName, dir.file("grid.dat"));
    EXPECT_EQ(imageReady(*s), 1);
    EXPECT_EQ(ui.invalidateCount(), 1);

    // Without autoProcess the chain ends after the dialogs.
    s->autoProcess = 0;
    ui.scriptFiles({dir.file("grid.dat")});
    EXPECT_TRUE(openDataFile(*s, ui));
    EXPECT_EQ(dataLoaded(*s), 1);
    EXPECT_EQ(mapReady(*s), 0);
    EXPECT_EQ(ui.invalidateCount(), 1);
}

// With titlesFromHeader on, each load puts the header's names of the x, y
// and z fields into the titles a user has not typed over, and takes away
// the names of the load before where the new file has none; off (the
// start value), the titles stay empty.
TEST(OpenDataFile, TitlesComeFromTheHeaderNamesUnlessTypedOver) {
    testing::TempDir dir;
    const std::string a = dir.write("a.dat", "lon lat elev\n10 45 1\n11 45 2\n10 46 3\n11 46 4\n");
    const std::string b =
        dir.write("b.csv", "\"\",\"easting\",\"northing\",\"zinc (mg/kg)\"\n\"1\",0,0,1.5\n\"2\",1,0,2\n\"3\",0,1,2.5\n\"4\",1,1,3\n");
    const std::string c = dir.write("c.dat", "0 0 1\n1 0 2\n0 1 3\n1 1 4\n");
    auto s = std::make_unique<AppState>();
    s->mapWidth = s->mapHeight = 40;
    HeadlessUi ui;
    auto open = [&](const std::string& path) {
        OpenOptions o;
        o.path = path;
        o.detect = true;
        EXPECT_TRUE(openDataFile(*s, ui, o)) << ::testing::PrintToString(ui.texts());
        return std::vector<std::string>{s->xTitle, s->yTitle, s->scaleTitle, s->plotTitle};
    };
    using Titles = std::vector<std::string>;
    EXPECT_EQ(open(a), (Titles{"", "", "", ""}));
    s->titlesFromHeader = 1;
    EXPECT_EQ(open(a), (Titles{"lon", "lat", "elev", ""}));
    s->yTitle = "Latitude (degrees)";
    EXPECT_EQ(open(b), (Titles{"easting", "Latitude (degrees)", "zinc (mg/kg)", ""}));
    EXPECT_EQ(open(c), (Titles{"", "Latitude (degrees)", "", ""}));
    s->scaleTitle = "z";
    EXPECT_EQ(open(a), (Titles{"lon", "Latitude (degrees)", "z", ""}));
}

TEST(OpenDataFile, CancelledChooserOrDialogStopsTheChain) {
    testing::TempDir dir;
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    EXPECT_FALSE(openDataFile(*s, ui));  // no file chosen
    EXPECT_EQ(s->dataFileName, "test3col.dat");

    ui.scriptFiles({dir.write("grid.dat", kGrid)});
    ui.onModal = [](Dialog&) { return DialogResult::Cancel; };
    EXPECT_FALSE(openDataFile(*s, ui));
    EXPECT_EQ(s->dataFileName, dir.file("grid.dat"));
    EXPECT_EQ(dataLoaded(*s), 0);
    EXPECT_EQ(ui.invalidateCount(), 0);
}

TEST(OpenDataFile, ACancelledDataDialogLeavesNoSurveyValuesBehind) {
    testing::TempDir dir;
    auto s = std::make_unique<AppState>();
    s->columnCount = 3;
    HeadlessUi ui;
    ui.scriptFiles({dir.write("grid.dat", kGrid)});
    // OK on the data file settings, whose OK surveys the file and opens the
    // Data dialog; Cancel there.
    int depth = 0;
    bool surveyed = false;
    ui.onModal = [&](Dialog& dialog) {
        if (depth > 0) {
            surveyed = s->dataCount == 6;
            return DialogResult::Cancel;
        }
        ++depth;
        dialog.OnOK();
        if (!dialog.ended()) dialog.OnCancel();
        --depth;
        return dialog.result();
    };
    EXPECT_FALSE(openDataFile(*s, ui));
    EXPECT_TRUE(surveyed);
    EXPECT_EQ(dataLoaded(*s), 0);
    EXPECT_EQ(s->surveyValues, nullptr);
}

// The Data dialog's hook runs inside each press of its OK, with the survey
// shown, before the boxes are read: what it types is what the OK takes.
// A header line of any length: the preview shows it cut, and the grid is
// that of the same file with a short header line.
TEST(OpenDataFile, ALongHeaderLineIsShownCutAndSkippedWhole) {
    testing::TempDir dir;
    const std::string body = std::string(kGrid).substr(6);
    // Outlives the loop passes: the pass with the short header fills it and the pass with the long
    // one is compared with it.
    std::vector<double> shortGrid;
    for (const std::string& header : {std::string("x y z"), std::string(1500, 'h')}) {
        SCOPED_TRACE(header.size());
        auto s = std::make_unique<AppState>();
        s->columnCount = 3;
        HeadlessUi ui;
        std::string shownFirst;
        ui.onModal = [&](Dialog& d) {
            // The hook runs for later dialogs too; the empty check keeps the text of the first
            // one, which has the first-line box.
            if (shownFirst.empty()) shownFirst = DialogUser(d).text(DlgFdataSet::kFirstLineBox);
            d.press(kIdOk);
            if (!d.ended()) d.press(kIdCancel);
            return d.result();
        };
        OpenOptions o;
        o.path = dir.write("grid.dat", header + "\n" + body);
        ASSERT_TRUE(openDataFile(*s, ui, o));
        EXPECT_TRUE(ui.texts().empty()) << ::testing::PrintToString(ui.texts());
        // The 1500 character header is expected as its first 1024 characters plus the four of the
        // cut mark, 1028 in all.
        EXPECT_EQ(shownFirst, header.size() > 1024 ? header.substr(0, 1024) + " ..." : header);
        std::vector<double> grid(s->dataGrid.data(), s->dataGrid.data() + 6);
        if (shortGrid.empty()) shortGrid = grid;
        EXPECT_EQ(grid, shortGrid);
        EXPECT_EQ(shortGrid, (std::vector<double>{5, 6, 7, 8, 9, 10}));
    }
}

TEST(OpenDataFile, DataDialogHookTypesBeforeEachOk) {
    testing::TempDir dir;
    auto s = std::make_unique<AppState>();
    s->columnCount = 3;
    HeadlessUi ui;
    std::vector<std::string> shownDx;
    OpenOptions o;
    o.path = dir.write("grid.dat", kGrid);
    o.beforeDataOk = [&](DlgData& d) {
        DialogUser user(d);
        // The list doubles as a press counter: its size is 1 at the first OK, which gets "high",
        // and 2 at the second, which gets "7.5".
        shownDx.push_back(user.text(DlgData::kDxBox));
        // Refused by the first OK's read, taken by the second.
        user.type(DlgData::kColorZmaxBox, shownDx.size() == 1 ? "high" : "7.5");
    };
    ui.onModal = [](Dialog& d) {
        d.press(kIdOk);
        // Only a dialog that refused its first OK gets the second press, which here is the Data
        // dialog.
        if (!d.ended()) d.press(kIdOk);
        return d.result();
    };
    EXPECT_TRUE(openDataFile(*s, ui, o));
    EXPECT_EQ(shownDx, (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Enter a number."});
    EXPECT_EQ(s->colorZmax, 7.5);
    EXPECT_EQ(s->autoColorRange, 0);
}

TEST(OpenDataFile, MinusNineNineNineNineIsAValueToEveryStageOfAnOrderedLoad) {
    // A 19 x 10 grid of 0 to 18 with one node at -9999, loaded in order:
    // the survey, the automatic range, its percentile and the contours all
    // count that node as the value it is.
    constexpr int kNx = 19, kNy = 10, kPitRow = 4, kPitCol = 9;
    std::string file = "x y z\n";
    std::vector<double> values;
    for (int r = 0; r < kNy; ++r)
        for (int c = 0; c < kNx; ++c) {
            const double z = r == kPitRow && c == kPitCol ? -9999 : (c + r) % kNx;
            values.push_back(z);
            file += std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(static_cast<int>(z)) + "\n";
        }
    // The percentile the range is defined by, over every value.
    std::sort(values.begin(), values.end());
    auto percentile = [&](double q) {
        const double at = q * static_cast<double>(values.size() - 1);
        const std::size_t k = static_cast<std::size_t>(at);
        return values[k] + (values[k + 1] - values[k]) * (at - static_cast<double>(k));
    };
    testing::TempDir dir;
    for (int percent : {0, 5}) {
        SCOPED_TRACE(percent);
        auto s = std::make_unique<AppState>();
        s->columnCount = 3;
        s->mapWidth = s->mapHeight = 40;
        s->autoRangePercent = percent;
        s->contourCount = 3;
        HeadlessUi ui;
        ui.scriptFiles({dir.write("pit.dat", file)});
        ASSERT_TRUE(openDataFile(*s, ui)) << ::testing::PrintToString(ui.texts());
        EXPECT_EQ(s->zMin, -9999);
        EXPECT_EQ(s->dataGrid[kPitRow][kPitCol], -9999);
        const double wantMin = percent ? percentile(0.05) : -9999 + 0.1 * (18 + 9999);
        const double wantMax = percent ? percentile(0.95) : 18 - 0.1 * (18 + 9999);
        EXPECT_NEAR(s->colorZmin, wantMin, 1e-9);
        EXPECT_NEAR(s->colorZmax, wantMax, 1e-9);
        // The pit's neighbours hold 11 to 15: every contour below 11 runs
        // around the node instead of stopping at its cells.
        int below = 0;
        for (const ContourLevel& level : viewContours(*s)) {
            if (!(level.value < 11)) continue;
            ++below;
            int around = 0;
            for (const ContourLine& line : level.lines)
                for (const ContourPoint& p : line.points)
                    around += std::fabs(p.gx - kPitCol) < 1 && std::fabs(p.gy - kPitRow) < 1;
            EXPECT_GE(around, 4) << level.value;
        }
        EXPECT_GT(below, 0);
    }
}

}  // namespace
}  // namespace gridtint
