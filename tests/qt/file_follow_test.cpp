// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/file_follow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/headless_ui.h"
#include "qt/main_frame.h"
#include "shell/commands.h"
#include "shell/open_data_file.h"
#include "support/temp_dir.h"

namespace gridtint::qt {
namespace {

// The range is half-open: rows(4, 6) writes y = 4 and 5, growing a grid of rows 0 to 3 to gridNy
// 6.
std::string rows(int from, int to) {
    std::string out;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < 5; ++x) out += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x * y) + "\n";
    return out;
}

struct Followed {
    testing::TempDir dir;
    std::unique_ptr<AppState> s = std::make_unique<AppState>();
    QtUi ui;
    CMainFrame frame{*s, ui};
    std::string path;

    explicit Followed(int rowCount = 4) : path(dir.write("live.dat", "x y z\n" + rows(0, rowCount))) {
        frame.resize(1000, 700);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        s->columnCount = 3;
        HeadlessUi headless;
        OpenOptions o;
        o.path = path;
        EXPECT_TRUE(openDataFile(*s, headless, o)) << ::testing::PrintToString(headless.texts());
    }
    void append(const std::string& bytes) const { std::ofstream(path, std::ios::binary | std::ios::app) << bytes; }
    QString status() const { return frame.statusBar()->currentMessage(); }
};

// At the default, up to 250 waits of 20 ms; the final check counts a change during the last one.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    for (int i = 0; i < ms / 20 && !done(); ++i) QTest::qWait(20);
    return done();
}

TEST(FileFollowWatch, FollowsWhileCheckedAndStopsWhenCleared) {
    Followed f;
    QAction* item = f.frame.action(cmd::kFollowFile);
    ASSERT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(f.frame.fileFollow()->on());

    item->trigger();
    EXPECT_TRUE(f.frame.fileFollow()->on());
    f.append(rows(4, 6));
    EXPECT_TRUE(waitFor([&] { return f.s->gridNy == 6; }));
    EXPECT_TRUE(f.status().startsWith("Updated ")) << f.status().toStdString();
    EXPECT_EQ(imageReady(*f.s), 1);

    item->trigger();
    EXPECT_FALSE(f.frame.fileFollow()->on());
    f.append(rows(6, 7));
    QTest::qWait(3 * FileFollowWatch::kGatherMs);
    EXPECT_EQ(f.s->gridNy, 6);
}

// Records written after the load and before Follow file was checked come
// in at once.
TEST(FileFollowWatch, RecordsWrittenSinceTheLoadComeInWhenChecked) {
    Followed f;
    f.append("0 4 1\n1 4 2\n");
    f.frame.action(cmd::kFollowFile)->trigger();
    EXPECT_TRUE(waitFor([&] { return f.s->gridNy == 5; }));
    EXPECT_EQ(f.s->dataGrid[4][1], 2);
    EXPECT_TRUE(isMissing(f.s->dataGrid[4][2]));
}

TEST(FileFollowWatch, AFileGoneKeepsThePictureAndSaysSo) {
    Followed f;
    f.frame.action(cmd::kFollowFile)->trigger();
    std::filesystem::remove(f.path);
    EXPECT_TRUE(waitFor([&] { return f.status().startsWith("Cannot read"); })) << f.status().toStdString();
    EXPECT_EQ(imageReady(*f.s), 1);
    EXPECT_EQ(f.s->gridNy, 4);
    // Back under its name (a rename, as editors save): followed again.
    f.dir.write("new.dat", "new x y z\n" + rows(0, 7));
    std::filesystem::rename(f.dir.file("new.dat"), f.path);
    EXPECT_TRUE(waitFor([&] { return f.s->gridNy == 7; }));
}

// The first read of the followed file, which goes through all of it, is
// not the window's: while it is held the window's events go on, and once
// it ends the records written meanwhile come in.
TEST(FileFollowWatch, TheFirstReadLeavesTheWindowFree) {
    Followed f;
    std::function<void()> held;
    f.frame.fileFollow()->setMarkStarter([&held](std::function<void()> work) { held = std::move(work); });
    f.frame.action(cmd::kFollowFile)->trigger();
    ASSERT_TRUE(held);
    EXPECT_TRUE(f.frame.fileFollow()->session().marking());

    // The window's event loop goes on meanwhile.
    bool turned = false;
    QTimer::singleShot(0, &f.frame, [&turned] { turned = true; });
    EXPECT_TRUE(waitFor([&] { return turned; }));
    f.append(rows(4, 6));
    EXPECT_EQ(f.s->gridNy, 4);

    std::thread reader(std::move(held));
    reader.join();
    EXPECT_TRUE(waitFor([&] { return f.s->gridNy == 6; }));
    EXPECT_FALSE(f.frame.fileFollow()->session().marking());
}

// Writes z over the record (x, y) of the file in place, the size kept (one
// digit for another), dated a second after the file's last change.
void writeZOver(const std::string& path, int x, int y, char z) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string record = "\n" + std::to_string(x) + " " + std::to_string(y) + " ";
    const std::size_t at = bytes.find(record);
    ASSERT_NE(at, std::string::npos);
    const auto before = std::filesystem::last_write_time(path);
    {
        std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(static_cast<std::streamoff>(at + record.size()));
        io.put(z);
    }
    std::filesystem::last_write_time(path, before + std::chrono::seconds(1));
}

// The file written over in place after the load (or a reload) read it and
// before the first read of following: the window shows what the file holds
// now, not what the load read.
TEST(FileFollowWatch, AFileWrittenOverBeforeTheFirstReadIsLoadedAgain) {
    Followed f(200);  // the change lies far before the few KB checked at every look
    std::function<void()> held;
    f.frame.fileFollow()->setMarkStarter([&held](std::function<void()> work) { held = std::move(work); });
    auto release = [&held] {
        std::thread reader(std::move(held));
        held = nullptr;
        reader.join();
    };
    f.frame.action(cmd::kFollowFile)->trigger();
    ASSERT_TRUE(held);
    ASSERT_EQ(f.s->dataGrid[2][3], 6);
    writeZOver(f.path, 3, 2, '7');
    release();
    // Loaded again, and read for following again.
    ASSERT_TRUE(waitFor([&] { return f.s->dataGrid[2][3] == 7 && held; }));
    release();
    EXPECT_TRUE(waitFor([&] { return !f.frame.fileFollow()->session().marking(); }));

    // Replaced: the reload's first read is held in turn.
    {
        std::ofstream out(f.path, std::ios::binary);
        out << "new x y z\n" + rows(0, 201);
    }
    ASSERT_TRUE(waitFor([&] { return held && f.s->gridNy == 201; }));
    writeZOver(f.path, 4, 1, '5');
    release();
    ASSERT_TRUE(waitFor([&] { return f.s->dataGrid[1][4] == 5 && held; }));
    release();
    EXPECT_TRUE(waitFor([&] { return !f.frame.fileFollow()->session().marking(); }));
    EXPECT_EQ(f.s->dataGrid[2][3], 6);
    // Followed piecemeal from there.
    f.append(rows(201, 202));
    EXPECT_TRUE(waitFor([&] { return f.s->gridNy == 202; }));
    EXPECT_FALSE(held);
}

}  // namespace
}  // namespace gridtint::qt
