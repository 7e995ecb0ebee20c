// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/headless_ui.h"

#include <utility>

#include "platform/dialog.h"

namespace gridtint {

// Stands in for the user by taking scripted answers and file names from the front of queues and
// recording what was asked. Once a queue is empty, questions get the default answer and file
// choosers are cancelled. runModal opens a dialog and leaves it to the hook or presses its buttons
// itself. DialogUser works on an open dialog through its control table, checking the control's
// kind before it moves the focus or changes a state.
Answer HeadlessUi::messageBox(const std::string& text, Buttons buttons) {
    Answer answer = Answer::Ok;
    if (buttons == Buttons::YesNo) {
        if (!answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
        } else {
            answer = defaultAnswer;
        }
    }
    messages_.push_back({text, buttons, answer});
    if (onMessage) onMessage(messages_.back());
    return answer;
}

void HeadlessUi::setBusyCursor(bool on) {
    busy_ = on;
    ++(on ? busyOnCount_ : busyOffCount_);
}

bool HeadlessUi::chooseFile(int, const std::string& title, const std::vector<FileFilter>&,
                            std::string& path) {
    chooserTitles_.push_back(title);
    if (files_.empty()) return false;
    std::string chosen = std::move(files_.front());
    files_.pop_front();
    // An empty entry is used up as one cancelled chooser, and path keeps its value.
    if (chosen.empty()) return false;
    path = std::move(chosen);
    return true;
}

bool HeadlessUi::runProgram(const std::string& program, const std::string& argument) {
    programsRun_.emplace_back(program, argument);
    for (const auto& refused : refusedPrograms)
        if (refused == program) return false;
    return true;
}

DialogResult HeadlessUi::runModal(Dialog& dialog) {
    // Clears the end mark of an earlier run, which would otherwise hide that OK left the dialog
    // open.
    dialog.resetEnd();
    dialog.attachUi(*this);
    dialog.onOpen();
    // The hook's return value is the result; the dialog's own is not consulted.
    if (onModal) return onModal(dialog);
    dialog.OnOK();
    if (!dialog.ended()) dialog.OnCancel();
    return dialog.result();
}

void HeadlessUi::scriptAnswers(std::vector<Answer> answers) {
    answers_.assign(answers.begin(), answers.end());
}

void HeadlessUi::scriptFiles(std::vector<std::string> paths) {
    files_.assign(paths.begin(), paths.end());
}

std::vector<std::string> HeadlessUi::texts() const {
    std::vector<std::string> out;
    out.reserve(messages_.size());
    for (const auto& m : messages_) out.push_back(m.text);
    return out;
}

bool DialogUser::type(int id, const std::string& text) {
    // Must stay in scope while e is used, as e points into it.
    ExchangeTable t = dialog_.table();
    const ExchangeEntry* e = t.findControl(id);
    if (!e || e->kind == ControlKind::CheckBox || e->kind == ControlKind::RadioGroup) return false;
    if (e->flags & kReadOnly) return false;
    if (e->flags & kDigitsOnly)
        for (char c : text)
            if (c < '0' || c > '9') return false;
    dialog_.moveFocus(id);
    dialog_.controls().setText(id, text);
    return true;
}

bool DialogUser::setChecked(int id, bool on) {
    ExchangeTable t = dialog_.table();
    const ExchangeEntry* e = t.findControl(id);
    if (!e || e->kind != ControlKind::CheckBox) return false;
    dialog_.moveFocus(id);
    dialog_.controls().setCheckState(id, on ? 1 : 0);
    return true;
}

bool DialogUser::clickRadio(int id) {
    ExchangeTable t = dialog_.table();
    const ExchangeEntry* e = t.findControl(id);
    if (!e || e->kind != ControlKind::RadioGroup) return false;
    dialog_.moveFocus(id);
    // Sets the whole group before the notification, so the handler sees the new states.
    for (const auto& b : e->buttons) dialog_.controls().setCheckState(b.id, b.id == id ? 1 : 0);
    dialog_.OnRadioClicked(id);
    return true;
}

}  // namespace gridtint
