// SPDX-License-Identifier: GPL-3.0-or-later
// View > "Follow file" without the window: what happens when the followed
// file changes. Appended records update the grid in place and the map and
// image are built again; a file replaced, truncated or rewritten is loaded
// again through the Open chain with nobody in front of it (its dialogs
// accepted as filled with what the user typed into the "Data" dialog typed
// again, its questions answered as the user last answered them), and the
// loaded data take the place of the old only when the whole chain
// succeeded. A reload keeps every setting the user chose: an answer given
// on the user's behalf serves that reload only, and when the Data dialog
// refuses what the user typed, following stops and says why. The view window and the pick stay in both cases, and the
// map and image are built whether autoProcess is set or not: a followed
// file is there to be seen.
//
// It does not watch the file or read the clock; the window does both and
// calls update() when the file may have changed.
//
// Threads: everything here runs on one thread, except PendingMark::run
// (see FollowSession::runMark), which touches only its PendingMark until
// it is handed back.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/follow.h"
#include "platform/ui.h"

namespace gridtint {

struct AppState;

// The answers the user gave to Yes/No questions, one per kind of question:
// texts that differ only in their numbers are one kind.
class AnswerMemory {
public:
    void remember(const std::string& question, Answer answer) { answers_[kindOf(question)] = answer; }
    // The last answer to a question of that kind, if there was one.
    std::optional<Answer> answerFor(const std::string& question) const;
    static std::string kindOf(const std::string& question);

private:
    std::map<std::string, Answer> answers_;
};

// A Ui for a chain that runs unattended: dialogs are accepted as filled
// (as the batch renderer accepts them), questions answered from an
// AnswerMemory (Yes for a question never answered), and OK boxes kept as
// notes instead of being shown. Progress, the cursor and the Cancel
// request go to the Ui it stands in for; repaints are left to the caller.
class UnattendedUi : public Ui {
public:
    UnattendedUi(Ui& inner, const AnswerMemory& answers) : inner_(inner), answers_(answers) {}

    Answer messageBox(const std::string& text, Buttons buttons) override;
    void invalidate() override {}
    bool chooseFile(int, const std::string&, const std::vector<FileFilter>&, std::string&) override { return false; }
    bool runProgram(const std::string&, const std::string&) override { return false; }
    DialogResult runModal(Dialog& dialog) override;
    bool saveViewImage(const std::string&) override { return false; }
    void progress(int percent) override { inner_.progress(percent); }
    bool cancelRequested() override { return inner_.cancelRequested(); }
    void showStatus(const std::string& text) override { inner_.showStatus(text); }

    // The texts of the OK boxes the chain would have shown, in order.
    const std::vector<std::string>& notes() const { return notes_; }
    // The message with which the "Data" dialog first refused to close on
    // its OK, if it did.
    const std::optional<std::string>& refused() const { return refused_; }

protected:
    void setBusyCursor(bool on) override;

private:
    Ui& inner_;
    const AnswerMemory& answers_;
    std::vector<std::string> notes_;
    std::optional<std::string> refused_;
    std::optional<BusyCursor> busy_;  // the wait cursor on the Ui stood in for
};

// What one update did.
struct FollowOutcome {
    enum Kind {
        Nothing,     // no complete record was added; nothing changed
        Appended,    // the appended records are in the grid, map and image
        Reloaded,    // the file was loaded again from its start
        Failed,      // the update failed; the picture from before stays
        Unreadable,  // the file cannot be read; the picture from before stays
        Stopped,     // following stopped (the note says why); the picture from before stays
    } kind = Nothing;
    // For Failed, Unreadable and Stopped: what to tell the user, once.
    // Empty when it was said already. For Reloaded: what was different
    // about this load, when anything was.
    std::string note;
};

// The first read of a followed file, which goes through the whole file,
// to run away from the thread that owns the session: it holds a copy of
// the settings it needs, reads only them and the file, and goes back to
// the session with FollowSession::finishMark.
class PendingMark {
public:
    // On any thread, once.
    void run();
    // From any thread: the read stops at its next piece.
    void cancel() { cancel_.store(true, std::memory_order_relaxed); }

private:
    friend class FollowSession;
    std::unique_ptr<AppState> settings_;
    FileFollower follower_;
    std::atomic<bool> cancel_{false};
    // Set last by run(): whatever carries the mark back, what run() wrote
    // is seen by the thread that reads this.
    std::atomic<bool> done_{false};
};

class FollowSession {
public:
    // Where marks run: unset, each runs at once on the caller's thread;
    // set, each is handed to it, and the owner gives it back with
    // finishMark on the session's thread once run() has returned. Until
    // then update() does nothing.
    std::function<void(std::shared_ptr<PendingMark>)> runMark;

    // Starts following the file s shows now.
    void start(const AppState& s);
    void stop();
    bool active() const { return active_; }
    // True while a mark handed to runMark has not come back.
    bool marking() const { return pending_ != nullptr; }
    // Takes the follower a mark made, unless the session moved on since
    // (stopped, or another load was started): true when it was taken.
    bool finishMark(const std::shared_ptr<PendingMark>& mark);

    // Looks at the file and brings s up to date with it, as described
    // above. The caller shows the outcome and repaints (ui.invalidate() is
    // asked for already when the picture changed).
    FollowOutcome update(AppState& s, Ui& ui, const AnswerMemory& answers);

    // After a command chain ran on s: when it loaded data anew (another
    // file, other settings), following goes on from what it loaded, and
    // the result is true.
    bool afterChain(const AppState& s);

    const FileFollower& follower() const { return follower_; }

private:
    struct LoadMark {
        const double* grid = nullptr;
        std::string file;
        int nx = 0, ny = 0, useRepair = 0, dataLoaded = 0;
        bool operator==(const LoadMark&) const = default;
    };
    static LoadMark loadMarkOf(const AppState& s);
    FollowOutcome appended(AppState& s, Ui& ui, const AnswerMemory& answers);
    FollowOutcome reload(AppState& s, Ui& ui, const AnswerMemory& answers);
    FollowOutcome failed(const std::string& note);
    // Marks what s shows, at once or through runMark.
    void markLoaded(const AppState& s);

    bool active_ = false;
    std::shared_ptr<PendingMark> pending_;
    FileFollower follower_;
    LoadMark load_;
    std::string lastNote_;  // the failure said last; said again only after a success
};

enum class ReloadResult {
    Loaded,               // s holds the file's data under its settings
    RepairedForThisLoad,  // the same, binned and repaired on a Yes given for
                          // the user; useRepair keeps the user's choice
    Failed,               // a stage failed; s as it was
    SettingsRefused,      // the Data dialog refused what the user typed; s as it was
};

// Loads the file s shows (loadedFileName) again through the whole Open
// chain, unattended, into a state of its own with s's settings and the
// survey values the user typed (typedSurvey) typed again; on success its
// data, survey and picture replace those of s, keeping s's view window
// (kept within the new bounds), pick and settings. On failure s is as it
// was and notes holds the messages (for SettingsRefused, first the one
// that says why following stops).
ReloadResult reloadUnattended(AppState& s, Ui& ui, const AnswerMemory& answers, std::vector<std::string>& notes);

// Why the file s shows (loadedFileName) cannot be followed, as the message
// that says so; empty when it can. A compressed file cannot: what is
// appended to it is not text, and its text can only be had from its start.
// Nor can a file read through the field splitter (separated fields or a
// declared no-data value): the appended bytes are read the plain white-space way.
std::string followRefusal(const AppState& s);

}  // namespace gridtint
