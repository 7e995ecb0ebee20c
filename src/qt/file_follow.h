// SPDX-License-Identifier: GPL-3.0-or-later
// View > "Follow file" in the window: watches the loaded data file and its
// folder (a file replaced by a rename shows only there), gathers a burst of
// changes into one update a moment later, runs the update as a command
// chain and tells the outcome in the status bar ("Updated 14:03:27", or
// once what keeps the picture from following).
//
// What an update does is FollowSession's; this class only watches, waits
// and reports. It keeps the answers the user gives to questions, which an
// unattended reload gives again.
//
// The first read of a followed file goes through the whole file: it runs
// on a thread of this object's own while the window goes on painting and
// taking input, and its result is taken back on the window's thread.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include "shell/follow_file.h"

namespace gridtint {
struct AppState;
}  // namespace gridtint

namespace gridtint::qt {

class QtUi;

class FileFollowWatch : public QObject {
public:
    // runChain runs a chain as a command does; busy says whether a chain or
    // a read runs now, when the update has to wait.
    FileFollowWatch(AppState& s, QtUi& ui, std::function<void(const std::function<void(Ui&)>&)> runChain,
                    std::function<bool()> busy, QObject* parent);
    ~FileFollowWatch() override;

    // Checked: follow the file loaded now (and whatever later loads load).
    void setOn(bool on);
    bool on() const { return session_.active(); }
    // After a command chain ran: another load is followed from now on.
    void afterChain();
    // Called when following stopped by itself (the status bar says why):
    // the window clears its check mark.
    std::function<void()> onStopped;
    // The changes of one burst are taken together this long after its first.
    static constexpr int kGatherMs = 150;

    const FollowSession& session() const { return session_; }

    // Starts work (a mark, and its way back to the window's thread) away
    // from the window's thread; the default runs it on the thread of this
    // object's own (as an empty starter does). Tests hold it to see the
    // window go on meanwhile.
    void setMarkStarter(std::function<void(std::function<void()>)> starter) { startMark_ = std::move(starter); }

private:
    // Stops following, after saying why, when the loaded file cannot be
    // followed (see followRefusal); false when it can.
    bool refused();
    void watchLoadedFile();
    void changed();
    void update();
    void runMark(std::shared_ptr<PendingMark> mark);
    void markDone(const std::shared_ptr<PendingMark>& mark);
    void joinMark();

    AppState& s_;
    QtUi& ui_;
    std::function<void(const std::function<void(Ui&)>&)> runChain_;
    std::function<bool()> busy_;
    QFileSystemWatcher watcher_;
    QTimer gather_;
    FollowSession session_;
    AnswerMemory answers_;
    bool updating_ = false;
    std::function<void(std::function<void()>)> startMark_;
    std::thread markThread_;
    // Reads done on the mark's thread, oldest first, each waiting for its
    // event; the window's thread takes them. The event itself carries none:
    // Qt may release an event's function on the thread that posted it,
    // after the window's thread has used it, behind a count the thread
    // checker cannot see.
    std::mutex doneLock_;
    std::deque<std::shared_ptr<PendingMark>> doneMarks_;
};

}  // namespace gridtint::qt
