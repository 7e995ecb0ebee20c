// SPDX-License-Identifier: GPL-3.0-or-later
// The settings' one declaration reaches everything made from it: the
// dialogs' boxes name declared settings, --help and "--set help" list each
// settable one, and the README's table is the one the declaration makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "platform/headless_ui.h"
#include "platform/replace_file.h"
#include "shell/batch_render.h"
#include "shell/dlg_axes.h"
#include "shell/dlg_color.h"
#include "shell/dlg_contours.h"
#include "shell/dlg_data.h"
#include "shell/dlg_fdata_set.h"
#include "shell/dlg_map_cnf.h"
#include "shell/dlg_scale.h"
#include "shell/dlg_shading.h"
#include "state/app_state.h"
#include "state/state_fields.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

template <typename Dlg>
std::set<std::string> boxNames() {
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    Dlg d(*s, ui);
    std::set<std::string> names;
    const ExchangeTable table = d.table();
    for (const ExchangeEntry& e : table.entries()) names.insert(e.name);
    return names;
}

// A setting a dialog edits but the table lacks would be lost to --set,
// --state, the preview, undo and Follow's reload; each box of the dialogs
// that edit settings is bound to one of the same name, apart from the few
// that show what the stages found or hold a dialog's own choice.
TEST(Settings, EveryBoxOfTheSettingsDialogsIsADeclaredSetting) {
    const std::set<std::string> notSettings = {
        // Texts the dialogs show: the file's first lines, notes, the palette's size.
        "firstLine", "secondLine", "disagreement", "degreesNote", "reliefLine", "paletteCount",
    };
    std::set<std::string> boxes;
    for (std::set<std::string> (*names)() : {&boxNames<DlgFdataSet>, &boxNames<DlgData>, &boxNames<DlgMapCnf>,
                                              &boxNames<DlgColor>, &boxNames<DlgAxes>, &boxNames<DlgScale>,
                                              &boxNames<DlgContours>, &boxNames<DlgShading>}) {
        const std::set<std::string> some = names();
        boxes.insert(some.begin(), some.end());
    }
    ASSERT_TRUE(boxes.count("takeLog"));
    for (const std::string& name : boxes) {
        if (notSettings.count(name)) continue;
        const StateField* f = findStateField(name);
        EXPECT_TRUE(f && f->help) << "the dialogs' box '" << name << "' is no declared setting";
    }
}

// --help and "--set help" list every setting --set takes, by name, at the
// start of a line of their own.
TEST(Settings, HelpAndSetHelpListEverySettableSetting) {
    const std::string help = renderHelp();
    const std::size_t section = help.find("\nSETTINGS\n");
    ASSERT_NE(section, std::string::npos);
    const std::string settings = help.substr(section, help.find("\nEXIT STATUS\n") - section);
    // The text with each run of line breaks and blanks as one blank, for
    // the help sentences.
    std::string flowing;
    for (char c : settings) {
        const bool blank = c == ' ' || c == '\n';
        if (!blank || flowing.empty() || flowing.back() != ' ') flowing += blank ? ' ' : c;
    }
    std::set<std::string> listed;
    for (const std::string& line : settableFieldLines()) listed.insert(line.substr(0, line.find(' ')));
    for (const StateField& f : stateFields()) {
        if (!f.help) continue;
        SCOPED_TRACE(f.name);
        const std::string line = std::string("\n    ") + f.name + " ";
        EXPECT_EQ(settings.find(line) != std::string::npos, f.settable);
        EXPECT_EQ(listed.count(f.name) == 1, f.settable);
        if (f.settable) {
            EXPECT_NE(flowing.find(std::string(f.name) + " " + f.help), std::string::npos);
        }
    }
}

// The README's table between its two marks is what the declaration makes.
// GRIDTINT_UPDATE_README=1 writes it there instead of comparing.
TEST(SettingsDoc, TheReadmeTableIsTheDeclaredOne) {
    const std::string path = GRIDTINT_SOURCE_DIR "/README.md";
    const std::string readme = testing::TempDir::read(path);
    const std::string begin = "<!-- settings table: made from src/state/settings.h -->\n";
    const std::string end = "<!-- end of the settings table -->\n";
    const std::size_t from = readme.find(begin), to = readme.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    ASSERT_LT(from, to);
    const std::string table = "\n" + settingsMarkdown() + "\n";
    const std::string now = readme.substr(from + begin.size(), to - from - begin.size());
    const char* update = std::getenv("GRIDTINT_UPDATE_README");
    if (update && std::string(update) == "1" && now != table) {
        ASSERT_TRUE(replaceFileContents(path, readme.substr(0, from + begin.size()) + table + readme.substr(to)));
        return;
    }
    EXPECT_EQ(now, table) << "the README's table of settings is not the declared one; "
                             "GRIDTINT_UPDATE_README=1 test_shell --gtest_filter='SettingsDoc.*' writes it";
    for (const StateField& f : stateFields()) {
        if (!f.help) continue;
        EXPECT_NE(now.find("| `" + std::string(f.name) + "` |"), std::string::npos) << f.name;
    }
}

}  // namespace
}  // namespace gridtint
