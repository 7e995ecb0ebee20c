// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/qt_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QSettings>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace gridtint::qt {
namespace {

// The override cursor now: Qt::ArrowCursor when none is set.
Qt::CursorShape cursorShape() {
    const QCursor* c = QApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

// Closes the next modal box once it is open, noting the cursor it shows.
void closeNextBox(Qt::CursorShape& seen) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &seen] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = cursorShape();
        box->done(0);
        poll->stop();
        poll->deleteLater();
    });
    poll->start(10);
}

// A read shows its progress no faster than a screen shows pictures: each
// showing repaints at once, and a read of small blocks would spend more on
// that than on itself. Its first report and its end always get through.
TEST(QtUi, AReadShowsItsProgressAtAScreensPace) {
    QtUi ui;
    std::vector<int> shown;
    ui.onProgress = [&](int percent) { shown.push_back(percent); };
    for (int percent = 0; percent <= 100; ++percent) ui.progress(percent);
    ui.progress(-1);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), -1);
    EXPECT_LT(shown.size(), 50u) << "a hundred reports within a moment";

    // The next read starts over; a report a frame after the last one shows,
    // and so does one held back, at the next turn a block's check brings.
    shown.clear();
    ui.progress(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ui.progress(6);
    ui.progress(7);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ui.cancelRequested());
    ui.progress(-1);
    EXPECT_EQ(shown, (std::vector<int>{5, 6, 7, -1}));
}

// A box shown inside a stage must be usable: the arrow shows while it is
// open, and the wait cursor comes back after it until the outermost guard
// closes.
// A chain runs off the window's thread, which goes on meanwhile (its timers
// fire, as its paints and a Cancel would come); the box the chain asks for
// is opened by the window's thread, and its answer goes back to the chain;
// a stop asked on the window's thread reaches the chain's next look.
TEST(QtUi, AChainRunsOnAThreadOfItsOwnWhileTheWindowGoesOn) {
    QtUi ui;
    QWidget window;
    ui.setMainWindow(&window);
    window.show();
    const std::thread::id windowThread = std::this_thread::get_id();
    std::atomic<bool> ticked = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ticked = true;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            EXPECT_EQ(std::this_thread::get_id(), windowThread);
            box->done(QMessageBox::No);
        }
    });
    tick.start(5);
    std::thread::id chainThread;
    Answer answer = Answer::Yes;
    bool stopSeen = false;
    std::atomic<bool> stopAsked = false;
    ui.runChain([&](Ui& chainUi) {
        chainThread = std::this_thread::get_id();
        // Nothing but the window's own loop can set this.
        while (!ticked) std::this_thread::yield();
        answer = chainUi.messageBox("Keep going?", Buttons::YesNo);
        chainUi.progress(0);
        // A read shows its Cancel button with its first report.
        while (!ui.reading()) std::this_thread::yield();
        QMetaObject::invokeMethod(&window, [&] {
            ui.requestCancel();
            stopAsked = true;
        }, Qt::QueuedConnection);
        while (!stopAsked) std::this_thread::yield();
        stopSeen = chainUi.cancelRequested();
        chainUi.progress(-1);
    });
    EXPECT_NE(chainThread, windowThread);
    EXPECT_EQ(answer, Answer::No);
    EXPECT_TRUE(stopSeen);
    EXPECT_FALSE(ui.reading());
    EXPECT_FALSE(ui.cancelRequested()) << "the next read starts unstopped";
}

