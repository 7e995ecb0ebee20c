// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_contours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/headless_ui.h"
#include "shell/commands.h"
#include "state/app_state.h"
#include "support/run_dialog.h"

namespace gridtint {
namespace {

using testing::runDialog;

// Tests DlgContours directly and then through its menu command. The first two tests run the dialog
// with table rows, comparing what it shows, what OK stores and what a refusal leaves untouched.
// The last goes through runCommand, where the command opens the dialog itself and the script
// reaches it by ui.onModal; it also checks the place in the Map menu and the status text. The
// colour has only two radio buttons, so any other stored colour shows neither as checked and
// survives OK unless one is clicked.
TEST(DlgContours, ShowsTheSettingsAndStoresWhatOkReads) {
    struct Case {
        const char* name;
        int count;
        Color color;
        const char* typed;  // null: leave the box
        int click;          // 0: no click
        bool shownBlack, shownWhite;
        int wantCount;
        Color wantColor;
    };
    // The fourth row types a new count but clicks no colour, so 0x123456 must come back as it was;
    // the fifth clicks white and leaves the count at 3.
    const Case cases[] = {
        {"start values, OK", 0, 0x000000, nullptr, 0, true, false, 0, 0x000000},
        {"ten white", 0, 0x000000, "10", DlgContours::kWhiteRadio, true, false, 10, 0xFFFFFF},
        {"back to black", 5, 0xFFFFFF, "50", DlgContours::kBlackRadio, false, true, 50, 0x000000},
        {"another color is kept", 3, 0x123456, "0", 0, false, false, 0, 0x123456},
        {"another color replaced", 3, 0x123456, nullptr, DlgContours::kWhiteRadio, false, false, 3, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_unique<AppState>();
        s->contourCount = c.count;
        s->contourColor = c.color;
        stampImageBuilt(*s);
        HeadlessUi ui;
        DlgContours d(*s, ui);
        EXPECT_EQ(runDialog(ui, d,
                            [&](DialogUser& u) {
                                // These checks run before any typing or clicking, so they see what
                                // the dialog took from the state.
                                EXPECT_EQ(u.text(DlgContours::kCountBox), std::to_string(c.count));
                                EXPECT_EQ(u.checked(DlgContours::kBlackRadio), c.shownBlack);
                                EXPECT_EQ(u.checked(DlgContours::kWhiteRadio), c.shownWhite);
                                if (c.typed) {
                                    EXPECT_TRUE(u.type(DlgContours::kCountBox, c.typed));
                                }
                                if (c.click) {
                                    EXPECT_TRUE(u.clickRadio(c.click));
                                }
                            }),
                  DialogResult::Ok);
        EXPECT_EQ(s->contourCount, c.wantCount);
        EXPECT_EQ(s->contourColor, c.wantColor);
        // The image stays: only the paint adds the lines.
        EXPECT_EQ(imageReady(*s), 1);
        EXPECT_TRUE(ui.texts().empty());
    }
}

TEST(DlgContours, RefusalsKeepTheDialogOpenAndTheState) {
    struct Case {
        const char* typed;
        const char* message;
    };
    // 51 is one past the upper limit. An empty box and a number too large for an int both get the
    // plain integer message, not the range one.
    const Case cases[] = {
        {"51", "Enter an integer between 0 and 50."},
        {"", "Enter an integer."},
        {"999999999999", "Enter an integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto s = std::make_unique<AppState>();
        s->contourCount = 4;
        HeadlessUi ui;
        DlgContours d(*s, ui);
        int focus = 0;
        EXPECT_EQ(runDialog(ui, d,
                            [&](DialogUser& u) {
                                // Clicked before the bad count is typed, so the unchanged colour
                                // below shows that a refused OK stores nothing at all.
                                u.clickRadio(DlgContours::kWhiteRadio);
                                u.type(DlgContours::kCountBox, c.typed);
                                // Presses OK once here, and runDialog presses it again afterwards.
                                // The message is therefore expected twice, which also shows that
                                // the dialog stayed open after the first refusal.
                                u.press(kIdOk);
                                // Taken while the dialog is still running, after the first
                                // refusal.
                                focus = u.focus();
                            }),
                  DialogResult::Cancel);
        EXPECT_EQ(ui.texts(), std::vector<std::string>(2, c.message));
        EXPECT_EQ(focus, DlgContours::kCountBox);
        EXPECT_EQ(s->contourCount, 4);
        EXPECT_EQ(s->contourColor, 0x000000u);
    }
}

TEST(DlgContours, TheMapMenuCommandRepaintsAfterOkOnly) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        auto s = std::make_unique<AppState>();
        HeadlessUi ui;
        // runCommand creates the dialog, so the test can reach it only through this hook. Either
        // button ends it, so the result can be returned directly.
        ui.onModal = [&](Dialog& d) {
            DialogUser u(d);
            u.type(DlgContours::kCountBox, "7");
            u.press(ok ? kIdOk : kIdCancel);
            return d.result();
        };
        ASSERT_TRUE(runCommand(cmd::kContours, *s, ui));
        EXPECT_EQ(s->contourCount, ok ? 7 : 0);
        // One repaint request after OK and none after Cancel, even though a count was typed both
        // times.
        EXPECT_EQ(ui.invalidateCount(), ok ? 1 : 0);
    }
    // Right after "Color scale" in the Map menu.
    const Menu& map = *std::find_if(mainMenu().begin(), mainMenu().end(),
                                     [](const Menu& m) { return std::string(m.title) == "&Map"; });
    // Returns an iterator, not the item, so that neighbouring places can be compared; an unknown
    // id gives end().
    auto at = [&](int id) {
        return std::find_if(map.items.begin(), map.items.end(), [&](const MenuItem& i) { return i.id == id; });
    };
    // Must be fatal, because the next line steps past this iterator, which is not allowed from
    // end().
    ASSERT_NE(at(cmd::kColorScale), map.items.end());
    EXPECT_EQ(at(cmd::kColorScale) + 1, at(cmd::kContours));
    EXPECT_EQ(statusPrompt(*findCommand(cmd::kContours)), "Contour lines over the map: how many and their color");
}

}  // namespace
}  // namespace gridtint
