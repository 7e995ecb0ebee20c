// SPDX-License-Identifier: GPL-3.0-or-later
// A Ui without a screen, for tests and the batch renderer: it records every
// message box with its buttons, answers Yes/No questions from a script, and
// counts cursor and repaint requests. DialogUser plays the user in front of
// a dialog whose controls are kept in memory: it types into boxes, clicks
// check boxes and radio buttons and presses buttons.
//
// It does not print; a caller that wants the messages on a console reads
// them from messages() or installs an onMessage hook.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/ui.h"

namespace gridtint {

struct RecordedMessage {
    std::string text;
    Buttons buttons;
    Answer answer;
};

class HeadlessUi : public Ui {
public:
    Answer messageBox(const std::string& text, Buttons buttons) override;
    void invalidate() override { ++invalidateCount_; }
    bool chooseFile(int mode, const std::string& title, const std::vector<FileFilter>& filter,
                    std::string& path) override;
    // Records the path; the result is saveViewResult.
    bool saveViewImage(const std::string& path) override {
        savedViews_.push_back(path);
        return saveViewResult;
    }
    bool saveViewResult = true;
    // Records the text; the result is copyViewResult.
    bool copyView(const std::string& text) override {
        copiedTexts_.push_back(text);
        return copyViewResult;
    }
    bool copyViewResult = true;
    const std::vector<std::string>& copiedTexts() const { return copiedTexts_; }
    const std::vector<std::string>& savedViews() const { return savedViews_; }

    // Records the report and passes it to onProgress.
    void progress(int percent) override {
        progressReports_.push_back(percent);
        if (onProgress) onProgress(percent);
    }
    std::function<void(int)> onProgress;
    const std::vector<int>& progressReports() const { return progressReports_; }

    // Takes the next of scriptColors: a color is chosen, nullopt cancels;
    // with the script exhausted the chooser is cancelled.
    bool chooseColor(const std::string&, Color& color) override {
        if (colors_.empty()) return false;
        std::optional<Color> next = colors_.front();
        colors_.pop_front();
        if (!next) return false;
        color = *next;
        return true;
    }
    void scriptColors(std::vector<std::optional<Color>> colors) { colors_.assign(colors.begin(), colors.end()); }
    // True once cancel is raised (a test raises it, for instance from
    // onProgress) or while cancelWhen says so; counts the questions.
    bool cancelRequested() override {
        ++cancelQueries_;
        return cancel || (cancelWhen && cancelWhen());
    }
    bool cancel = false;
    std::function<bool()> cancelWhen;
    long long cancelQueries() const { return cancelQueries_; }

    // Records the note.
    void showStatus(const std::string& text) override { statusTexts_.push_back(text); }
    const std::vector<std::string>& statusTexts() const { return statusTexts_; }

    // Previews: none unless a test sets the size from which files get one
    // (the window's is kPreviewFromBytes of shell/sample_preview.h). Each
    // shown preview is kept, withdrawals are counted.
    long long previewFromBytes() const override { return previewFrom; }
    long long previewFrom = -1;
    void showPreview(PreviewPaint paint) override {
        if (paint)
            previews_.push_back(std::move(paint));
        else
            ++previewsWithdrawn_;
    }
    const std::vector<PreviewPaint>& previews() const { return previews_; }
    int previewsWithdrawn() const { return previewsWithdrawn_; }

    // Records the call; true unless the program is in refusedPrograms.
    bool runProgram(const std::string& program, const std::string& argument) override;
    std::vector<std::string> refusedPrograms;
    // Records the path; true unless refuseDocuments is set.
    bool openDocument(const std::string& path) override {
        documentsOpened.push_back(path);
        return !refuseDocuments;
    }
    std::vector<std::string> documentsOpened;
    bool refuseDocuments = false;
    // Attaches itself as the dialog's Ui, opens it (the copy is shown) and
    // hands it to onModal, or presses OK as described there.
    DialogResult runModal(Dialog& dialog) override;

    // Answers for the coming Yes/No questions, in order; when the script is
    // exhausted defaultAnswer is used.
    void scriptAnswers(std::vector<Answer> answers);
    Answer defaultAnswer = Answer::Yes;

    // Paths for the coming file choosers; an empty string means Cancel. When
    // the script is exhausted choosers are cancelled.
    void scriptFiles(std::vector<std::string> paths);

    // Called for each modal dialog instead of a user; it may type into the
    // dialog's controls and press its buttons. Without a hook the dialog's
    // OK is pressed once and, if the dialog stays open, it is cancelled.
    std::function<DialogResult(Dialog&)> onModal;

    // Called for each message as it is shown (after the answer is chosen).
    std::function<void(const RecordedMessage&)> onMessage;

    const std::vector<RecordedMessage>& messages() const { return messages_; }
    std::vector<std::string> texts() const;
    void clear() { messages_.clear(); }

    // The cursor as the guards left it, and how often it was switched.
    bool busy() const { return busy_; }
    int busyOnCount() const { return busyOnCount_; }
    int busyOffCount() const { return busyOffCount_; }
    int invalidateCount() const { return invalidateCount_; }
    const std::vector<std::string>& chooserTitles() const { return chooserTitles_; }
    const std::vector<std::pair<std::string, std::string>>& programsRun() const { return programsRun_; }

protected:
    void setBusyCursor(bool on) override;

private:
    std::vector<RecordedMessage> messages_;
    std::deque<Answer> answers_;
    std::deque<std::string> files_;
    std::deque<std::optional<Color>> colors_;
    std::vector<std::string> chooserTitles_;
    std::vector<std::pair<std::string, std::string>> programsRun_;
    std::vector<std::string> savedViews_;
    std::vector<std::string> copiedTexts_;
    std::vector<int> progressReports_;
    std::vector<std::string> statusTexts_;
    std::vector<PreviewPaint> previews_;
    int previewsWithdrawn_ = 0;
    long long cancelQueries_ = 0;
    bool busy_ = false;
    int busyOnCount_ = 0;
    int busyOffCount_ = 0;
    int invalidateCount_ = 0;
};

// The user in front of an open dialog, working on its controls as a person
// would: each action first moves the focus into the control it touches.
class DialogUser {
public:
    explicit DialogUser(Dialog& dialog) : dialog_(dialog) {}

    // Replaces the box's text as if typed. Refused (false, nothing changed,
    // the focus not moved) when the dialog has no such box, when the box is
    // read-only, or when it is digits-only and the text holds anything but
    // 0 to 9.
    bool type(int id, const std::string& text);
    // Clicks a check box into the given state, or clicks one radio button
    // (the others of its group go off). False when there is no such control.
    bool setChecked(int id, bool on);
    bool clickRadio(int id);
    // Presses a button (kIdOk, kIdCancel or another id).
    void press(int id) { dialog_.press(id); }

    std::string text(int id) const { return dialog_.controls().text(id); }
    bool checked(int id) const { return dialog_.controls().checkState(id) == 1; }
    int focus() const { return dialog_.controls().focus(); }

private:
    Dialog& dialog_;
};

}  // namespace gridtint
