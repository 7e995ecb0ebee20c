// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/shade_by.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mapping/map_builder.h"
#include "mapping/shading.h"
#include "platform/headless_ui.h"
#include "shell/commands.h"
#include "shell/dlg_shading.h"
#include "shell/open_data_file.h"
#include "state/app_state.h"
#include "support/run_dialog.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// A grid file of nx x ny nodes one apart from (x0, 0), as a plain table
// with a header line, z = f(column, row).
template <class F>
std::string gridFile(int nx, int ny, double x0, F f) {
    // Records go row by row with x changing fastest. Because x0 is added to each column, a
    // fraction such as 0.5 shifts the grid without changing its node count.
    std::string text = "x y z\n";
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c) {
            char line[100];
            std::snprintf(line, sizeof line, "%g %d %.6f\n", x0 + c, r, f(c, r));
            text += line;
        }
    return text;
}

double field(int c, int r) { return 0.3 * c + 0.1 * r * r; }
// Unlike field in shape, with waves and a step of 3 between columns 5 and 6, so a shade taken from
// the wrong file is easy to tell. The divisors are doubles; integer division would turn the waves
// into stairs.
double hills(int c, int r) { return 4 * std::sin(c / 1.5) * std::cos(r / 2.0) + (c > 5 ? 3 : 0); }

// A state with two files on the same 11 x 9 grid, one to show and one to shade by. The order of
// the members matters: dir is declared before data and relief, because their initializers write
// into it.
struct Fixture {
    testing::TempDir dir;
    std::unique_ptr<AppState> s = std::make_unique<AppState>();
    HeadlessUi ui;
    std::string data = dir.write("field.dat", gridFile(11, 9, 0, field));
    std::string relief = dir.write("relief.dat", gridFile(11, 9, 0, hills));

    Fixture() {
        s->columnCount = 3;
        // The map's 37 x 29 pixels differ from the 11 x 9 nodes, so mixing up grid and map sizes
        // would show.
        s->mapWidth = 37, s->mapHeight = 29;
    }
    // The state is a parameter, so a second one can be opened through the same Ui. The path is
    // handed over as the file chooser's scripted answer.
    bool open(AppState& st, const std::string& path) {
        ui.scriptFiles({path});
        return openDataFile(st, ui);
    }
    // A copy with one value per grid node, since later commands rebuild the grid and the tests
    // compare before with after.
    std::vector<float> shade(const AppState& st) const {
        return {st.shadeGrid.data(), st.shadeGrid.data() + st.gridNx * st.gridNy};
    }
    // Also a copy, but with one color per map pixel.
    std::vector<Color> image(const AppState& st) const {
        return {st.imageGrid.data(), st.imageGrid.data() + st.mapWidth * st.mapHeight};
    }
};

TEST(ShadeBy, TheShadeComesFromTheOtherFileAndTheColorsFromTheShownData) {
    for (int smoothing : {0, 1}) {
        SCOPED_TRACE(smoothing);
        Fixture f;
        f.s->smoothing = smoothing;
        ASSERT_TRUE(f.open(*f.s, f.data));
        // Taken before shading is switched on: these are the bare colors that the blended image is
        // worked out from further down.
        const std::vector<Color> plain = f.image(*f.s);
        ASSERT_TRUE(runCommand(cmd::kShadeToggle, *f.s, f.ui));
        // The shade of the shown data themselves. It must differ from the relief's shade and must
        // come back at the end.
        const std::vector<float> own = f.shade(*f.s);

        // The relief file opened as the data, shaded: the shade wanted.
        auto t = std::make_unique<AppState>();
        // Same columns, map size and smoothing as the first state, with shading on before the file
        // is opened, so that only the role of the relief file differs.
        t->columnCount = 3, t->mapWidth = 37, t->mapHeight = 29, t->smoothing = smoothing, t->shading = 1;
        ASSERT_TRUE(f.open(*t, f.relief));

        f.ui.scriptFiles({f.relief});
        ASSERT_TRUE(runCommand(cmd::kShadeBy, *f.s, f.ui));
        EXPECT_TRUE(f.ui.texts().empty());
        EXPECT_EQ(f.s->reliefFileName, f.relief);
        EXPECT_EQ(f.s->shading, 1);
        ASSERT_EQ(imageReady(*f.s), 1);
        EXPECT_EQ(f.shade(*f.s), f.shade(*t));
        // Keeps the comparison above from being empty: had the command changed nothing, the shade
        // would still be the data's own.
        EXPECT_NE(f.shade(*f.s), own);
        for (int i = 0; i < f.s->mapHeight; ++i)
            for (int j = 0; j < f.s->mapWidth; ++j) {
                // ASSERT stops at the first pixel that differs instead of reporting up to 1073 of
                // them.
                ASSERT_EQ(f.s->shadeMap[i][j], t->shadeMap[i][j]) << i << ", " << j;
                // The shown data's own colors, under the relief's shade.
                ASSERT_EQ(f.s->imageGrid[i][j],
                          blendShade(*f.s, plain[static_cast<std::size_t>(i) * f.s->mapWidth + j], f.s->shadeMap[i][j]))
                    << i << ", " << j;
            }
        // The shading dialog says where the shade comes from.
        DlgShading dialog(*f.s, f.ui);
        // The dialog names the file without its folder.
        testing::runDialog(f.ui, dialog, [](DialogUser& u) {
            EXPECT_EQ(u.text(DlgShading::kReliefLine), "relief of relief.dat");
        });
        // The point box's slope is the relief's too.
        double slope = 0, aspect = 0, want = 0, wantAspect = 0;
        // The point is given in data coordinates inside the grid, and both calls must succeed
        // before the slopes mean anything.
        ASSERT_TRUE(slopeAspectAt(*f.s, 4, 3, slope, aspect));
        ASSERT_TRUE(slopeAspectAt(*t, 4, 3, want, wantAspect));
        EXPECT_EQ(slope, want);

        // Back to the shown data's own relief.
        ASSERT_TRUE(runCommand(cmd::kShadeByShownData, *f.s, f.ui));
        // Going back frees the relief's grid, and the shade must then match the copy made before
        // any relief was loaded, value for value.
        EXPECT_FALSE(f.s->reliefGrid.present());
        EXPECT_EQ(f.shade(*f.s), own);
        EXPECT_TRUE(f.ui.texts().empty());
    }
}

