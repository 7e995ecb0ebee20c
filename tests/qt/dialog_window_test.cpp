// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/dialog_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>

#include "platform/headless_ui.h"
#include "shell/dlg_color.h"
#include "shell/dlg_data.h"
#include "shell/dlg_fdata_set.h"
#include "state/app_state.h"

namespace gridtint::qt {
namespace {

// A dialog whose focus notifications are counted, with a box of each kind.
struct Probe : Dialog {
    int count = 7;
    double real = 1.5;
    std::string name = "a b";
    int flag = 1;
    int choice = 5;  // outside its group: no button checked
    // Ids in the order OnSetFocus reported them, so a doubled or missing notification shows.
    std::vector<int> focusNotes;

    // The same declarations serve showing and reading. A range belongs to the box declared just
    // before it, so 0 to 100 limits box 10.
    void DoDataExchange(ExchangeTable& t) override {
        t.integerBox(10, "count", count, kDigitsOnly, "Count");
        t.integerRange(0, 100);
        t.realBox(11, "real", real, kNoFlags, "Real");
        t.textBox(12, "name", name, kReadOnly, "Name");
        t.checkBox(13, "flag", flag, kNoFlags, "Flag");
        t.radioGroup("choice", choice, {{20, "one"}, {21, "two"}, {22, "three"}});
    }
    void OnSetFocus(int id) override { focusNotes.push_back(id); }
};

// Gives null when the widget is of another class. The tests use the result unchecked, so id and
// type must match the dialog's declarations.
template <class T>
T* control(DialogWindow& w, int id) {
    return qobject_cast<T*>(w.widget(id));
}

// Focus checks mean something only in the active window. A failed ASSERT here leaves just this
// helper; the calling test goes on.
void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

TEST(DialogWindow, ShowsAndReadsTheCopyThroughRealWidgets) {
    HeadlessUi ui;
    Probe probe;
    DialogWindow w(probe, ui, nullptr);
    w.start();
    EXPECT_EQ(control<QLineEdit>(w, 10)->text(), "7");
    EXPECT_EQ(control<QLineEdit>(w, 11)->text(), "1.5");
    EXPECT_TRUE(control<QLineEdit>(w, 12)->isReadOnly());
    EXPECT_TRUE(control<QCheckBox>(w, 13)->isChecked());
    for (int id : {20, 21, 22}) EXPECT_FALSE(control<QRadioButton>(w, id)->isChecked()) << id;

    // Digits-only boxes take no other key; radio buttons exclude each other.
    control<QLineEdit>(w, 10)->clear();
    // The minus sign and the x are refused one key at a time, which leaves 42.
    QTest::keyClicks(control<QLineEdit>(w, 10), "-4x2");
    EXPECT_EQ(control<QLineEdit>(w, 10)->text(), "42");
    QTest::mouseClick(control<QRadioButton>(w, 21), Qt::LeftButton);
    QTest::mouseClick(control<QRadioButton>(w, 22), Qt::LeftButton);
    EXPECT_FALSE(control<QRadioButton>(w, 21)->isChecked());
    // The comma ends the number: the read still succeeds and stores 2.0.
    control<QLineEdit>(w, 11)->setText("2,5");
    ASSERT_TRUE(probe.updateData(Exchange::Read));
    EXPECT_EQ(probe.count, 42);
    EXPECT_EQ(probe.real, 2.0);
    // The choice is the button's position in its group, counted from 0, so id 22 gives 2.
    EXPECT_EQ(probe.choice, 2);
}

TEST(DialogWindow, AFailedReadPutsTheFocusInTheBoxAndNotifiesOnce) {
    HeadlessUi ui;
    Probe probe;
    DialogWindow w(probe, ui, nullptr);
    w.start();
    showActive(w);
    // Drops whatever notes opening the window caused, so that the list below holds only those of
    // the failed read.
    probe.focusNotes.clear();
    // One above the range's upper end. Setting the text directly moves no focus, so the focus
    // change comes from the read.
    control<QLineEdit>(w, 10)->setText("101");
    EXPECT_FALSE(probe.updateData(Exchange::Read));
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Enter an integer between 0 and 100."});
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.widget(10));
    // The rejected text is selected whole, so the next key typed replaces it.
    EXPECT_EQ(control<QLineEdit>(w, 10)->selectedText(), "101");
    EXPECT_EQ(probe.focusNotes, std::vector<int>{10});

