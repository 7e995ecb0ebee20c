// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dlg_color.h"

#include <gtest/gtest.h>

#include <memory>

#include "mapping/colors.h"
#include "platform/headless_ui.h"
#include "shell/file_chooser.h"
#include "shell/palette_choice.h"
#include "support/run_dialog.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

using testing::runDialog;

// Drives DlgColor through its settings, its palette buttons and its refusals, with a fresh state,
// a headless UI and two small palette files for each fixture. Tests that only set values use run
// or runDialog, which press OK after the given actions. Tests that must look at the dialog between
// button presses set ui.onModal and return the result themselves. They separate two ways into the
// state: Load writes the file name and palette at once, while the mode and the other settings wait
// for an accepted OK.
struct Fixture {
    // Must stay ahead of the two palette names: members are initialized in the order of
    // declaration, and those call dir.write.
    testing::TempDir dir;
    std::unique_ptr<AppState> s = std::make_unique<AppState>();
    HeadlessUi ui;
    // One entry per line, with the colour in the last three numbers. The number of lines is the
    // count the tests expect after loading, 3 here and 2 for the other file.
    std::string threeColors = dir.write("three.pal", "0 0 0 255\n5 0 255 0\n10 255 0 0\n");
    std::string twoColors = dir.write("two.pal", "0 0 0 0\n10 255 255 255\n");

    // Starts with imageReady at 1, so a test can tell an OK that clears it from a refusal that
    // leaves it.
    Fixture() { stampImageBuilt(*s); }

    // Each call builds a new dialog, so a second run shows what the first one stored. A null
    // action means pressing OK without touching anything.
    DialogResult run(const std::function<void(DialogUser&)>& act) {
        DlgColor d(*s, ui);
        return runDialog(ui, d, act);
    }
};

TEST(DlgColor, OkStoresTheSettingsAndClearsImageReady) {
    Fixture f;
    ASSERT_EQ(f.run([](DialogUser& u) {
                  EXPECT_TRUE(u.type(DlgColor::kBwThresholdBox, "90"));
                  EXPECT_TRUE(u.type(DlgColor::kColorBalanceBox, "0.5"));
                  EXPECT_TRUE(u.type(DlgColor::kColorLevelsBox, "64"));
                  u.clickRadio(DlgColor::kGrayscaleRadio);
                  u.clickRadio(DlgColor::kOrderBrgRadio);
                  u.clickRadio(DlgColor::kSlope2Radio);
                  u.setChecked(DlgColor::kAutoProcessCheck, false);
                  EXPECT_TRUE(u.type(DlgColor::kRgbSetBox, "2"));
              }),
              DialogResult::Ok);
    EXPECT_EQ(f.s->bwThreshold, 90);
    EXPECT_EQ(f.s->colorBalance, 0.5);
    EXPECT_EQ(f.s->colorLevels, 64);
    // The state holds the mode as a number: across these tests palette is 0, black and white 1,
    // grayscale 2 and RGB 3.
    EXPECT_EQ(f.s->displayMode, 2);
    EXPECT_EQ(f.s->rgbOrder, 5);
    EXPECT_EQ(f.s->rgbSlope, 2);
    EXPECT_EQ(f.s->autoProcess, 0);
    EXPECT_EQ(f.s->rgbSet, 2);
    EXPECT_EQ(imageReady(*f.s), 0);

    // Nothing changed: imageReady is still cleared.
    stampImageBuilt(*f.s);
    ASSERT_EQ(f.run(nullptr), DialogResult::Ok);
    EXPECT_EQ(imageReady(*f.s), 0);
}

// The set matters in RGB mode only, where 1 gives the ramp and 2 the bands. The grayscale row uses
// set 2 to show that it has no effect there.
TEST(DlgColor, ModeAndSetChooseTheColorFunction) {
    struct Case {
        int modeRadio;
        const char* set;
        ColorFn fn;
    } cases[] = {
        {DlgColor::kRgbRadio, "2", ColorFn::ColorRgbBands},
        {DlgColor::kRgbRadio, "1", ColorFn::ColorRgbRamp},
        {DlgColor::kGrayscaleRadio, "2", ColorFn::ColorGray},
        {DlgColor::kBwRadio, "1", ColorFn::ColorBW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modeRadio);
        Fixture f;
        ASSERT_EQ(f.run([&](DialogUser& u) {
                      u.clickRadio(c.modeRadio);
                      u.type(DlgColor::kRgbSetBox, c.set);
                  }),
                  DialogResult::Ok);
        EXPECT_EQ(colorFnFor(*f.s), c.fn);
    }
}

