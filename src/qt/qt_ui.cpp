#include "qt/qt_ui.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#include "qt/child_view.h"
#include "qt/dialog_window.h"
#include "platform/png_encode.h"

namespace gridtint::qt {

namespace {

QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// "dat files (*.dat)" and so on. A pattern of "*.*" means every file, also
// those without a dot in their name, which Qt would leave out.
QStringList nameFilters(const std::vector<FileFilter>& filter) {
    QStringList out;
    for (const auto& f : filter) {
        QString pattern = f.pattern == "*.*" ? QStringLiteral("*") : fromUtf8(f.pattern);
        out << fromUtf8(f.description) + " (" + pattern + ")";
    }
    return out;
}

}  // namespace

QWidget* QtUi::owner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return main_;
}

Answer QtUi::messageBox(const std::string& text, Buttons buttons) {
    const bool question = buttons == Buttons::YesNo;
    QMessageBox box(question ? QMessageBox::Question : QMessageBox::Warning, kAppTitle, fromUtf8(text),
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::WindowModal);
    // A box shown while the wait cursor is up must still be usable.
    const bool wasBusy = busy_;
    if (wasBusy) setBusyCursor(false);
    const int r = box.exec();
    if (wasBusy) setBusyCursor(true);
    if (!question) return Answer::Ok;
    return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void QtUi::setBusyCursor(bool on) {
    // The override cursor is a stack; the guards switch it on once and off
    // once however deep they nest, so it is pushed once and popped once.
    if (on == busy_) return;
    busy_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtUi::invalidate() {
    if (view_) view_->update();
}

bool QtUi::chooseFile(int mode, const std::string& title, const std::vector<FileFilter>& filter,
                      std::string& path) {
    QFileDialog chooser(owner(), fromUtf8(title));
    chooser.setNameFilters(nameFilters(filter));
    chooser.setOption(QFileDialog::DontConfirmOverwrite);
    if (mode == 1) {
        // Saving must be able to create a file; only its folder must exist.
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setFileMode(QFileDialog::AnyFile);
    } else {
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        chooser.setFileMode(QFileDialog::ExistingFile);
    }
    const QFileInfo proposed(fromUtf8(path));
    if (!path.empty()) {
        chooser.setDirectory(proposed.absolutePath());
        chooser.selectFile(proposed.fileName());
    }
    const bool wasBusy = busy_;
    if (wasBusy) setBusyCursor(false);
    const bool confirmed = chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty();
    if (wasBusy) setBusyCursor(true);
    if (!confirmed) return false;
    path = chooser.selectedFiles().first().toStdString();
    return true;
}

bool QtUi::chooseColor(const std::string& title, Color& color) {
    const QColor start(redOf(color), greenOf(color), blueOf(color));
    const bool wasBusy = busy_;
    if (wasBusy) setBusyCursor(false);
    const QColor chosen = QColorDialog::getColor(start, owner(), fromUtf8(title));
    if (wasBusy) setBusyCursor(true);
    if (!chosen.isValid()) return false;
    color = rgbColor(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

bool QtUi::runProgram(const std::string& program, const std::string& argument) {
    const QString exe = QStandardPaths::findExecutable(fromUtf8(program));
    if (exe.isEmpty()) return false;
    // One argument, no shell: the path's spaces and signs mean nothing.
    return QProcess::execute(exe, {fromUtf8(argument)}) != -2;
}

bool QtUi::saveViewImage(const std::string& path) {
    if (!view_) return false;
    return writePng(view_->paintToSurface(), path);
}

void QtUi::progress(int percent) {
    // The repaints let in below must not show the grid being read.
    if (view_) view_->readProgress(percent);
    if (onProgress) onProgress(percent);
    if (percent < 0) return;
    // The window repaints and the progress shows while the read goes on;
    // the user's input waits until it has ended.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

DialogResult QtUi::runModal(Dialog& dialog) {
    DialogWindow window(dialog, *this, owner());
    return window.run();
}

}  // namespace gridtint::qt
