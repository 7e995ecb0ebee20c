// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "data/grid_loader.h"
#include "data/reader.h"
#include "display/map_view.h"
#include "display/picture_file.h"
#include "display/point_inspection.h"
#include "mapping/image_builder.h"
#include "mapping/map_builder.h"
#include "platform/headless_ui.h"
#include "platform/surface.h"
#include "shell/dlg_map_cnf.h"
#include "shell/file_chooser.h"
#include "shell/open_data_file.h"
#include "shell/toolbar_images.h"
#include "state/config.h"
#include "support/recording_surface.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

// Six records after a header line make a grid of 3 columns by 2 rows, with x changing fastest and
// z running from 5 to 10. Tests that shrink or shift the grid rely on x staying within 0 to 2 and
// on there being exactly six records.
const char* kGrid = "x y z\n0 0 5\n1 0 6\n2 0 7\n0 1 8\n1 1 9\n2 1 10\n";

// A state with the small grid loaded and its image built, and a Ui whose
// message and repaint records start empty.
struct Loaded {
    testing::TempDir dir;
    std::unique_ptr<AppState> s = std::make_unique<AppState>();
    HeadlessUi ui;

    // The constructor body runs after the member initializers, so repaints is already 0 when it
    // starts. With load false it stays 0 and newRepaints() counts from the creation of the Ui; the
    // test then starts with the map size set but no data.
    explicit Loaded(bool load = true) {
        s->columnCount = 3;
        // The two sizes are fixed at 40 so that tests can compare against a known number, as the
        // data settings and configuration tests do.
        s->mapWidth = s->mapHeight = 40;
        if (!load) return;
        ui.scriptFiles({dir.write("grid.dat", kGrid)});
        // These checks are EXPECT and not ASSERT because a constructor cannot hold the return
        // statement that ASSERT expands to. A failed load is therefore recorded, but the test goes
        // on with a half-built state.
        EXPECT_TRUE(openDataFile(*s, ui));
        EXPECT_EQ(imageReady(*s), 1);
        ui.clear();
        // The baseline is read after the load has painted, so newRepaints() reports only what the
        // test itself causes.
        repaints = ui.invalidateCount();
    }
    int newRepaints() const { return ui.invalidateCount() - repaints; }
    int repaints = 0;
};

// Plays a user who presses Cancel in every dialog and counts them.
struct CancelAll {
    int dialogs = 0;
    // The returned function keeps a pointer to this object, so the CancelAll must stay in scope,
    // and must not be moved, while commands can still open dialogs through the Ui that holds the
    // hook.
    std::function<DialogResult(Dialog&)> hook() {
        return [this](Dialog&) {
            ++dialogs;
            return DialogResult::Cancel;
        };
    }
};

TEST(Commands, TableMenuAndToolbarAgree) {
    // insert() reports false in second for an id that is already present, so two commands sharing
    // an id fail here with that id printed.
    std::set<int> ids;
    for (const auto& c : commands()) EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    // Menu entries whose id is 0 name no command and are passed over; the others must resolve
    // through findCommand, or choosing them would lead nowhere.
    for (const auto& menu : mainMenu())
        for (const auto& item : menu.items)
            if (item.id) {
                EXPECT_NE(findCommand(item.id), nullptr) << item.text;
            }
    int buttons = 0;
    for (int id : toolbarSlots())
        if (id) {
            ++buttons;
            EXPECT_NE(findCommand(id), nullptr) << id;
        }
    EXPECT_EQ(toolbarSlots().size(), 15u);
    // Slots with id 0 hold no button, so the 15 slots outnumber the images. The count of nonzero
    // slots must equal the number of images, or a button would have no picture or a picture no
    // button.
    EXPECT_EQ(buttons, kToolbarImageCount);
    EXPECT_EQ(statusPrompt(*findCommand(cmd::kExit)), "Quit the application; prompts to save documents");
    EXPECT_EQ(statusPrompt(*findCommand(cmd::kSmoothing)), "Smoothing  on/off");
    // A command may be in the table without a prompt; the result is then an empty string and not a
    // fallback text.
    EXPECT_EQ(statusPrompt(*findCommand(cmd::kLoadConfig)), "");
    // The frame's own commands have no chain here.
    Loaded f(false);
    // findCommand knows kExit, as used above, yet runCommand answers false for it. Being listed in
    // the table and being run here are separate matters, and a caller has to look at the result.
    for (int id : {cmd::kExit, cmd::kStatusBar, cmd::kToolbar, 12345})
        EXPECT_FALSE(runCommand(id, *f.s, f.ui)) << id;
}

TEST(Commands, ToolbarImagesAreWholeAndMostlyOpaque) {
    for (int i = 0; i < kToolbarImageCount; ++i) {
        int opaque = 0;
        Color c;
        // toolbarPixel returns whether the pixel is opaque, and adding that bool counts 1 for each
        // opaque pixel. The threshold below catches an image that is blank or cut short.
        for (int y = 0; y < kToolbarImageHeight; ++y)
            for (int x = 0; x < kToolbarImageWidth; ++x) opaque += toolbarPixel(i, x, y, c);
        EXPECT_GT(opaque, 40) << "image " << i;
    }
    Color c;
    // Valid images are 0 to kToolbarImageCount - 1, so this index is the first one past the end.
    // It must give false and not read beyond the image data; the next check does the same for a
    // column.
    EXPECT_FALSE(toolbarPixel(kToolbarImageCount, 0, 0, c));
    EXPECT_FALSE(toolbarPixel(0, 16, 0, c));
}