    // The user moving the focus is notified once per move.
    QTest::mouseClick(control<QLineEdit>(w, 11), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(probe.focusNotes, (std::vector<int>{10, 11}));
}

TEST(DialogWindow, EscapeAndTheCloseBoxAreCancel) {
    // Each way of closing gets a fresh dialog, since a dialog that has ended could not show that
    // the second way ends it too.
    for (bool escape : {true, false}) {
        HeadlessUi ui;
        Probe probe;
        DialogWindow w(probe, ui, nullptr);
        w.start();
        showActive(w);
        if (escape)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.close();
        EXPECT_TRUE(probe.ended());
        EXPECT_EQ(probe.result(), DialogResult::Cancel);
        EXPECT_FALSE(w.isVisible());
    }
}

TEST(DialogWindow, DataDialogFocusOnTheColorRangeTurnsTheAutomaticRangeOff) {
    // Declared before the dialog and the window, so it is destroyed after them.
    auto s = std::make_unique<AppState>();
    s->gridNx = 3;
    HeadlessUi ui;
    DlgData data(*s, ui);
    DialogWindow w(data, ui, nullptr);
    w.start();
    showActive(w);
    ASSERT_TRUE(control<QCheckBox>(w, DlgData::kAutoColorRangeCheck)->isChecked());
    // Typed but never read into the copy, so 77 has to give way to 3 when the boxes are shown
    // again.
    control<QLineEdit>(w, DlgData::kGridNxBox)->setText("77");
    QTest::mouseClick(control<QLineEdit>(w, DlgData::kColorZminBox), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(control<QCheckBox>(w, DlgData::kAutoColorRangeCheck)->isChecked());
    // Every box went back to its copy value.
    EXPECT_EQ(control<QLineEdit>(w, DlgData::kGridNxBox)->text(), "3");
}

// A click on a method's radio button reaches the dialog: the grid size
// boxes show the proposal for scattered points, and the nearest cell the
// survey's size again.
TEST(DialogWindow, DataDialogMethodClickShowsTheProposedSize) {
    auto s = std::make_unique<AppState>();
    // The proposal for 800 points with maxima 18 and 36 is 20 by 40: that makes 800 cells, one per
    // point, in the same 1 to 2 proportion.
    s->gridNx = s->gridNy = 1;
    s->dataCount = 800;
    s->xMax = 18;
    s->yMax = 36;
    s->dx = s->dy = 1;
    HeadlessUi ui;
    DlgData data(*s, ui);
    DialogWindow w(data, ui, nullptr);
    w.start();
    showActive(w);
    QTest::mouseClick(control<QRadioButton>(w, DlgData::kLinearRadio), Qt::LeftButton);
    EXPECT_EQ(control<QLineEdit>(w, DlgData::kGridNxBox)->text(), "20");
    EXPECT_EQ(control<QLineEdit>(w, DlgData::kGridNyBox)->text(), "40");
    QTest::mouseClick(control<QRadioButton>(w, DlgData::kBinnedRadio), Qt::LeftButton);
    EXPECT_EQ(control<QLineEdit>(w, DlgData::kGridNxBox)->text(), "1");
    EXPECT_EQ(control<QLineEdit>(w, DlgData::kGridNyBox)->text(), "1");
}

// A group of radio buttons is one Tab stop, on the checked button (the
// first while none is); the arrow keys move through the group, round its
// ends, and check the button they reach.
TEST(DialogWindow, ArrowKeysMoveThroughARadioGroupThatIsOneTabStop) {
    auto s = std::make_unique<AppState>();
    // Mode 0 is the palette button, the first of the group, which is therefore the tab stop at the
    // start.
    s->displayMode = 0;
    HeadlessUi ui;
    DlgColor color(*s, ui);
    DialogWindow w(color, ui, nullptr);
    w.start();
    showActive(w);
    const int modes[] = {DlgColor::kPaletteRadio, DlgColor::kBwRadio, DlgColor::kGrayscaleRadio, DlgColor::kRgbRadio};
    // Reads the focus policies instead of pressing Tab, so the stops can be listed without moving
    // the focus.
    const auto tabStops = [&] {
        std::vector<int> stops;
        for (int id : modes)
            if (w.widget(id)->focusPolicy() & Qt::TabFocus) stops.push_back(id);
        return stops;
    };
    const auto checked = [&] {
        std::vector<int> on;
        for (int id : modes)
            if (control<QRadioButton>(w, id)->isChecked()) on.push_back(id);
        return on;
    };
    EXPECT_EQ(tabStops(), std::vector<int>{DlgColor::kPaletteRadio});
    // Each step starts where the one before ended. The fourth wraps from the last button to the
    // first, and the fifth wraps back. Right acts like Down and Left like Up.
    const struct {
        Qt::Key key;
        int reached;
    } steps[] = {{Qt::Key_Down, DlgColor::kBwRadio},       {Qt::Key_Right, DlgColor::kGrayscaleRadio},
                 {Qt::Key_Down, DlgColor::kRgbRadio},      {Qt::Key_Down, DlgColor::kPaletteRadio},
                 {Qt::Key_Up, DlgColor::kRgbRadio},        {Qt::Key_Left, DlgColor::kGrayscaleRadio}};
    w.widget(DlgColor::kPaletteRadio)->setFocus();
    for (const auto& step : steps) {
        // The key goes to whichever widget has the focus, so a step that fails to move it also
        // upsets the steps after it.
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(QApplication::focusWidget(), w.widget(step.reached)) << step.reached;
        EXPECT_EQ(checked(), std::vector<int>{step.reached});
        // The tab stop has to move along with the check, or Tab would come back to a button that
        // is no longer chosen.
        EXPECT_EQ(tabStops(), std::vector<int>{step.reached});
    }
    // Tab leaves the group at once.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (int id : modes) EXPECT_NE(QApplication::focusWidget(), w.widget(id)) << id;
    w.widget(kIdOk)->setFocus();
    // Waits for the focus to arrive, up to 20 seconds, because the Space below must reach the OK
    // button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.widget(kIdOk)->hasFocus(); }, 20000));
    // OK stores the mode the arrows chose.
    QTest::keyClick(w.widget(kIdOk), Qt::Key_Space);
    // The last arrow reached the grayscale button, third in the group, so its position 2 is
    // stored.
    EXPECT_EQ(s->displayMode, 2);

    // A group with no button checked stops on its first one.
    Probe probe;
    // The probe's choice of 5 matches none of its three buttons, so button 20 takes the tab stop
    // by being first.
    DialogWindow p(probe, ui, nullptr);
    p.start();
    EXPECT_TRUE(p.widget(20)->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(p.widget(21)->focusPolicy() & Qt::TabFocus);
}

TEST(DialogWindow, OkAndButtonsRunTheDialogsHandlers) {
    auto s = std::make_unique<AppState>();
    HeadlessUi ui;
    DlgFdataSet d(*s, ui);
    DialogWindow w(d, ui, nullptr);
    w.start();
    showActive(w);
    QTest::mouseClick(qobject_cast<QAbstractButton*>(w.widget(DlgFdataSet::kEditButton)), Qt::LeftButton);
    // The headless interface records the program that the edit button's handler asks for, so the
    // click can be checked by counting.
    EXPECT_EQ(ui.programsRun().size(), 1u);
    // One below the smallest accepted count, so OK must fail its read.
    control<QLineEdit>(w, DlgFdataSet::kColumnCountBox)->setText("2");
    QTest::mouseClick(qobject_cast<QAbstractButton*>(w.widget(kIdOk)), Qt::LeftButton);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Enter an integer between 3 and 256."});
    // A failed read keeps the dialog open, and the state keeps the 4 columns it started with: the
    // typed 2 never reaches it.
    EXPECT_FALSE(d.ended());
    EXPECT_EQ(s->columnCount, 4);
}

}  // namespace
}  // namespace gridtint::qt
