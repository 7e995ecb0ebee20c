// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_map_cnf.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless_ui.h"
#include "state/app_state.h"
#include "support/grid_memory_fault.h"
#include "support/run_dialog.h"

namespace gridtint {
namespace {

using testing::runDialog;

// A state with a built map and image, as the dialog usually finds it.
std::unique_ptr<AppState> drawn() {
    auto s = std::make_unique<AppState>();
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_EQ(ensureMapGrid(*s), 1);
    EXPECT_EQ(ensureImageGrid(*s), 1);
    // Stamped last, so that both ready flags read 1 and a test can see whether the dialog cleared
    // them.
    stampMapBuilt(*s);
    stampImageBuilt(*s);
    return s;
}

TEST(DlgMapCnf, OkWithoutAChangeStillClearsTheFlags) {
    auto s = drawn();
    // The address of the cells is kept to tell a grid left alone from one made again with the same
    // size.
    const double* mapCells = s->mapGrid.data();
    HeadlessUi ui;
    DlgMapCnf d(*s, ui);
    ASSERT_EQ(runDialog(ui, d, nullptr), DialogResult::Ok);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(mapReady(*s), 0);
    EXPECT_EQ(imageReady(*s), 0);
    EXPECT_EQ(s->mapGrid.data(), mapCells);  // same size: the grid is kept
    // These are the start values: OK wrote back what the boxes showed.
    EXPECT_EQ(s->mapWidth, 512);
    EXPECT_EQ(s->mapLeft, 400);
}

TEST(DlgMapCnf, OkStoresEveryFieldAndResizesBothGrids) {
    auto s = drawn();
    HeadlessUi ui;
    DlgMapCnf d(*s, ui);
    ASSERT_EQ(runDialog(ui, d,
                        [](DialogUser& u) {
                            EXPECT_TRUE(u.type(DlgMapCnf::kMapWidthBox, "0"));  // the width may be 0
                            EXPECT_TRUE(u.type(DlgMapCnf::kMapHeightBox, "32"));
                            // The largest value allowed for this box, as 32 is the smallest height
                            // and 0 the smallest top, so the limits themselves are accepted.
                            EXPECT_TRUE(u.type(DlgMapCnf::kMapLeftBox, "2048"));
                            EXPECT_TRUE(u.type(DlgMapCnf::kMapTopBox, "0"));
                            u.setChecked(DlgMapCnf::kSmoothingCheck, true);
                            u.setChecked(DlgMapCnf::kInvertLevelsCheck, true);
                            u.setChecked(DlgMapCnf::kAutoProcessCheck, false);
                        }),
              DialogResult::Ok);
    EXPECT_EQ(s->mapWidth, 0);
    EXPECT_EQ(s->mapHeight, 32);
    EXPECT_EQ(s->mapLeft, 2048);
    EXPECT_EQ(s->mapTop, 0);
    EXPECT_EQ(s->smoothing, 1);
    EXPECT_EQ(s->invertLevels, 1);
    EXPECT_EQ(s->autoProcess, 0);
    EXPECT_EQ(s->mapGrid.rows(), 32);
    // A width of 0 still gives a grid with its 32 rows, and the image grid below counts as present
    // although it has no cells.
    EXPECT_EQ(s->mapGrid.cols(), 0);
    EXPECT_EQ(s->imageGrid.rows(), 32);
    EXPECT_TRUE(s->imageGrid.present());
}

TEST(DlgMapCnf, ReadFailuresShowTheirMessageAndFocusTheBox) {
    struct Case {
        int box;
        const char* text;
        const char* message;
    } cases[] = {
        {DlgMapCnf::kMapHeightBox, "31", "Enter an integer between 32 and 4096."},
        {DlgMapCnf::kMapHeightBox, "4097", "Enter an integer between 32 and 4096."},
        {DlgMapCnf::kMapLeftBox, "2049", "Enter an integer between 0 and 2048."},
        {DlgMapCnf::kMapTopBox, "2049", "Enter an integer between 0 and 2048."},
        {DlgMapCnf::kMapWidthBox, "4097", "Enter an integer between 0 and 4096."},
        {DlgMapCnf::kMapWidthBox, "", "Enter an integer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto s = drawn();
        HeadlessUi ui;
        DlgMapCnf d(*s, ui);
        EXPECT_EQ(runDialog(ui, d,
                            [&](DialogUser& u) {
                                // A valid change made beside the bad number, to show that the
                                // check boxes are not stored either when a box fails.
                                u.setChecked(DlgMapCnf::kInvertLevelsCheck, true);
                                u.type(c.box, c.text);
                                // Leaves the focus in the top box, so that the focus found later
                                // in another box must come from the failed read. If the top box is
                                // the one under test, the bad text is typed again instead of a
                                // valid 7.
                                u.type(DlgMapCnf::kMapTopBox, c.box == DlgMapCnf::kMapTopBox ? c.text : "7");
                            }),
                  DialogResult::Cancel);
        EXPECT_EQ(ui.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(d.controls().focus(), c.box);
        // Nothing taken over, not even the flags.
        EXPECT_EQ(s->invertLevels, 0);
        // Still 1: the flags are cleared only once all boxes have been read, unlike an OK without
        // a change, which clears them.
        EXPECT_EQ(mapReady(*s), 1);
        EXPECT_EQ(imageReady(*s), 1);
    }
}

TEST(DlgMapCnf, LettersCannotBeTypedIntoTheBoxes) {
    auto s = drawn();
    HeadlessUi ui;
    DlgMapCnf d(*s, ui);
    runDialog(ui, d, [](DialogUser& u) {
        for (int box : {DlgMapCnf::kMapWidthBox, DlgMapCnf::kMapHeightBox, DlgMapCnf::kMapLeftBox,
                        DlgMapCnf::kMapTopBox}) {
            // The text is refused as a whole while typing: of 12a not even the 12 stays, so the
            // width box still shows 512 below.
            EXPECT_FALSE(u.type(box, "12a")) << box;
            EXPECT_FALSE(u.type(box, "-5")) << box;
        }
        EXPECT_EQ(u.text(DlgMapCnf::kMapWidthBox), "512");
    });
    // With the boxes unchanged, there is nothing for a read to complain about.
    EXPECT_TRUE(ui.messages().empty());
}

TEST(DlgMapCnf, AGridThatCannotBeMadeKeepsTheDialogOpen) {
    struct Case {
        const char* what;
        // Only one allocation is made to fail, so this decides which grid it hits. With 512 held,
        // the map grid must be made anew for 600 and fails first. With 600 held, it already fits
        // and is kept, so the failure falls on the image grid.
        int mapWidthBefore;  // a map grid of the new width already held
    } cases[] = {{"map grid fails", 512}, {"image grid fails", 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = drawn();
        s->mapWidth = c.mapWidthBefore;
        ASSERT_EQ(ensureMapGrid(*s), 1);
        // Only the number goes back to 512, not the grid, so the dialog opens with the usual width
        // while the map grid keeps the size made above.
        s->mapWidth = 512;
        HeadlessUi ui;
        DlgMapCnf d(*s, ui);
        ui.onModal = [&](Dialog& dlg) {
            DialogUser u(dlg);
            u.type(DlgMapCnf::kMapWidthBox, "600");
            u.type(DlgMapCnf::kMapLeftBox, "10");
            // Set just before OK, so that the failure is used up by the dialog and not by the
            // preparation above.
            failNextGridAllocation();
            u.press(kIdOk);
            EXPECT_FALSE(dlg.ended());
            EXPECT_EQ(ui.texts(), std::vector<std::string>{kMemoryAllocationError});
            // The new size and the cleared flags stay; the rest waits.
            EXPECT_EQ(s->mapWidth, 600);
            EXPECT_EQ(mapReady(*s), 0);
            EXPECT_EQ(imageReady(*s), 0);
            // The position is stored only after both grids have been made, so the 10 typed for it
            // is still waiting in its box.
            EXPECT_EQ(s->mapLeft, 400);
            // The dialog kept its boxes, so a second OK completes the change without typing
            // anything again.
            u.press(kIdOk);  // memory is back
            return dlg.ended() ? dlg.result() : DialogResult::Cancel;
        };
        ASSERT_EQ(ui.runModal(d), DialogResult::Ok);
        EXPECT_EQ(s->mapLeft, 10);
        EXPECT_EQ(s->mapGrid.cols(), 600);
        EXPECT_EQ(s->imageGrid.cols(), 600);
    }
}

}  // namespace
}  // namespace gridtint
