// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/qt_ui.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QColorDialog>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <qguiapplication_platform.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "qt/child_view.h"
#include "qt/dialog_window.h"
#include "display/picture_file.h"
#include "platform/chain_thread.h"
#include "platform/png_encode.h"
#include "platform/replace_file.h"
#include "shell/file_chooser.h"
#include "shell/sample_preview.h"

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

// Where a save chooser offers several types, a name typed without an
// extension takes the one of the type chosen, which decides what is
// written.
std::string withChosenType(const std::string& path, const std::vector<FileFilter>& filter, int chosen) {
    const auto specific = std::count_if(filter.begin(), filter.end(), [](const FileFilter& f) {
        return f.pattern != "*.*" && f.pattern.rfind("*.", 0) == 0;
    });
    if (specific < 2 || chosen < 0 || chosen >= static_cast<int>(filter.size())) return path;
    const std::string& pattern = filter[static_cast<std::size_t>(chosen)].pattern;
    if (pattern == "*.*" || pattern.rfind("*.", 0) != 0) return path;
    if (QFileInfo(fromUtf8(path)).fileName().contains(QLatin1Char('.'))) return path;
    return path + pattern.substr(1);
}

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Interns an X atom; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return a;
}

xcb_connection_t* xConnection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

// The main window's close box while a dialog in front blocks it. Qt drops
// that request, as the window is not the modal one; but a read or a dialog
// of a running command may be what the user wants to leave, and a request
// that comes as a read ends would otherwise be lost between the read and
// the next dialog. So it quits, as the close box does when nothing blocks.
class QtUi::CloseWatch : public QAbstractNativeEventFilter {
public:
    explicit CloseWatch(QtUi& ui) : ui_(ui), connection_(xConnection()) {
        if (!connection_) return;
        protocols_ = internAtom(connection_, "WM_PROTOCOLS");
        deleteWindow_ = internAtom(connection_, "WM_DELETE_WINDOW");
        qApp->installNativeEventFilter(this);
    }
    ~CloseWatch() override {
        if (connection_) qApp->removeNativeEventFilter(this);
    }
    CloseWatch(const CloseWatch&) = delete;
    CloseWatch& operator=(const CloseWatch&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !ui_.main_) return false;
        auto* ev = static_cast<xcb_generic_event_t*>(message);
        if ((ev->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        auto* msg = reinterpret_cast<xcb_client_message_event_t*>(ev);
        if (msg->type != protocols_ || msg->data.data32[0] != deleteWindow_ ||
            msg->window != static_cast<xcb_window_t>(ui_.main_->winId()))
            return false;
        // Unblocked and idle, the window's own close handling runs.
        if (!ui_.reading_ && !QApplication::activeModalWidget()) return false;
        ui_.requestQuit();
        return true;
    }

private:
    QtUi& ui_;
    xcb_connection_t* connection_;
    xcb_atom_t protocols_ = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow_ = XCB_ATOM_NONE;
};

// The Cancel button once more, in a borderless window of its own laid
// exactly over the status bar's, while a dialog in front blocks the main
// window during a read. Qt hands a blocked window no pointer input at all,
// whatever the window system; a window that belongs to the blocking dialog
// is not blocked, so the click on what looks like the status bar's button
// lands here.
class QtUi::CancelStandIn : public QWidget {
public:
    CancelStandIn(QWidget* modal, QWidget* original, QtUi& ui)
        : QWidget(modal, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
          button_(new QPushButton(static_cast<QPushButton*>(original)->text(), this)) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        button_->setObjectName(QStringLiteral("cancelStandIn"));
        button_->setFocusPolicy(Qt::NoFocus);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(button_);
        QObject::connect(button_, &QPushButton::clicked, [&ui] { ui.requestCancel(); });
    }
    QPushButton* button() const { return button_; }

private:
    QPushButton* button_;
};

// The input filter of a running read. It sees what reaches the windows and
// widgets: of the user's input, only Escape, the close box and a click on
// a Cancel button get through.
class QtUi::ReadFilter : public QObject {
public:
    explicit ReadFilter(QtUi& ui) : ui_(ui) { qApp->installEventFilter(this); }
    ~ReadFilter() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Close && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            // The main window's close box quits (its own handler says so);
            // a dialog's stops the read, as its Cancel would.
            if (watched == ui_.main_) return false;
            ui_.requestCancel();
            event->ignore();
            return true;
        }
        if (!isUserInput(type)) return false;
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            ui_.requestCancel();
            return true;
        }
        QWidget* standIn = ui_.standIn_ ? ui_.standIn_->button() : nullptr;
        return !reachesButton(watched, event, ui_.cancelButton_) && !reachesButton(watched, event, standIn);
    }

