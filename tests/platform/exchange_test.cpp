// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/exchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/dialog.h"
#include "platform/headless_ui.h"

namespace gridtint {
namespace {

// Checks how the text in dialog controls becomes values and back, first through the free scan and
// show functions, then through a sample dialog whose exchange table binds controls to members.
// Opening the dialog, or a Show, writes the members to the controls. A Read goes the other way in
// table order and stops at the first failure, leaving a message and moving the focus. The last
// tests drive the same dialog as a person would, typing, clicking and pressing OK, with a headless
// UI in place of a screen.
TEST(ExchangeScan, IntegerBoxReadsLikePercentD) {
    struct Case {
        std::string text;
        bool ok;
        int value;
    } cases[] = {
        {"12abc", true, 12},
        {"  -7", true, -7},
        {"\t+3 apples", true, 3},
        {"0x1F", true, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},  // beyond int: refused, never wrapped
        {"", false, 0},
        {"abc", false, 0},
        {"-", false, 0},
        {"- 4", false, 0},
        {std::string(62, ' ') + "5", true, 5},
        {std::string(63, ' ') + "5", false, 0},  // only 63 characters are scanned
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: '" + c.text + "'");
        // No case expects -99, so a scan that wrote to v and then failed would show up in the
        // second check.
        int v = -99;
        EXPECT_EQ(scanInteger(c.text, v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : -99);  // a failed read leaves the value
    }
}

TEST(ExchangeScan, RealBoxReadsLikePercentLfAndShowsFifteenDigits) {
    double v = -1;
    EXPECT_TRUE(scanReal("1,5", v));
    EXPECT_EQ(v, 1.0);
    EXPECT_TRUE(scanReal("  -2.5e3xyz", v));
    EXPECT_EQ(v, -2500.0);
    EXPECT_FALSE(scanReal("abc", v));
    EXPECT_FALSE(scanReal("", v));
    EXPECT_EQ(v, -2500.0);
    // The digit is the 400th character and the scan gives up before it, as the integer scan does
    // with a digit in 64th place.
    EXPECT_FALSE(scanReal(std::string(399, ' ') + "1", v));

    // As a double the sum is 0.30000000000000004; fifteen significant digits round that tail away.
    EXPECT_EQ(showReal(0.1 + 0.2), "0.3");
    EXPECT_EQ(showReal(1e-20), "1e-20");
    EXPECT_EQ(showReal(123456789012345678.0), "1.23456789012346e+17");
    EXPECT_EQ(showReal(-9999), "-9999");
    // The 15-digit text reads back as a nearby double, not the same one.
    ASSERT_TRUE(scanReal(showReal(0.1 + 0.2), v));
    EXPECT_NE(v, 0.1 + 0.2);
    EXPECT_EQ(rangeMessage(3, 256), "Enter an integer between 3 and 256.");
}

// A dialog with one control of every kind, in this exchange order.
struct SampleDialog : Dialog {
    int count = 4;
    double step = 0.5;
    std::string name = "a.dat";
    int flag = 1;
    int mode = 2;
    int focusNotes = 0;
    int lastFocus = 0;

    void DoDataExchange(ExchangeTable& t) override {
        t.integerBox(10, "count", count, kDigitsOnly);
        // The range names no control. A value outside it is reported against box 10, exchanged
        // just before, so these two lines must stay together.
        t.integerRange(3, 256);
        t.realBox(11, "step", step);
        t.textBox(12, "name", name, kReadOnly);
        t.checkBox(13, "flag", flag);
        // mode holds a position in this list, not a control id: 2 stands for button 22.
        t.radioGroup("mode", mode, {{20, "a"}, {21, "b"}, {22, "c"}});
    }
    void OnSetFocus(int id) override {
        ++focusNotes;
        lastFocus = id;
    }
};

TEST(ExchangeDialog, ShowWritesEveryKind) {
    SampleDialog d;
    d.onOpen();
    const Controls& c = d.controls();
    EXPECT_EQ(c.text(10), "4");
    EXPECT_EQ(c.text(11), "0.5");
    EXPECT_EQ(c.text(12), "a.dat");
    EXPECT_EQ(c.checkState(13), 1);
    EXPECT_EQ(c.checkState(20) + c.checkState(21), 0);
    EXPECT_EQ(c.checkState(22), 1);

    // A check value outside 0..2 is reset in the copy; an out-of-range radio
    // value checks no button and reads back as -1.
    d.flag = 7;
    d.mode = 5;
    d.updateData(Exchange::Show);
    EXPECT_EQ(d.flag, 0);
    EXPECT_EQ(c.checkState(22), 0);
    EXPECT_TRUE(d.updateData(Exchange::Read));
    EXPECT_EQ(d.mode, -1);
}

TEST(ExchangeDialog, ReadStopsAtFirstFailureWithMessageAndFocus) {
    struct Case {
        const char* countText;
        const char* stepText;
        const char* message;  // null: the read succeeds
        int focus;
    } cases[] = {
        {"2", "9", "Enter an integer between 3 and 256.", 10},
        {"257", "9", "Enter an integer between 3 and 256.", 10},
        {"", "9", "Enter an integer.", 10},
        {"12abc", "x", "Enter a number.", 11},
        {"256", "1,5", nullptr, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.countText) + " / " + k.stepText);
        HeadlessUi ui;
        SampleDialog d;
        d.attachUi(ui);
        d.onOpen();
        // The texts are set after onOpen, because opening shows the members and would write over
        // them.
        d.controls().setText(10, k.countText);
        d.controls().setText(11, k.stepText);
        // flag opened as 1. The cleared box reaches it only if both number boxes pass, so its
        // value tells whether the read went on.
        d.controls().setCheckState(13, 0);
        bool ok = d.updateData(Exchange::Read);
        if (!k.message) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(ui.messages().empty());
            EXPECT_EQ(d.count, 256);
            EXPECT_EQ(d.step, 1.0);
            EXPECT_EQ(d.flag, 0);
            continue;
        }
        EXPECT_FALSE(ok);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, k.message);
        EXPECT_EQ(ui.messages()[0].buttons, Buttons::Ok);
        EXPECT_EQ(d.controls().focus(), k.focus);
        EXPECT_EQ(d.lastFocus, k.focus);
        EXPECT_EQ(d.flag, 1);  // later controls were not read
    }
}

