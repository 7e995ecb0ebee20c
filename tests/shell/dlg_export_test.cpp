// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_export.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/headless_ui.h"
#include "shell/commands.h"
#include "support/run_dialog.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

using testing::runDialog;

// A window on a screen of twice the usual pixels.
struct TwiceUi : HeadlessUi {
    // The start choice follows the screen, so the scale of 2 expected for the start values comes
    // from here, while the rows that pick 1x or 4x show that a fixed scale does not depend on it.
    double devicePixelScale() const override { return 2.0; }
};

// What the dialog shows and stores, and the picture its choices ask for:
// the screen's pixels by default (2x on this screen), a fixed scale, or a
// width in centimetres at a DPI as a width in pixels.
TEST(DlgExport, StoresTheChoicesAndTheyAskForThePicture) {
    // The first three fields after the name of a typed box are strings because they are entered as
    // a user would; the fields from figure on are what the stored choices must ask for.
    struct Case {
        const char* name;
        // Two clicks are enough because view or figure and the size are separate groups: a figure
        // at 1x needs one click in each.
        int click[2];                 // radios clicked (0: none)
        const char* width;            // typed, null: left
        const char* dpi;
        const char* points;
        bool figure;
        // A pixelsWide of 0 means that the size is given by the scale, and only then is the scale
        // compared. Otherwise the width is centimetres / 2.54 * DPI, not rounded: 8.5 cm at 300
        // dpi gives about 1003.94 pixels.
        double scale, pixelsWide, pointsWide;
    };
    const Case cases[] = {
        {"start values", {0, 0}, nullptr, nullptr, nullptr, false, 2, 0, 0},
        {"a figure at 1x", {DlgExport::kFigureRadio, DlgExport::kScale1Radio}, nullptr, nullptr, nullptr, true, 1, 0, 0},
        {"4x, a page of 300 pt", {DlgExport::kScale4Radio, 0}, nullptr, nullptr, "300", false, 4, 0, 300},
        {"2x", {DlgExport::kScale2Radio, 0}, nullptr, nullptr, nullptr, false, 2, 0, 0},
        {"8.5 cm at 300 dpi", {DlgExport::kWidthRadio, DlgExport::kFigureRadio}, "8.5", "300", nullptr, true, 1,
         8.5 / 2.54 * 300, 0},
        {"18 cm at 600 dpi", {DlgExport::kWidthRadio, 0}, "18", "600", "0", false, 1, 18 / 2.54 * 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_unique<AppState>();
        TwiceUi ui;
        DlgExport d(*s, ui);
        // The actions never press OK themselves, so the Ok result relies on runDialog doing it
        // after they return.
        EXPECT_EQ(runDialog(ui, d,
                            [&](DialogUser& u) {
                                // These checks come before the first click, so each case also
                                // proves that a dialog on a new state opens with the same start
                                // values.
                                EXPECT_TRUE(u.checked(DlgExport::kViewRadio));
                                EXPECT_TRUE(u.checked(DlgExport::kScreenRadio));
                                EXPECT_EQ(u.text(DlgExport::kWidthBox), "8.5");
                                EXPECT_EQ(u.text(DlgExport::kDpiBox), "300");
                                EXPECT_EQ(u.text(DlgExport::kPointsBox), "0");
                                for (int id : c.click) {
                                    if (id) {
                                        EXPECT_TRUE(u.clickRadio(id));
                                    }
                                }
                                const std::pair<int, const char*> typed[] = {{DlgExport::kWidthBox, c.width},
                                                                             {DlgExport::kDpiBox, c.dpi},
                                                                             {DlgExport::kPointsBox, c.points}};
                                // The boxes are filled after the radios are clicked, in the order
                                // width, DPI, points; a null text leaves the box with the value it
                                // was opened with.
                                for (const auto& [box, text] : typed) {
                                    if (text) {
                                        EXPECT_TRUE(u.type(box, text));
                                    }
                                }
                            }),
                  DialogResult::Ok);
        EXPECT_TRUE(ui.texts().empty());
        // The picture is worked out from the choices stored in the state, not from the dialog's
        // controls, so this also proves that OK wrote them.
        const PictureChoice p = DlgExport::choiceOf(s->exportChoices, ui);
        EXPECT_EQ(p.figure, c.figure);
        if (c.pixelsWide > 0) {
            // Compared with a tolerance of a few last bits, because the same product of
            // centimetres, 2.54 and DPI may round differently when it is calculated in another
            // order.
            EXPECT_DOUBLE_EQ(p.pixelsWide, c.pixelsWide);
        } else {
            EXPECT_EQ(p.scale, c.scale);
            EXPECT_EQ(p.pixelsWide, 0);
        }
        EXPECT_EQ(p.pointsWide, c.pointsWide);
    }
}

// A number outside its range is refused with a message, the dialog stays
// open and the choices as they were.
TEST(DlgExport, RefusesSizesOutsideTheirRanges) {
    struct Case {
        int box;
        const char* typed;
        // Needed for the row with 4800 DPI, which is itself the largest DPI allowed. At the start
        // width of 8.5 cm it gives about 16063 pixels and would pass; at 50 cm it gives about
        // 94488, over the limit of 65536.
        const char* width;  // typed into the width box first, null: left
        const char* message;
    };
    const Case cases[] = {
        {DlgExport::kWidthBox, "0", nullptr, "The width must be 0.1 to 500 cm."},
        {DlgExport::kWidthBox, "501", nullptr, "The width must be 0.1 to 500 cm."},
        {DlgExport::kDpiBox, "5", nullptr, "The DPI must be 10 to 4800"},
        {DlgExport::kDpiBox, "4800", "50", "at most 65536 pixels wide for a width of 50 cm."},
        {DlgExport::kPointsBox, "5", nullptr, "The page width must be 0, or 10 to 14400 points."},
        {DlgExport::kPointsBox, "-1", nullptr, "The page width must be 0, or 10 to 14400 points."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto s = std::make_unique<AppState>();
        HeadlessUi ui;
        DlgExport d(*s, ui);
        // Nothing in the actions cancels the dialog, so Cancel here means that OK did not end it.
        EXPECT_EQ(runDialog(ui, d,
                            [&](DialogUser& u) {
                                if (c.width) {
                                    EXPECT_TRUE(u.type(DlgExport::kWidthBox, c.width));
                                }
                                // The box takes the text, even -1, without complaint: the range is
                                // checked when OK is pressed and not while typing.
                                EXPECT_TRUE(u.type(c.box, c.typed));
                            }),
                  DialogResult::Cancel);
        ASSERT_EQ(ui.texts().size(), 1u);
        // The expected message is searched for as a part of the text, since some rows give only a
        // piece of it.
        EXPECT_NE(ui.texts()[0].find(c.message), std::string::npos) << ui.texts()[0];
        // All three are still the start values, also in the row where a width of 50 was typed and
        // only the DPI limit failed. One refused number keeps back the valid ones too.
        EXPECT_EQ(s->exportChoices.widthCm, 8.5);
        EXPECT_EQ(s->exportChoices.dpi, 300);
        EXPECT_EQ(s->exportChoices.points, 0);
    }
}

// Export image asks for the choices after the file; Cancel there saves
// nothing and says nothing.
TEST(DlgExport, CancelledAfterTheChooserSavesNothing) {
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    testing::TempDir dir;
    // The file chooser is answered with a name, so the command gets past it and the only thing
    // left to stop the export is the dialog.
    ui.scriptFiles({dir.file("map.png")});
    ui.onModal = [](Dialog& d) {
        d.OnCancel();
        return DialogResult::Cancel;
    };
    runCommand(cmd::kExportImage, *s, ui);
    EXPECT_TRUE(ui.savedViews().empty());
    EXPECT_TRUE(ui.texts().empty());
    EXPECT_TRUE(ui.statusTexts().empty());
}

}  // namespace
}  // namespace gridtint
