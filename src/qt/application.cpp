// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/application.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include "qt/child_view.h"
#include "qt/icons.h"
#include "qt/main_frame.h"
#include "qt/qt_ui.h"
#include "shell/open_data_file.h"
#include "shell/version.h"
#include "state/app_state.h"
#include "state/config.h"

namespace gridtint::qt {

namespace {

// SIGINT and SIGTERM end the program as its close box does. The handler
// only writes the signal to a pipe; the event loop reads it there.
int signalPipe[2] = {-1, -1};

void onQuitSignal(int sig) {
    const int saved = errno;
    const char byte = static_cast<char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// Watches the pipe for the life of the event loop; false when the signals
// cannot be caught (they then end the program as by default).
std::unique_ptr<QSocketNotifier> catchQuitSignals(QtUi& ui) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [&ui] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        ui.requestQuit();
    });
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    return notifier;
}

const char* kUsage =
    "Usage: gridtint [OPTION] [--] [DATAFILE]\n"
    "Opens the window; with DATAFILE, opens that file as File > Open does.\n"
    "\n"
    "  -h, --help     show this text and exit\n"
    "      --version  show the program's version and exit\n"
    "  --             take what follows as the data file, even if it starts with '-'\n"
    "\n"
    "The toolkit's own options (such as -platform or -style) are taken too.\n";

// The answers that need no window are given before the toolkit starts, so
// that they work without a display.
std::optional<int> answerWithoutWindow(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (first == "--version") {
        std::printf("%s\n", versionLine("gridtint").c_str());
        return 0;
    }
    return std::nullopt;
}

class CGridtintApp {
public:
    explicit CGridtintApp(std::optional<std::string> dataFile) : dataFile_(std::move(dataFile)) {}

    bool InitInstance() {
        // The recent files are kept under this name ($XDG_CONFIG_HOME/gridtint/gridtint.conf).
        QApplication::setOrganizationName("gridtint");
        QApplication::setApplicationName("gridtint");
        QApplication::setWindowIcon(programIcon());
        frame_ = std::make_unique<CMainFrame>(*state_, ui_);
        frame_->showAsLastTime();
        // Start-up runs once the window is on screen and painted, so that its
        // warnings appear over the window.
        QTimer::singleShot(0, frame_.get(), [this] { startUpAndOpen(); });
        return true;
    }

private:
    void startUpAndOpen() {
        frame_->repaint();
        startUp(*state_, ui_);
        // After the warning that no configuration was found, the offer to
        // keep one where a desktop user's programs keep theirs.
        offerUserConfig(*state_, ui_);
        if (!dataFile_) return;
        OpenOptions open;
        open.path = *dataFile_;
        open.detect = true;  // a file named to the program comes without settings of its own
        frame_->runChain([&](Ui& ui) { openDataFile(*state_, ui, open); });
    }

public:
    QtUi& ui() { return ui_; }

private:

    std::optional<std::string> dataFile_;
    std::unique_ptr<AppState> state_ = std::make_unique<AppState>();
    QtUi ui_;
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace

int runApplication(int argc, char** argv) {
    if (const auto status = answerWithoutWindow(argc, argv)) return *status;
    QApplication app(argc, argv);
    // Qt has taken its own options out; what is left is ours.
    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (!args.isEmpty() && (args.first() == "--help" || args.first() == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!args.isEmpty() && args.first() == "--version") {
        std::printf("%s\n", versionLine("gridtint").c_str());
        return 0;
    }
    // An unknown option is not taken for a file name; "--" lets a file
    // whose name starts with '-' through.
    const bool endOfOptions = !args.isEmpty() && args.first() == "--";
    if (endOfOptions) args.removeFirst();
    if (!endOfOptions && !args.isEmpty() && args.first().size() > 1 && args.first().startsWith('-')) {
        std::fprintf(stderr, "gridtint: unknown option '%s'\n", args.first().toLocal8Bit().constData());
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (args.size() > 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::optional<std::string> dataFile;
    if (!args.isEmpty()) dataFile = args.first().toStdString();
    CGridtintApp gridtint(dataFile);
    gridtint.InitInstance();
    const auto quitSignals = catchQuitSignals(gridtint.ui());
    return QApplication::exec();
}

}  // namespace gridtint::qt
