// SPDX-License-Identifier: GPL-3.0-or-later
// How long ticking View > "Follow file" holds the window on a large file:
// the main frame on Qt's offscreen platform shows FILE (opened as the
// window opens it, the dialogs accepted in memory), and each round ticks
// Follow file and clears it again. Printed per round: how long the tick
// kept the window's thread (no event, paint or wheel is served meanwhile),
// and how long until following was ready (the file's first read done).
// It runs the first read both ways: on the window's thread, as it once
// ran, and on the follower's own thread, as it runs now.
//
// Usage: bench_follow_window FILE [ROUNDS]   (x y z lines with one header line)
#include <QAction>
#include <QApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/headless_ui.h"
#include "qt/file_follow.h"
#include "qt/main_frame.h"
#include "qt/qt_ui.h"
#include "shell/commands.h"
#include "shell/open_data_file.h"

namespace {

using namespace gridtint;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [ROUNDS]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;

    auto s = std::make_unique<AppState>();
    qt::QtUi ui;
    qt::CMainFrame frame(*s, ui);
    frame.resize(1000, 700);
    frame.show();
    s->columnCount = 3;
    {
        HeadlessUi headless;
        OpenOptions o;
        o.path = std::string(argv[1]);
        if (!openDataFile(*s, headless, o)) {
            std::fprintf(stderr, "cannot open %s\n", argv[1]);
            return 1;
        }
    }
    qt::FileFollowWatch* follow = frame.fileFollow();
    QAction* item = frame.action(cmd::kFollowFile);
    for (const bool ownThread : {false, true}) {
        // On the window's thread the read runs inside the tick, as it did
        // before it had a thread of its own.
        if (ownThread)
            follow->setMarkStarter({});
        else
            follow->setMarkStarter([](std::function<void()> work) { work(); });
        for (int r = 0; r < rounds; ++r) {
            const Clock::time_point t0 = Clock::now();
            item->trigger();
            const double held = msSince(t0);
            while (follow->session().marking()) {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                QThread::usleep(200);
            }
            const double ready = msSince(t0);
            std::printf("%-22s round %d: window held %8.1f ms, following ready after %8.1f ms\n",
                        ownThread ? "own thread" : "window's thread", r + 1, held, ready);
            item->trigger();
            QApplication::processEvents();
        }
    }
    return 0;
}
