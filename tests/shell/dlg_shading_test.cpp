// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_shading.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless_ui.h"
#include "shell/commands.h"
#include "state/app_state.h"
#include "support/run_dialog.h"
#include "support/temp_dir.h"
#include "shell/open_data_file.h"

namespace gridtint {
namespace {

using testing::runDialog;

// Each row types into one box and leaves the others at their defaults, so a refusal can only come
// from that box. The shading check and the blend radio are changed in every row as well, which
// lets the refused rows show that nothing at all was stored.
TEST(DlgShading, StoresWhatOkReadsAndRefusesNumbersOutOfRangeInTheirBox) {
    struct Case {
        const char* name;
        int box;
        const char* typed;
        const char* message;  // null: accepted
    };
    // Altitude 90 is the upper limit itself and is accepted. 1e308 is a finite double, so it is
    // the range check that refuses it. For the z factor and the scale, 0 falls below the lower
    // limit of 0.001.
    const Case cases[] = {
        {"azimuth 90", DlgShading::kAzimuthBox, "90", nullptr},
        {"azimuth 1e308", DlgShading::kAzimuthBox, "1e308", "The azimuth must be a finite number from 0 to 360."},
        {"altitude 90", DlgShading::kAltitudeBox, "90", nullptr},
        {"altitude -5", DlgShading::kAltitudeBox, "-5", "The altitude must be a finite number from 0 to 90."},
        {"z factor 0", DlgShading::kZFactorBox, "0", "The z factor must be a finite number from 0.001 to 1000000."},
        {"z factor -2", DlgShading::kZFactorBox, "-2", "The z factor must be a finite number from 0.001 to 1000000."},
        {"strength 2", DlgShading::kStrengthBox, "2", "The strength must be a finite number from 0 to 1."},
        {"scale 0", DlgShading::kScaleBox, "0", "The horizontal scale must be a finite number from 0.001 to 1000000000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_unique<AppState>();
        HeadlessUi ui;
        // Declared outside the run so that its controls can still be asked for the focus after the
        // dialog has ended.
        DlgShading d(*s, ui);
        const DialogResult r = runDialog(ui, d, [&](DialogUser& u) {
            // These checks run before anything is changed, so they pin what a new state shows:
            // shading off, Horn, multiply and azimuth 315.
            EXPECT_FALSE(u.checked(DlgShading::kShadeCheck));
            EXPECT_TRUE(u.checked(DlgShading::kHornRadio));
            EXPECT_TRUE(u.checked(DlgShading::kMultiplyRadio));
            EXPECT_EQ(u.text(DlgShading::kAzimuthBox), "315");
            EXPECT_TRUE(u.setChecked(DlgShading::kShadeCheck, true));
            EXPECT_TRUE(u.clickRadio(DlgShading::kAloneRadio));
            EXPECT_TRUE(u.type(c.box, c.typed));
        });
        if (!c.message) {
            EXPECT_EQ(r, DialogResult::Ok);
            EXPECT_EQ(s->shading, 1);
            // 0 is the blend that kAloneRadio stands for; the dialog opened with kMultiplyRadio,
            // so the value shows that the click was read.
            EXPECT_EQ(s->shadeBlend, 0);
            EXPECT_TRUE(ui.texts().empty());
            continue;
        }
        EXPECT_EQ(r, DialogResult::Cancel);
        // Shading was ticked above, yet stays 0: one bad number holds back the valid settings too.
        EXPECT_EQ(s->shading, 0);
        ASSERT_EQ(ui.texts().size(), 1u);
        EXPECT_EQ(ui.texts()[0], c.message);
        // The focus goes to the refused box, so the user lands on the number to correct.
        EXPECT_EQ(d.controls().focus(), c.box);
    }
}

TEST(DlgShading, TheDegreesButtonFillsInTheScaleOfDegreesOverMetres) {
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    DlgShading d(*s, ui);
    EXPECT_EQ(runDialog(ui, d, [](DialogUser& u) { u.press(DlgShading::kDegreesButton); }), DialogResult::Ok);
    // Compared exactly, so what the button fills in must come through the reading at OK without
    // losing digits.
    EXPECT_EQ(s->shadeScale, kMetresPerDegree);
}

TEST(DlgShading, OffersTheDegreesScaleOnlyForHeightsOverLongitudeAndLatitude) {
    struct Case {
        const char* name;
        double x0, x1, y0, y1, z0, z1, scale;
        bool offered;
    };
    // The offer needs x and y that fit longitudes and latitudes, heights large beside them and a
    // scale still at 1. "already scaled" is the alpine tile with only the scale changed. In "small
    // units" x and y would pass as degrees, but z spans just 5.5 against 10 in x. "metres east"
    // fails by its 6000, "latitude beyond 90" by its 95, and the single node has no extent.
    const Case cases[] = {
        {"an alpine tile", 10, 11, 46, 47, 400, 3900, 1, true},
        {"the whole globe in metres", -180, 180, -90, 90, -10900, 8800, 1, true},
        {"longitudes to 360", 0, 360, -80, 80, -6000, 5000, 1, true},
        {"already scaled", 10, 11, 46, 47, 400, 3900, kMetresPerDegree, false},
        {"small units, z of their size", 0, 10, 0, 5, 2.6, 8.1, 1, false},
        {"metres east", 0, 6000, 0, 4500, 1, 476, 1, false},
        {"latitude beyond 90", 0, 1, 80, 95, 0, 3000, 1, false},
        {"a single node", 5, 5, 5, 5, 0, 3000, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_unique<AppState>();
        // Marks data as loaded without reading a file; the limits set next stand in for a survey.
        stampDataLoaded(*s);
        s->xMin = c.x0, s->xMax = c.x1, s->yMin = c.y0, s->yMax = c.y1, s->zMin = c.z0, s->zMax = c.z1;
        s->shadeScale = c.scale;
        HeadlessUi ui;
        DlgShading d(*s, ui);
        runDialog(ui, d, [&](DialogUser& u) {
            // An empty note means no offer. The note is printed on failure, since the comparison
            // alone would show only two booleans.
            EXPECT_EQ(u.text(DlgShading::kDegreesNote).empty(), !c.offered) << u.text(DlgShading::kDegreesNote);
            EXPECT_EQ(u.text(DlgShading::kReliefLine), "relief of the shown data");
        });
    }
}

TEST(DlgShading, TheToggleAndTheDialogShadeTheImageAndTurningItOffGivesThePictureBack) {
    testing::TempDir dir;
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    s->columnCount = 3;
    s->mapWidth = s->mapHeight = 40;
    std::string grid = "x y z\n";
    // z = (c - 2)² + r² curves both ways, so the slope, and with it the shade, varies over the
    // map: it is 0 at c = 2, r = 0 and 34 at c = 5, r = 5.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) grid += std::to_string(c) + " " + std::to_string(r) + " " + std::to_string((c - 2) * (c - 2) + r * r) + "\n";
    // Answers the file dialog that openDataFile shows when it is given no path.
    ui.scriptFiles({dir.write("grid.dat", grid)});
    ASSERT_TRUE(openDataFile(*s, ui));
    ASSERT_EQ(imageReady(*s), 1);
    // A copy, because the commands below build the image again in the state's own grid. It holds
    // all 40 × 40 pixels.
    const std::vector<Color> plain(s->imageGrid.data(), s->imageGrid.data() + 40 * 40);
    ASSERT_TRUE(runCommand(cmd::kShadeToggle, *s, ui));
    EXPECT_EQ(s->shading, 1);
    // The toggle leaves a finished image, unlike an OK in a dialog run on its own, so the pixels
    // can be compared at once.
    EXPECT_EQ(imageReady(*s), 1);
    EXPECT_FALSE(std::equal(plain.begin(), plain.end(), s->imageGrid.data()));
    ASSERT_TRUE(runCommand(cmd::kShadeToggle, *s, ui));
    EXPECT_EQ(s->shading, 0);
    // Equal pixel for pixel: shading must not leave a trace in what the plain image is built from.
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), s->imageGrid.data()));
    // Here the command opens the dialog itself, so runDialog is not there to press OK. The handler
    // has to press it and hand back the result.
    ui.onModal = [](Dialog& d) {
        DialogUser u(d);
        u.setChecked(DlgShading::kShadeCheck, true);
        u.clickRadio(DlgShading::kAloneRadio);
        u.press(kIdOk);
        return d.result();
    };
    ASSERT_TRUE(runCommand(cmd::kShading, *s, ui));
    EXPECT_EQ(s->shading, 1);
    // The shade alone is gray.
    const Color c = s->imageGrid[20][20];
    EXPECT_TRUE(redOf(c) == greenOf(c) && greenOf(c) == blueOf(c)) << std::hex << c;
}

}  // namespace
}  // namespace gridtint