// On a dark button face the black strokes take the light ink; every other
// pixel, and every pixel on a light face, stays the image's own.
TEST(Commands, ToolbarStrokesFollowADarkFace) {
    const Color darkFace = rgbColor(45, 45, 48), ink = rgbColor(230, 230, 230);
    const Color lightFace = rgbColor(239, 239, 239);
    int strokes = 0;
    for (int i = 0; i < kToolbarImageCount; ++i) {
        for (int y = 0; y < kToolbarImageHeight; ++y) {
            for (int x = 0; x < kToolbarImageWidth; ++x) {
                Color own, onDark, onLight;
                const bool opaque = toolbarPixel(i, x, y, own);
                // The face colour may change a pixel's colour but never whether it is drawn, so
                // both calls must agree with toolbarPixel on opacity.
                EXPECT_EQ(toolbarPixelOn(i, x, y, darkFace, ink, onDark), opaque);
                EXPECT_EQ(toolbarPixelOn(i, x, y, lightFace, ink, onLight), opaque);
                // For a transparent pixel there is no colour to compare, so the colour checks are
                // left out.
                if (!opaque) continue;
                EXPECT_EQ(onLight, own);
                // Only exact black counts as a stroke. On the dark face (0, 0, 0) becomes the ink
                // (230, 230, 230), while a very dark grey such as (1, 1, 1) would have to stay as
                // it is.
                const bool black = own == rgbColor(0, 0, 0);
                strokes += black;
                EXPECT_EQ(onDark, black ? ink : own);
            }
        }
    }
    // Without this the loop could pass without ever testing a replacement, for example if the
    // images held no pure black at all.
    EXPECT_GT(strokes, 100);
    EXPECT_TRUE(isDarkColor(darkFace));
    EXPECT_FALSE(isDarkColor(lightFace));
    EXPECT_TRUE(isDarkColor(rgbColor(0, 0, 0)));
    // Yellow has no blue at all but is still a light colour, so a test on the lowest channel alone
    // would get this one wrong.
    EXPECT_FALSE(isDarkColor(rgbColor(255, 255, 0)));
}

// No file is scripted after the load, so the chooser comes back empty, which stands for Cancel.
// The command still counts as handled: runCommand returns true.
TEST(Commands, CancelledChoosersChangeNothing) {
    for (int id : {cmd::kOpen, cmd::kLoadDataFile, cmd::kLoadConfig, cmd::kSaveConfig}) {
        Loaded f;
        // The configuration path points at a real file with unusable contents, so a slip shows
        // either way: a load would raise a message or change the state, and a save would overwrite
        // the word "junk".
        f.s->configFileName = f.dir.write("a.gcnf", "junk");
        ASSERT_TRUE(runCommand(id, *f.s, f.ui));
        EXPECT_EQ(imageReady(*f.s), 1) << id;
        EXPECT_EQ(f.s->configFileName, f.dir.file("a.gcnf"));
        EXPECT_EQ(f.s->dataFileName, f.dir.file("grid.dat"));
        EXPECT_TRUE(f.ui.messages().empty()) << id;
        EXPECT_EQ(f.newRepaints(), 0);
        EXPECT_EQ(testing::TempDir::read(f.dir.file("a.gcnf")), "junk");
    }
}

TEST(Commands, OpenThenCancelKeepsThePathAndPaintsNothing) {
    Loaded f(false);
    f.ui.scriptFiles({f.dir.write("other.dat", kGrid)});
    CancelAll user;
    f.ui.onModal = user.hook();
    // The chooser succeeds and the dialog after it is cancelled. The path is stored between the
    // two steps, which is why dataFileName changes although no data are read, no map is built and
    // nothing is painted.
    runCommand(cmd::kLoadDataFile, *f.s, f.ui);
    EXPECT_EQ(user.dialogs, 1);
    EXPECT_EQ(f.s->dataFileName, f.dir.file("other.dat"));
    EXPECT_EQ(mapReady(*f.s), 0);
    EXPECT_EQ(f.newRepaints(), 0);
}

TEST(Commands, OpenWithAGivenPathSkipsTheChooserAndKeepsItsLengthRule) {
    Loaded f(false);
    OpenOptions o;
    // A path in the options takes the place of the chooser, so chooserTitles() stays empty while
    // the rest of the open chain runs as usual.
    o.path = f.dir.write("grid.dat", kGrid);
    EXPECT_TRUE(openDataFile(*f.s, f.ui, o));
    EXPECT_TRUE(f.ui.chooserTitles().empty());
    EXPECT_EQ(imageReady(*f.s), 1);

    // The limit is 254 characters, so 255 is the shortest length refused. No such file exists
    // either, yet the message speaks of the length, and the refusal comes before dataFileName is
    // changed.
    o.path = std::string(255, 'x');
    EXPECT_FALSE(openDataFile(*f.s, f.ui, o));
    EXPECT_EQ(f.s->dataFileName, f.dir.file("grid.dat"));
    ASSERT_EQ(f.ui.messages().size(), 1u);
    EXPECT_NE(f.ui.messages()[0].text.find("longer than 254 characters"), std::string::npos);
}

TEST(Commands, DataSettingsNeedsLoadedData) {
    for (int id : {cmd::kDataSettings, cmd::kDataSettingsButton}) {
        Loaded f(false);
        CancelAll user;
        f.ui.onModal = user.hook();
        runCommand(id, *f.s, f.ui);
        // The check for loaded data comes before the dialog: the user gets the message alone, and
        // the dialog count stays 0.
        EXPECT_EQ(f.ui.texts(), std::vector<std::string>{kDataNotLoaded});
        EXPECT_EQ(user.dialogs, 0);
    }
}