private:
    // A pointer event on the button, or on the window it lies in where the
    // button is: the window passes it on to the widget under the pointer.
    static bool reachesButton(QObject* watched, QEvent* event, QWidget* button) {
        if (!button || !button->isVisible()) return false;
        if (watched == button) return true;
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        if (watched != button->window()->windowHandle()) return false;
        const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
        return button->rect().contains(button->mapFromGlobal(at.toPoint()));
    }

    QtUi& ui_;
};

QtUi::QtUi() : previewFrom(kPreviewFromBytes), holdFile(qEnvironmentVariable("GRIDTINT_HOLD_READ")) {}
QtUi::~QtUi() { delete standIn_; }

void QtUi::setMainWindow(QWidget* w) {
    main_ = w;
    if (main_ && !closeWatch_) closeWatch_ = std::make_unique<CloseWatch>(*this);
}

QWidget* QtUi::owner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return main_;
}

Answer QtUi::messageBox(const std::string& text, Buttons buttons) {
    const bool question = buttons == Buttons::YesNo;
    // Leaving: nobody is asked any more, and the chain stops where it asks.
    if (quitting_) return question ? Answer::No : Answer::Ok;
    QMessageBox box(question ? QMessageBox::Question : QMessageBox::Warning, kAppTitle, fromUtf8(text),
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::WindowModal);
    // A box shown while the wait cursor is up must still be usable.
    const bool wasBusy = busy_;
    if (wasBusy) setBusyCursor(false);
    // A box of a read that stopped comes before the read's end: its input
    // must get through.
    const bool filtered = readFilter_ != nullptr;
    readFilter_.reset();
    placeStandIn(false);
    const int r = box.exec();
    if (filtered && reading_) readFilter_ = std::make_unique<ReadFilter>(*this);
    if (wasBusy) setBusyCursor(true);
    if (!question) return Answer::Ok;
    const Answer answer = r == QMessageBox::Yes ? Answer::Yes : Answer::No;
    if (onAnswer) onAnswer(text, answer);
    return answer;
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
    if (view_) view_->pictureChanged();
}

bool QtUi::chooseFile(int mode, const std::string& title, const std::vector<FileFilter>& filter,
                      std::string& path) {
    if (quitting_) return false;
    QFileDialog chooser(owner(), fromUtf8(title));
    chooser.setNameFilters(nameFilters(filter));
    // Each save asks for itself (mayWriteTo), with what the file is, the
    // same in the window and in the headless tests.
    chooser.setOption(QFileDialog::DontConfirmOverwrite);
    if (mode == 1) {
        // Saving must be able to create a file; only its folder must exist.
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setFileMode(QFileDialog::AnyFile);
    } else {
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        chooser.setFileMode(QFileDialog::ExistingFile);
    }
    // Each kind of chooser (by its title) starts where it was last
    // confirmed, for a proposal that does not say where.
    const QString folderKey = QStringLiteral("folders/") + fromUtf8(title);
    const std::string start = chooserStart(path, QSettings().value(folderKey).toString().toStdString(),
                                           QDir::currentPath().toStdString());
    const QFileInfo proposed(fromUtf8(start));
    if (!start.empty()) {
        chooser.setDirectory(proposed.absolutePath());
        if (!proposed.fileName().isEmpty()) chooser.selectFile(proposed.fileName());
    }
    const bool wasBusy = busy_;
    if (wasBusy) setBusyCursor(false);
    const bool confirmed = chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty();
    if (wasBusy) setBusyCursor(true);
    if (!confirmed) return false;
    path = chooser.selectedFiles().first().toStdString();
    QSettings().setValue(folderKey, QFileInfo(chooser.selectedFiles().first()).absolutePath());
    if (mode == 1) {
        const int chosen = static_cast<int>(chooser.nameFilters().indexOf(chooser.selectedNameFilter()));
        path = withChosenType(path, filter, chosen);
    }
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

bool QtUi::openDocument(const std::string& path) {
    if (quitting_) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fromUtf8(path)));
}