TEST(ShadeBy, AFileThatCannotBeReadOrHoldsAnotherGridIsRefusedAndTheShadeStaysAsItWas) {
    struct Case {
        const char* name;
        const char* file;      // null: not written
        std::string contents;  // of the file
        std::string message;   // after the file's path
    };
    const Case cases[] = {
        {"missing", "none.dat", "", ":\nFile does not exist"},
        {"fewer rows", "short.dat", gridFile(11, 5, 0, hills),
         "\nhas 11 x 5 nodes, x 0 to 10, y 0 to 4;\nthe shown data have 11 x 9 nodes, x 0 to 10, y 0 to 8.\n"
         "A file shades the map only on the same grid; the shade stays as it was."},
        {"shifted", "shifted.dat", gridFile(11, 9, 0.5, hills),
         "\nhas 11 x 9 nodes, x 0.5 to 10.5, y 0 to 8;\nthe shown data have 11 x 9 nodes, x 0 to 10, y 0 to 8.\n"
         "A file shades the map only on the same grid; the shade stays as it was."},
        {"no numbers", "words.dat", "x y z\na b c\nd e f\n", ""},
    };
    // Each case first loads a good relief, so the failing load has something it could spoil: name,
    // grid, shade and image are all noted before and checked after.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.open(*f.s, f.data));
        f.ui.scriptFiles({f.relief});
        ASSERT_TRUE(runCommand(cmd::kShadeBy, *f.s, f.ui));
        ASSERT_EQ(f.s->reliefFileName, f.relief);
        // The address of the cells, not their values: finding it unchanged later shows that the
        // old grid was kept and not replaced by an equal one.
        const double* cells = f.s->reliefGrid.data();
        const std::vector<float> before = f.shade(*f.s);
        const std::vector<Color> picture = f.image(*f.s);
        // Without contents the file is only named, which makes the missing case.
        const std::string path = c.contents.empty() ? f.dir.file(c.file) : f.dir.write(c.file, c.contents);
        // Drops what the preparation left in the Ui, so the single text expected below is the
        // refusal.
        f.ui.clear();
        EXPECT_EQ(loadRelief(*f.s, f.ui, path), StageResult::Failed);
        ASSERT_EQ(f.ui.texts().size(), 1u);
        const std::string said = f.ui.texts()[0];
        EXPECT_NE(said.find(path), std::string::npos) << said;
        // An empty message means that the wording is left open and only the path has to appear.
        if (!c.message.empty()) {
            EXPECT_NE(said.find(path + c.message), std::string::npos) << said;
        }
        EXPECT_EQ(f.s->reliefFileName, f.relief);
        EXPECT_EQ(f.s->reliefGrid.data(), cells);
        EXPECT_EQ(f.s->dataFileName, f.data);
        // The image is built anew before comparing; the old picture alone would not show whether
        // the state behind it had been changed.
        ASSERT_TRUE(runCommand(cmd::kCreateImage, *f.s, f.ui));
        EXPECT_EQ(f.shade(*f.s), before);
        EXPECT_EQ(f.image(*f.s), picture);
    }
    // Without data there is nothing to shade.
    auto empty = std::make_unique<AppState>();
    // A fresh Ui, so its one text can come only from this call.
    HeadlessUi ui;
    EXPECT_EQ(loadRelief(*empty, ui, "any.dat"), StageResult::Failed);
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_EQ(ui.texts()[0], kDataNotLoaded);
}

TEST(ShadeBy, OtherDataOnAnotherGridLetTheReliefGoWithAWord) {
    Fixture f;
    ASSERT_TRUE(f.open(*f.s, f.data));
    f.ui.scriptFiles({f.relief});
    ASSERT_TRUE(runCommand(cmd::kShadeBy, *f.s, f.ui));
    ASSERT_TRUE(f.s->reliefGrid.present());
    f.ui.clear();
    // Made by the same function as the first data but with 7 x 6 nodes, so the loaded relief no
    // longer fits.
    const std::string other = f.dir.write("other.dat", gridFile(7, 6, 0, field));
    ASSERT_TRUE(f.open(*f.s, other));
    ASSERT_EQ(f.ui.texts().size(), 1u);
    // The word is about the relief file, not the one just opened: the new data load normally and
    // only the relief is given up.
    EXPECT_EQ(f.ui.texts()[0], reliefMismatchText(f.relief));
    EXPECT_FALSE(f.s->reliefGrid.present());
    EXPECT_EQ(imageReady(*f.s), 1);
    // Shaded by its own relief now, as a fresh state shades it.
    auto t = std::make_unique<AppState>();
    // Shading is set directly here, because in the first state it was already on when the other
    // file came in.
    t->columnCount = 3, t->mapWidth = 37, t->mapHeight = 29, t->shading = 1;
    ASSERT_TRUE(f.open(*t, other));
    EXPECT_EQ(f.shade(*f.s), f.shade(*t));
}

}  // namespace
}  // namespace gridtint