TEST(Commands, DataSettingsReloadsAndRebuilds) {
    Loaded f;
    f.s->mapWidth = 20;  // the rebuild must follow the state, not the old map
    // No onModal hook is set here, so the headless Ui ends the dialog itself and the reload goes
    // ahead.
    runCommand(cmd::kDataSettings, *f.s, f.ui);
    EXPECT_TRUE(f.ui.messages().empty());
    EXPECT_EQ(dataLoaded(*f.s), 1);
    EXPECT_EQ(imageReady(*f.s), 1);
    // The image has one column per unit of map width, so 20 shows that both the map and the image
    // were made anew from the state; a leftover image would still have 40.
    EXPECT_EQ(f.s->imageGrid.cols(), 20);
    EXPECT_EQ(f.newRepaints(), 1);

    // A failed reload leaves no data; the chain stops at the map stage.
    std::remove(f.dir.file("grid.dat").c_str());
    runCommand(cmd::kDataSettings, *f.s, f.ui);
    EXPECT_EQ(dataLoaded(*f.s), 0);
    EXPECT_EQ(imageReady(*f.s), 0);
    // The count is still the 1 from the successful run: a chain that stops before the image does
    // not ask for a repaint.
    EXPECT_EQ(f.newRepaints(), 1);
}

// Every stage leaves the cursor as it found it, also when it ends early: on
// its own it switches the cursor on and off as often, and inside a chain's
// guard it switches nothing.
TEST(Stages, LeaveTheCursorAsTheyFoundItWhateverTheirEnd) {
    struct Case {
        const char* name;
        std::function<void(AppState&, HeadlessUi&)> prepare;
        // The stage is a plain function pointer because the stages are free functions with one
        // signature; prepare is a std::function that puts the loaded state into the condition the
        // case needs.
        StageResult (*stage)(AppState&, Ui&);
        StageResult want;
    };
    // The cases start from a successful load and spoil one thing each. For the records that run
    // out, five rows of three columns would need 15 records, while the file holds six.
    const Case cases[] = {
        {"survey of a missing file", [](AppState& s, HeadlessUi&) { s.dataFileName += ".gone"; },
         surveyDataFile, StageResult::Failed},
        {"ordered load", [](AppState&, HeadlessUi&) {}, loadGrid, StageResult::Done},
        {"ordered load, records run out", [](AppState& s, HeadlessUi&) { s.gridNy = 5; }, loadGrid,
         StageResult::Failed},
        {"binned load answered No",
         [](AppState& s, HeadlessUi& ui) {
             // useRepair sends loadGrid down the binned path, which asks a question before going
             // on. The scripted No ends the stage early, just where a cursor switched on by hand
             // would easily be left on.
             s.useRepair = 1;
             ui.scriptAnswers({Answer::No});
         },
         loadGrid, StageResult::Failed},
        {"binned load that repair cannot fill",
         [](AppState& s, HeadlessUi&) {
             s.useRepair = 1;
             // The x range 100 to 200 lies far from the file's 0 to 2, so every cell stays empty,
             // and with zero repair loops nothing is filled in afterwards.
             s.repairLoops = 0;
             s.xMin = 100;  // no record lands in the grid
             s.xMax = 200;
         },
         loadGrid, StageResult::Failed},
        {"map", [](AppState&, HeadlessUi&) {}, buildMap, StageResult::Done},
        {"map without data", [](AppState& s, HeadlessUi&) { dropDataStamp(s); }, buildMap, StageResult::Failed},
        {"image", [](AppState&, HeadlessUi&) {}, buildImage, StageResult::Done},
        {"image without a map", [](AppState& s, HeadlessUi&) { s.stamps.map.reset(); }, buildImage,
         StageResult::Failed},
    };
    for (const Case& c : cases) {
        for (bool insideAGuard : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (insideAGuard ? ", inside a guard" : ""));
            // A fresh fixture is needed for each run, since both prepare and the stage change the
            // state, such as its stamps and grid settings.
            Loaded f;
            c.prepare(*f.s, f.ui);
            // The counts are taken after the fixture's own load, which has already switched the
            // cursor, so the checks below work with differences.
            const int onBefore = f.ui.busyOnCount(), offBefore = f.ui.busyOffCount();
            if (insideAGuard) {
                // The guard switches the cursor on when constructed and off when this block ends.
                // Inside it the stage must add no switch of its own: the difference stays at 1 on
                // and 0 off, and the cursor is still busy when the stage returns.
                BusyCursor chain(f.ui);
                EXPECT_EQ(c.stage(*f.s, f.ui), c.want);
                EXPECT_TRUE(f.ui.busy());
                EXPECT_EQ(f.ui.busyOnCount() - onBefore, 1);
                EXPECT_EQ(f.ui.busyOffCount() - offBefore, 0);
            } else {
                EXPECT_EQ(c.stage(*f.s, f.ui), c.want);
            }
            // This runs after the guard's block has closed, so in both variants the cursor must be
            // off and the numbers of on and off switches equal.
            EXPECT_FALSE(f.ui.busy());
            EXPECT_EQ(f.ui.busyOnCount() - onBefore, f.ui.busyOffCount() - offBefore);
        }
    }
}

