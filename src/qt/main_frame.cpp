// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/main_frame.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

#include <filesystem>

#include <QAction>
#include <QCloseEvent>
#include <QPushButton>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QGuiApplication>
#include <QScrollArea>
#include <QLabel>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "qt/child_view.h"
#include "display/profile.h"
#include "qt/file_follow.h"
#include "qt/icons.h"
#include "qt/profile_pane.h"
#include "mapping/view_window.h"
#include "shell/commands.h"
#include "shell/open_data_file.h"
#include "shell/view_nav.h"

namespace gridtint::qt {

namespace {

QLabel* indicatorPane(const QString& widest, QWidget* parent) {
    auto* pane = new QLabel(parent);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setAlignment(Qt::AlignCenter);
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(widest) + 12);
    return pane;
}

}  // namespace

CMainFrame::CMainFrame(AppState& s, QtUi& ui) : s_(s), ui_(ui) {
    setWindowTitle(kAppTitle);
    setWindowIcon(programIcon());
    ui_.setMainWindow(this);
    createView();
    createActions();
    createMenus();
    createToolBar();
    createStatusBar();
    createProfileDock();
    createFileFollow();
    showHistoryState();
    setAcceptDrops(true);
}

void CMainFrame::createProfileDock() {
    profileDock_ = new QDockWidget(QStringLiteral("Profile"), this);
    profileDock_->setObjectName("profile");
    profilePane_ = new ProfilePane(s_, ui_, profileDock_);
    profileDock_->setWidget(profilePane_);
    addDockWidget(Qt::BottomDockWidgetArea, profileDock_);
    profileDock_->hide();
    view_->onProfileLine = [this](const CChildView::ProfileLine& line) {
        Profile p;
        std::string why;
        if (!profileBetween(s_, line.x0, line.y0, line.x1, line.y1, p, why)) p = {};
        profilePane_->setProfile(std::move(p));
        // Proposed beside the data file, under its name.
        std::filesystem::path proposal(s_.loadedFileName.empty() ? std::string("profile") : s_.loadedFileName);
        proposal.replace_filename(proposal.stem().string() + "-profile.csv");
        profilePane_->proposePath(proposal.string());
        if (profileDock_->isHidden()) profileDock_->show();
    };
    // A line that left the data with a load takes the pane with it, as
    // closing the pane takes the line.
    view_->onProfileDropped = [this] {
        profilePane_->setProfile({});
        profileDock_->hide();
    };
    // Closed, not merely out of sight with the minimised window.
    QAction* item = action(cmd::kProfilePane);
    item->setCheckable(true);
    item->setChecked(false);
    connect(profileDock_, &QDockWidget::visibilityChanged, this, [this, item](bool visible) {
        if (!visible && profileDock_->isHidden()) view_->clearProfileLine();
        if (!isMinimized()) item->setChecked(!profileDock_->isHidden());
    });
}

CMainFrame::~CMainFrame() {
    if (profileDock_) QObject::disconnect(profileDock_, nullptr, this, nullptr);
    writeRecent();
}

void CMainFrame::createFileFollow() {
    follow_ = new FileFollowWatch(
        s_, ui_, [this](const std::function<void(Ui&)>& chain) { runChain(chain, Record::FileFollowed); },
        [this] { return view_->held() || ui_.reading(); }, this);
    QAction* follow = action(cmd::kFollowFile);
    follow->setCheckable(true);
    follow->setChecked(false);
    connect(follow, &QAction::toggled, follow_, [this](bool on) {
        if (on != follow_->on()) follow_->setOn(on);
    });
    follow_->onStopped = [follow] { follow->setChecked(false); };
}

void CMainFrame::createView() {
    // The view fills the window and grows beyond it with its picture; the
    // scroll area then shows bars that reach every part.
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    view_ = new CChildView(s_, ui_, scroll_);
    scroll_->setWidget(view_);
    scroll_->viewport()->installEventFilter(this);
    setCentralWidget(scroll_);
    ui_.setView(view_);
    view_->onViewMoved = [this](const DataWindow& before, bool carriesOn) {
        viewHistory_.record(before, viewWindow(s_), carriesOn);
        showHistoryState();
    };
}

