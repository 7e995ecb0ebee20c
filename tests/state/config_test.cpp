// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/config.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <bit>
#include <climits>
#include <limits>
#include <cstdint>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/headless_ui.h"
#include "state/app_state.h"
#include "state/random.h"
#include "state/state_fields.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

using testing::TempDir;

// Exercises saving, loading and start-up of the settings file against real files in temporary
// folders. The tests point an AppState's configFileName at such a file, call writeConfig,
// readConfig or startUp, and then compare fields, file text, notes and messages shown to a
// HeadlessUi. This text is what an untouched AppState must be written as. Other tests append later
// lines to it or compare the head of a saved file with it, so a changed start value has to be
// changed here too.
const char* kStartFile =
    "4 1 2 3 1\n"
    "512 512 400 50 0 0\n"
    "10.000000 0.000000\n"
    "255 128 3 0 0 1.000000\n"
    "5 5 15 15\n"
    "10 15 50 5\n"
    "250 30 5 2\n";

// Sets the file name and reads nothing, so the other fields hold their start values until the test
// changes them or calls readConfig.
std::unique_ptr<AppState> stateWithConfig(const std::string& path) {
    auto s = std::make_unique<AppState>();
    s->configFileName = path;
    return s;
}

TEST(Config, WritesTheStartValuesExactly) {
    TempDir dir;
    auto s = stateWithConfig(dir.file("a.gcnf"));
    ASSERT_EQ(writeConfig(*s), StageResult::Done);
    // The whole text is compared, so a change in spacing, number of decimals or line ends fails
    // here even if the file would still read back correctly.
    EXPECT_EQ(TempDir::read(s->configFileName), kStartFile);
    // No temporary is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The doubles read back bit for bit: in six decimals where those are exact,
// in the shortest exact text otherwise.
TEST(Config, RoundTripKeepsEveryDoubleExactly) {
    TempDir dir;
    auto s = stateWithConfig(dir.file("a.gcnf"));
    // The values set here and below differ from those in kStartFile, so a field that the load
    // leaves out shows up as a difference when the two states are formatted.
    s->columnCount = 7, s->xColumn = 5, s->yColumn = 6, s->zColumn = 7, s->headerLines = -2;
    s->mapWidth = 300, s->mapHeight = 200, s->mapLeft = 10, s->mapTop = 20, s->smoothing = 1,
    s->invertLevels = 1;
    // Neither number survives six decimals: 12.3456789 becomes 12.345679, and -0.0000004 becomes
    // -0.000000 with only its sign left. Both therefore need an exact named line.
    s->colorZmax = 12.3456789, s->colorZmin = -0.0000004;
    s->colorLevels = 64, s->bwThreshold = 9, s->displayMode = 0, s->rgbOrder = 5, s->rgbSlope = 2;
    s->colorBalance = 0.1234567;
    s->hTickCount = -1, s->vTickCount = 0, s->hTickSize = 3, s->vTickSize = 4;
    s->hLabelShiftX = 1, s->hLabelShiftY = 2, s->vLabelShiftX = 3, s->vLabelShiftY = 4;
    s->scaleLength = 100, s->scaleWidth = 8, s->scaleLevels = 3, s->scaleDecimals = 1;
    ASSERT_EQ(writeConfig(*s), StageResult::Done);

    auto r = stateWithConfig(s->configFileName);
    ASSERT_EQ(readConfig(*r), StageResult::Done);
    // Equal text covers whatever formatConfig writes, but would miss an error that the formatter
    // itself hides. The doubles are therefore compared directly as well.
    EXPECT_EQ(formatConfig(*r), formatConfig(*s));
    EXPECT_EQ(r->colorZmax, 12.3456789);
    EXPECT_EQ(r->colorZmin, -0.0000004);
    EXPECT_EQ(r->colorBalance, 0.1234567);
    // The seven lines as their printf formats write them; the exact values
    // that six decimals lose follow on named lines.
    const std::string text = TempDir::read(s->configFileName);
    EXPECT_NE(text.find("\n12.345679 -0.000000\n64 9 0 5 2 0.123457\n"), std::string::npos) << text;
    // The named lines come straight after the seventh line, in the order balance, maximum,
    // minimum, which is not their order within the seven lines. The shortest exact text of
    // -0.0000004 is -4e-07.
    EXPECT_NE(text.find("\n100 8 3 1\ncolorBalance = 0.1234567\ncolorZmax = 12.3456789\ncolorZmin = -4e-07\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(r->headerLines, -2);
    EXPECT_EQ(r->hTickCount, -1);
    EXPECT_EQ(r->scaleDecimals, 1);
    // Fields the file does not hold keep their values.
    EXPECT_EQ(r->rgbSet, 1);
    EXPECT_EQ(r->hLabelDecimals, 2);
}

TEST(Config, ShortFifthLineAppliesFirstFourLines) {
    TempDir dir;
    // The fifth line holds three numbers where four are needed, and the file ends there, so the
    // load cannot borrow the fourth from a following line.
    auto s = stateWithConfig(dir.write("a.gcnf",
        "6 2 3 4 0\n300 301 302 303 1 1\n20.5 -1.5\n16 4 1 2 1 0.5\n7 8 9\n"));
    // 11 is neither the start value 5 nor the 7 in the file, so the check below can tell a field
    // left alone from one that was reset or partly applied.
    s->hTickCount = 11;
    // Failed does not mean unchanged: the lines before the bad one have already been stored in the
    // state. A caller that needs the old values after a failed load has to keep its own copy.
    EXPECT_EQ(readConfig(*s), StageResult::Failed);
    EXPECT_EQ(s->columnCount, 6);
    EXPECT_EQ(s->mapWidth, 300);
    EXPECT_EQ(s->invertLevels, 1);
    EXPECT_EQ(s->colorZmax, 20.5);
    EXPECT_EQ(s->colorZmin, -1.5);
    EXPECT_EQ(s->colorLevels, 16);
    EXPECT_EQ(s->colorBalance, 0.5);
    // The short line and everything after it are not applied.
    EXPECT_EQ(s->hTickCount, 11);
    EXPECT_EQ(s->vTickCount, 5);
    EXPECT_EQ(s->hLabelShiftX, 10);
}

TEST(Config, AllNumbersOnOneLineAndCrLf) {
    TempDir dir;
    struct Case { const char* name; const char* text; };
    // Numbers are taken by position, with any white space between them, so line breaks carry no
    // meaning within the first 31 numbers (5, 6, 2, 6, 4, 4 and 4 per line). In the first case the
    // word after the 31st number does not make the load fail. In the second the carriage returns
    // count as white space.
    const Case cases[] = {
        {"one line", "5 1 2 3 0 64 32 1 2 1 1 3.5 -2 10 64 1 4 2 0.5 2 3 4 5 6 7 8 9 100 10 4 1 junk"},
        {"crlf", "5 1 2 3 0\r\n64 32 1 2 1 1\r\n3.5 -2\r\n10 64 1 4 2 0.5\r\n2 3 4 5\r\n6 7 8 9\r\n100 10 4 1\r\n"},
    };
    for (const auto& c : cases) {
        auto s = stateWithConfig(dir.write("a.gcnf", c.text));
        ASSERT_EQ(readConfig(*s), StageResult::Done) << c.name;
        EXPECT_EQ(s->columnCount, 5) << c.name;
        EXPECT_EQ(s->mapWidth, 64) << c.name;
        EXPECT_EQ(s->colorZmax, 3.5) << c.name;
        EXPECT_EQ(s->colorZmin, -2) << c.name;
        EXPECT_EQ(s->colorBalance, 0.5) << c.name;
        EXPECT_EQ(s->scaleLength, 100) << c.name;
        EXPECT_EQ(s->scaleDecimals, 1) << c.name;
    }
}

// A number beyond the int range reads as the nearest end of the range, not
// as whatever bits the C library would leave.
TEST(Config, IntegersBeyondTheRangeSaturate) {
    TempDir dir;
    // 2147483648 and -2147483649 lie one step outside the int range. The twenty nines do not fit
    // 64 bits either, so reading into a wider integer and clamping afterwards is not enough by
    // itself.
    auto s = stateWithConfig(dir.write("a.gcnf",
        "3 1 2 3 0\n99999999999 -99999999999 2147483648 -2147483649 0 0\n10 0\n"
        "255 128 3 0 0 1\n99999999999999999999 5 15 15\n10 15 50 5\n250 30 5 2\n"));
    ASSERT_EQ(readConfig(*s), StageResult::Done);
    EXPECT_EQ(s->mapWidth, INT_MAX);
    EXPECT_EQ(s->mapHeight, INT_MIN);
    EXPECT_EQ(s->mapLeft, INT_MAX);
    EXPECT_EQ(s->mapTop, INT_MIN);
    EXPECT_EQ(s->hTickCount, INT_MAX);
    // The number after the oversized one still lands in its own field, so the reader must consume
    // all the digits of a number even after it has overflowed.
    EXPECT_EQ(s->vTickCount, 5);
    EXPECT_EQ(s->scaleDecimals, 2);
}

TEST(Config, MissingOrGarbledFileReadsAsFailure) {
    TempDir dir;
    auto missing = stateWithConfig(dir.file("none.gcnf"));
    EXPECT_EQ(readConfig(*missing), StageResult::Failed);
    auto garbled = stateWithConfig(dir.write("g.gcnf", "4 1 x 3 1\n"));
    EXPECT_EQ(readConfig(*garbled), StageResult::Failed);
    EXPECT_EQ(garbled->columnCount, 4);
    auto empty = stateWithConfig(dir.write("e.gcnf", ""));
    // An empty file is a failed load, not a file that asks for the start values. The seven lines
    // are required, while the later ones may be left out.
    EXPECT_EQ(readConfig(*empty), StageResult::Failed);
}

// Runs writeConfig as a user who may not write into the folder. Root may
// write anywhere, so as root the save runs in a child that gives that up.
// 1 when the save was done, 0 when it failed, 98 or 99 when the child could
// not try it.
int writeWithoutFolderAccess(const AppState& s, const std::string& folder) {
    if (geteuid() != 0) {
        // Without write permission on the folder no file can be created or renamed in it, whatever
        // the mode of the file already there. The mode is put back before returning so that the
        // folder can be removed again.
        chmod(folder.c_str(), 0555);
        const StageResult r = writeConfig(s);
        chmod(folder.c_str(), 0755);
        return r == StageResult::Done ? 1 : 0;
    }
    // Giving up root cannot be undone within the process, so it happens in a child and the tests
    // that follow keep their rights. The child has its own copy of the state and reports back
    // through its exit code alone.
    pid_t pid = fork();
    if (pid == 0) {
        // The group has to change first, because after setuid the process no longer has the right
        // to change its group. _exit leaves the child without running exit handlers or flushing
        // buffers inherited from the test program, which would otherwise repeat output.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
        _exit(writeConfig(s) == StageResult::Done ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code to read, so it gives 98, which cannot be mistaken
    // for a save that failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST(Config, SaveIntoReadOnlyFolderFailsAndKeepsOldFile) {
    TempDir dir;
    std::string folder = dir.file("ro");
    std::filesystem::create_directory(folder);
    chmod(folder.c_str(), 0755);
    // Other users may pass through both folders but not write into them. When the save runs in the
    // child, the refusal then comes from the missing write permission and not from a path that
    // cannot be reached. The modes are set explicitly because the umask may have narrowed those of
    // the new folder.
    chmod(dir.path().c_str(), 0755);
    std::string path = folder + "/default.gcnf";
    { std::ofstream(path) << "old contents\n"; }
    auto s = stateWithConfig(path);
    // Comparing with 0 instead of with "not 1" keeps 98 and 99, where the save was not tried or
    // did not finish, from passing as the expected failure.
    EXPECT_EQ(writeWithoutFolderAccess(*s, folder), 0);
    EXPECT_EQ(TempDir::read(path), "old contents\n");

    // writeConfig does not make up for a missing parent folder; the save fails. Creating the
    // folder belongs to the path through offerUserConfig, tested further down.
    auto nowhere = stateWithConfig(dir.file("missing-folder/a.gcnf"));
    EXPECT_EQ(writeConfig(*nowhere), StageResult::Failed);
}

TEST(StartUp, MessagesInOrderAndStartStrategies) {
    TempDir dir;
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        std::vector<std::string> messages;
    };
    const std::string missing = "Default configuration\n(default.gcnf) \n does not exist";
    const std::string palette = "pallete file should be loaded";
    // A file cut short gives the same message as one that is absent, since start-up reports any
    // failed read that way. In the last case the palette message follows it, because displayMode 0
    // stands on the fourth line and was applied before the fifth line failed.
    const Case cases[] = {
        {"no file", nullptr, {missing}},
        {"complete", kStartFile, {}},
        {"palette mode", "4 1 2 3 1\n512 512 400 50 1 0\n10 0\n255 128 0 0 0 1\n5 5 15 15\n10 15 50 5\n250 30 5 2\n",
         {palette}},
        {"short with palette mode", "4 1 2 3 1\n512 512 400 50 1 0\n10 0\n255 128 0 0 0 1\n5 5\n",
         {missing, palette}},
    };
    for (const auto& c : cases) {
        auto s = std::make_unique<AppState>();
        s->configFileName = c.file ? dir.write("default.gcnf", c.file) : dir.file("absent.gcnf");
        HeadlessUi ui;
        startUp(*s, ui);
        EXPECT_EQ(ui.texts(), c.messages) << c.name;
        EXPECT_EQ(s->paletteFileName, "test.pal") << c.name;
        EXPECT_EQ(s->repairFn, RepairFn::FillFirstFound) << c.name;
        // The sampling function follows the smoothing flag as read from the file: both palette
        // cases turn it on and expect SampleWeighted. Start-up therefore has to choose the
        // function after reading the configuration, not before.
        EXPECT_EQ(s->sampleFn, s->smoothing ? SampleFn::SampleWeighted : SampleFn::SampleNearest) << c.name;
        // Start-up sets the palette file name but loads no palette, which is why the count stays 0
        // even where the message asks for one.
        EXPECT_EQ(s->paletteCount, 0) << c.name;
        for (const auto& m : ui.messages()) EXPECT_EQ(m.buttons, Buttons::Ok);
    }
}

// The current folder, HOME and XDG_CONFIG_HOME for one test, put back after.
class StartUpFolders {
public:
    // The old folder is recorded in the initializer list, before anything changes. A null home or
    // xdg means the variable is unset for the test, which is different from setting it to an empty
    // string. The folder and the environment belong to the whole process, so two of these must not
    // overlap on different threads.
    StartUpFolders(const std::filesystem::path& cwd, const char* home, const char* xdg)
        : cwd_(std::filesystem::current_path()) {
        keep("HOME", home);
        keep("XDG_CONFIG_HOME", xdg);
        std::filesystem::current_path(cwd);
    }
    // Puts the folder back first and then the variables. One that did not exist before is removed
    // again instead of being left behind empty.
    ~StartUpFolders() {
        std::filesystem::current_path(cwd_);
        for (const auto& [name, value] : saved_)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }

private:
    void keep(const char* name, const char* value) {
        // The pointer from getenv may become invalid once setenv changes the variable, so the old
        // value is copied into a string before the new one is set.
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    std::filesystem::path cwd_;
    // The names are kept as bare pointers, which works because keep is called with string literals
    // that outlive the object. An empty optional records that the variable was not set.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(StartUp, TheCurrentFolderFirstThenTheUsersConfigurationFolder) {
    const std::string missing = "Default configuration\n(default.gcnf) \n does not exist";
    // A start file with its own map width, to see which file was read.
    auto withWidth = [](int w) {
        return "4 1 2 3 1\n" + std::to_string(w) + " 512 400 50 0 0\n10 0\n255 128 3 0 0 1\n5 5 15 15\n10 15 50 5\n250 30 5 2\n";
    };
    struct Case {
        const char* name;
        // The first three say where a file is placed, xdgSet whether XDG_CONFIG_HOME is set at
        // all, and userConfig is passed on to startUp as leave to look beyond the current folder.
        bool here, inXdg, inHome, xdgSet, userConfig;
        int width;            // the map width read; 512 (start value) when none
        const char* readFrom;  // "here", "xdg", "home"
        bool warned;
    };
    // The widths 101, 202 and 303 mark the file that was read. In the third case the file under
    // xdg exists but the variable is unset, so 303 from the home folder is expected. In the fourth
    // the variable is set and nothing is there, and the search ends without trying the home
    // folder.
    const Case cases[] = {
        {"current folder wins", true, true, true, true, true, 101, "here", false},
        {"XDG_CONFIG_HOME", false, true, true, true, true, 202, "xdg", false},
        {"~/.config without XDG_CONFIG_HOME", false, true, true, false, true, 303, "home", false},
        {"XDG_CONFIG_HOME set but empty of it: ~/.config is not looked at", false, false, true, true, true, 512,
         "here", true},
        {"neither", false, false, false, true, true, 512, "here", true},
        {"a file named on the command line has no stand-in", false, true, true, true, false, 512, "here", true},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that a file placed for one case cannot be found by the
        // next.
        TempDir dir;
        const auto here = dir.path() / "work", home = dir.path() / "home", xdg = dir.path() / "xdg";
        std::filesystem::create_directories(here);
        std::filesystem::create_directories(home / ".config/gridtint");
        std::filesystem::create_directories(xdg / "gridtint");
        if (c.here) dir.write("work/default.gcnf", withWidth(101));
        if (c.inXdg) dir.write("xdg/gridtint/default.gcnf", withWidth(202));
        if (c.inHome) dir.write("home/.config/gridtint/default.gcnf", withWidth(303));
        // Declared after dir and so destroyed before it: the process has left the temporary folder
        // by the time the folder is deleted.
        StartUpFolders folders(here, home.c_str(), c.xdgSet ? xdg.c_str() : nullptr);
        auto s = std::make_unique<AppState>();
        HeadlessUi ui;
        startUp(*s, ui, c.userConfig);
        EXPECT_EQ(s->mapWidth, c.width) << c.name;
        EXPECT_EQ(ui.texts(), c.warned ? std::vector<std::string>{missing} : std::vector<std::string>{}) << c.name;
        // When nothing was read the name stays the plain default.gcnf, so a later save goes into
        // the current folder. When a user's file was read the full path takes its place.
        const std::string expected = std::string(c.readFrom) == "xdg"    ? (xdg / "gridtint/default.gcnf").string()
                                     : std::string(c.readFrom) == "home" ? (home / ".config/gridtint/default.gcnf").string()
                                                                         : "default.gcnf";
        // Save config then writes back the file that was read.
        EXPECT_EQ(s->configFileName, expected) << c.name;
    }
}

// With no configuration anywhere the window offers to write one with the
// start values where the user's configuration is looked for; the next
// start reads it without a warning.
TEST(StartUp, OffersToWriteTheUsersConfigurationWhenThereIsNone) {
    struct Case {
        const char* name;
        bool here, inXdg, xdgIsAFile;
        Answer answer;
        bool asked, written, failed;
    };
    // asked, written and failed are separate because Yes does not ensure a file: in the last case
    // the question is answered Yes and the save still fails, so a second message is due. A
    // configuration found in either place means no question at all.
    const Case cases[] = {
        {"neither: Yes writes it", false, false, false, Answer::Yes, true, true, false},
        {"neither: No leaves it", false, false, false, Answer::No, true, false, false},
        {"one in the current folder", true, false, false, Answer::Yes, false, false, false},
        {"one of the user's", false, true, false, Answer::Yes, false, false, false},
        {"a folder that cannot be made", false, false, true, Answer::Yes, true, false, true},
    };
    const std::string missing = "Default configuration\n(default.gcnf) \n does not exist";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto here = dir.path() / "work", xdg = dir.path() / "xdg";
        std::filesystem::create_directories(here);
        if (c.inXdg) std::filesystem::create_directories(xdg / "gridtint");
        if (c.here) dir.write("work/default.gcnf", formatConfig(AppState()));
        if (c.inXdg) dir.write("xdg/gridtint/default.gcnf", formatConfig(AppState()));
        // A plain file stands where the folder would have to be. That stops even root from
        // creating gridtint below it, which a permission bit would not do.
        if (c.xdgIsAFile) dir.write("xdg", "not a folder");
        StartUpFolders folders(here, dir.path().c_str(), xdg.c_str());
        const std::string user = (xdg / "gridtint/default.gcnf").string();
        auto s = std::make_unique<AppState>();
        HeadlessUi ui;
        // The answer is laid down before the question comes up, as nobody is there to press a
        // button. In the cases that expect no question it goes unused.
        ui.scriptAnswers({c.answer});
        startUp(*s, ui);
        // Start-up has already shown its own warning where no file was found. Clearing it lets the
        // count below cover the offer alone.
        ui.clear();
        // The result is true only when a file was written. No question, the answer No and a failed
        // save all give false.
        EXPECT_EQ(offerUserConfig(*s, ui), c.written);
        // No message when nothing was asked, one for the question, two when the save after a Yes
        // failed. The assertion stops the test before messages[0] or messages[1] is read out of
        // range.
        ASSERT_EQ(ui.messages().size(), (c.asked ? 1u : 0u) + (c.failed ? 1u : 0u));
        if (c.asked) {
            EXPECT_EQ(ui.messages()[0].buttons, Buttons::YesNo);
            EXPECT_NE(ui.messages()[0].text.find(user), std::string::npos);
        }
        if (c.failed) {
            EXPECT_EQ(ui.messages()[1].text, "The configuration could not be written to\n" + user);
        }
        // In the case where xdg is a plain file the path leads through something that is not a
        // folder. exists reports that as not found instead of throwing.
        EXPECT_EQ(std::filesystem::exists(user), c.written || c.inXdg);
        if (!c.written) continue;
        EXPECT_EQ(s->configFileName, user);
        // The next start reads it, without a word, to the same settings.
        auto next = std::make_unique<AppState>();
        HeadlessUi quiet;
        startUp(*next, quiet);
        EXPECT_EQ(next->configFileName, user);
        EXPECT_TRUE(std::find(quiet.texts().begin(), quiet.texts().end(), missing) == quiet.texts().end());
        EXPECT_EQ(formatConfig(*next), formatConfig(*s));
        // The file written by the first offer counts as the user's configuration, so the question
        // does not come back at the next start.
        EXPECT_FALSE(offerUserConfig(*next, quiet));
    }
}

TEST(StartUp, UserConfigPathFollowsTheBaseDirectoryRules) {
    TempDir dir;
    struct Case {
        const char *home, *xdg, *expected;
    };
    // A value of XDG_CONFIG_HOME that is empty or relative is passed over and HOME is used. With
    // HOME unset or relative too, the result is an empty string, which callers must take as having
    // no such place.
    const Case cases[] = {
        {"/h", "/x", "/x/gridtint/default.gcnf"},
        {"/h", nullptr, "/h/.config/gridtint/default.gcnf"},
        {"/h", "relative", "/h/.config/gridtint/default.gcnf"},
        {"/h", "", "/h/.config/gridtint/default.gcnf"},
        {nullptr, nullptr, ""},
        {"relative", nullptr, ""},
    };
    for (const auto& c : cases) {
        StartUpFolders folders(dir.path(), c.home, c.xdg);
        // Folders such as /x and /h are not created here, so the path must come from the variables
        // alone and not depend on the folder being there.
        EXPECT_EQ(userConfigPath(), c.expected) << (c.home ? c.home : "(no HOME)") << " " << (c.xdg ? c.xdg : "(no XDG)");
    }
}

TEST(StartUp, SeedsTheGenerator) {
    auto s = std::make_unique<AppState>();
    // Drawing a number first moves the generator on. The fixed number expected after start-up can
    // then appear only if startUp sets the generator afresh and does not carry on from where it
    // was.
    nextRandom(s->random);
    s->configFileName = "/nonexistent/default.gcnf";
    HeadlessUi ui;
    startUp(*s, ui);
    EXPECT_EQ(nextRandom(s->random), 7584);
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

using testing::TempDir;

// The members stand in the order of the first five numbers on the eighth line, so "2 0 -1.5 3 0"
// corresponds to {2, 0, -1.5, 3, 0}. The brace initializers below depend on that order.
struct ScaleLine {
    int mode, centre;
    double value;
    int percent;
    Color noData;
};

// Copies the five settings out of a state, so that a saved state can serve as the expectation for
// the one that was loaded.
ScaleLine scaleLineOf(const AppState& s) {
    return {s.scaleMode, s.useCentre, s.colorCentre, s.autoRangePercent, s.noDataColor};
}

void expectScaleLine(const AppState& s, const ScaleLine& want) {
    EXPECT_EQ(s.scaleMode, want.mode);
    EXPECT_EQ(s.useCentre, want.centre);
    EXPECT_EQ(s.colorCentre, want.value);
    EXPECT_EQ(s.autoRangePercent, want.percent);
    EXPECT_EQ(s.noDataColor, want.noData);
}

TEST(ConfigScaleLine, RoundTripsAfterTheSevenLines) {
    TempDir dir;
    auto s = std::make_unique<AppState>();
    s->configFileName = dir.file("a.gcnf");
    // 49 is the highest percentage accepted, and 0.1 has no exact binary form, so its text must be
    // chosen to read back as the same double.
    s->scaleMode = 1, s->useCentre = 1, s->colorCentre = 0.1, s->autoRangePercent = 49, s->noDataColor = 0x123456;
    ASSERT_EQ(writeConfig(*s), StageResult::Done);
    const std::string text = TempDir::read(s->configFileName);
    // The seven lines as before, then a named line for each setting.
    EXPECT_EQ(text.substr(0, std::string(kStartFile).size()), kStartFile);
    EXPECT_EQ(text.substr(std::string(kStartFile).size()),
              "noDataColor = 0x123456\nscaleMode = 1\nuseCentre = 1\ncolorCentre = 0.1\nautoRangePercent = 49\n");

    auto r = std::make_unique<AppState>();
    r->configFileName = s->configFileName;
    ConfigNotes notes;
    ASSERT_EQ(readConfig(*r, &notes), StageResult::Done);
    EXPECT_FALSE(notes.scaleLineBad);
    expectScaleLine(*r, scaleLineOf(*s));
    EXPECT_EQ(formatConfig(*r), text);
}

TEST(ConfigScaleLine, SevenLinesOrAMalformedEighthGiveStartValues) {
    TempDir dir;
    struct Case {
        const char* eighth;
        bool bad;
    };
    // The bad lines fail for different reasons: too few values, mode 3 where 2 is the highest, a
    // centre flag other than 0 or 1, nan, 50 percent where 49 is the limit, 16777216 which is one
    // more than 0xFFFFFF, six values where five or seven are allowed, and a word. Blank lines
    // count as no eighth line.
    const Case cases[] = {
        {"", false},           {"\n\n  \n", false},        {"2 0 -1.5 3 0\n", false}, {"1 1 2\n", true},
        {"3 0 0 0 0\n", true}, {"0 2 0 0 0\n", true},      {"0 0 nan 0 0\n", true},   {"0 0 0 50 0\n", true},
        {"0 0 0 0 16777216\n", true}, {"0 0 0 0 0 7\n", true}, {"x\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eighth);
        auto s = std::make_unique<AppState>();
        s->configFileName = dir.write("a.gcnf", std::string(kStartFile) + c.eighth);
        // The state starts with other values, so the checks prove that a load puts these settings
        // back to their start values when the line is absent or bad, and does not leave the old
        // ones standing.
        s->scaleMode = 2, s->useCentre = 1, s->colorCentre = 4, s->autoRangePercent = 7, s->noDataColor = 5;
        ConfigNotes notes;
        // A bad eighth line does not fail the load, since the seven lines were already applied. A
        // caller learns of it only through the notes.
        ASSERT_EQ(readConfig(*s, &notes), StageResult::Done);
        EXPECT_EQ(notes.scaleLineBad, c.bad);
        // rfind with position 0 tests whether the text begins with "2 0", which picks out the one
        // case whose values are to be applied.
        if (std::string(c.eighth).rfind("2 0", 0) == 0)
            expectScaleLine(*s, {2, 0, -1.5, 3, 0});
        else
            expectScaleLine(*s, {0, 0, 0.0, 0, 0xFFFFFF});
    }
}

// Written as named lines; read from those, and from the eighth line of
// numbers that earlier versions wrote, with five values or seven.
TEST(ConfigContours, NamedLinesOrTheEighthLineOfFiveOrSevenValues) {
    struct Case {
        const char* name;
        int count;
        Color color;
        int scaleMode;
        const char* named;   // as written
        const char* eighth;  // as earlier versions wrote it
    };
    // A setting is written only when it differs from its start value. In the last case the count
    // is 0 and yet the color line appears, so each setting is judged by itself. In the number form
    // 16777215 is 0xFFFFFF and 255 is 0x0000FF.
    const Case cases[] = {
        {"start values: no later line", 0, 0x000000, 0, "", ""},
        {"scale only: five values", 0, 0x000000, 2, "scaleMode = 2\n", "2 0 0 0 16777215\n"},
        {"contours only", 12, 0xFFFFFF, 0, "contourCount = 12\ncontourColor = 0xFFFFFF\n",
         "0 0 0 0 16777215 12 16777215\n"},
        {"color only", 0, 0x0000FF, 1, "scaleMode = 1\ncontourColor = 0x0000FF\n", "1 0 0 0 16777215 0 255\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = stateWithConfig(dir.file("a.gcnf"));
        s->contourCount = c.count, s->contourColor = c.color, s->scaleMode = c.scaleMode;
        ASSERT_EQ(writeConfig(*s), StageResult::Done);
        const std::string text = TempDir::read(s->configFileName);
        EXPECT_EQ(text, std::string(kStartFile) + c.named);
        // Both forms must lead to the same state, so the same checks run on the saved text and on
        // the older number form.
        for (const std::string& file : {text, std::string(kStartFile) + c.eighth}) {
            SCOPED_TRACE(file);
            auto r = stateWithConfig(dir.write("b.gcnf", file));
            r->contourCount = 7, r->contourColor = 3;
            ConfigNotes notes;
            ASSERT_EQ(readConfig(*r, &notes), StageResult::Done);
            EXPECT_FALSE(notes.scaleLineBad);
            EXPECT_TRUE(notes.skipped.empty());
            EXPECT_EQ(r->contourCount, c.count);
            EXPECT_EQ(r->contourColor, c.color);
            EXPECT_EQ(r->scaleMode, c.scaleMode);
            // Formatting the state read from the number form gives the named lines, so a file with
            // an eighth line of numbers is converted by its next save.
            EXPECT_EQ(formatConfig(*r), text);
        }
    }
}

TEST(ConfigContours, AMalformedContourPartSpoilsTheWholeLine) {
    TempDir dir;
    // The first five values are valid in each line, and the fault lies in the contour part: a
    // negative count, a color beyond 0xFFFFFF, eight values, a word, and a count that is not
    // whole.
    for (const char* eighth : {"1 0 0 0 0 -1 0\n", "1 0 0 0 0 3 16777216\n", "1 0 0 0 0 3 0 9\n",
                               "1 0 0 0 0 3 x\n", "1 0 0 0 0 3.5 0\n"}) {
        SCOPED_TRACE(eighth);
        auto s = stateWithConfig(dir.write("a.gcnf", std::string(kStartFile) + eighth));
        s->contourCount = 7, s->contourColor = 3, s->scaleMode = 2;
        ConfigNotes notes;
        ASSERT_EQ(readConfig(*s, &notes), StageResult::Done);
        EXPECT_TRUE(notes.scaleLineBad);
        EXPECT_EQ(s->contourCount, 0);
        EXPECT_EQ(s->contourColor, 0u);
        // Neither the 1 from the line nor the 2 held before: the line is checked as a whole before
        // any part of it is stored.
        EXPECT_EQ(s->scaleMode, 0);
    }
}

TEST(ConfigScaleLine, StartUpAndLoadReportAMalformedLine) {
    TempDir dir;
    auto s = std::make_unique<AppState>();
    s->configFileName = dir.write("default.gcnf", std::string(kStartFile) + "9 9 9\n");
    HeadlessUi ui;
    startUp(*s, ui);
    // The seven lines were read, so this is the sole message, and the warning about a missing
    // configuration must not join it.
    EXPECT_EQ(ui.texts(), std::vector<std::string>{kScaleLineMalformed});
    EXPECT_EQ(s->scaleMode, 0);
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

using testing::TempDir;

// A value of f other than its start value and within its range, different
// for each seed so that two fields never hold the same by accident.
std::string otherValue(const StateField& f, int seed) {
    switch (f.type) {
        case FieldType::Int: {
            const AppState start;
            // Seeds step by 1, 2 or 3 above the start value. A value past the maximum falls back
            // to one step up, and then to one step down: with start 0 and maximum 1, seed 2 gives
            // 3 and then 1; with the start at the maximum the result is one less.
            long long v = start.*f.intField + 1 + seed % 3;
            if (v > f.max) v = start.*f.intField + 1;
            if (v > f.max) v = start.*f.intField - 1;
            return std::to_string(v);
        }
        // For seed 0 this is 0.10000025, which six decimals cannot hold, so a double written in
        // the short form would not compare equal after the load.
        case FieldType::Double: return formatDouble17(2.5e-7 * (seed + 1) + 0.1);
        case FieldType::ColorWord: return std::to_string(0x102030 + seed);
        // Quotes, a backslash, a tab, a line break, a control character and a space at the end:
        // each could break a format of one "name = value" per line unless it is escaped on writing
        // and restored on reading.
        case FieldType::Text: return "a \"b\"\\\t\n" + std::to_string(seed) + " \x01 ";
        case FieldType::Selector: break;
    }
    return {};
}

// Every setting the table marks as kept survives a save and a load, alone
// and all together, and a load sets a kept setting the file leaves out
// back to its start value.
TEST(ConfigLaterLines, EveryKeptFieldRoundTrips) {
    TempDir dir;
    auto all = stateWithConfig(dir.file("all.gcnf"));
    int seed = 0;
    std::vector<const StateField*> kept;
    for (const StateField& f : stateFields()) {
        if (!f.kept) continue;
        kept.push_back(&f);
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(f.settable);
        const std::string value = otherValue(f, seed++);
        // The same value goes into the shared state and into a state of its own. The single file
        // shows that a setting survives alone, the shared one that the settings do not disturb
        // each other.
        ASSERT_TRUE(setStateField(*all, f, value)) << value;
        auto one = stateWithConfig(dir.file("one.gcnf"));
        ASSERT_TRUE(setStateField(*one, f, value));
        ASSERT_EQ(writeConfig(*one), StageResult::Done);
        auto back = stateWithConfig(one->configFileName);
        ConfigNotes notes;
        ASSERT_EQ(readConfig(*back, &notes), StageResult::Done);
        EXPECT_FALSE(notes.scaleLineBad);
        EXPECT_TRUE(notes.skipped.empty());
        EXPECT_TRUE(sameFieldValue(*back, *one, f));
    }
    // An empty table would let the loops pass without checking anything.
    ASSERT_FALSE(kept.empty());
    ASSERT_EQ(writeConfig(*all), StageResult::Done);
    auto back = stateWithConfig(all->configFileName);
    // The state is first filled with values other than the start values, so the load has to
    // replace or reset them and cannot pass by leaving a fresh state untouched.
    for (const StateField* f : kept) ASSERT_TRUE(setStateField(*back, *f, otherValue(*f, 99)));
    ConfigNotes notes;
    ASSERT_EQ(readConfig(*back, &notes), StageResult::Done);
    EXPECT_TRUE(notes.skipped.empty());
    for (const StateField* f : kept) EXPECT_TRUE(sameFieldValue(*back, *all, *f)) << f->name;
    EXPECT_EQ(formatConfig(*back), formatConfig(*all));

    // The file at the start settings is the seven lines, and reading it puts
    // every kept setting back at its start.
    auto start = stateWithConfig(dir.write("start.gcnf", kStartFile));
    ASSERT_EQ(formatConfig(*start), kStartFile);
    // The same state, now holding the settings from all.gcnf, reads a file that names none of
    // them. Each one has to return to its start value, not carry over from the previous load.
    back->configFileName = start->configFileName;
    ASSERT_EQ(readConfig(*back), StageResult::Done);
    for (const StateField* f : kept) EXPECT_TRUE(sameFieldValue(*back, *start, *f)) << f->name;
}

// Named lines stand in any order, beside blank and comment lines; one that
// cannot be used is reported once by its name and leaves its neighbours
// alone. The eighth line's settings may be named too.
TEST(ConfigLaterLines, AnyOrderAndABadLineIsSkippedAlone) {
    TempDir dir;
    // The eighth line of numbers comes before the named lines and both kinds are applied. Spaces
    // around the name, the equals sign and the value are optional, as the contourCount line shows.
    auto s = stateWithConfig(dir.write("a.gcnf", std::string(kStartFile) +
                                                     "2 0 0 0 16777215\n"
                                                     "\n# a comment\n"
                                                     "autoRangePercent = 50\n"
                                                     "noSuchSetting = 1\n"
                                                     "  contourCount=4  \n"
                                                     "colorCentre = nan\n"
                                                     "noSuchSetting = 2\n"
                                                     "just words\n"
                                                     "mapWidth = 3\n"
                                                     "contourColor = 0x0000FF\n"));
    // The lines for these two settings are unusable. They must end at the start value 0, not at
    // the 7 and 3 held before the load.
    s->autoRangePercent = 7, s->colorCentre = 3;
    ConfigNotes notes;
    ASSERT_EQ(readConfig(*s, &notes), StageResult::Done);
    EXPECT_FALSE(notes.scaleLineBad);
    EXPECT_EQ(s->scaleMode, 2);
    EXPECT_EQ(s->contourCount, 4);
    EXPECT_EQ(s->contourColor, 0x0000FFu);
    EXPECT_EQ(s->autoRangePercent, 0);
    EXPECT_EQ(s->colorCentre, 0.0);
    EXPECT_EQ(s->mapWidth, 512);  // a field of the seven lines is not a later setting
    using Skip = std::pair<std::string, std::string>;
    // The entries follow the order of the file. A known setting with a bad value is reported with
    // its whole line, an unknown one by its name alone, which is how the second noSuchSetting line
    // is recognized as already reported.
    EXPECT_EQ(notes.skipped, (std::vector<Skip>{
                                 {"autoRangePercent = 50", "a whole number from 0 to 49 is needed"},
                                 {"noSuchSetting", "no such setting"},
                                 {"colorCentre = nan", "a finite number is needed"},
                                 {"just words", "not a \"name = value\" line"},
                                 {"mapWidth", "no such setting"},
                             }));
    HeadlessUi ui;
    showConfigNotes(ui, notes);
    // The skipped lines are gathered into one message, so a file with many bad lines does not
    // raise a row of boxes.
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_EQ(ui.texts()[0],
              "Configuration: these lines were skipped\n\n"
              "autoRangePercent = 50 (a whole number from 0 to 49 is needed)\n"
              "noSuchSetting (no such setting)\n"
              "colorCentre = nan (a finite number is needed)\n"
              "just words (not a \"name = value\" line)\n"
              "mapWidth (no such setting)\n\n"
              "Their settings keep their start values");
}

// The range and balance keep every bit, and the classic six decimals where
// they are exact, so a file at the start values stays as it was always written.
TEST(ConfigLaterLines, SevenLineDoublesReadBackBitForBit) {
    TempDir dir;
    // Six decimals turn 2.5e-7 into zero and 7.5e-7 into 0.000001. 1e308 takes 309 digits before
    // the point, -4.9e-324 is the double closest to zero on the negative side, and 123456789.125
    // fits six decimals exactly.
    const double values[] = {2.5e-7, 7.5e-7, 0.1, 1e308, -4.9e-324, 123456789.125, 1.0 / 3,
                             std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (double v : values) {
        SCOPED_TRACE(v);
        auto s = stateWithConfig(dir.file("a.gcnf"));
        s->colorZmax = v, s->colorZmin = -v, s->colorBalance = v;
        ASSERT_EQ(writeConfig(*s), StageResult::Done);
        auto r = stateWithConfig(s->configFileName);
        ASSERT_EQ(readConfig(*r), StageResult::Done);
        // The bits are compared because == is false for NaN against itself and true for 0 against
        // -0. It would reject a correct load in the first case and hide a lost sign in the second.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r->colorZmax), std::bit_cast<std::uint64_t>(v));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r->colorZmin), std::bit_cast<std::uint64_t>(-v));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r->colorBalance), std::bit_cast<std::uint64_t>(v));
    }
    auto s = stateWithConfig(dir.file("a.gcnf"));
    s->colorZmax = 2.5, s->colorZmin = -1e6;
    EXPECT_NE(formatConfig(*s).find("\n2.500000 -1000000.000000\n"), std::string::npos);
}

}  // namespace
}  // namespace gridtint

namespace gridtint {
namespace {

using testing::TempDir;

// Every declared setting set away from its start value (the doubles of the
// seven lines to values their six decimals do not hold), saved and read
// into a fresh state: what the file keeps comes back bit for bit, and what
// it does not keep stays at its start value.
TEST(ConfigFile, EveryDeclaredSettingRoundTripsOrIsNotKept) {
    TempDir dir;
    auto s = stateWithConfig(dir.file("all.gcnf"));
    const auto start = std::make_unique<AppState>();
    int seed = 0, declared = 0;
    for (const StateField& f : stateFields()) {
        // configFileName is left out because changing it would send the save to another file.
        if (!f.help || !f.settable || f.name == std::string("configFileName")) continue;
        ++declared;
        ASSERT_TRUE(setStateField(*s, f, otherValue(f, seed++))) << f.name;
        // A value equal to the start value would prove nothing, since a setting lost by the save
        // would then look correct after the load.
        ASSERT_FALSE(sameFieldValue(*s, *start, f)) << f.name;
    }
    ASSERT_GT(declared, 0);
    // These replace the general values set in the loop. The range now prints as -0.000000 and
    // 0.000000, so nothing but the exact named lines can bring it back.
    s->colorZmin = 1e-7, s->colorZmax = -2.5e-300, s->colorBalance = 1.0 / 3;
    ASSERT_EQ(writeConfig(*s), StageResult::Done);
    auto back = stateWithConfig(s->configFileName);
    ConfigNotes notes;
    ASSERT_EQ(readConfig(*back, &notes), StageResult::Done);
    EXPECT_FALSE(notes.scaleLineBad);
    EXPECT_TRUE(notes.skipped.empty());
    for (const StateField& f : stateFields()) {
        if (!f.help || f.name == std::string("configFileName")) continue;
        SCOPED_TRACE(f.name);
        // A setting is in the file if it is marked as kept or belongs to one of the seven lines.
        // Others are compared with a fresh state, so one that slipped into the file without being
        // marked would fail here.
        const bool kept = f.kept || f.configLine != 0;
        EXPECT_TRUE(sameFieldValue(*back, kept ? *s : *start, f)) << fieldText(*back, f);
    }
    EXPECT_EQ(formatConfig(*back), formatConfig(*s));
    // The seven lines say what the design's printf formats say.
    EXPECT_NE(TempDir::read(s->configFileName).find("\n-0.000000 0.000000\n"), std::string::npos);
}

// A file of the seven lines as the design's formats write them reads, and
// is written again byte for byte, with nothing after the seven lines.
TEST(ConfigFile, ASevenLineFileOfTheDesignsFormatsReadsAndWritesByteForByte) {
    // The members follow the order in the file. The fourth line is split into five integers and a
    // double because the balance stands at its end.
    struct Case {
        int line1[5], line2[6];
        double zmax, zmin;
        int line4[5];
        double balance;
        int ticks[4], shifts[4], scale[4];
    };
    // The doubles have at most six decimals, so the printed text reads back as the same double and
    // no exact named line is needed. The lowest int is written as -2147483647 - 1 because
    // 2147483648 by itself does not fit an int.
    const Case cases[] = {
        {{4, 1, 2, 3, 1}, {512, 512, 400, 50, 0, 0}, 10, 0, {255, 128, 3, 0, 0}, 1, {5, 5, 15, 15}, {10, 15, 50, 5},
         {250, 30, 5, 2}},
        {{7, 3, 1, 7, -2}, {1024, 64, 0, 2048, 1, 1}, 1234.5, -0.25, {16, 4, 0, 5, 2}, 0.333333, {-1, 0, 3, 99},
         {0, -15, 2147483647, -2147483647 - 1}, {1, 2, 3, 4}},
        {{3, 1, 2, 3, 0}, {32, 4096, 7, 9, 0, 1}, 3.141593, -1e6, {2, 1, 1, 4, 1}, 2.718282, {1, 1, 1, 1},
         {1, 1, 1, 1}, {0, 0, 0, 0}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        char text[1024];
        std::snprintf(text, sizeof text,
                      "%d %d %d %d %d\n%d %d %d %d %d %d\n%f %f\n%d %d %d %d %d %lf\n%d %d %d %d\n%d %d %d %d\n"
                      "%d %d %d %d\n",
                      c.line1[0], c.line1[1], c.line1[2], c.line1[3], c.line1[4], c.line2[0], c.line2[1], c.line2[2],
                      c.line2[3], c.line2[4], c.line2[5], c.zmax, c.zmin, c.line4[0], c.line4[1], c.line4[2],
                      c.line4[3], c.line4[4], c.balance, c.ticks[0], c.ticks[1], c.ticks[2], c.ticks[3],
                      c.shifts[0], c.shifts[1], c.shifts[2], c.shifts[3], c.scale[0], c.scale[1], c.scale[2],
                      c.scale[3]);
        SCOPED_TRACE(text);
        auto s = stateWithConfig(dir.write("design.gcnf", text));
        ConfigNotes notes;
        ASSERT_EQ(readConfig(*s, &notes), StageResult::Done);
        EXPECT_FALSE(notes.scaleLineBad);
        EXPECT_TRUE(notes.skipped.empty());
        EXPECT_EQ(s->colorZmax, c.zmax);
        EXPECT_EQ(s->vLabelShiftY, c.shifts[3]);
        // The state is saved under another name, so the text compared below is certain to come
        // from this save and not from the file that was read.
        s->configFileName = dir.file("again.gcnf");
        ASSERT_EQ(writeConfig(*s), StageResult::Done);
        EXPECT_EQ(TempDir::read(s->configFileName), text);
    }
}

// The exact value of a double of the seven lines stands only while the
// line still says what was written with it; one edited since keeps what it
// says, and the named line is reported. A bad contour value is skipped
// alone, the scale settings beside it as they read.
TEST(ConfigFile, AnExactValueStandsWithItsLineAndABadValueAlone) {
    TempDir dir;
    auto s = stateWithConfig(dir.file("a.gcnf"));
    s->colorZmin = 1e-7, s->colorZmax = 2.5e-7;
    const std::string written = formatConfig(*s);
    // Makes sure that the text to be replaced is there, since replace throws when find has
    // returned npos.
    ASSERT_NE(written.find("\n0.000000 0.000000\n"), std::string::npos) << written;
    ASSERT_NE(written.find("\ncolorZmax = 2.5e-07\ncolorZmin = 1e-07\n"), std::string::npos) << written;

    std::string edited = written;
    // The 19 characters are two numbers of eight, the space between them and the line breaks on
    // both sides. Including the breaks ties the match to the range line.
    edited.replace(edited.find("\n0.000000 0.000000\n"), 19, "\n5.000000 0.000000\n");
    edited += "scaleMode = 2\ncontourCount = -1\nuseCentre = 1\ncontourColor = 0x0000FF\n";
    auto r = stateWithConfig(dir.write("b.gcnf", edited));
    ConfigNotes notes;
    ASSERT_EQ(readConfig(*r, &notes), StageResult::Done);
    // The exact 2.5e-07 would print as 0.000000, but the line now says 5.000000, so the edited
    // number wins. For the minimum 1e-07 still prints as the 0.000000 on the line, so its exact
    // value stands.
    EXPECT_EQ(r->colorZmax, 5.0);
    EXPECT_EQ(r->colorZmin, 1e-7);
    EXPECT_EQ(r->scaleMode, 2);
    EXPECT_EQ(r->useCentre, 1);
    // Only this setting falls back to its start value. On the eighth line of numbers the same -1
    // would have reset the scale settings and the color as well.
    EXPECT_EQ(r->contourCount, 0);
    EXPECT_EQ(r->contourColor, 0x0000FFu);
    using Skip = std::pair<std::string, std::string>;
    EXPECT_EQ(notes.skipped, (std::vector<Skip>{{"colorZmax = 2.5e-07", "line 3 holds another value"},
                                                {"contourCount = -1", "a whole number from 0 to 2147483647 is needed"}}));
}

}  // namespace
}  // namespace gridtint