TEST(Commands, CreateMapAndImageMessages) {
    Loaded none(false);
    runCommand(cmd::kCreateMap, *none.s, none.ui);
    EXPECT_EQ(none.ui.texts(), std::vector<std::string>{"Error : No data"});
    EXPECT_EQ(none.newRepaints(), 0);

    none.ui.clear();
    runCommand(cmd::kMapAndImage, *none.s, none.ui);
    // The combined command does not stop at the failed map stage: the image stage runs too and
    // adds its own message, in that order. It also repaints once even though nothing was built,
    // unlike kCreateMap above.
    EXPECT_EQ(none.ui.texts(), (std::vector<std::string>{"Error : No data", "Error : No Map file"}));
    EXPECT_EQ(none.newRepaints(), 1);

    Loaded f;
    runCommand(cmd::kCreateMap, *f.s, f.ui);
    EXPECT_EQ(f.ui.texts(), std::vector<std::string>{kMapIsReady});
    // A new map makes the old image out of date, so its stamp is gone. The view is not repainted
    // until kCreateImage has built a matching image.
    EXPECT_EQ(imageReady(*f.s), 0);
    EXPECT_EQ(f.newRepaints(), 0);
    runCommand(cmd::kCreateImage, *f.s, f.ui);
    EXPECT_EQ(imageReady(*f.s), 1);
    EXPECT_EQ(f.newRepaints(), 1);
}

TEST(Commands, TogglesAndCyclesRebuildAndRepaint) {
    Loaded f;
    runCommand(cmd::kSmoothing, *f.s, f.ui);
    EXPECT_EQ(f.s->smoothing, 1);
    // The switch and the function chosen from it must change together; a new smoothing value with
    // the old sampleFn would leave the image unsmoothed.
    EXPECT_EQ(f.s->sampleFn, SampleFn::SampleWeighted);
    runCommand(cmd::kInvert, *f.s, f.ui);
    EXPECT_EQ(f.s->invertLevels, 1);
    EXPECT_EQ(imageReady(*f.s), 1);
    // Two commands, two repaints: each toggle rebuilds the image and paints once.
    EXPECT_EQ(f.newRepaints(), 2);

    // Six presses bring the order back; from 5 the next is 0, also from a
    // value a configuration file put beyond the range.
    f.s->rgbOrder = 3;
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        runCommand(cmd::kNextRgbOrder, *f.s, f.ui);
        seen.push_back(f.s->rgbOrder);
    }
    EXPECT_EQ(seen, (std::vector<int>{4, 5, 0, 1, 2, 3}));
    // This is the largest 32-bit int. Adding 1 before checking the range would overflow, which is
    // undefined for signed integers, so the wrap to 0 has to be decided first.
    f.s->rgbOrder = 2147483647;
    runCommand(cmd::kNextRgbOrder, *f.s, f.ui);
    EXPECT_EQ(f.s->rgbOrder, 0);
    // The slope has three values: from 2 the next is 0, and from 0 it is 1.
    f.s->rgbSlope = 2;
    runCommand(cmd::kNextRgbSlope, *f.s, f.ui);
    EXPECT_EQ(f.s->rgbSlope, 0);
    runCommand(cmd::kNextRgbSlope, *f.s, f.ui);
    EXPECT_EQ(f.s->rgbSlope, 1);
    EXPECT_EQ(f.s->displayMode, 3);

    f.s->displayMode = 0;
    runCommand(cmd::kGrayscale, *f.s, f.ui);
    // The command sets the mode and also the colour function that goes with it; the two have to
    // stay in step, as with smoothing above.
    EXPECT_EQ(f.s->displayMode, 2);
    EXPECT_EQ(f.s->colorFn, ColorFn::ColorGray);
    EXPECT_TRUE(f.ui.messages().empty());
}

TEST(Commands, LoadConfig) {
    // Without data: the file applies, the flags clear, no dialog, no repaint.
    Loaded none(false);
    // The text is taken while mapWidth is 40. Setting 77 afterwards makes the load visible,
    // because only the file can bring 40 back.
    std::string text = formatConfig(*none.s);
    none.s->mapWidth = 77;
    // The stamps are set by hand, without any data, so the load has flags to clear.
    stampMapBuilt(*none.s);
    stampImageBuilt(*none.s);
    none.ui.scriptFiles({none.dir.write("b.gcnf", text)});
    CancelAll user;
    none.ui.onModal = user.hook();
    runCommand(cmd::kLoadConfig, *none.s, none.ui);
    EXPECT_EQ(none.s->mapWidth, 40);
    EXPECT_EQ(mapReady(*none.s) + imageReady(*none.s), 0);
    EXPECT_EQ(none.s->configFileName, none.dir.file("b.gcnf"));
    EXPECT_EQ(user.dialogs, 0);
    EXPECT_EQ(none.newRepaints(), 0);
    EXPECT_EQ(none.ui.chooserTitles(), std::vector<std::string>{"Open config file"});

    // A short file: the message, the new path kept.
    none.ui.scriptFiles({none.dir.write("short.gcnf", "1 2 3")});
    runCommand(cmd::kLoadConfig, *none.s, none.ui);
    // Three numbers are too few for a configuration. The path is stored before the contents are
    // judged, so it names the short file even though the load failed.
    EXPECT_EQ(none.ui.texts(), std::vector<std::string>{kConfigLoadFailure});
    EXPECT_EQ(none.s->configFileName, none.dir.file("short.gcnf"));

    // With data: both dialogs, then the rebuilt image is painted.
    Loaded f;
    f.ui.scriptFiles({f.dir.write("c.gcnf", formatConfig(*f.s))});
    int dialogs = 0;
    // Pressing OK through the dialog runs its own accept handling, and result() then passes on
    // what the dialog decided; returning Ok directly would skip that step.
    f.ui.onModal = [&](Dialog& d) {
        ++dialogs;
        d.press(kIdOk);
        return d.result();
    };
    runCommand(cmd::kLoadConfig, *f.s, f.ui);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(imageReady(*f.s), 1);
    EXPECT_EQ(f.newRepaints(), 1);

    // Cancel in both: the image stays unbuilt and nothing is painted.
    f.ui.scriptFiles({f.dir.file("c.gcnf")});
    CancelAll both;
    f.ui.onModal = both.hook();
    runCommand(cmd::kLoadConfig, *f.s, f.ui);
    EXPECT_EQ(both.dialogs, 2);
    // The configuration was applied and the stamps cleared before the dialogs opened, so
    // cancelling them does not bring back the image that was ready earlier.
    EXPECT_EQ(imageReady(*f.s), 0);
    // The 1 is the repaint of the accepted run above; the cancelled run adds none.
    EXPECT_EQ(f.newRepaints(), 1);
}