void CMainFrame::createActions() {
    for (const Command& c : commands()) {
        auto* a = new QAction(this);
        // The status bar shows the prompt while the item is highlighted; a
        // command without one leaves the pane blank meanwhile rather than
        // showing the idle text.
        const std::string prompt = statusPrompt(c);
        a->setStatusTip(prompt.empty() ? QStringLiteral(" ") : QString::fromStdString(prompt));
        const int id = c.id;
        connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
        actions_[id] = a;
    }
    // Every command within keyboard reach: the menus by their mnemonics,
    // these directly.
    const std::pair<int, QList<QKeySequence>> keys[] = {
        {cmd::kOpen, {QKeySequence(QStringLiteral("Ctrl+O"))}},
        {cmd::kExportImage, {QKeySequence(QStringLiteral("Ctrl+E"))}},
        {cmd::kExit, {QKeySequence(QStringLiteral("Ctrl+Q"))}},
        {cmd::kCopy, {QKeySequence::Copy}},
        {cmd::kUndo, {QKeySequence(QStringLiteral("Ctrl+Z"))}},
        {cmd::kRedo, {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))}},
        {cmd::kViewBack, {QKeySequence(QStringLiteral("Alt+Left"))}},
        {cmd::kViewForward, {QKeySequence(QStringLiteral("Alt+Right"))}},
        {cmd::kZoomIn, {QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))}},
        {cmd::kZoomOut, {QKeySequence(QStringLiteral("Ctrl+-"))}},
        {cmd::kWholeMap, {QKeySequence(Qt::Key_Home)}},
    };
    for (const auto& [id, sequences] : keys) action(id)->setShortcuts(sequences);
    // The settings' switches show their state, on the menu and the toolbar
    // alike (showSettingsState keeps them in step).
    for (int id : {cmd::kShadeToggle, cmd::kSmoothing, cmd::kInvert, cmd::kGrayscale}) action(id)->setCheckable(true);
    showSettingsState();
    QAction* fit = action(cmd::kFitToWindow);
    fit->setCheckable(true);
    fit->setChecked(false);
    connect(fit, &QAction::toggled, this, [this](bool on) {
        fitScaleLength_ = -1;
        if (on) fitToWindow();
    });
}

void CMainFrame::fitToWindow() {
    if (!action(cmd::kFitToWindow)->isChecked() || view_->held()) return;
    const QMargins frame = view_->contentsMargins();
    const QSize room = scroll_->viewport()->size().shrunkBy(frame);
    // A low window shortens the scale; the length asked for (at the start
    // of fitting, or typed since) comes back as the window grows again.
    if (fitScaleLength_ < 0 || s_.scaleLength != fittedScaleLength_) fitScaleLength_ = s_.scaleLength;
    std::ignore = fitMapToView(s_, ui_, room.width(), room.height(), fitScaleLength_);
    fittedScaleLength_ = s_.scaleLength;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) fitToWindow();
    return QMainWindow::eventFilter(watched, event);
}

QAction* CMainFrame::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::createMenus() {
    for (const Menu& m : mainMenu()) {
        QMenu* menu = menuBar()->addMenu(QString::fromStdString(m.title));
        for (const MenuItem& item : m.items) {
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* a = action(item.id);
            a->setText(QString::fromStdString(item.text));
            // The recent files come just before the File menu's last group.
            if (item.id == cmd::kExit) {
                recentMenu_ = menu->addMenu(QStringLiteral("Recent &files"));
                fillRecentMenu();
                menu->addSeparator();
            }
            menu->addAction(a);
        }
    }
}

void CMainFrame::paintToolbarIcons() {
    int image = 0;
    for (int id : toolbarSlots()) {
        if (id != 0) action(id)->setIcon(toolbarIcon(image++, toolBar_->palette()));
    }
}

void CMainFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange && toolBar_) paintToolbarIcons();
    QMainWindow::changeEvent(event);
}

namespace {

constexpr int kRecentCount = 10;
const QString kRecentKey = QStringLiteral("recentFiles");

}  // namespace

QStringList CMainFrame::recentFiles() const {
    return unwrittenRecent_ ? *unwrittenRecent_ : QSettings().value(kRecentKey).toStringList();
}

void CMainFrame::writeRecent() {
    if (!unwrittenRecent_) return;
    QSettings().setValue(kRecentKey, *unwrittenRecent_);
    unwrittenRecent_.reset();
}

