#include "platform/headless_ui.h"

#include <utility>

#include "platform/dialog.h"

namespace gridtint {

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
    if (on) ++busyOnCount_;
}

bool HeadlessUi::chooseFile(int, const std::string& title, const std::vector<FileFilter>&,
                            std::string& path) {
    chooserTitles_.push_back(title);
    if (files_.empty()) return false;
    std::string chosen = std::move(files_.front());
    files_.pop_front();
    if (chosen.empty()) return false;
    path = std::move(chosen);
    return true;
}

void HeadlessUi::runProgram(const std::string& program, const std::string& argument) {
    programsRun_.emplace_back(program, argument);
}

DialogResult HeadlessUi::runModal(Dialog& dialog) {
    dialog.resetEnd();
    dialog.onOpen();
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

}  // namespace gridtint
