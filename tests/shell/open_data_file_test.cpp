/*
 * Drives the path from choosing a data file to repainting the map, with a HeadlessUi answering in
 * place of a user. Tests queue chooser replies with scriptFiles and dialog behaviour with onModal,
 * call openDataFile, and then read the AppState to see how far the chain got. The flags
 * dataLoaded, mapReady and imageReady and the invalidate count tell the stages apart. Scripts and
 * hooks must be set before the call, since the dialogs run inside it.
 */
#include "shell/open_data_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/headless_ui.h"
#include "shell/dlg_data.h"
#include "shell/dlg_fdata_set.h"
#include "shell/file_chooser.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// Six records on a 3 by 2 grid, x running fastest, with z counting from 5 to 10 in file order. The
// header takes six characters with its newline, and the substr(6) further down relies on that.
const char* kGrid = "x y z\n0 0 5\n1 0 6\n2 0 7\n0 1 8\n1 1 9\n2 1 10\n";

TEST(ChooseFile, PathsLongerThan254CharactersCountAsCancelled) {
    HeadlessUi ui;
    // One string on each side of the limit, so an error by one in either direction fails.
    std::string longest(254, 'a'), tooLong(255, 'b');
    ui.scriptFiles({longest, tooLong});
    std::string path = "start.dat";
    EXPECT_EQ(chooseFile(ui, 0, "Open data file", dataFilter(), path), 1);
    EXPECT_EQ(path, longest);
    EXPECT_EQ(chooseFile(ui, 0, "Open data file", dataFilter(), path), 0);
    EXPECT_EQ(path, longest);
    EXPECT_EQ(dataFilter()[0].pattern, "*.dat");
    EXPECT_EQ(dataFilter()[2].description, "All Files");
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
    EXPECT_EQ(s->imageReady, 1);
    EXPECT_EQ(ui.invalidateCount(), 1);

    // Without autoProcess the chain ends after the dialogs.
    s->autoProcess = 0;
    ui.scriptFiles({dir.file("grid.dat")});
    EXPECT_TRUE(openDataFile(*s, ui));
    EXPECT_EQ(s->dataLoaded, 1);
    EXPECT_EQ(s->mapReady, 0);
    // The count adds up over both opens on this ui, so a value still at 1 means the second one
    // asked for no repaint.
    EXPECT_EQ(ui.invalidateCount(), 1);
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
    // The chosen name is kept although the dialog was cancelled; only the loading is held back.
    EXPECT_EQ(s->dataFileName, dir.file("grid.dat"));
    EXPECT_EQ(s->dataLoaded, 0);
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
            // Noted while the inner dialog is up, so the null surveyValues at the end is known to
            // follow a survey that did run.
            surveyed = s->dataCount == 6;
            return DialogResult::Cancel;
        }
        ++depth;
        dialog.OnOK();
        // The outer dialog can still be open after the inner Cancel, so it is ended before its
        // result is read.
        if (!dialog.ended()) dialog.OnCancel();
        --depth;
        return dialog.result();
    };
    EXPECT_FALSE(openDataFile(*s, ui));
    EXPECT_TRUE(surveyed);
    EXPECT_EQ(s->dataLoaded, 0);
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

}  // namespace
}  // namespace gridtint