void CMainFrame::fillRecentMenu() {
    recentMenu_->clear();
    const QStringList files = recentFiles();
    for (int i = 0; i < files.size() && i < kRecentCount; ++i) {
        // &1 to &9, then &0 for the tenth, as the number keys run.
        QString label = QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(QFileInfo(files[i]).fileName());
        QAction* a = recentMenu_->addAction(label);
        a->setToolTip(files[i]);
        a->setStatusTip(files[i]);
        const QString path = files[i];
        connect(a, &QAction::triggered, this, [this, path] { openRecentFile(path); });
    }
    recentMenu_->setEnabled(!files.isEmpty());
}

void CMainFrame::noteRecentFile() {
    if (s_.loadedFileName.empty() || !dataLoaded(s_) || s_.loadedFileName == lastRecorded_) return;
    lastRecorded_ = s_.loadedFileName;
    const QString path = QFileInfo(QString::fromStdString(s_.loadedFileName)).absoluteFilePath();
    QStringList files = recentFiles();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentCount) files.removeLast();
    unwrittenRecent_ = files;
    fillRecentMenu();
    // Written once the view has painted; a view that is hidden or held
    // paints later, and a quarter of a second writes it anyway.
    QTimer::singleShot(250, this, [this] { writeRecent(); });
}

void CMainFrame::openRecentFile(const QString& path) {
    if (!QFileInfo::exists(path)) {
        // A file moved or deleted since leaves the list.
        QStringList files = recentFiles();
        files.removeAll(path);
        QSettings().setValue(kRecentKey, files);
        fillRecentMenu();
        ui_.messageBox("Cannot find " + path.toStdString(), Buttons::Ok);
        return;
    }
    OpenOptions open;
    open.path = path.toStdString();
    // As for a file named on the command line: its own layout fills the
    // settings.
    open.detect = true;
    runChain([&] { openDataFile(s_, ui_, open); });
}


void CMainFrame::createToolBar() {
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName("toolbar");
    toolBar_->setWindowTitle(QStringLiteral("Toolbar"));
    toolBar_->setMovable(true);
    toolBar_->setFloatable(true);
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    toolBar_->setIconSize(QSize(16, 15));
    for (int id : toolbarSlots()) {
        if (id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* a = action(id);
        a->setToolTip(QString::fromStdString(statusPrompt(*findCommand(id))));
        toolBar_->addAction(a);
        // A button without a prompt is still named when the pointer rests
        // on it (the status bar stays blank for it, as for its menu item).
        if (id == cmd::kDataSettingsButton) a->setToolTip(QStringLiteral("Data settings"));
    }
    paintToolbarIcons();
    addToolBar(Qt::TopToolBarArea, toolBar_);

    QAction* toggle = action(cmd::kToolbar);
    toggle->setCheckable(true);
    toggle->setChecked(true);
    connect(toggle, &QAction::toggled, toolBar_, &QToolBar::setVisible);
    // Closing a floating toolbar also unchecks the item.
    connect(toolBar_, &QToolBar::visibilityChanged, toggle, [this, toggle](bool visible) {
        if (!isMinimized()) toggle->setChecked(visible);
    });
}

void CMainFrame::createStatusBar() {
    readyPane_ = new QLabel(QStringLiteral("Ready"), this);
    statusBar()->addWidget(readyPane_, 1);
    // Between the message pane and the key indicators: the value under the
    // pointer, which must not hide the prompts nor be hidden by them.
    readoutPane_ = new QLabel(this);
    readoutPane_->setMinimumWidth(readoutPane_->fontMetrics().horizontalAdvance(
        QStringLiteral("x=-0000.000000  y=-0000.000000  z=-0000.000000  level=255 of 255")));
    statusBar()->addPermanentWidget(readoutPane_);
    view_->onReadout = [this](const QString& text) { readoutPane_->setText(text); };
    view_->onPainted = [this] {
        if (unwrittenRecent_) QMetaObject::invokeMethod(this, [this] { writeRecent(); }, Qt::QueuedConnection);
        if (!clearAfterPaint_) return;
        // After the paint that is under way, not within it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!clearAfterPaint_) return;
                clearAfterPaint_ = false;
                statusBar()->clearMessage();
            },
            Qt::QueuedConnection);
    };
    progressPane_ = new QProgressBar(this);
    progressPane_->setRange(0, 100);
    progressPane_->setMinimumWidth(progressPane_->fontMetrics().horizontalAdvance(QStringLiteral("Reading 100%")) * 2);
    progressPane_->setFormat(QStringLiteral("Reading %p%"));
    progressPane_->hide();
    statusBar()->addPermanentWidget(progressPane_);
    // Escape does the same; both stop the read at its next block.
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setFocusPolicy(Qt::NoFocus);
    cancelButton_->hide();
    statusBar()->addPermanentWidget(cancelButton_);
    connect(cancelButton_, &QPushButton::clicked, this, [this] { ui_.requestCancel(); });
    ui_.setCancelButton(cancelButton_);
    ui_.onProgress = [this](int percent) {
        progressPane_->setVisible(percent >= 0);
        cancelButton_->setVisible(percent >= 0);
        if (percent >= 0) progressPane_->setValue(percent);
    };
    ui_.onStatus = [this](const std::string& text) {
        if (text.empty()) {
            // Cleared as a wait ends. Within a chain it goes once the
            // chain's picture is on the screen: the status bar laid out and
            // painted anew in the same paint would only hold the picture up.
            if (view_->held()) {
                clearAfterPaint_ = true;
            } else {
                clearAfterPaint_ = false;
                statusBar()->clearMessage();
            }
            return;
        }
        clearAfterPaint_ = false;
        statusBar()->showMessage(QString::fromStdString(text));
        // Said while the user's input waits: shown at once.
        statusBar()->repaint();
    };
    capPane_ = indicatorPane(QStringLiteral("CAP"), this);
    numPane_ = indicatorPane(QStringLiteral("NUM"), this);
    scrlPane_ = indicatorPane(QStringLiteral("SCRL"), this);
    statusBar()->addPermanentWidget(capPane_);
    statusBar()->addPermanentWidget(numPane_);
    statusBar()->addPermanentWidget(scrlPane_);

    QAction* toggle = action(cmd::kStatusBar);
    toggle->setCheckable(true);
    toggle->setChecked(true);
    connect(toggle, &QAction::toggled, statusBar(), &QStatusBar::setVisible);

    // The lock keys change also while another window has the keyboard; the
    // server reports each change. Where it cannot, the panes stay empty.
    lockKeys_ = std::make_unique<LockKeyWatch>([this](const LockKeys& keys) { showLockKeys(keys); });
    showLockKeys(lockKeys_->keys());
}

