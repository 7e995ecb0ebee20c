// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: menu, toolbar, status bar and the map view, built in
// small named steps from the shell's command table. Every menu item and
// toolbar button runs its command's chain over AppState; the frame itself
// answers only Exit and the two bar toggles.
//
// It owns its widgets, not the state, and keeps no program data.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QMainWindow>
#include <QStringList>

#include "qt/lock_keys.h"
#include "qt/qt_ui.h"
#include "shell/history.h"

class QDockWidget;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QToolBar;

namespace gridtint {
struct AppState;
}  // namespace gridtint

namespace gridtint::qt {

class CChildView;
class ProfilePane;
class FileFollowWatch;


class CMainFrame : public QMainWindow {
public:
    CMainFrame(AppState& s, QtUi& ui);
    // Cuts the dock's signals first: taking the window apart hides the
    // dock, and its handler must not reach a frame half destroyed.
    ~CMainFrame() override;

    // Runs the command of that number as its menu item or button would.
    void runCommand(int id);

    CChildView* view() const { return view_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QToolBar* toolBar() const { return toolBar_; }
    QAction* action(int id) const;
    // The message pane's text as the user sees it: a prompt, or the idle
    // text "Ready".
    QString messagePaneText() const;
    // The live readout pane's text (empty while the pointer is off the map).
    QString readoutText() const;
    // The progress pane: visible while a long read runs, with its Cancel
    // button beside it.
    QProgressBar* progressPane() const { return progressPane_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    // Runs a chain as a command does: the view shows the picture from
    // before it while it runs, and the title names the loaded file after.
    // A change of the settings or of the view it makes is kept for Undo
    // and Back, unless told otherwise: a chain that goes through the
    // histories itself keeps nothing, and one that follows the file keeps
    // nothing either but ends the settings history when the survey moved
    // (an older step would read the grown file with the old survey).
    // Another file loaded clears both.
    // The chain runs through the Ui it is given (Ui::runChain: on a thread
    // of its own, the window live); one that takes no Ui runs on this thread
    // and must not read a file.
    enum class Record { Changes, Nothing, FileFollowed };
    void runChain(const std::function<void(Ui&)>& chain, Record record = Record::Changes);
    void runChain(const std::function<void()>& chain, Record record = Record::Changes);
    // View > "Follow file": the watch on the loaded data file.
    FileFollowWatch* fileFollow() const { return follow_; }
    // The texts of the CAP, NUM and SCRL panes, in that order.
    QStringList lockIndicatorTexts() const;
    // True where the lock keys' state is known and its changes followed.
    bool followsLockKeys() const { return lockKeys_->following(); }
    // The dockable "Profile" pane: shown when a profile line is drawn;
    // closing it takes the line away.
    QDockWidget* profileDock() const { return profileDock_; }
    ProfilePane* profilePane() const { return profilePane_; }

    // File > "Recent files": the last ten data files loaded, newest first,
    // kept in the program's settings from one run to the next.
    QMenu* recentMenu() const { return recentMenu_; }
    QStringList recentFiles() const;

    // Shows the window where and as the last run left it (its place and
    // size, maximised or not, the toolbar's and the Profile pane's places,
    // which bars were shown), kept in the program's settings at its close.
    // A place that is not on a screen now, or is larger than its screen,
    // gives the start layout instead: maximised on the primary screen.
    void showAsLastTime();
    // Whether a window at place (its frame's inside, in global pixels)
    // is wholly on one of the screens' areas.
    static bool placeFits(const QRect& place, const QList<QRect>& screens);

protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;  // OnSetFocus
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A new palette (a dark theme switched on) redraws the toolbar's images.
    void changeEvent(QEvent* event) override;

private:
    void createView();
    void createActions();
    void createMenus();
    void createToolBar();
    void paintToolbarIcons();
    void createStatusBar();
    void createProfileDock();
    void createFileFollow();
    void showLockKeys(const LockKeys& keys);
    void fitToWindow();
    void saveLayout();
    void runHistoryCommand(int id);
    void showHistoryState();
    void showSettingsState();
    void noteRecentFile();
    void fillRecentMenu();
    void openRecentFile(const QString& path);
    bool eventFilter(QObject* watched, QEvent* event) override;

    AppState& s_;
    QtUi& ui_;
    CChildView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    // Fit to window: the scale's length wanted, and the one the last fit set.
    int fitScaleLength_ = -1;
    int fittedScaleLength_ = -1;
    QToolBar* toolBar_ = nullptr;
    QLabel* readyPane_ = nullptr;
    QLabel* readoutPane_ = nullptr;
    QProgressBar* progressPane_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QLabel* capPane_ = nullptr;
    QLabel* numPane_ = nullptr;
    QLabel* scrlPane_ = nullptr;
    std::map<int, QAction*> actions_;
    std::unique_ptr<LockKeyWatch> lockKeys_;
    QDockWidget* profileDock_ = nullptr;
    ProfilePane* profilePane_ = nullptr;
    FileFollowWatch* follow_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    // The loaded file last put on the recent list, so that a chain which
    // loads nothing new leaves the list alone.
    std::string lastRecorded_;
    // The recent list while it waits to be written: after the paint that
    // the open asked for, not before it (a settings write that a busy disk
    // can hold up for a quarter of a second), and at the latest when the
    // frame goes. recentFiles() reads it meanwhile.
    std::optional<QStringList> unwrittenRecent_;
    void writeRecent();
    SettingsHistory settingsHistory_;
    ViewHistory viewHistory_;
    // A message a chain cleared, taken off once its picture is painted.
    bool clearAfterPaint_ = false;
};

}  // namespace gridtint::qt