TEST(DlgColor, ReadFailuresShowTheirMessageAndFocusTheBox) {
    struct Case {
        int box;
        const char* text;
        const char* message;
    } cases[] = {
        {DlgColor::kRgbSetBox, "3", "Enter an integer between 1 and 2."},
        {DlgColor::kRgbSetBox, "0", "Enter an integer between 1 and 2."},
        {DlgColor::kRgbSetBox, "two", "Enter an integer."},  // any characters may be typed here
        {DlgColor::kColorBalanceBox, "linear", "Enter a number."},
        {DlgColor::kColorLevelsBox, "", "Enter an integer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Fixture f;
        // Built here instead of through run, because the focus is read from the dialog after it
        // has closed.
        DlgColor d(*f.s, f.ui);
        EXPECT_EQ(runDialog(f.ui, d,
                            [&](DialogUser& u) {
                                // One setting is changed before the bad box and one after it, to
                                // show that a failed read stores neither.
                                u.clickRadio(DlgColor::kBwRadio);
                                ASSERT_TRUE(u.type(c.box, c.text));
                                u.setChecked(DlgColor::kAutoProcessCheck, false);
                            }),
                  DialogResult::Cancel);
        EXPECT_EQ(f.ui.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(d.controls().focus(), c.box);
        // Still the start value, RGB, although black and white was clicked.
        EXPECT_EQ(f.s->displayMode, 3);
        EXPECT_EQ(imageReady(*f.s), 1);
    }
}

TEST(DlgColor, LettersCannotBeTypedIntoDigitsOnlyBoxesNorAnythingIntoTheCount) {
    Fixture f;
    f.run([](DialogUser& u) {
        EXPECT_FALSE(u.type(DlgColor::kBwThresholdBox, "1x"));
        EXPECT_FALSE(u.type(DlgColor::kColorLevelsBox, "-1"));
        EXPECT_FALSE(u.type(DlgColor::kPaletteCountBox, "5"));
        // This box takes a sign, a decimal point and an exponent, unlike the digits-only boxes
        // above.
        EXPECT_TRUE(u.type(DlgColor::kColorBalanceBox, "-1.5e-1"));
        // Refused typing leaves the former text, here the start value.
        EXPECT_EQ(u.text(DlgColor::kBwThresholdBox), "128");
    });
    // -1.5e-1 is -0.15. The comparison is exact, so the text must parse to the same double as the
    // literal.
    EXPECT_EQ(f.s->colorBalance, -0.15);
}

TEST(DlgColor, LoadSelectsPaletteModeAndShowsTheCountAlsoWhenItFails) {
    struct Case {
        const char* what;
        bool exists;
        int count;
        const char* message;  // of the load, none when empty
    } cases[] = {{"loads", true, 3, ""}, {"missing file", false, 0, "Pallete File does not exist"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // file() only names a path in the directory; none.pal is never written, which makes the
        // load fail.
        std::string name = c.exists ? f.threeColors : f.dir.file("none.pal");
        DlgColor d(*f.s, f.ui);
        // Takes the user's place while runModal runs, so the checks can sit between the button
        // presses.
        f.ui.onModal = [&](Dialog& dlg) {
            DialogUser u(dlg);
            EXPECT_TRUE(u.checked(DlgColor::kRgbRadio));
            u.type(DlgColor::kPaletteFileNameBox, name);
            u.press(DlgColor::kLoadButton);
            // A failed load shows 0 instead of keeping an earlier count.
            EXPECT_EQ(u.text(DlgColor::kPaletteCountBox), std::to_string(c.count));
            EXPECT_TRUE(u.checked(DlgColor::kPaletteRadio));
            EXPECT_FALSE(u.checked(DlgColor::kRgbRadio));
            // The file name and palette are in the state at once.
            EXPECT_EQ(f.s->paletteFileName, name);
            EXPECT_EQ(f.s->paletteCount, c.count);
            // The dialog already shows palette mode, but the state keeps RGB until OK is accepted.
            EXPECT_EQ(f.s->displayMode, 3);
            u.press(kIdOk);
            // A refused OK leaves the dialog open with no result of its own, so Cancel is returned
            // for it.
            return dlg.ended() ? dlg.result() : DialogResult::Cancel;
        };
        std::vector<std::string> expected;
        if (*c.message) expected.push_back(c.message);
        // With no entries, OK in palette mode is refused as well. The missing file therefore gives
        // two messages, first from the load and then from OK.
        if (c.count == 0) expected.push_back(kLoadPaletteOrChangeMode);
        EXPECT_EQ(f.ui.runModal(d), c.count ? DialogResult::Ok : DialogResult::Cancel);
        EXPECT_EQ(f.ui.texts(), expected);
        EXPECT_EQ(f.s->displayMode, c.count ? 0 : 3);
    }
}

TEST(DlgColor, PaletteModeWithoutEntriesIsRefusedUntilAnotherModeIsChosen) {
    Fixture f;
    // Palette mode on a fresh state, which has no palette entries.
    f.s->displayMode = 0;
    DlgColor d(*f.s, f.ui);
    f.ui.onModal = [&](Dialog& dlg) {
        DialogUser u(dlg);
        u.press(kIdOk);
        EXPECT_FALSE(dlg.ended());
        EXPECT_EQ(f.ui.texts(), std::vector<std::string>{kLoadPaletteOrChangeMode});
        // The refused OK must not have cleared the image.
        EXPECT_EQ(imageReady(*f.s), 1);
        u.clickRadio(DlgColor::kBwRadio);
        u.press(kIdOk);
        return dlg.ended() ? dlg.result() : DialogResult::Cancel;
    };
    ASSERT_EQ(f.ui.runModal(d), DialogResult::Ok);
    EXPECT_EQ(f.s->displayMode, 1);
    EXPECT_EQ(imageReady(*f.s), 0);
}

TEST(DlgColor, BrowseProposesTheBoxAndResetsTheCountOnAChoiceOnly) {
    Fixture f;
    f.s->paletteFileName = f.threeColors;
    f.s->paletteCount = 3;
    f.s->displayMode = 0;
    // Answers for the chooser in order: the empty name stands for a cancelled choice, and the next
    // one is a file picked.
    f.ui.scriptFiles({"", f.twoColors});
    DlgColor d(*f.s, f.ui);
    f.ui.onModal = [&](Dialog& dlg) {
        DialogUser u(dlg);
        // Differs from the name in the state, so the check after the cancelled choice shows that
        // the box was left alone, not refilled from the state.
        u.type(DlgColor::kPaletteFileNameBox, f.dir.file("typed.pal"));
        u.press(DlgColor::kBrowseButton);  // cancelled
        EXPECT_EQ(u.text(DlgColor::kPaletteFileNameBox), f.dir.file("typed.pal"));
        EXPECT_EQ(u.text(DlgColor::kPaletteCountBox), "3");
        u.press(DlgColor::kBrowseButton);
        EXPECT_EQ(u.text(DlgColor::kPaletteFileNameBox), f.twoColors);
        // The count drops to 0 in the box only, because the chosen file has not been loaded; the
        // state keeps its 3 entries.
        EXPECT_EQ(u.text(DlgColor::kPaletteCountBox), "0");
        return DialogResult::Cancel;
    };
    f.ui.runModal(d);
    EXPECT_EQ(f.ui.chooserTitles(), (std::vector<std::string>{"Open palette file", "Open palette file"}));
    // The chosen file was not read.
    EXPECT_EQ(f.s->paletteFileName, f.threeColors);
    EXPECT_EQ(f.s->paletteCount, 3);
    EXPECT_TRUE(f.ui.messages().empty());
}

TEST(DlgColor, ABrowsedFileMustBeLoadedBeforePaletteModeIsAccepted) {
    Fixture f;
    // With three entries and palette mode OK would be accepted, so the refusal can come only from
    // the count that browsing resets.
    f.s->paletteFileName = f.threeColors;
    f.s->paletteCount = 3;
    f.s->displayMode = 0;
    f.ui.scriptFiles({f.twoColors});
    DlgColor d(*f.s, f.ui);
    EXPECT_EQ(runDialog(f.ui, d, [](DialogUser& u) { u.press(DlgColor::kBrowseButton); }),
              DialogResult::Cancel);
    EXPECT_EQ(f.ui.texts(), std::vector<std::string>{kLoadPaletteOrChangeMode});
}

TEST(DlgColor, ATypedNameReachesTheStateOnlyThroughLoad) {
    Fixture f;
    f.s->paletteFileName = f.threeColors;
    f.s->paletteCount = 3;
    // The mode is still RGB, so OK succeeds without asking for a palette, and the typed name is
    // dropped.
    ASSERT_EQ(f.run([&](DialogUser& u) { u.type(DlgColor::kPaletteFileNameBox, f.twoColors); }),
              DialogResult::Ok);
    EXPECT_EQ(f.s->paletteFileName, f.threeColors);
    EXPECT_EQ(f.s->paletteCount, 3);
}

TEST(DlgColor, CancelAfterLoadKeepsThePaletteButNotTheMode) {
    Fixture f;
    DlgColor d(*f.s, f.ui);
    f.ui.onModal = [&](Dialog& dlg) {
        DialogUser u(dlg);
        u.type(DlgColor::kPaletteFileNameBox, f.twoColors);
        u.press(DlgColor::kLoadButton);
        u.press(kIdCancel);
        return dlg.result();
    };
    ASSERT_EQ(f.ui.runModal(d), DialogResult::Cancel);
    EXPECT_EQ(f.s->paletteFileName, f.twoColors);
    EXPECT_EQ(f.s->paletteCount, 2);
    // Index 1 is the second line of two.pal, 10 255 255 255, so the colours were loaded and not
    // just counted.
    EXPECT_EQ(f.s->paletteColors[1], rgbColor(255, 255, 255));
    EXPECT_EQ(f.s->displayMode, 3);
    EXPECT_EQ(imageReady(*f.s), 1);
}

TEST(DlgColor, ButtonsDoNothingWhenTheReadFails) {
    Fixture f;
    f.s->paletteFileName = f.threeColors;
    // A file is on offer, so a chooser opened by mistake would have a choice to return.
    f.ui.scriptFiles({f.twoColors});
    DlgColor d(*f.s, f.ui);
    f.ui.onModal = [&](Dialog& dlg) {
        DialogUser u(dlg);
        u.type(DlgColor::kPaletteFileNameBox, f.twoColors);
        // 3 lies outside 1 to 2. Each of the three buttons reads the boxes first and stops there,
        // which gives the three equal messages below.
        u.type(DlgColor::kRgbSetBox, "3");
        for (int button : {DlgColor::kLoadButton, DlgColor::kBrowseButton, DlgColor::kEditButton})
            u.press(button);
        // Load did not get as far as switching to palette mode.
        EXPECT_TRUE(u.checked(DlgColor::kRgbRadio));
        EXPECT_EQ(u.focus(), DlgColor::kRgbSetBox);
        return DialogResult::Cancel;
    };
    f.ui.runModal(d);
    EXPECT_EQ(f.ui.texts(), std::vector<std::string>(3, "Enter an integer between 1 and 2."));
    EXPECT_EQ(f.s->paletteFileName, f.threeColors);
    EXPECT_TRUE(f.ui.chooserTitles().empty());
    EXPECT_TRUE(f.ui.programsRun().empty());
}

TEST(DlgColor, EditOpensTheNameInTheBoxLoadedOrNot) {
    Fixture f;
    f.s->paletteFileName = f.threeColors;
    DlgColor d(*f.s, f.ui);
    f.ui.onModal = [&](Dialog& dlg) {
        DialogUser u(dlg);
        u.type(DlgColor::kPaletteFileNameBox, f.twoColors);
        u.press(DlgColor::kEditButton);
        return DialogResult::Cancel;
    };
    f.ui.runModal(d);
    // Must be fatal, since the next lines index the first entry.
    ASSERT_EQ(f.ui.programsRun().size(), 1u);
    EXPECT_EQ(f.ui.programsRun()[0].first, editorPrograms().front());
    EXPECT_EQ(f.ui.programsRun()[0].second, f.twoColors);
}

TEST(DlgColor, ModeOrOrderOutOfRangeChecksNoButtonAndReadsMinusOne) {
    Fixture f;
    f.s->displayMode = 7;
    f.s->rgbOrder = -2;
    ASSERT_EQ(f.run([](DialogUser& u) {
                  // The ids from the first mode button to the last order button are taken as
                  // consecutive, so one loop covers both groups.
                  for (int id = DlgColor::kPaletteRadio; id <= DlgColor::kOrderBrgRadio; ++id)
                      EXPECT_FALSE(u.checked(id)) << id;
                  EXPECT_TRUE(u.checked(DlgColor::kSlope0Radio));
              }),
              DialogResult::Ok);
    // With no button checked the group reads as -1, so OK replaces the stored 7, and likewise the
    // -2 below.
    EXPECT_EQ(f.s->displayMode, -1);
    EXPECT_EQ(f.s->rgbOrder, -1);
}

}  // namespace
}  // namespace gridtint