bool QtUi::runProgram(const std::string& program, const std::string& argument) {
    if (quitting_) return false;
    const QString exe = QStandardPaths::findExecutable(fromUtf8(program));
    if (exe.isEmpty()) return false;
    // One argument, no shell: the path's spaces and signs mean nothing.
    auto* process = new QProcess;
    process->setProgram(exe);
    process->setArguments({fromUtf8(argument)});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted(-1)) {
        delete process;
        return false;
    }
    // The windows repaint while the editor runs; the user's input waits for
    // its end.
    QEventLoop wait;
    QObject::connect(process, &QProcess::finished, &wait, &QEventLoop::quit);
    if (process->state() != QProcess::NotRunning) wait.exec(QEventLoop::ExcludeUserInputEvents);
    // Left running when the program quits meanwhile: the editor may hold
    // unsaved work, and deleting the process would kill it.
    if (process->state() == QProcess::NotRunning) delete process;
    return true;
}

void QtUi::showStatus(const std::string& text) {
    if (onStatus) onStatus(text);
}

void QtUi::showPreview(PreviewPaint paint) {
    if (view_) view_->showPreview(std::move(paint));
}

bool QtUi::saveViewImage(const std::string& path) {
    if (!view_) return false;
    const PictureFormat format = pictureFormatOf(path);
    if (format == PictureFormat::Png) return writePng(view_->paintToSurface(), path);
    std::string bytes;
    return view_->paintToDocument(format, bytes) && replaceFileContents(path, bytes);
}

bool QtUi::copyView(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!view_ || !clipboard) return false;
    // The PNG the program writes itself, so that a paste gets the very
    // pixels of the view, as Export image would save them.
    std::string png;
    if (!encodePng(view_->paintToSurface(), png)) return false;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), QByteArray(png.data(), static_cast<qsizetype>(png.size())));
    if (!text.empty()) data->setText(fromUtf8(text));
    clipboard->setMimeData(data);
    return true;
}

bool QtUi::exportViewImage(const std::string& path, const PictureChoice& choice) {
    if (!view_) return false;
    const PictureFormat format = pictureFormatOf(path);
    if (format == PictureFormat::Png) {
        const RasterSurface picture = view_->exportPicture(choice);
        return picture.valid() && writePng(picture, path);
    }
    std::string bytes;
    return view_->exportDocument(format, choice, bytes) && replaceFileContents(path, bytes);
}

double QtUi::devicePixelScale() const { return view_ ? std::max(1.0, view_->devicePixelRatioF()) : 1.0; }

void QtUi::progress(int percent) {
    // The view shows the last picture while the grid is being read.
    if (view_) view_->readProgress(percent);
    if (percent < 0) {
        // A report held back still shows, before the end.
        if (unshownPercent_ >= 0 && onProgress) onProgress(unshownPercent_);
        unshownPercent_ = -1;
        if (onProgress) onProgress(percent);
        endRead();
        return;
    }
    const bool first = !reading_;
    if (first) beginRead();
    unshownPercent_ = percent;
    showProgress(first);
}

// The progress shows no more often than a 60 Hz screen shows pictures: it
// repaints at once when shown, which costs several blocks' worth on a small
// file. A report that comes sooner shows at the end of that frame. The
// first report of a read shows at once, with the Cancel button.
void QtUi::showProgress(bool now) {
    constexpr auto kFrame = std::chrono::microseconds(16667);
    const auto t = std::chrono::steady_clock::now();
    if (!now && t - shownAt_ < kFrame) {
        if (!showLater_ && main_) {
            showLater_ = true;
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kFrame - (t - shownAt_));
            QTimer::singleShot(std::max<long long>(1, wait.count()), main_, [this] {
                showLater_ = false;
                if (reading_ && unshownPercent_ >= 0) showProgress(true);
            });
        }
        return;
    }
    shownAt_ = t;
    if (unshownPercent_ >= 0 && onProgress) onProgress(unshownPercent_);
    unshownPercent_ = -1;
    if (reading_ && !standIn_) {
        // The stand-in comes with the button it stands for: a click the
        // moment the button shows must not be lost. The button's place is
        // known once the status bar has been laid out.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // The dialog or the window may have moved since the last report.
    placeStandIn(reading_);
}

