// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/manual_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/headless_ui.h"
#include "shell/about_dlg.h"
#include "shell/commands.h"
#include "state/app_state.h"
#include "support/temp_dir.h"

namespace gridtint {
namespace {

const std::string kBuiltManual = GRIDTINT_BINARY_DIR "/doc/manual.html";

TEST(ManualPath, InstalledBesideTheProgramElseTheBuildTreesElseNone) {
    testing::TempDir dir;
    namespace fs = std::filesystem;
    // A prefix unpacked anywhere, as dpkg -x does: bin/ and share/doc/.
    fs::create_directories(dir.path() / "bin");
    fs::create_directories(dir.path() / "share/doc/gridtint");
    const std::string installed = dir.write("share/doc/gridtint/manual.html", "<html></html>");
    EXPECT_EQ(findManual(dir.file("bin")), installed);

    // The build makes the manual before the tests run; a program whose
    // prefix has none (the build tree's own) is given that one.
    ASSERT_TRUE(fs::is_regular_file(kBuiltManual)) << kBuiltManual;
    fs::create_directories(dir.path() / "empty/bin");
    EXPECT_EQ(findManual(dir.file("empty/bin")), kBuiltManual);
    EXPECT_EQ(findManual(""), kBuiltManual);
    // A folder named manual.html is not the manual.
    fs::create_directories(dir.path() / "odd/bin");
    fs::create_directories(dir.path() / "odd/share/doc/gridtint/manual.html");
    EXPECT_EQ(findManual(dir.file("odd/bin")), kBuiltManual);

    // This test program runs from the build tree, so that is what it finds.
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(programFolder(), fs::path(std::string(self, static_cast<std::size_t>(n))).parent_path().string());
    EXPECT_EQ(manualPath(), kBuiltManual);
}

TEST(ManualPath, HelpOpensItAndAboutNamesIt) {
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    onManual(*s, ui);
    EXPECT_EQ(ui.documentsOpened, std::vector<std::string>{manualPath()});
    EXPECT_TRUE(ui.messages().empty());

    // No browser to start: said, not passed over.
    ui.refuseDocuments = true;
    onManual(*s, ui);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Cannot open the manual " + manualPath() + " in a browser.");

    EXPECT_EQ(aboutHomeLine("/usr/share/doc/gridtint/manual.html"), "Home: /usr/share/doc/gridtint/manual.html");
    EXPECT_EQ(aboutHomeLine(""), "Home: the manual is not installed");
}

}  // namespace
}  // namespace gridtint
