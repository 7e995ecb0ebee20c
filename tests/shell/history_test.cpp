// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/history.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/point_inspection.h"
#include "mapping/view_window.h"
#include "platform/headless_ui.h"
#include "shell/commands.h"
#include "shell/dlg_color.h"
#include "shell/dlg_data.h"
#include "shell/open_data_file.h"
#include "shell/view_nav.h"
#include "state/app_state.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// A 5 x 4 grid whose values all differ, so that a map or image built for
// other settings differs somewhere.
std::string gridText() {
    std::string text = "x y z\n";
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) text += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x * x + 3 * y) + "\n";
    return text;
}

template <class T>
std::vector<T> cells(const Grid<T>& g) {
    if (!g.present()) return {};
    return std::vector<T>(g.data(), g.data() + static_cast<std::size_t>(g.rows()) * g.cols());
}

// The window's part: a snapshot before each command, handed over after.
struct Session {
    testing::TempDir dir;
    std::unique_ptr<AppState> s = std::make_unique<AppState>();
    HeadlessUi ui;
    SettingsHistory history;

    Session() {
        s->columnCount = 3;
        s->mapWidth = s->mapHeight = 40;
        ui.scriptFiles({dir.write("grid.dat", gridText())});
        EXPECT_TRUE(openDataFile(*s, ui));
        EXPECT_EQ(imageReady(*s), 1);
    }
    void command(int id) {
        SettingsSnapshot before(*s);
        ASSERT_TRUE(runCommand(id, *s, ui));
        history.record(std::move(before), *s);
    }
    // A dialog's command with one box typed in and OK pressed.
    void typed(int id, int box, const std::string& text) {
        ui.onModal = [box, text](Dialog& d) {
            DialogUser u(d);
            u.type(box, text);
            u.press(kIdOk);
            return d.result();
        };
        command(id);
        ui.onModal = nullptr;
    }
};

// Undo and Redo walk back and forth over toggles and dialog changes alike,
// and each step brings back the very picture of its settings.
TEST(SettingsHistory, UndoAndRedoBringBackTheSettingsAndTheirPicture) {
    Session t;
    AppState& s = *t.s;
    EXPECT_FALSE(t.history.canUndo());
    const auto firstImage = cells(s.imageGrid);
    const int levels = s.colorLevels;

    t.command(cmd::kSmoothing);
    t.typed(cmd::kColorSettings, DlgColor::kColorLevelsBox, "7");
    ASSERT_EQ(s.colorLevels, 7);
    const auto lastImage = cells(s.imageGrid);
    ASSERT_NE(lastImage, firstImage);

    const int repaints = t.ui.invalidateCount();
    ASSERT_TRUE(t.history.undo(s, t.ui));
    EXPECT_EQ(s.colorLevels, levels);
    EXPECT_EQ(s.smoothing, 1 - AppState().smoothing);
    EXPECT_GT(t.ui.invalidateCount(), repaints);
    ASSERT_TRUE(t.history.undo(s, t.ui));
    EXPECT_EQ(s.smoothing, AppState().smoothing);
    EXPECT_EQ(imageReady(s), 1);
    EXPECT_EQ(cells(s.imageGrid), firstImage);
    EXPECT_FALSE(t.history.undo(s, t.ui));

    ASSERT_TRUE(t.history.redo(s, t.ui));
    ASSERT_TRUE(t.history.redo(s, t.ui));
    EXPECT_EQ(s.colorLevels, 7);
    EXPECT_EQ(cells(s.imageGrid), lastImage);
    EXPECT_FALSE(t.history.redo(s, t.ui));

    // A new change after an undo leaves nothing to redo.
    ASSERT_TRUE(t.history.undo(s, t.ui));
    t.command(cmd::kInvert);
    EXPECT_FALSE(t.history.canRedo());
    EXPECT_TRUE(t.history.canUndo());
    EXPECT_TRUE(t.ui.texts().empty()) << ::testing::PrintToString(t.ui.texts());
}

// A cancelled dialog, a repaint, a zoom and a click change no setting: no
// step is kept for them.
TEST(SettingsHistory, WhatIsNoSettingLeavesNoStep) {
    Session t;
    AppState& s = *t.s;
    t.ui.onModal = [](Dialog&) { return DialogResult::Cancel; };
    t.command(cmd::kColorSettings);
    t.ui.onModal = nullptr;
    t.command(cmd::kRefresh);
    t.command(cmd::kZoomIn);
    EXPECT_FALSE(t.history.canUndo());

    SettingsSnapshot before(s);
    onLButtonDown(s, t.ui, s.mapLeft + 3, s.mapTop + 3);
    s.dataFileName = "elsewhere.dat";
    EXPECT_TRUE(before.sameAs(s));
    s.paletteColors[200] = rgbColor(1, 2, 3);
    EXPECT_FALSE(before.sameAs(s));
}

