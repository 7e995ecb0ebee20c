// The Ui on Qt Widgets: message boxes modal to the active window, the wait
// cursor, repaint requests to the map view, Qt's file dialogs, starting the
// editor, and modal dialog windows built from a Dialog's template.
//
// It holds no program state. The main frame tells it which widgets are the
// main window and the view once they exist.
#pragma once

#include <functional>

#include "platform/ui.h"

class QWidget;

namespace gridtint::qt {

class CChildView;

class QtUi : public Ui {
public:
    void setMainWindow(QWidget* w) { main_ = w; }
    void setView(CChildView* v) { view_ = v; }

    Answer messageBox(const std::string& text, Buttons buttons) override;
    void invalidate() override;
    bool chooseFile(int mode, const std::string& title, const std::vector<FileFilter>& filter,
                    std::string& path) override;
    bool runProgram(const std::string& program, const std::string& argument) override;
    DialogResult runModal(Dialog& dialog) override;
    bool saveViewImage(const std::string& path) override;
    void progress(int percent) override;
    bool chooseColor(const std::string& title, Color& color) override;

    // Shows how far a long read has come; null shows nothing.
    std::function<void(int)> onProgress;

    // The window that owns a box or dialog opened now: the open dialog, or
    // else the main window.
    QWidget* owner() const;

protected:
    // Also lifted by the boxes and choosers themselves while they are open.
    void setBusyCursor(bool on) override;

private:
    QWidget* main_ = nullptr;
    CChildView* view_ = nullptr;
    bool busy_ = false;
};

}  // namespace gridtint::qt