void CMainFrame::showLockKeys(const LockKeys& keys) {
    capPane_->setText(keys.caps ? QStringLiteral("CAP") : QString());
    numPane_->setText(keys.num ? QStringLiteral("NUM") : QString());
    scrlPane_->setText(keys.scroll ? QStringLiteral("SCRL") : QString());
}

QStringList CMainFrame::lockIndicatorTexts() const { return {capPane_->text(), numPane_->text(), scrlPane_->text()}; }

QString CMainFrame::readoutText() const { return readoutPane_->text(); }

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // While a file is being read the window paints but takes no command.
    if (event->mimeData()->hasUrls() && !progressPane_->isVisible()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths.push_back(url.isLocalFile() ? url.toLocalFile().toStdString() : std::string());
    event->acceptProposedAction();
    // The drop's own event loop is still running; the chain, with its
    // dialogs, starts once it has ended.
    QTimer::singleShot(0, this, [this, paths] { runChain([&](Ui& ui) { openDroppedFiles(s_, ui, paths); }); });
}

QString CMainFrame::messagePaneText() const {
    const QString message = statusBar()->currentMessage();
    if (message.isEmpty()) return readyPane_->text();
    return message.trimmed();
}

void CMainFrame::runCommand(int id) {
    // The check item toggles its action; its own handler does the rest.
    if (id == cmd::kFollowFile) return;
    if (id == cmd::kExit) {
        close();
        return;
    }
    if (id == cmd::kProfilePane) {
        profileDock_->setVisible(action(id)->isChecked());
        return;
    }
    if (id == cmd::kKeyboardPick) {
        view_->startKeyboardPick();
        return;
    }
    if (id == cmd::kUndo || id == cmd::kRedo || id == cmd::kViewBack || id == cmd::kViewForward) {
        runHistoryCommand(id);
        return;
    }
    runChain([&](Ui& ui) { gridtint::runCommand(id, s_, ui); });
}

void CMainFrame::runHistoryCommand(int id) {
    runChain(
        [&](Ui& ui) {
            if (id == cmd::kUndo) std::ignore = settingsHistory_.undo(s_, ui);
            if (id == cmd::kRedo) std::ignore = settingsHistory_.redo(s_, ui);
            if (id == cmd::kViewBack) std::ignore = viewHistory_.back(s_, ui);
            if (id == cmd::kViewForward) std::ignore = viewHistory_.forward(s_, ui);
        },
        Record::Nothing);
    // The map sized to the window again, if it was: the settings brought
    // back hold the size of their day.
    if (id == cmd::kUndo || id == cmd::kRedo) fitToWindow();
}

