// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_data.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless_ui.h"
#include "state/app_state.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// A state as a survey of a 10 x 10 grid would leave it.
std::unique_ptr<AppState> surveyed(double zMin, double zMax, int nx = 10, int ny = 10, int count = 100) {
    auto s = std::make_unique<AppState>();
    s->gridNx = nx;
    s->gridNy = ny;
    // Passed apart from nx and ny so that a test can make the record count disagree with nx * ny.
    s->dataCount = count;
    s->zMin = zMin;
    s->zMax = zMax;
    // Ten points one step apart span 9, which fits the default 10 x 10 and is not adapted to other
    // sizes.
    s->xMax = s->yMax = 9;
    s->dx = s->dy = 1;
    s->xFirst = 1;
    return s;
}

// Runs the dialog with the user's actions, then presses OK once.
DialogResult runWith(AppState& s, HeadlessUi& ui, const std::function<void(DialogUser&)>& act) {
    DlgData d(s, ui);
    ui.onModal = [&](Dialog& dlg) {
        DialogUser user(dlg);
        if (act) act(user);
        user.press(kIdOk);
        // A refused OK leaves the dialog open, so a Cancel from this helper means that the OK did
        // not go through.
        return dlg.ended() ? dlg.result() : DialogResult::Cancel;
    };
    return ui.runModal(d);
}

TEST(DlgData, AutomaticColorRangeNarrowsTheZRangeByATenthAtEachEnd) {
    // The margin is a tenth of the width: 0..10 is 10 wide, so 1 comes off at each end and 1..9 is
    // left. A range of width 0 has no margin and stays 3..3.
    struct Case {
        double zMin, zMax, colorZmin, colorZmax;
    } cases[] = {{0, 10, 1, 9}, {-5, 5, -4, 4}, {3, 3, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zMin);
        auto s = surveyed(c.zMin, c.zMax);
        HeadlessUi ui;
        ASSERT_EQ(runWith(*s, ui, nullptr), DialogResult::Ok);
        EXPECT_EQ(s->colorZmin, c.colorZmin);
        EXPECT_EQ(s->colorZmax, c.colorZmax);
        EXPECT_TRUE(ui.messages().empty());
    }
}

TEST(DlgData, WithoutAutoRangeTheTypedColorRangeIsStored) {
    auto s = surveyed(0, 10);
    HeadlessUi ui;
    ASSERT_EQ(runWith(*s, ui,
                      [](DialogUser& u) {
                          u.setChecked(DlgData::kAutoColorRangeCheck, false);
                          u.type(DlgData::kColorZminBox, "2.5");
                          u.type(DlgData::kColorZmaxBox, "7");
                      }),
              DialogResult::Ok);
    // The automatic range would have given 1 and 9 here, so 2.5 and 7 can only come from the
    // boxes.
    EXPECT_EQ(s->autoColorRange, 0);
    EXPECT_EQ(s->colorZmin, 2.5);
    EXPECT_EQ(s->colorZmax, 7.0);
}

TEST(DlgData, FocusIntoTheColorRangeTurnsAutoRangeOffAndRestoresTheBoxes) {
    auto s = surveyed(0, 10);
    HeadlessUi ui;
    DlgData d(*s, ui);
    ui.onModal = [&](Dialog& dlg) {
        DialogUser u(dlg);
        // Still only in the box when the focus moves to the color range. The focus handler fills
        // the boxes from the copy, which turns the 50 back into 10.
        u.type(DlgData::kZMaxBox, "50");
        u.type(DlgData::kColorZminBox, "4");  // the focus comes first
        EXPECT_FALSE(u.checked(DlgData::kAutoColorRangeCheck));
        EXPECT_EQ(u.text(DlgData::kZMaxBox), "10");  // the unread edit is gone
        EXPECT_EQ(u.text(DlgData::kColorZminBox), "4");
        // With the copy's flag already off, ticking the box and moving the
        // focus there again changes nothing.
        u.setChecked(DlgData::kAutoColorRangeCheck, true);
        u.type(DlgData::kColorZmaxBox, "6");
        EXPECT_TRUE(u.checked(DlgData::kAutoColorRangeCheck));
        u.press(kIdOk);
        return dlg.result();
    };
    ASSERT_EQ(ui.runModal(d), DialogResult::Ok);
    EXPECT_EQ(s->zMax, 10.0);
    // The box was ticked again before OK: the range comes from z.
    EXPECT_EQ(s->autoColorRange, 1);
    // 0..10 less 1 at each end; the 4 and the 6 typed into the color boxes are not used.
    EXPECT_EQ(s->colorZmin, 1.0);
    EXPECT_EQ(s->colorZmax, 9.0);
}

