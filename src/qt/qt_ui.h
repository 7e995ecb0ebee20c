// SPDX-License-Identifier: GPL-3.0-or-later
// The Ui on Qt Widgets: message boxes modal to the active window, the wait
// cursor, repaint requests to the map view, Qt's file dialogs, starting the
// editor, and modal dialog windows built from a Dialog's template.
//
// It holds no program state. The main frame tells it which widgets are the
// main window and the view once they exist.
//
// A chain (runChain: a command, a dialog button's handler) runs on a thread
// of its own; the window's thread answers what it asks and paints the last
// picture meanwhile. Until a read shows its progress the user's input waits
// for the chain's end; while a long read runs (from its first progress
// report to its end) the window repaints and shows the progress, and of the
// user's input only what stops the read is taken: Escape, the Cancel
// button, the close box. The rest is dropped, so no command or dialog
// button runs halfway through a stage. A quit asked for meanwhile (the close box of the main window, a
// signal) stops the read and ends the program once the chain has unwound;
// from then on no box, chooser, dialog or editor is opened. The close box
// quits the same way while a dialog blocks the main window.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include <QPointer>
#include <QString>

#include "platform/ui.h"

class QWidget;
class QObject;

namespace gridtint::qt {

class CChildView;

class QtUi : public Ui {
public:
    QtUi();
    ~QtUi() override;
    // Also starts watching the main window's close box while a dialog in
    // front of it blocks it: that asks to quit, as when nothing blocks.
    void setMainWindow(QWidget* w);
    void setView(CChildView* v) { view_ = v; }

    Answer messageBox(const std::string& text, Buttons buttons) override;
    void invalidate() override;
    bool chooseFile(int mode, const std::string& title, const std::vector<FileFilter>& filter,
                    std::string& path) override;
    bool runProgram(const std::string& program, const std::string& argument) override;
    bool openDocument(const std::string& path) override;
    DialogResult runModal(Dialog& dialog) override;
    bool saveViewImage(const std::string& path) override;
    bool copyView(const std::string& text) override;
    bool exportViewImage(const std::string& path, const PictureChoice& choice) override;
    double devicePixelScale() const override;
    void progress(int percent) override;
    bool chooseColor(const std::string& title, Color& color) override;
    bool cancelRequested() override;
    // On a thread of its own; meanwhile the window paints, and takes the
    // user's input only while a read shows its progress (and then only
    // what stops it): until then the input waits for the chain's end.
    void runChain(const std::function<void(Ui&)>& work) override;
    void showStatus(const std::string& text) override;
    long long previewFromBytes() const override { return previewFrom; }
    void showPreview(PreviewPaint paint) override;
    // The size from which data files get a preview (kPreviewFromBytes).
    long long previewFrom;
    // While a file of this name exists, every read run by runChain waits
    // before its blocks once it has shown its progress, the window live,
    // until the file goes or the read is stopped: for tests that look at a
    // read midway (GRIDTINT_HOLD_READ). Set before the chain starts.
    QString holdFile;

    // Shows how far a long read has come; null shows nothing.
    std::function<void(int)> onProgress;
    // Shows a status note (empty: the idle text); null shows nothing.
    std::function<void(const std::string&)> onStatus;
    // Told every answer the user gives to a Yes/No question.
    std::function<void(const std::string&, Answer)> onAnswer;

    // The Cancel button beside the progress: a click on it stops the read,
    // also while a dialog in front blocks the rest of the main window.
    void setCancelButton(QWidget* button) { cancelButton_ = button; }
    // Stops the read that runs now, if any.
    void requestCancel() { cancel_ = true; }
    // Ends the program with status 0: at once when no read runs, else once
    // the read has stopped and the chain has unwound.
    void requestQuit();
    bool reading() const { return reading_; }
    bool quitting() const { return quitting_; }

    // The window that owns a box or dialog opened now: the open dialog, or
    // else the main window.
    QWidget* owner() const;

protected:
    // Also lifted by the boxes and choosers themselves while they are open.
    void setBusyCursor(bool on) override;

private:
    class ReadFilter;
    friend class ReadFilter;
    class CancelStandIn;
    class CloseWatch;
    friend class CloseWatch;
    class ChainWait;
    friend class ChainWait;
    void beginRead();
    void endRead();
    void showProgress(bool now);
    void placeStandIn(bool wanted);

    QWidget* main_ = nullptr;
    CChildView* view_ = nullptr;
    QWidget* cancelButton_ = nullptr;
    bool busy_ = false;
    // Set on the window's thread, asked on a chain's as well.
    std::atomic<bool> reading_ = false;
    std::atomic<bool> cancel_ = false;
    std::atomic<bool> quitting_ = false;
    std::chrono::steady_clock::time_point shownAt_;  // the progress last shown
    int unshownPercent_ = -1;  // reported since
    bool showLater_ = false;   // a turn to show it is on its way
    std::unique_ptr<ReadFilter> readFilter_;  // installed while a read runs
    QPointer<CancelStandIn> standIn_;  // over the Cancel button while a dialog blocks the window
    std::unique_ptr<CloseWatch> closeWatch_;  // from setMainWindow on
};

}  // namespace gridtint::qt