// The switches show the settings, however a chain changed them (a dialog, a
// configuration file, Undo, the switch itself).
void CMainFrame::showSettingsState() {
    action(cmd::kShadeToggle)->setChecked(s_.shading != 0);
    action(cmd::kSmoothing)->setChecked(s_.smoothing != 0);
    action(cmd::kInvert)->setChecked(s_.invertLevels != 0);
    action(cmd::kGrayscale)->setChecked(s_.displayMode == 2);
}

void CMainFrame::showHistoryState() {
    action(cmd::kUndo)->setEnabled(settingsHistory_.canUndo());
    action(cmd::kRedo)->setEnabled(settingsHistory_.canRedo());
    action(cmd::kViewBack)->setEnabled(viewHistory_.canBack());
    action(cmd::kViewForward)->setEnabled(viewHistory_.canForward());
}

void CMainFrame::runChain(const std::function<void(Ui&)>& chain, Record record) {
    runChain([&] { ui_.runChain(chain); }, record);
}

void CMainFrame::runChain(const std::function<void()>& chain, Record record) {
    const std::string file = s_.loadedFileName;
    std::optional<SettingsSnapshot> settings;
    const DataWindow window = viewWindow(s_);
    if (record != Record::Nothing) settings.emplace(s_);
    view_->endWheelTurn();
    {
        // Dialogs and questions open halfway through a chain; meanwhile the
        // view shows the picture from before it.
        const CChildView::Hold hold(view_);
        chain();
    }
    // Steps of another file's settings or views would mean nothing here.
    if (s_.loadedFileName != file) {
        settingsHistory_.clear();
        viewHistory_.clear();
    } else if (record == Record::FileFollowed) {
        if (settings->changesLoadOf(s_)) settingsHistory_.clear();
    } else if (settings) {
        std::ignore = settingsHistory_.record(std::move(*settings), s_);
        viewHistory_.record(window, viewWindow(s_));
    }
    showHistoryState();
    setWindowTitle(QString::fromStdString(gridtint::windowTitle(s_)));
    showSettingsState();
    noteRecentFile();
    if (follow_) follow_->afterChain();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A read cannot be left halfway: it is stopped, and the program ends
    // once the chain that runs it has unwound.
    if (ui_.reading()) {
        event->ignore();
        ui_.requestQuit();
        return;
    }
    saveLayout();
    QMainWindow::closeEvent(event);
}

namespace {

const QString kMaximizedKey = QStringLiteral("window/maximized");
const QString kPlaceKey = QStringLiteral("window/place");
const QString kBarsKey = QStringLiteral("window/bars");
const QString kStatusBarKey = QStringLiteral("window/statusBar");

}  // namespace

void CMainFrame::saveLayout() {
    QSettings settings;
    settings.setValue(kMaximizedKey, isMaximized());
    settings.setValue(kPlaceKey, normalGeometry());
    settings.setValue(kBarsKey, saveState());
    settings.setValue(kStatusBarKey, !statusBar()->isHidden());
}

bool CMainFrame::placeFits(const QRect& place, const QList<QRect>& screens) {
    if (!place.isValid()) return false;
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) { return screen.contains(place); });
}

void CMainFrame::showAsLastTime() {
    const QSettings settings;
    QList<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
    const QRect place = settings.value(kPlaceKey).toRect();
    const bool maximized = settings.value(kMaximizedKey, true).toBool();
    restoreState(settings.value(kBarsKey).toByteArray());
    // The pane comes back with a profile line only, which a new run has not.
    profileDock_->hide();
    action(cmd::kToolbar)->setChecked(!toolBar_->isHidden());
    const bool statusShown = settings.value(kStatusBarKey, true).toBool();
    statusBar()->setVisible(statusShown);
    action(cmd::kStatusBar)->setChecked(statusShown);
    if (!maximized && placeFits(place, screens)) {
        setGeometry(place);
        show();
        return;
    }
    // The restored size is the whole screen as well, so that the map has
    // room also where no window manager maximises windows.
    if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    showMaximized();
}

void CMainFrame::focusInEvent(QFocusEvent*) { view_->setFocus(); }

}  // namespace gridtint::qt