TEST(DlgData, GridTestAsksBeforeReadingAndForcesRepairOnYes) {
    struct Case {
        const char* what;
        int count;
        int storedRepair;
        Answer answer;
        bool asked;
        DialogResult result;
        int useRepairAfter;
    } cases[] = {
        {"sizes match", 100, 0, Answer::Yes, false, DialogResult::Ok, 0},
        {"mismatch, yes", 99, 0, Answer::Yes, true, DialogResult::Ok, 1},
        {"mismatch, no", 99, 0, Answer::No, true, DialogResult::Cancel, 0},
        {"repair already on", 99, 1, Answer::No, false, DialogResult::Ok, 0},  // the box says off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = surveyed(0, 10, 10, 10, c.count);
        s->useRepair = c.storedRepair;
        stampMapBuilt(*s);
        stampImageBuilt(*s);
        HeadlessUi ui;
        ui.defaultAnswer = c.answer;
        // The check box says off; a Yes forces repair whatever it shows, and
        // a grid size typed to match does not stop the question.
        EXPECT_EQ(runWith(*s, ui,
                          [](DialogUser& u) {
                              u.setChecked(DlgData::kUseRepairCheck, false);
                              u.type(DlgData::kGridNyBox, "9");
                          }),
                  c.result);
        EXPECT_EQ(!ui.messages().empty() && ui.messages()[0].text == kGridSizeQuestion, c.asked);
        EXPECT_EQ(s->useRepair, c.useRepairAfter);
        bool stored = c.result == DialogResult::Ok;
        EXPECT_EQ(s->gridNy, stored ? 9 : 10);
        EXPECT_EQ(mapReady(*s), stored ? 0 : 1);
        EXPECT_EQ(imageReady(*s), stored ? 0 : 1);
    }
}

TEST(DlgData, GridTestIgnoresASizeTakenInByAFailedRead) {
    auto s = surveyed(0, 10);  // 10 x 10 with 100 records
    HeadlessUi ui;
    DlgData d(*s, ui);
    ui.onModal = [&](Dialog& dlg) {
        DialogUser u(dlg);
        u.type(DlgData::kGridNyBox, "9");
        u.type(DlgData::kRepairLoopsBox, "200");
        u.press(kIdOk);  // gridNy is read, then repair loops fail
        u.type(DlgData::kRepairLoopsBox, "20");
        u.press(kIdOk);
        return dlg.result();
    };
    ASSERT_EQ(ui.runModal(d), DialogResult::Ok);
    // Only the range message is there. Had the second OK compared the copy's 10 x 9 = 90 with the
    // 100 records, the grid question would stand in this list too.
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Enter an integer between 0 and 100."});
    EXPECT_EQ(s->gridNy, 9);
    EXPECT_EQ(s->useRepair, 0);
}

TEST(DlgData, RepairModeSelectsTheStrategy) {
    struct Case {
        int button;
        int mode;
        RepairFn fn;
    } cases[] = {{DlgData::kFirstFoundRadio, 0, RepairFn::FillFirstFound},
                 {DlgData::kAverageRadio, 1, RepairFn::FillAverage},
                 {DlgData::kRandomRadio, 2, RepairFn::FillRandom},
                 {0, -1, RepairFn::FillFirstFound}};  // none checked
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto s = surveyed(0, 10);
        // With 7 no radio is checked, and reading that back stores -1, for which FillFirstFound is
        // chosen. The other rows start from 0 and click their button.
        s->repairMode = c.button ? 0 : 7;  // 7 checks no button
        HeadlessUi ui;
        ASSERT_EQ(runWith(*s, ui,
                          [&](DialogUser& u) {
                              if (c.button) u.clickRadio(c.button);
                          }),
                  DialogResult::Ok);
        EXPECT_EQ(s->repairMode, c.mode);
        EXPECT_EQ(s->repairFn, c.fn);
    }
}