TEST(Commands, SaveConfigReportsOnlyWhatHappened) {
    Loaded f(false);
    f.ui.scriptFiles({f.dir.file("new.gcnf")});
    runCommand(cmd::kSaveConfig, *f.s, f.ui);
    EXPECT_EQ(f.ui.texts(), std::vector<std::string>{kConfigSaved});
    // The file must hold exactly what formatConfig gives for the state after the save, so saving
    // may not alter a setting that goes into the file.
    EXPECT_EQ(testing::TempDir::read(f.dir.file("new.gcnf")), formatConfig(*f.s));
    EXPECT_EQ(f.ui.chooserTitles(), std::vector<std::string>{"Save config file"});

    f.ui.clear();
    // The parent folder does not exist, so the file cannot be created. One message in total means
    // the failure is reported without the success text beside it.
    f.ui.scriptFiles({f.dir.file("no-such-folder/x.gcnf")});
    runCommand(cmd::kSaveConfig, *f.s, f.ui);
    ASSERT_EQ(f.ui.messages().size(), 1u);
    EXPECT_NE(f.ui.messages()[0].text.find("could not be saved"), std::string::npos);
}

// Every save of the window: a new file is written without a question, an
// existing one only after Yes, and the data file of the map shown (by any
// name or link) never, after a message that names it.
TEST(Commands, EverySaveAsksBeforeReplacingAndKeepsTheDataFileShown) {
    struct Save {
        const char* name;
        int id;
    } saves[] = {{"Save config", cmd::kSaveConfig}, {"Export image", cmd::kExportImage}};
    for (const Save& save : saves) {
        SCOPED_TRACE(save.name);
        Loaded f;
        const std::string data = f.dir.file("grid.dat");
        const std::string link = f.dir.file("link.gcnf");
        const std::string hard = f.dir.file("hard.gcnf");
        // The symbolic link, the hard link and the path with "/./" below all reach the same file
        // under other spellings. Comparing path strings would miss them, so the check has to ask
        // whether two paths are the same file.
        std::filesystem::create_symlink(data, link);
        std::filesystem::create_hard_link(data, hard);
        const std::string configBefore = f.s->configFileName;
        // Whatever the user would answer, the map's own file stays.
        for (const std::string& path : {data, link, hard, f.dir.path().string() + "/./grid.dat"}) {
            SCOPED_TRACE(path);
            f.ui.clear();
            f.ui.scriptFiles({path});
            // Yes is scripted although no question should come. If a save wrongly asked, this
            // answer would let it write, and the checks on the file and the message would fail.
            f.ui.scriptAnswers({Answer::Yes});
            runCommand(save.id, *f.s, f.ui);
            ASSERT_EQ(f.ui.messages().size(), 1u);
            EXPECT_EQ(f.ui.messages()[0].text,
                      path + " is the data file of the map shown.\nIt is not replaced: save under another name.");
            EXPECT_EQ(f.ui.messages()[0].buttons, Buttons::Ok);
        }
        EXPECT_EQ(testing::TempDir::read(data), kGrid);
        EXPECT_TRUE(f.ui.savedViews().empty());
        EXPECT_EQ(f.s->configFileName, configBefore);

        // Another existing file: No keeps it, Yes replaces it.
        const std::string other = f.dir.write("other.gcnf", "old");
        f.ui.clear();
        // The same path is scripted twice, once for each run, and the answers are used up in the
        // same order: No first, then Yes.
        f.ui.scriptFiles({other, other});
        f.ui.scriptAnswers({Answer::No, Answer::Yes});
        runCommand(save.id, *f.s, f.ui);
        ASSERT_EQ(f.ui.messages().size(), 1u);
        EXPECT_EQ(f.ui.messages()[0].text, other + " already exists.\nDo you want to replace it?");
        EXPECT_EQ(f.ui.messages()[0].buttons, Buttons::YesNo);
        EXPECT_EQ(testing::TempDir::read(other), "old");
        runCommand(save.id, *f.s, f.ui);
        // The No run leaves one question and the Yes run asks a second time. Saving a
        // configuration then adds its own success message, which makes 3; the export has no
        // success message box, which makes 2.
        ASSERT_EQ(f.ui.messages().size(), save.id == cmd::kSaveConfig ? 3u : 2u);
        if (save.id == cmd::kSaveConfig) {
            EXPECT_EQ(testing::TempDir::read(other), formatConfig(*f.s));
        } else {
            // The headless Ui records the path of a saved view, and this record is what shows that
            // the export went through after Yes.
            EXPECT_EQ(f.ui.savedViews(), std::vector<std::string>{other});
        }
    }
}