// Shows the stand-in over the Cancel button where a dialog in front blocks
// the main window and leaves the button in sight (under the dialog nobody
// could click it); else it goes.
void QtUi::placeStandIn(bool wanted) {
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* button = cancelButton_;
    QRect at;
    if (wanted && modal && modal != main_ && button && button->isVisible() && main_ && main_->isVisible() &&
        !main_->isMinimized()) {
        at = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (modal->frameGeometry().intersects(at)) at = QRect();
    }
    if (at.isEmpty()) {
        delete standIn_;  // a QPointer: null once the dialog that held it has gone
        return;
    }
    if (standIn_ && standIn_->parentWidget() != modal) delete standIn_;
    if (!standIn_) standIn_ = new CancelStandIn(modal, button, *this);
    if (standIn_->geometry() != at) standIn_->setGeometry(at);
    if (!standIn_->isVisible()) standIn_->show();
}

void QtUi::beginRead() {
    reading_ = true;
    cancel_ = quitting_.load();
    readFilter_ = std::make_unique<ReadFilter>(*this);
}

void QtUi::endRead() {
    reading_ = false;
    unshownPercent_ = -1;
    placeStandIn(false);
    readFilter_.reset();
    cancel_ = false;
}

bool QtUi::cancelRequested() {
    // Asked on the chain's thread, once a block. The window's thread is
    // never held: nothing could stop the hold there.
    if (!holdFile.isEmpty() && reading_ && QThread::currentThread() != qApp->thread()) {
        while (!cancel_ && !quitting_ && QFileInfo::exists(holdFile))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return cancel_ || quitting_;
}

void QtUi::requestQuit() {
    quitting_ = true;
    cancel_ = true;
    // Every event loop running now ends once control comes back to it, and
    // none started later waits; a read stops at its next block.
    QCoreApplication::exit(0);
}

// The window's thread while a chain runs on its own: it serves what the
// chain hands over from its event loop, so that it paints, resizes and
// takes a stop meanwhile. The chain wakes it through an event counter that
// the loop watches: what is handed over is only ever passed under the
// run's own lock, never inside an event of Qt's.
class QtUi::ChainWait : public ChainHost {
public:
    explicit ChainWait(QtUi& ui)
        : ui_(ui),
          fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
          notifier_(fd_, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { turn(); });
    }
    ~ChainWait() override {
        notifier_.setEnabled(false);
        if (fd_ >= 0) ::close(fd_);
    }
    ChainWait(const ChainWait&) = delete;
    ChainWait& operator=(const ChainWait&) = delete;
    bool usable() const { return fd_ >= 0; }

    void wake(ChainRun&) override {
        const std::uint64_t one = 1;
        // Full only after 2^64 - 1 wakes unread; the loop reads them all.
        [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
    }

    void wait(ChainRun& run) override {
        run_ = &run;
        while (!run.over()) {
            if (ui_.quitting_) {
                // Every event loop ends now; what the chain still asks is
                // answered at once (quitting_), without one.
                run.waitForWork();
                run.serve();
                continue;
            }
            // Before a read shows its progress the user's input waits for
            // the chain's end, as it would behind a stage run on this
            // thread; while the read runs only what stops it gets through.
            QEventLoop loop;
            loop_ = &loop;
            loopReads_ = ui_.reading_;
            // Woken before the loop began: served at its first turn.
            turn();
            if (!run.over()) loop.exec(loopReads_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
            loop_ = nullptr;
        }
        run_ = nullptr;
    }

private:
    void turn() {
        std::uint64_t count = 0;
        while (::read(fd_, &count, sizeof count) > 0) {
        }
        if (!run_) return;
        run_->serve();
        if (loop_ && (run_->over() || ui_.reading_ != loopReads_ || ui_.quitting_)) loop_->exit();
    }

    QtUi& ui_;
    int fd_;
    QSocketNotifier notifier_;
    ChainRun* run_ = nullptr;
    QEventLoop* loop_ = nullptr;
    bool loopReads_ = false;
};

void QtUi::runChain(const std::function<void(Ui&)>& work) {
    // The view paints the last picture, never the state the chain writes.
    const CChildView::Hold hold(view_);
    ChainWait wait(*this);
    // Without an event counter (none left to the process) the window
    // only serves the chain.
    runChainThread(*this, work, wait.usable() ? &wait : nullptr);
}

DialogResult QtUi::runModal(Dialog& dialog) {
    if (quitting_) return DialogResult::Cancel;
    DialogWindow window(dialog, *this, owner());
    return window.run();
}

}  // namespace gridtint::qt
