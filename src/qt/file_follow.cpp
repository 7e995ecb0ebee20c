// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/file_follow.h"

#include <filesystem>
#include <utility>

#include <QTime>

#include "qt/qt_ui.h"

namespace gridtint::qt {

FileFollowWatch::FileFollowWatch(AppState& s, QtUi& ui, std::function<void(const std::function<void(Ui&)>&)> runChain,
                                 std::function<bool()> busy, QObject* parent)
    : QObject(parent), s_(s), ui_(ui), runChain_(std::move(runChain)), busy_(std::move(busy)) {
    gather_.setSingleShot(true);
    connect(&gather_, &QTimer::timeout, this, [this] { update(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { changed(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { changed(); });
    // Every answer counts, also those given in chains run before following.
    ui_.onAnswer = [this](const std::string& question, Answer answer) { answers_.remember(question, answer); };
    session_.runMark = [this](std::shared_ptr<PendingMark> mark) { runMark(std::move(mark)); };
}

FileFollowWatch::~FileFollowWatch() {
    ui_.onAnswer = nullptr;
    session_.stop();  // a mark under way stops at its next piece
    joinMark();
}

void FileFollowWatch::joinMark() {
    if (markThread_.joinable()) markThread_.join();
}

void FileFollowWatch::runMark(std::shared_ptr<PendingMark> mark) {
    // The result comes back as an event of this object: one still queued
    // when it is destroyed goes with it.
    std::function<void()> work = [this, mark]() mutable {
        mark->run();
        {
            // Handed over whole: this thread keeps no share of it.
            std::lock_guard<std::mutex> hold(doneLock_);
            doneMarks_.push_back(std::move(mark));
        }
        QMetaObject::invokeMethod(
            this,
            [this] {
                std::shared_ptr<PendingMark> done;
                {
                    std::lock_guard<std::mutex> hold(doneLock_);
                    if (doneMarks_.empty()) return;
                    done = std::move(doneMarks_.front());
                    doneMarks_.pop_front();
                }
                markDone(done);
            },
            Qt::QueuedConnection);
    };
    if (startMark_) return startMark_(std::move(work));
    joinMark();
    markThread_ = std::thread(std::move(work));
}

void FileFollowWatch::markDone(const std::shared_ptr<PendingMark>& mark) {
    if (!session_.finishMark(mark)) return;
    // Records written (or the file removed) while it was read are taken
    // at once.
    watchLoadedFile();
    changed();
}

void FileFollowWatch::setOn(bool on) {
    gather_.stop();
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    if (!on) {
        session_.stop();
        return;
    }
    if (refused()) return;
    session_.start(s_);
    watchLoadedFile();
}

bool FileFollowWatch::refused() {
    const std::string why = followRefusal(s_);
    if (why.empty()) return false;
    gather_.stop();
    session_.stop();
    if (onStopped) onStopped();
    showMessage(ui_, why);
    return true;
}

void FileFollowWatch::afterChain() {
    if (!on() || updating_) return;
    if (session_.afterChain(s_) && refused()) return;
    watchLoadedFile();
}

void FileFollowWatch::watchLoadedFile() {
    if (s_.loadedFileName.empty()) return;
    const QString file = QString::fromStdString(s_.loadedFileName);
    std::filesystem::path folder = std::filesystem::absolute(s_.loadedFileName).parent_path();
    const QString dir = QString::fromStdString(folder.string());
    // A path watched already is refused with a warning; a file replaced by
    // a rename has fallen out of the list and is added again.
    if (!watcher_.files().contains(file)) {
        if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
        watcher_.addPath(file);
    }
    if (!watcher_.directories().contains(dir)) {
        if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
        watcher_.addPath(dir);
    }
}

void FileFollowWatch::changed() {
    // Not restarted by later changes: a file written without pause is
    // still shown every kGatherMs.
    if (on() && !gather_.isActive()) gather_.start(kGatherMs);
}

void FileFollowWatch::update() {
    if (!on()) return;
    // A dialog or a read of another chain is under way: its state is not
    // to be changed beneath it.
    if (busy_()) {
        gather_.start(kGatherMs);
        return;
    }
    FollowOutcome outcome;
    updating_ = true;
    runChain_([&](Ui& chainUi) { outcome = session_.update(s_, chainUi, answers_); });
    updating_ = false;
    watchLoadedFile();
    switch (outcome.kind) {
        case FollowOutcome::Appended:
        case FollowOutcome::Reloaded:
            ui_.showStatus("Updated " + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString() +
                           (outcome.note.empty() ? "" : ": " + outcome.note));
            break;
        case FollowOutcome::Stopped:
            setOn(false);
            if (onStopped) onStopped();
            ui_.showStatus(outcome.note);
            break;
        case FollowOutcome::Failed:
        case FollowOutcome::Unreadable:
            if (!outcome.note.empty()) ui_.showStatus(outcome.note);
            break;
        case FollowOutcome::Nothing:
            break;
    }
}

}  // namespace gridtint::qt