// The question says what the file is: the data file the window names
// before any load (the one Open would read), or a write-protected file.
TEST(Commands, TheQuestionBeforeASaveSaysWhatTheFileIs) {
    Loaded f(false);
    // The name is set directly and nothing is loaded, so there is no map whose data need keeping.
    // The save therefore asks a question here, where the same file under a shown map is refused
    // outright.
    f.s->dataFileName = f.dir.write("named.dat", kGrid);
    const std::string locked = f.dir.write("locked.gcnf", "old");
    // Mode 0444 leaves read permission only. The ASSERT stops the test if the mode cannot be set,
    // as the second case would then check an ordinary file.
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    const std::pair<std::string, std::string> cases[] = {
        {f.s->dataFileName, " is the data file shown.\nDo you want to replace it?"},
        {locked, " is write-protected.\nDo you want to replace it?"},
    };
    for (const auto& [path, question] : cases) {
        SCOPED_TRACE(path);
        const std::string before = testing::TempDir::read(path);
        f.ui.clear();
        f.ui.scriptFiles({path});
        f.ui.scriptAnswers({Answer::No});
        runCommand(cmd::kSaveConfig, *f.s, f.ui);
        ASSERT_EQ(f.ui.messages().size(), 1u);
        EXPECT_EQ(f.ui.messages()[0].text, path + question);
        EXPECT_EQ(testing::TempDir::read(path), before);
    }
}

TEST(Commands, SettingsDialogsRepaintAsTheirChainsSay) {
    struct Case {
        int id;
        int repaintsAfterCancel;
    } cases[] = {{cmd::kMapSettings, 1}, {cmd::kColorSettings, 1}, {cmd::kAxesSettings, 0},
                 {cmd::kColorSetup, 0}, {cmd::kAbout, 0}};
    for (const auto& c : cases) {
        Loaded f;
        CancelAll user;
        f.ui.onModal = user.hook();
        runCommand(c.id, *f.s, f.ui);
        EXPECT_EQ(user.dialogs, 1) << c.id;
        EXPECT_EQ(f.newRepaints(), c.repaintsAfterCancel) << c.id;
        EXPECT_EQ(imageReady(*f.s), 1) << c.id;
    }
}

TEST(Commands, ColorSetupBuildsTheImageWhateverAutoProcessHolds) {
    for (int id : {cmd::kColorSetup, cmd::kColorSettings}) {
        Loaded f;
        f.s->autoProcess = 0;
        // With the stamp gone and autoProcess off, the image can only be ready again if the
        // command builds it regardless of that setting. kColorSetup does so and kColorSettings
        // does not, though both repaint once.
        dropImageStamp(*f.s);
        runCommand(id, *f.s, f.ui);
        EXPECT_EQ(imageReady(*f.s), id == cmd::kColorSetup ? 1 : 0) << id;
        EXPECT_EQ(f.newRepaints(), 1) << id;
    }
}

TEST(Commands, MapSettingsRunsTheImageDialogOnlyAfterABuiltMap) {
    Loaded f;
    int dialogs = 0;
    f.ui.onModal = [&](Dialog& d) {
        ++dialogs;
        d.press(kIdOk);
        return d.result();
    };
    f.s->autoProcess = 0;
    runCommand(cmd::kMapSettings, *f.s, f.ui);
    // With autoProcess off no map is built after OK, so the image dialog does not follow. With it
    // on, the second run shows both dialogs, which brings the total from 1 to 3.
    EXPECT_EQ(dialogs, 1);
    f.s->autoProcess = 1;
    runCommand(cmd::kMapSettings, *f.s, f.ui);
    EXPECT_EQ(dialogs, 3);
    EXPECT_EQ(imageReady(*f.s), 1);
    EXPECT_EQ(f.newRepaints(), 2);
}