TEST(DlgData, ReadFailuresKeepTheDialogOpenAndTheStateUnchanged) {
    struct Case {
        int box;
        const char* text;
        const char* message;
    } cases[] = {
        {DlgData::kRepairLoopsBox, "101", "Enter an integer between 0 and 100."},
        {DlgData::kRepairLoopsBox, "", "Enter an integer."},
        {DlgData::kDxBox, "step", "Enter a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto s = surveyed(0, 10);
        HeadlessUi ui;
        // A failing ASSERT_TRUE returns from the lambda only, so runWith would still press OK.
        EXPECT_EQ(runWith(*s, ui, [&](DialogUser& u) { ASSERT_TRUE(u.type(c.box, c.text)); }),
                  DialogResult::Cancel);
        ASSERT_EQ(ui.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(s->repairLoops, 32);
        EXPECT_EQ(s->dx, 1.0);
        // A successful OK would have derived 9 from 0..10; the 10 shows that the range was not
        // computed into the state.
        EXPECT_EQ(s->colorZmax, 10.0);
    }
}

TEST(DlgData, BoxesReadTheLeadingNumberAndRoundToFifteenDigits) {
    // In doubles 0.1 + 0.2 is 0.30000000000000004, which is not equal to 0.3 but prints as 0.3
    // with fifteen digits.
    auto s = surveyed(0, 0.1 + 0.2);
    HeadlessUi ui;
    ASSERT_EQ(runWith(*s, ui,
                      [](DialogUser& u) {
                          u.type(DlgData::kDxBox, "1,5");
                          u.type(DlgData::kRepairLoopsBox, "12abc");
                      }),
              DialogResult::Ok);
    // Reading stops at the first character that cannot belong to the number: "1,5" gives 1 and
    // "12abc" gives 12, and neither is refused.
    EXPECT_EQ(s->dx, 1.0);
    EXPECT_EQ(s->repairLoops, 12);
    // Shown as 0.3 and read back: the survey's last bits are gone.
    EXPECT_EQ(s->zMax, 0.3);
}

TEST(DlgData, RefreshDataInfoSurveysAgainWithTheTakeLogBox) {
    testing::TempDir dir;
    auto s = surveyed(0, 10);
    // Four records on a 2 x 2 grid. The base 10 logarithms of z run from 0 to 3, hence the 3
    // expected in the zMax box once the log is taken.
    s->dataFileName = dir.write("g.dat", "x y z\n0 0 1\n1 0 10\n0 1 100\n1 1 1000\n");
    s->columnCount = 3;
    // Differs from the 8 typed below, so the state's value and the copy's value can be told apart
    // at the end.
    s->colorZmax = 5;
    HeadlessUi ui;
    DlgData d(*s, ui);
    ui.onModal = [&](Dialog& dlg) {
        DialogUser u(dlg);
        u.type(DlgData::kColorZmaxBox, "8");  // read, then kept by the copy
        u.setChecked(DlgData::kTakeLogCheck, true);
        u.press(DlgData::kRefreshInfoButton);
        EXPECT_EQ(u.text(DlgData::kZMaxBox), "3");
        EXPECT_EQ(u.text(DlgData::kDataCountBox), "4");
        EXPECT_EQ(u.text(DlgData::kColorZmaxBox), "8");
        return DialogResult::Cancel;
    };
    ui.runModal(d);
    EXPECT_EQ(s->takeLog, 1);  // stored by the refresh, also after Cancel
    EXPECT_EQ(s->zMax, 3.0);
    EXPECT_EQ(s->gridNx, 2);
    // The 8 lived only in the copy and its box. The refresh did not store it, and without an OK it
    // is lost.
    EXPECT_EQ(s->colorZmax, 5.0);

    // A failing survey leaves the copy as it was.
    s->dataFileName = dir.file("missing.dat");
    DlgData again(*s, ui);
    ui.onModal = [&](Dialog& dlg) {
        DialogUser u(dlg);
        u.press(DlgData::kRefreshInfoButton);
        EXPECT_EQ(u.text(DlgData::kZMaxBox), "3");
        return DialogResult::Cancel;
    };
    ui.runModal(again);
    // The same HeadlessUi served both runs, so the newest text is the one that belongs to the
    // failed refresh.
    EXPECT_EQ(ui.texts().back(), "File does not exist");
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// With a gridding method chosen, a survey whose grid does not hold the
// records is shown with a size proposed from the count and the extent, no
// repair question is asked, and the method and gap are stored; a negative
// gap is refused with a message and keeps the dialog open.
TEST(DlgData, ScatteredPointsByAMethodGetAProposedSizeAndNoRepairQuestion) {
    struct Case {
        int method;
        const char* gap;
        bool ok;
        int shownNx;
    };
    const Case cases[] = {{1, "0", true, 20}, {2, "2.5", true, 20}, {1, "-1", false, 20}, {1, "nan", false, 20},
                          {0, "0", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.method << " gap " << c.gap);
        auto s = surveyed(0, 10, 1, 1, 800);  // the survey found no rows in the points
        s->xMax = 18;
        s->yMax = 36;
        s->gridMethod = c.method;
        HeadlessUi ui;
        ui.scriptAnswers({Answer::Yes});
        std::string shownNx, shownNy;
        const DialogResult r = runWith(*s, ui, [&](DialogUser& u) {
            shownNx = u.text(DlgData::kGridNxBox);
            shownNy = u.text(DlgData::kGridNyBox);
            u.type(DlgData::kGapBox, c.gap);
        });
        EXPECT_EQ(shownNx, std::to_string(c.shownNx));
        if (c.method != 0) {
            EXPECT_EQ(shownNy, "40");  // 20 x 40 nodes for 800 points over 18 x 36
        }
        EXPECT_EQ(r == DialogResult::Ok, c.ok);
        if (c.method == 0) {
            // The classic question, as before.
            ASSERT_FALSE(ui.texts().empty());
            EXPECT_EQ(ui.texts()[0], kGridSizeQuestion);
            continue;
        }
        if (!c.ok) {
            EXPECT_EQ(ui.texts(), std::vector<std::string>{"The gap distance must be 0 (none) or a positive number"});
            EXPECT_EQ(s->gapDistance, 0);
            continue;
        }
        EXPECT_TRUE(ui.texts().empty());
        EXPECT_EQ(s->gridNx, 20);
        EXPECT_EQ(s->gridNy, 40);
        EXPECT_EQ(s->gridMethod, c.method);
        EXPECT_EQ(s->gapDistance, std::stod(c.gap));
    }
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

// The method chosen in the dialog itself: its click shows the proposal in
// size boxes that still hold what the dialog put there (and the nearest
// cell gives the survey's size back); a size typed stays. At OK a method
// asks no repair question.
TEST(DlgData, AMethodChosenInTheDialogShowsTheProposalAndSkipsTheQuestion) {
    struct Action {
        int radio;          // clicked, or 0
        const char* typed;  // into the nx box, or null
    };
    struct Case {
        const char* name;
        std::vector<Action> actions;
        const char *boxNx, *boxNy;  // the boxes after the actions
        bool question;              // the classic question at OK (answered yes)
        int nx, ny, method;         // stored at OK
    };
    const Case cases[] = {
        {"linear", {{DlgData::kLinearRadio, nullptr}}, "20", "40", false, 20, 40, 1},
        {"natural neighbour, then a size typed", {{DlgData::kNaturalRadio, nullptr}, {0, "7"}}, "7", "40", false, 7, 40,
         2},
        {"a size typed, then linear", {{0, "7"}, {DlgData::kLinearRadio, nullptr}}, "7", "1", false, 7, 1, 1},
        {"linear, natural neighbour", {{DlgData::kLinearRadio, nullptr}, {DlgData::kNaturalRadio, nullptr}}, "20", "40",
         false, 20, 40, 2},
        {"linear, then the nearest cell again", {{DlgData::kLinearRadio, nullptr}, {DlgData::kBinnedRadio, nullptr}},
         "1", "1", true, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = surveyed(0, 10, 1, 1, 800);
        s->xMax = 18;
        s->yMax = 36;
        HeadlessUi ui;
        std::string boxNx, boxNy;
        const DialogResult r = runWith(*s, ui, [&](DialogUser& u) {
            for (const Action& a : c.actions) {
                if (a.radio) {
                    ASSERT_TRUE(u.clickRadio(a.radio));
                }
                if (a.typed) {
                    ASSERT_TRUE(u.type(DlgData::kGridNxBox, a.typed));
                }
            }
            boxNx = u.text(DlgData::kGridNxBox);
            boxNy = u.text(DlgData::kGridNyBox);
        });
        EXPECT_EQ(boxNx, c.boxNx);
        EXPECT_EQ(boxNy, c.boxNy);
        ASSERT_EQ(r, DialogResult::Ok);
        EXPECT_EQ(ui.texts(), c.question ? std::vector<std::string>{kGridSizeQuestion} : std::vector<std::string>{});
        EXPECT_EQ(s->gridMethod, c.method);
        EXPECT_EQ(s->gridNx, c.nx);
        EXPECT_EQ(s->gridNy, c.ny);
    }
}

}  // namespace
}  // namespace gridtint
