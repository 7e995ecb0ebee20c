// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_fdata_set.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless_ui.h"
#include "shell/dlg_data.h"
#include "shell/file_chooser.h"
#include "state/app_state.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// Three columns by two rows, x varying fastest, one header line.
const char* kGrid = "x y z\n0 0 5\n1 0 6\n2 0 7\n0 1 8\n1 1 9\n2 1 10\n";

// Holds a state whose data file is the small grid above, together with the headless user interface
// the dialogs run on. The members are destroyed in reverse order, so the directory outlives the
// state that names a file in it.
struct Fixture {
    testing::TempDir dir;
    std::unique_ptr<AppState> s = std::make_unique<AppState>();
    HeadlessUi ui;

    Fixture() {
        s->dataFileName = dir.write("grid.dat", kGrid);
        s->columnCount = 3;
    }

    // Types into the settings dialog, presses OK, and accepts "Data" as is.
    DialogResult run(const std::function<void(DialogUser&)>& act) {
        DlgFdataSet d(*s, ui);
        // The handler refers to the local dialog and to act, so it is good only for this call; a
        // test that opens another dialog afterwards must set its own.
        ui.onModal = [&](Dialog& dlg) {
            DialogUser u(dlg);
            // OK in the settings dialog opens the Data dialog through the same handler, which is
            // then entered a second time. Comparing addresses keeps the actions out of that inner
            // dialog, whose boxes are different ones.
            if (&dlg == &d && act) act(u);
            u.press(kIdOk);
            return dlg.ended() ? dlg.result() : DialogResult::Cancel;
        };
        return ui.runModal(d);
    }
};

TEST(DlgFdataSet, OkSurveysRunsDataAndLoadsTheGrid) {
    Fixture f;
    ASSERT_EQ(f.run([](DialogUser& u) { u.type(DlgFdataSet::kColumnCountBox, "3"); }), DialogResult::Ok);
    EXPECT_TRUE(f.ui.messages().empty());
    EXPECT_EQ(dataLoaded(*f.s), 1);
    EXPECT_EQ(f.s->gridNx, 3);
    EXPECT_EQ(f.s->gridNy, 2);
    // The first index is the row (y) and the second the column (x): [0][2] is the record 2 0 7 and
    // [1][0] is 0 1 8.
    EXPECT_EQ(f.s->dataGrid[0][2], 7.0);
    EXPECT_EQ(f.s->dataGrid[1][0], 8.0);
    // The range is narrowed by a tenth of its length at each end: 5 + (10 - 5) / 10 = 5.5.
    EXPECT_EQ(f.s->colorZmin, 5.5);  // the automatic range of 5..10
}