// Undoing a change of the data settings reads the file again with the old
// ones: the data, the map and the picture are those from before.
TEST(SettingsHistory, UndoOfADataSettingReadsTheFileAgain) {
    Session t;
    AppState& s = *t.s;
    const auto data = cells(s.dataGrid);
    const auto image = cells(s.imageGrid);
    t.ui.onModal = [](Dialog& d) {
        DialogUser u(d);
        u.setChecked(DlgData::kTakeLogCheck, true);
        u.press(kIdOk);
        return d.result();
    };
    t.command(cmd::kDataSettings);
    t.ui.onModal = nullptr;
    ASSERT_EQ(s.takeLog, 1);
    ASSERT_NE(cells(s.dataGrid), data);

    SettingsSnapshot logged(s);
    ASSERT_TRUE(t.history.undo(s, t.ui));
    EXPECT_TRUE(logged.changesLoadOf(s));
    EXPECT_EQ(s.takeLog, 0);
    EXPECT_EQ(cells(s.dataGrid), data);
    EXPECT_EQ(cells(s.imageGrid), image);
    EXPECT_TRUE(t.ui.texts().empty()) << ::testing::PrintToString(t.ui.texts());
}

// Back and Forward over zooms and pans, as a browser goes over pages.
TEST(ViewHistory, BackAndForwardGoOverTheViewsShown) {
    Session t;
    AppState& s = *t.s;
    ViewHistory views;
    const auto step = [&](auto move) {
        const DataWindow before = viewWindow(s);
        move();
        views.record(before, viewWindow(s));
    };
    const DataWindow whole = viewWindow(s);
    step([&] { ASSERT_TRUE(zoomAboutCentre(s, t.ui, 2)); });
    const DataWindow zoomed = viewWindow(s);
    step([&] { ASSERT_TRUE(panByTenth(s, t.ui, 1, 0)); });
    const DataWindow panned = viewWindow(s);
    const auto pannedImage = cells(s.imageGrid);
    // A step that moved nothing is none.
    step([] {});

    ASSERT_TRUE(views.back(s, t.ui));
    EXPECT_EQ(viewWindow(s), zoomed);
    ASSERT_TRUE(views.back(s, t.ui));
    EXPECT_EQ(viewWindow(s), whole);
    EXPECT_FALSE(views.back(s, t.ui));
    ASSERT_TRUE(views.forward(s, t.ui));
    ASSERT_TRUE(views.forward(s, t.ui));
    EXPECT_EQ(viewWindow(s), panned);
    EXPECT_EQ(cells(s.imageGrid), pannedImage);
    EXPECT_FALSE(views.forward(s, t.ui));

    // A new move from an older view drops the views ahead of it.
    ASSERT_TRUE(views.back(s, t.ui));
    step([&] { ASSERT_TRUE(zoomAboutCentre(s, t.ui, -1)); });
    EXPECT_FALSE(views.canForward());

    // The notches of one wheel turn are one step; a move that does not
    // start where the last one ended is a step of its own.
    views.clear();
    ASSERT_TRUE(showWholeMap(s, t.ui));
    for (int notch = 0; notch < 3; ++notch) {
        const DataWindow before = viewWindow(s);
        ASSERT_TRUE(zoomAboutCentre(s, t.ui, 1));
        views.record(before, viewWindow(s), notch > 0);
    }
    const DataWindow turned = viewWindow(s);
    ASSERT_TRUE(views.back(s, t.ui));
    EXPECT_EQ(viewWindow(s), whole);
    ASSERT_TRUE(views.forward(s, t.ui));
    EXPECT_EQ(viewWindow(s), turned);
    views.record(zoomed, panned, true);
    ASSERT_TRUE(setViewWindow(s, panned));
    ASSERT_TRUE(views.back(s, t.ui));
    EXPECT_EQ(viewWindow(s), zoomed);

    // A view shown already by other means (set in the window fields) is
    // passed over.
    views.clear();
    ASSERT_TRUE(showWholeMap(s, t.ui));
    step([&] { ASSERT_TRUE(zoomAboutCentre(s, t.ui, 1)); });
    const DataWindow one = viewWindow(s);
    step([&] { ASSERT_TRUE(panByTenth(s, t.ui, 0, 1)); });
    ASSERT_TRUE(setViewWindow(s, one));
    ASSERT_TRUE(views.back(s, t.ui));
    EXPECT_EQ(viewWindow(s), whole);
}

}  // namespace
}  // namespace gridtint
