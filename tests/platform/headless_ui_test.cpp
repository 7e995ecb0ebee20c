// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/headless_ui.h"

#include <gtest/gtest.h>

#include "platform/dialog.h"

namespace gridtint {
namespace {

TEST(HeadlessUi, RecordsMessagesAndAnswersFromScript) {
    HeadlessUi ui;
    ui.scriptAnswers({Answer::No});
    // An Ok-only box takes nothing from the script, so the queued No is still there for the
    // question that follows.
    EXPECT_EQ(ui.messageBox("warn", Buttons::Ok), Answer::Ok);
    EXPECT_EQ(ui.messageBox("continue?", Buttons::YesNo), Answer::No);
    EXPECT_EQ(ui.messageBox("again?", Buttons::YesNo), Answer::Yes);  // script exhausted
    ASSERT_EQ(ui.messages().size(), 3u);
    EXPECT_EQ(ui.messages()[1].buttons, Buttons::YesNo);
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{"warn", "continue?", "again?"}));
}

TEST(HeadlessUi, FileChooserFollowsScriptAndKeepsPathOnCancel) {
    HeadlessUi ui;
    ui.scriptFiles({"a.dat", ""});
    std::string path = "start.dat";
    EXPECT_TRUE(ui.chooseFile(0, "Open data file", {}, path));
    EXPECT_EQ(path, "a.dat");
    // The empty entry acts as a cancel; the call after it finds the script used up and cancels
    // too.
    EXPECT_FALSE(ui.chooseFile(0, "Open data file", {}, path));
    EXPECT_FALSE(ui.chooseFile(0, "Open data file", {}, path));
    EXPECT_EQ(path, "a.dat");
}

struct StubbornDialog : Dialog {
    int okPresses = 0;
    void OnOK() override { ++okPresses; }  // never closes by itself
};

TEST(HeadlessUi, ModalWithoutHookPressesOkThenCancels) {
    HeadlessUi ui;
    Dialog plain;
    EXPECT_EQ(ui.runModal(plain), DialogResult::Ok);
    StubbornDialog stubborn;
    EXPECT_EQ(ui.runModal(stubborn), DialogResult::Cancel);
    EXPECT_EQ(stubborn.okPresses, 1);
}

}  // namespace
}  // namespace gridtint