TEST(ExchangeDialog, RangeFailureKeepsTheValueReadAndOkStaysOpen) {
    HeadlessUi ui;
    SampleDialog d;
    d.attachUi(ui);
    d.onOpen();
    d.controls().setText(10, "2");
    d.press(kIdOk);
    EXPECT_FALSE(d.ended());
    EXPECT_EQ(d.count, 2);  // the box was read before its range was checked
    // 3 is the lower limit itself, which the range accepts.
    d.controls().setText(10, "3");
    d.press(kIdOk);
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(d.result(), DialogResult::Ok);
}

TEST(ExchangeDialog, UserTypesChecksAndClicksLikeAPerson) {
    HeadlessUi ui;
    SampleDialog d;
    // The hook acts while runModal has the dialog open, so nothing here calls onOpen or attachUi
    // first.
    ui.onModal = [&](Dialog& dlg) {
        DialogUser user(dlg);
        EXPECT_FALSE(user.type(10, "-5"));  // digits only
        EXPECT_FALSE(user.type(12, "b.dat"));  // read-only
        EXPECT_FALSE(user.type(99, "1"));  // no such box
        // Refused typing must not move the focus either, or the count of notifications below would
        // be off.
        EXPECT_EQ(user.focus(), 0);
        EXPECT_TRUE(user.type(10, "17"));
        EXPECT_EQ(user.focus(), 10);
        EXPECT_TRUE(user.type(11, "2.25"));
        EXPECT_TRUE(user.setChecked(13, false));
        EXPECT_TRUE(user.clickRadio(20));
        // Button 22 was checked at opening because mode was 2; clicking 20 clears it.
        EXPECT_FALSE(user.checked(22));
        user.press(kIdOk);
        return dlg.result();
    };
    EXPECT_EQ(ui.runModal(d), DialogResult::Ok);
    EXPECT_EQ(d.count, 17);
    EXPECT_EQ(d.step, 2.25);
    EXPECT_EQ(d.flag, 0);
    EXPECT_EQ(d.mode, 0);
    EXPECT_EQ(d.name, "a.dat");
    // One notification per move into another control.
    EXPECT_EQ(d.focusNotes, 4);
}

TEST(ExchangeDialog, FailedReadNotifiesFocusEvenWhenTheBoxHeldIt) {
    HeadlessUi ui;
    SampleDialog d;
    d.attachUi(ui);
    d.onOpen();
    DialogUser user(d);
    ASSERT_TRUE(user.type(11, "nothing"));
    EXPECT_EQ(d.focusNotes, 1);
    // Box 10 still shows 4 and passes, so the read fails at box 11, where the focus already is.
    user.press(kIdOk);
    EXPECT_EQ(d.focusNotes, 2);
    EXPECT_EQ(d.lastFocus, 11);
}

}  // namespace
}  // namespace gridtint