TEST(QtUi, BoxesInsideNestedGuardsShowTheArrow) {
    QtUi ui;
    ASSERT_EQ(cursorShape(), Qt::ArrowCursor);
    Qt::CursorShape whileOpen = Qt::WaitCursor;
    {
        BusyCursor chain(ui);
        {
            BusyCursor stage(ui);
            EXPECT_EQ(cursorShape(), Qt::WaitCursor);
            closeNextBox(whileOpen);
            ui.messageBox("a stage's message", Buttons::Ok);
            EXPECT_EQ(whileOpen, Qt::ArrowCursor);
            EXPECT_EQ(cursorShape(), Qt::WaitCursor);
        }
        EXPECT_EQ(cursorShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(cursorShape(), Qt::ArrowCursor);
    // One override was pushed and popped: none is left on the stack.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Answers the next file chooser: chooses the type filterText, types name
// into its name field and confirms. Typed, not selectFile: once the
// chooser has the focus, selectFile leaves the name field as it was, and
// whether it has it yet is up to the window system.
void answerNextChooser(const QString& filterText, const QString& name) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, filterText, name] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser) return;
        auto* field = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (field) {
            chooser->selectNameFilter(filterText);
            field->setText(name);
            static_cast<QDialog*>(chooser)->accept();  // QFileDialog hides it, the dialog does not
        } else {
            ADD_FAILURE() << "the chooser has no name field";
            chooser->reject();
        }
        poll->stop();
        poll->deleteLater();
    });
    poll->start(10);
}

TEST(QtUi, ASaveChooserOfSeveralTypesNamesABareFileByTheTypeChosen) {
    const std::vector<FileFilter> pictures = {
        {"PNG images", "*.png"}, {"SVG drawings", "*.svg"}, {"All Files", "*.*"}};
    const std::vector<FileFilter> single = {{"Config files", "*.gcnf"}, {"All Files", "*.*"}};
    const struct {
        const std::vector<FileFilter>* filter;
        const char* chosenType;
        const char* typed;
        const char* result;
    } cases[] = {
        {&pictures, "SVG drawings (*.svg)", "fig", "fig.svg"},
        {&pictures, "PNG images (*.png)", "fig", "fig.png"},
        {&pictures, "SVG drawings (*.svg)", "fig.pdf", "fig.pdf"},
        {&pictures, "All Files (*)", "fig", "fig"},
        {&single, "Config files (*.gcnf)", "mine", "mine"},
    };
    // A folder of its own: in a shared one, a file another test leaves
    // there under a name typed here would be selected in the list.
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.chosenType) + " " + c.typed);
        QtUi ui;
        std::string path = folder.filePath(QStringLiteral("start")).toStdString();
        answerNextChooser(QString::fromUtf8(c.chosenType), QString::fromUtf8(c.typed));
        ASSERT_TRUE(ui.chooseFile(1, "Export image", *c.filter, path));
        EXPECT_EQ(QFileInfo(QString::fromStdString(path)).fileName().toStdString(), c.result);
        EXPECT_EQ(QFileInfo(QString::fromStdString(path)).absolutePath(), folder.path());
    }
}

// Each kind of chooser starts in the folder it was last confirmed in, for a
// proposal that names no folder and no file of the current one; another
// kind keeps its own.
TEST(QtUi, AChooserStartsWhereItsKindWasLastConfirmed) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath("data"));
    const QString data = folder.filePath("data");
    QtUi ui;
    const std::vector<FileFilter> all = {{"All Files", "*.*"}};
    std::string path = (data + "/survey.dat").toStdString();
    answerNextChooser("All Files (*)", "survey.dat");
    ASSERT_TRUE(ui.chooseFile(1, "Open data file", all, path));

    QString startedIn;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &startedIn] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser) return;
        startedIn = chooser->directory().absolutePath();
        static_cast<QDialog*>(chooser)->reject();
        poll->stop();
        poll->deleteLater();
    });
    poll->start(10);
    std::string bare = "nowhere-here.dat";
    EXPECT_FALSE(ui.chooseFile(0, "Open data file", all, bare));
    EXPECT_EQ(startedIn, data);
    EXPECT_EQ(bare, "nowhere-here.dat");
    EXPECT_NE(QSettings().value("folders/Open config file").toString(), data);
}

}  // namespace
}  // namespace gridtint::qt