// What the window names is the file whose data are shown: an Open that
// ends before a load (its dialog cancelled, its read stopped) leaves the
// chosen path for the next chooser, but the view's file line and the title
// go on naming the file loaded before.
TEST(LoadedFile, TitleAndFileLineNameTheFileLoaded) {
    {
        AppState fresh;
        EXPECT_EQ(windowTitle(fresh), "gridtint");
    }
    struct Case {
        const char* name;
        bool stopRead;
    };
    const Case cases[] = {{"dialog cancelled", false}, {"read stopped", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded f;
        const std::string loaded = f.dir.file("grid.dat");
        EXPECT_EQ(windowTitle(*f.s), "grid.dat - gridtint");
        const std::string other = f.dir.write("other.dat", kGrid);
        f.ui.scriptFiles({other});
        if (c.stopRead)
            f.ui.cancel = true;  // OK is pressed once, then the dialog is cancelled
        else
            f.ui.onModal = [](Dialog&) { return DialogResult::Cancel; };
        runCommand(cmd::kOpen, *f.s, f.ui);
        EXPECT_EQ(f.ui.texts(), c.stopRead ? std::vector<std::string>{kReadingCancelled} : std::vector<std::string>{});
        EXPECT_EQ(f.s->dataFileName, other);
        // The two names part here: dataFileName is the path chosen last, and loadedFileName
        // changes only when a load succeeds. The title and the file line are made from the second.
        EXPECT_EQ(f.s->loadedFileName, loaded);
        EXPECT_EQ(windowTitle(*f.s), "grid.dat - gridtint");
        testing::RecordingSurface surface(600, 400);
        paintView(*f.s, surface);
        ASSERT_FALSE(surface.textCalls().empty());
        // The file line is the first text paintView draws, so it is found at index 0; drawing
        // another text before it would break this check. It shows the full path, the title only
        // the file name.
        EXPECT_EQ(surface.textCalls()[0].text, loaded);

        // A load of the chosen file names it from then on.
        f.ui.cancel = false;
        // The stop flag and the hook have to be undone, or the second Open would end early just as
        // the first did.
        f.ui.onModal = nullptr;
        f.ui.scriptFiles({other});
        runCommand(cmd::kOpen, *f.s, f.ui);
        EXPECT_EQ(f.s->loadedFileName, other);
        EXPECT_EQ(windowTitle(*f.s), "other.dat - gridtint");
    }
}

TEST(Commands, TheEditorWaitIsShownInTheStatusBar) {
    Loaded f(false);
    f.ui.refusedPrograms = {editorPrograms()[0]};
    runCommand(cmd::kDataFile, *f.s, f.ui);
    // One editor is refused and another is tried, but the waiting text appears once for the whole
    // search. The empty string afterwards clears the status bar.
    EXPECT_EQ(f.ui.statusTexts(), (std::vector<std::string>{kWaitingForEditor, ""}));
}

TEST(Commands, DataFileOpensInTheFirstEditorThatStarts) {
    Loaded f(false);
    // Spaces, a semicolon and a dollar sign would be split or expanded by a shell, so the name
    // must reach the editor unchanged as a single argument.
    f.s->dataFileName = "a file; with $pace.dat";
    f.ui.refusedPrograms = {editorPrograms()[0], editorPrograms()[1]};
    runCommand(cmd::kDataFile, *f.s, f.ui);
    // Refused starts are recorded too, so two refusals and one success give three entries, and the
    // editor that started is at index 2.
    ASSERT_EQ(f.ui.programsRun().size(), 3u);
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(f.ui.programsRun()[2], std::make_pair(editorPrograms()[2], cwd + "/" + f.s->dataFileName));
    EXPECT_TRUE(f.ui.messages().empty());

    // A file named like an option reaches the editor as a file.
    for (const std::string name : {"--new-window", "-"}) {
        SCOPED_TRACE(name);
        f.s->dataFileName = name;
        f.ui.refusedPrograms.clear();
        runCommand(cmd::kDataFile, *f.s, f.ui);
        // Joining the name to the current directory makes it start with a slash, so the editor
        // cannot take "--new-window" as an option or "-" as standard input.
        EXPECT_EQ(f.ui.programsRun().back().second, cwd + "/" + name);
    }

    f.ui.refusedPrograms = editorPrograms();
    runCommand(cmd::kDataFile, *f.s, f.ui);
    ASSERT_EQ(f.ui.messages().size(), 1u);
    EXPECT_NE(f.ui.messages()[0].text.find("No text editor"), std::string::npos);
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

TEST(Commands, NoDataColorRecolorsABuiltMapOnAChoiceOnly) {
    struct Case {
        const char* name;
        // An empty optional stands for a cancelled colour dialog, which differs from choosing the
        // colour that is already set, though neither may rebuild the image.
        std::optional<Color> chosen;
        bool built;
        Color want;
        bool recolored;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, true, kWhite, false},
        {"the same color", kWhite, true, kWhite, false},
        {"a new color", rgbColor(0, 0, 255), true, rgbColor(0, 0, 255), true},
        {"before any map", rgbColor(0, 0, 255), false, rgbColor(0, 0, 255), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded f(c.built);
        f.ui.scriptColors({c.chosen});
        // Dropping the stamp makes imageReady() tell whether the command rebuilt the image;
        // otherwise the one from the fixture would always count as ready. Before any map, the
        // colour is stored but there is nothing to recolour or repaint.
        dropImageStamp(*f.s);
        runCommand(cmd::kNoDataColor, *f.s, f.ui);
        EXPECT_EQ(f.s->noDataColor, c.want);
        EXPECT_EQ(imageReady(*f.s), c.recolored ? 1 : 0);
        EXPECT_EQ(f.newRepaints(), c.recolored ? 1 : 0);
        EXPECT_TRUE(f.ui.messages().empty());
    }
    EXPECT_EQ(statusPrompt(*findCommand(cmd::kNoDataColor)), "Choose the color of missing values");
}

TEST(ExportImage, AsksBeforeReplacingAndReportsAFailedWrite) {
    Loaded f;
    // Cancelled: nothing written, nothing said.
    runCommand(cmd::kExportImage, *f.s, f.ui);
    EXPECT_TRUE(f.ui.savedViews().empty());
    EXPECT_EQ(f.ui.chooserTitles().back(), "Export image");

    // A new file: written without a question.
    f.ui.scriptFiles({f.dir.file("map.png")});
    runCommand(cmd::kExportImage, *f.s, f.ui);
    EXPECT_EQ(f.ui.savedViews(), std::vector<std::string>{f.dir.file("map.png")});
    EXPECT_TRUE(f.ui.messages().empty());
    // Success is noted in the status bar and not in a message box, so the user has nothing to
    // dismiss.
    EXPECT_EQ(f.ui.statusTexts(), std::vector<std::string>{"Saved " + f.dir.file("map.png")});

    // An existing file: No keeps it, Yes replaces it.
    f.dir.write("old.png", "old");
    f.ui.scriptFiles({f.dir.file("old.png"), f.dir.file("old.png")});
    f.ui.scriptAnswers({Answer::No, Answer::Yes});
    runCommand(cmd::kExportImage, *f.s, f.ui);
    // The one entry is map.png from before; the No answer added nothing.
    EXPECT_EQ(f.ui.savedViews().size(), 1u);
    runCommand(cmd::kExportImage, *f.s, f.ui);
    EXPECT_EQ(f.ui.savedViews().size(), 2u);
    ASSERT_EQ(f.ui.messages().size(), 2u);
    EXPECT_EQ(f.ui.messages()[0].text, f.dir.file("old.png") + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(f.ui.messages()[0].buttons, Buttons::YesNo);

    f.ui.clear();
    f.ui.saveViewResult = false;
    f.ui.scriptFiles({f.dir.file("x.png")});
    runCommand(cmd::kExportImage, *f.s, f.ui);
    ASSERT_EQ(f.ui.messages().size(), 1u);
    EXPECT_NE(f.ui.messages()[0].text.find("could not be saved"), std::string::npos);
    // The two entries are those of map.png and old.png. They are still there after ui.clear(), so
    // the count covers the whole test and a note for the failed write would make it 3.
    EXPECT_EQ(f.ui.statusTexts().size(), 2u);  // no "Saved" for the failed write
}

// Each type the Export chooser offers is a name its write takes for that
// type, and every format is offered.
TEST(ExportImage, TheChoosersTypesAreTheFormatsWritten) {
    std::set<PictureFormat> offered;
    for (const FileFilter& f : pictureFilter()) {
        // The pattern for any file names no format, so it has nothing to map.
        if (f.pattern == "*.*") continue;
        SCOPED_TRACE(f.description);
        ASSERT_EQ(f.pattern.rfind("*.", 0), 0u);
        // Dropping the star turns "*.png" into ".png", which gives "view.png", the kind of name
        // the export would receive.
        const PictureFormat format = pictureFormatOf("view" + f.pattern.substr(1));
        // insert() is false for a format already seen, so two chooser entries leading to the same
        // format fail here.
        EXPECT_TRUE(offered.insert(format).second);
    }
    EXPECT_EQ(offered, (std::set<PictureFormat>{PictureFormat::Png, PictureFormat::Svg, PictureFormat::Pdf}));
    EXPECT_EQ(pictureFilter().back().pattern, "*.*");
}

// The text goes with the picture only while a point box is shown, one
// line of the box per line.
TEST(CopyView, TakesThePointBoxTextWithThePictureAndReportsARefusal) {
    Loaded f;
    ASSERT_TRUE(runCommand(cmd::kCopy, *f.s, f.ui));
    // Without a point box the text is an empty string; the copy is still recorded, and this entry
    // takes index 0 of copiedTexts().
    EXPECT_EQ(f.ui.copiedTexts(), std::vector<std::string>{""});
    EXPECT_EQ(f.ui.statusTexts(), std::vector<std::string>{kViewCopied});

    // The click lies 5 units in from the left edge and 5 up from the bottom of the 40 by 40 map,
    // which puts it inside the map so that a point is picked.
    onLButtonDown(*f.s, f.ui, f.s->mapLeft + 5, f.s->mapTop + f.s->mapHeight - 5);
    ASSERT_EQ(f.s->pickValid, 1);
    runCommand(cmd::kCopy, *f.s, f.ui);
    std::string expected;
    // A line break follows every line, the last one included, so the copied text ends with one.
    for (const std::string& line : pointBoxLines(*f.s)) expected += line + "\n";
    ASSERT_EQ(f.ui.copiedTexts().size(), 2u);
    EXPECT_EQ(f.ui.copiedTexts()[1], expected);
    EXPECT_NE(expected.find("z value"), std::string::npos) << expected;

    f.ui.copyViewResult = false;
    runCommand(cmd::kCopy, *f.s, f.ui);
    EXPECT_EQ(f.ui.texts(), std::vector<std::string>{"The view could not be copied to the clipboard."});
    // The two notes come from the two copies that worked; the refused copy shows a message
    // instead.
    EXPECT_EQ(f.ui.statusTexts().size(), 2u);  // no note for the refused copy
}

TEST(DropFiles, OneFileOpensAnythingElseIsExplained) {
    struct Case {
        std::vector<std::string> paths;
        const char* message;  // start of the message; null: the file opens
    };
    // One fixture serves all the cases, so their order matters: the refused drops check that no
    // data are loaded, and the case that opens the file has to come last.
    Loaded f(false);
    const std::string grid = f.dir.write("grid.dat", kGrid);
    const Case cases[] = {
        {{grid, grid}, "Drop one data file at a time: 2 items"},
        {{}, "Drop one data file at a time: 0 items"},
        {{f.dir.path().string()}, "A folder cannot be opened"},
        {{""}, "Only a file on this computer"},
        {{grid}, nullptr},
    };
    for (const auto& c : cases) {
        f.ui.clear();
        openDroppedFiles(*f.s, f.ui, c.paths);
        if (c.message) {
            ASSERT_EQ(f.ui.messages().size(), 1u);
            // rfind with position 0 can match only at the start, so this is a prefix test and the
            // rest of the message may vary.
            EXPECT_EQ(f.ui.messages()[0].text.rfind(c.message, 0), 0u) << f.ui.messages()[0].text;
            EXPECT_EQ(dataLoaded(*f.s), 0);
        } else {
            EXPECT_TRUE(f.ui.messages().empty());
            EXPECT_EQ(imageReady(*f.s), 1);
            EXPECT_EQ(f.s->dataFileName, grid);
        }
    }
}

}  // namespace
}  // namespace gridtint