TEST(DlgFdataSet, RangeAndIntegerFailuresStopBeforeAnythingIsStored) {
    struct Case {
        int box;
        const char* text;
        const char* message;
    } cases[] = {
        {DlgFdataSet::kColumnCountBox, "2", "Enter an integer between 3 and 256."},
        {DlgFdataSet::kXColumnBox, "0", "Enter an integer between 1 and 256."},
        {DlgFdataSet::kZColumnBox, "257", "Enter an integer between 1 and 256."},
        {DlgFdataSet::kHeaderLinesBox, "", "Enter an integer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Fixture f;
        // Differs from the 1 typed below, so a store made before the failure was noticed would
        // show up.
        f.s->headerLines = 3;
        int focus = -1;
        EXPECT_EQ(f.run([&](DialogUser& u) {
                      u.type(c.box, c.text);
                      // Typing here last moves the focus away from the box under test, so finding
                      // it there again proves that the failed read put it back. When this is the
                      // box under test it gets the bad text again.
                      u.type(DlgFdataSet::kHeaderLinesBox, c.box == DlgFdataSet::kHeaderLinesBox ? c.text : "1");
                      // OK is pressed here so that the focus can be read at once. The fixture
                      // presses it again afterwards, which is why only the first message is
                      // compared.
                      u.press(kIdOk);
                      focus = u.focus();
                  }),
                  DialogResult::Cancel);
        ASSERT_FALSE(f.ui.messages().empty());
        EXPECT_EQ(f.ui.texts()[0], c.message);
        EXPECT_EQ(focus, c.box);
        EXPECT_EQ(f.s->headerLines, 3);
        EXPECT_EQ(dataLoaded(*f.s), 0);
    }
}

TEST(DlgFdataSet, ColumnBeyondTheCountIsAcceptedAndAFailedSurveyKeepsTheSettings) {
    Fixture f;
    EXPECT_EQ(f.run([](DialogUser& u) {
                  u.type(DlgFdataSet::kZColumnBox, "9");
                  u.setChecked(DlgFdataSet::kAutoProcessCheck, false);
              }),
              DialogResult::Cancel);
    // The dialog takes the column; the survey refuses the layout.
    ASSERT_EQ(f.ui.texts().size(), 1u);
    // Messages about a box's number start with "Enter"; this one does not, so it came from the
    // survey and not from reading the column.
    EXPECT_EQ(f.ui.texts()[0].rfind("Enter", 0), std::string::npos);
    // The settings are stored before the survey runs and are not taken back when it fails.
    EXPECT_EQ(f.s->zColumn, 9);
    EXPECT_EQ(f.s->autoProcess, 0);
}

TEST(DlgFdataSet, CancelInDataKeepsTheSettingsDialogOpen) {
    Fixture f;
    DlgFdataSet d(*f.s, f.ui);
    int dataRuns = 0;
    f.ui.onModal = [&](Dialog& dlg) {
        // Any dialog other than the settings is the Data dialog opened by its OK; it is left with
        // Cancel, untouched.
        if (&dlg != &d) {
            ++dataRuns;
            return DialogResult::Cancel;
        }
        dlg.press(kIdOk);
        EXPECT_FALSE(dlg.ended());
        // The second press shows that the dialog still works after the cancelled one: it surveys
        // and opens Data again, so two runs are counted.
        dlg.press(kIdOk);
        EXPECT_FALSE(dlg.ended());
        return DialogResult::Cancel;
    };
    f.ui.runModal(d);
    EXPECT_EQ(dataRuns, 2);
    // The survey ran before Data was opened, so its size is in the state although no grid was
    // loaded.
    EXPECT_EQ(f.s->gridNx, 3);  // the survey results stay
    EXPECT_EQ(dataLoaded(*f.s), 0);
}

TEST(DlgFdataSet, RefreshReloadsThePreviewAndDropsUnreadEdits) {
    Fixture f;
    DlgFdataSet d(*f.s, f.ui);
    f.ui.onModal = [&](Dialog& dlg) {
        DialogUser u(dlg);
        EXPECT_EQ(u.text(DlgFdataSet::kFirstLineBox), "");
        u.type(DlgFdataSet::kXColumnBox, "7");
        u.press(DlgFdataSet::kRefreshButton);
        // The refresh writes the boxes again from the settings held, so the 7 that was never read
        // gives way to 1.
        EXPECT_EQ(u.text(DlgFdataSet::kXColumnBox), "1");
        EXPECT_EQ(u.text(DlgFdataSet::kFirstLineBox), "x y z");
        EXPECT_EQ(u.text(DlgFdataSet::kSecondLineBox), "0 0 5");
        u.press(DlgFdataSet::kEditButton);
        return DialogResult::Cancel;
    };
    f.ui.runModal(d);
    ASSERT_EQ(f.ui.programsRun().size(), 1u);
    // The edit button starts the first program in the list, with the data file as its argument.
    EXPECT_EQ(f.ui.programsRun()[0].first, editorPrograms().front());
    EXPECT_EQ(f.ui.programsRun()[0].second, f.s->dataFileName);
}

TEST(DlgFdataSet, LoadFailureKeepsTheDialogOpen) {
    Fixture f;
    // A record is missing: the survey still finds 3 x 1, and the ordered
    // load asks for 3 x 2 when the user types it.
    f.s->dataFileName = f.dir.write("short.dat", "x y z\n0 0 5\n1 0 6\n2 0 7\n0 1 8\n1 1 9\n");
    DlgFdataSet d(*f.s, f.ui);
    f.ui.defaultAnswer = Answer::No;
    f.ui.onModal = [&](Dialog& dlg) {
        DialogUser u(dlg);
        if (&dlg != &d) {
            u.type(DlgData::kGridNyBox, "2");
            // The question looks at the flag in the state when OK is pressed. Five records do not
            // fill the surveyed grid, so without this it would be asked, and the default answer No
            // would cancel Data.
            f.s->useRepair = 1;  // no grid question this time
            // The box is what OK stores, so repair is off again by the time of the load, which
            // then misses the sixth record of 3 x 2.
            u.setChecked(DlgData::kUseRepairCheck, false);
        }
        u.press(kIdOk);
        return dlg.ended() ? dlg.result() : DialogResult::Cancel;
    };
    // Data itself ended with OK; it is the failed load after it that keeps the settings dialog
    // open.
    EXPECT_EQ(f.ui.runModal(d), DialogResult::Cancel);
    EXPECT_EQ(f.ui.texts().back(), "Data reading error");
    EXPECT_EQ(dataLoaded(*f.s), 0);
}

}  // namespace
}  // namespace gridtint
